// The model screen's content on the app shell: courses "5" (functions 4 and 1), "7" (3 and 5) and
// "9" (6 and 7) over the same two models in "course/animal/", each a glTF ball with a body collider
// (tag "ModelBody"), an idle loop "daiji" and three 0.5 s animations, with 0.3 s name and intro
// clips; model "1" has three knowledge points with their clips, model "2" one. The model
// selection is a stand-in window. Open shows the model screen through the controller and waits
// for the model.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ContentShellFixture.h"
#include "src/model/ModelPanel.h"

namespace orvella::testing {

class ModelShellFixture : public ContentShellFixture {
protected:
    void SetUp() override;
    // The screen on a model of a course, once the model is in; none (and a failure) otherwise.
    ModelPanel* Open(const std::string& modelId, const std::string& courseId = "5");
    // The bundles and built-in sounds of the function panels (course "11").
    void WriteFunctionContent();
    // Course "13" ("course/sea/"): models "1", "6" and "19", balls like the others, no functions.
    void WriteSeaCourse();
    // Whether the object at `path` (as for Find) is active in the hierarchy.
    bool Active(const std::string& path);
};

}  // namespace orvella::testing
