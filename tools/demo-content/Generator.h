// Writes the whole demo content set into one output folder:
//   <out>/content/         the authored content tree that orvella-pack packs (docs/content.md)
//   <out>/resources/       generated built-in resources: sounds/ and atlas/
//   <out>/print/           printable sheets of the AR cards and colouring pages
//   <out>/contact-sheet.png  every model and card picture on one page, for people to look at
//   <out>/builtin-sheet.png  the built-in interface pictures on one page
// Every file is made by an independent job; jobs run on a bounded pool of threads, and the same
// input gives the same bytes whatever the order they finish in.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvella {

using Bytes = std::vector<std::uint8_t>;

struct Job {
    std::string path;  // relative to the output folder
    std::function<bool(Bytes&)> make;
};

struct GeneratorOptions {
    std::string out;
    int jobs = 0;           // 0: the number of processors, at least 2
    bool narration = true;  // false writes short tones instead of speech (tests)
    bool pictures = true;   // false skips the contact sheet and print sheets
    bool draft = false;     // tiny placeholder pictures: the tree's shape without the drawing
    std::function<bool(const std::string&)> filter;  // keep only jobs whose path passes
};

// The full job list (nothing is written).
std::vector<Job> PlanJobs(const GeneratorOptions& options);
// Only the built-in resources, with paths relative to the resources folder itself.
std::vector<Job> PlanBuiltinJobs(const GeneratorOptions& options);
// Runs the jobs, writing files under options.out. Returns false and fills errors on failure.
bool RunJobs(const std::vector<Job>& jobs, const GeneratorOptions& options,
             std::vector<std::string>& errors);

// Where the size comparison's figure stands for a model, in the scene's (engine) coordinates:
// the SizeData row of the model.
struct SizeFigurePose {
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};  // Euler degrees
    float scale = 1.0f;
};
struct CourseEntry;
struct ModelEntry;
SizeFigurePose PlaceSizeFigure(const CourseEntry& c, const ModelEntry& m);
// The camera the model screen starts with for a model (position, Euler degrees), as ModelData
// gives it.
void ModelCamera(const CourseEntry& c, const ModelEntry& m, glm::vec3& position,
                 glm::vec3& rotation);

// Tables as text (also used by the tests).
std::string CourseTable();
std::string ArTable();

}  // namespace orvella
