// ModelSizePanel: the size comparison — a child figure of known height stands beside the model
// in the background scene, placed, scaled, turned and animated by the current model's record
// (SizeModelPos, SizeModelScale, SizeModelRotation, state "a" + SizeAnimType), with a short
// sparkle ("prefabs/particle/size", 2 s) and the spoken "size_anim" then "sizeIntro". The size
// button toggles it; the figure comes once per screen from the course's "size/model" bundle and
// is placed again for whichever model is current each time it shows.
//
// On the model screen's own object; driven by method name (InitSize, ThanTheSize).
//
// Main thread only.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

namespace orvella {

class ModelSizePanel : public engine::Component {
    ORVELLA_COMPONENT(ModelSizePanel)

public:
    static constexpr float EFFECT_SECONDS = 2.0f;

    ModelSizePanel();
    ModelSizePanel(const ModelSizePanel& other);

    void InitSize();
    void ThanTheSize();

    bool IsShown() const { return _bIsModelShow; }
    engine::SceneObject* Figure() const { return _goModel.Get(); }

protected:
    void OnDestroy() override;

private:
    void registerMethods();
    void placeFigure();
    void speak();
    engine::Coroutine destroyLater(engine::Ref<engine::SceneObject> effect);

    bool _bIsModelShow = false;
    bool _bLoading = false;
    bool _bLoadStarted = false;  // the bundle is ours to release
    engine::Ref<engine::SceneObject> _goModel;
    std::string _strAbModel;
};

}  // namespace orvella
