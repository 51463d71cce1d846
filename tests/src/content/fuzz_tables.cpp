// Fuzzes the content table reader: the input is the text of a table, read as every table kind,
// leniently (as the app does) and strictly (as orvella-pack does).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Log.h"
#include "src/content/ContentTables.h"

using namespace orvella;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::Log::SetConsoleEnabled(false), true);
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (bool strict : {false, true}) {
        TableIssues issues([](const ContentIssue&) {}, strict);
        OrderedMap<CourseInfo> courses;
        ReadCourseTable(text, courses, issues);
        for (const auto& [id, c] : courses) c->IsSupport();
        OrderedMap<ARInfo> ars;
        ReadARTable(text, ars, issues);
        OrderedMap<ModelInfo> models;
        ReadModelTable(text, models, issues);
        ReadModelFoodTable(text, models, issues);
        ReadSizeTable(text, models, issues);
        ReadChangeTable(text, models, issues);
        OrderedMap<ARModelInfo> arModels;
        ReadARModelTable(text, arModels, issues);
        OrderedMap<FoodInfo> foods;
        ReadFoodTable(text, foods, issues);
        OrderedMap<PlanetInfo> planets;
        ReadPlanetTable(text, planets, issues);
        std::vector<TestInfo> tests;
        ReadTestTable(text, tests, issues);
    }
    return 0;
}
