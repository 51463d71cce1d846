/*
 * Makes the course window's component types known to the registry, together with the named fields
 * and references that some of them expose.
 */
#include "src/course/CourseComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "src/course/CenterOnItem.h"
#include "src/course/CourseItem.h"
#include "src/course/CoursePanel.h"
#include "src/course/CourseTestPanel.h"
#include "src/course/ListView.h"
#include "src/course/ScrollRectCallback.h"
#include "src/course/ScrollRectCenter.h"
#include "src/course/SharePanel.h"
#include "src/course/TestPanel.h"

namespace orvella {

void RegisterCourseComponents(engine::ComponentRegistry& r) {
    // CoursePanel stands for the whole set: it is registered first and nothing returns between the
    // registrations, so finding it means an earlier call went through here. Keep the two together
    // when changing the list.
    if (r.Find(CoursePanel::kTypeName) != nullptr) {
        return;
    }
    r.Register<CoursePanel>();
    r.Register<CourseItem>();
    r.Register<CourseTestPanel>();
    r.Register<TestPanel>().Reference("Share", &TestPanel::Share);
    r.Register<SharePanel>();
    r.Register<CenterOnItem>().Field("AutoFitter", &CenterOnItem::AutoFitter);
    r.Register<ScrollRectCenter>()
        .Field("scrollSpeed", &ScrollRectCenter::scrollSpeed)
        .Reference("UIGrid", &ScrollRectCenter::UIGrid);
    r.Register<ScrollRectCallback>();
    r.Register<ListView>();
}

}  // namespace orvella
