#include "src/ar/ArComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "src/ar/ARCoursePanel.h"
#include "src/ar/ARIntroPanel.h"
#include "src/ar/ARModelPanel.h"
#include "src/ar/ARTrackingManager.h"
#include "src/ar/MagicPainting.h"
#include "src/course/CourseComponents.h"
#include "src/model/ModelComponents.h"

namespace orvella {

void RegisterArComponents(engine::ComponentRegistry& r) {
    // The entry grid's scroll view carries a CenterOnItem.
    RegisterCourseComponents(r);
    // The AR model screen carries the model screen's touch control.
    RegisterModelComponents(r);
    if (r.Find(ARCoursePanel::kTypeName) != nullptr) {
        return;
    }
    r.Register<ARCoursePanel>();
    r.Register<ARIntroPanel>();
    r.Register<ARModelPanel>();
    r.Register<ARTrackingManager>();
    r.Register<MagicPainting>().Field("BIsRealTime", &MagicPainting::BIsRealTime);
}

}  // namespace orvella
