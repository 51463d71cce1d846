/*
 * Enters the model module's component types in the given registry, together with the course, scene
 * and planet groups.
 */
#include "src/model/ModelComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "src/course/CourseComponents.h"
#include "src/model/CameraController.h"
#include "src/model/DragTouch.h"
#include "src/model/KnowPointPanel.h"
#include "src/model/ModelChangePanel.h"
#include "src/model/ModelFoodPanel.h"
#include "src/model/ModelPanel.h"
#include "src/model/ModelSelectPanel.h"
#include "src/model/ModelSizePanel.h"
#include "src/model/ObjectRotation.h"
#include "src/model/SceneBehaviours.h"
#include "src/model/StoryPanel.h"
#include "src/model/StructurePanel.h"
#include "src/planet/behaviours/PlanetBehaviours.h"

namespace orvella {

void RegisterModelComponents(engine::ComponentRegistry& r) {
    // The model selection's scroll view carries a CenterOnItem.
    RegisterCourseComponents(r);
    // ModelSelectPanel is the first type registered below, so finding it means an earlier call has
    // done the rest. The course registration above runs on every call and must therefore bear
    // being repeated.
    if (r.Find(ModelSelectPanel::kTypeName) != nullptr) {
        return;
    }
    r.Register<ModelSelectPanel>();
    r.Register<CameraController>();
    r.Register<DragTouch>();
    r.Register<ModelPanel>();
    r.Register<KnowPointPanel>();
    r.Register<ModelSizePanel>();
    r.Register<ModelChangePanel>();
    r.Register<ModelFoodPanel>();
    r.Register<FoodTreeLeaf>();
    r.Register<StructurePanel>();
    r.Register<StoryPanel>();
    // The field is bound by name as well, so the name string must keep matching what the templates
    // use.
    r.Register<ObjectRotation>().Field("planetSpeedRotation", &ObjectRotation::planetSpeedRotation);
    RegisterSceneBehaviours(r);
    RegisterPlanetBehaviours(r);
}

}  // namespace orvella
