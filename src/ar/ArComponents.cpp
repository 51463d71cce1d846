#include "src/ar/ArComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "src/ar/ARCoursePanel.h"
#include "src/ar/ARIntroPanel.h"
#include "src/course/CourseComponents.h"

namespace orvella {

void RegisterArComponents(engine::ComponentRegistry& r) {
    // The entry grid's scroll view carries a CenterOnItem.
    RegisterCourseComponents(r);
    if (r.Find(ARCoursePanel::kTypeName) != nullptr) {
        return;
    }
    r.Register<ARCoursePanel>();
    r.Register<ARIntroPanel>();
}

}  // namespace orvella
