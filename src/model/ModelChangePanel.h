// ModelChangePanel: the growth stages of the current model as a row of picture cards, each
// with its stage's Chinese name; touching a card (or, with the remote, focusing it) reads the
// stage aloud. Pictures "1" … "n" come from the course's "atlas/change/<Id>", the stages' clips
// (named by the card key "<stage>_<variant>") from its "sounds/change". The cards are built for
// the model current when the panel opens and kept while it stays. The veil around the cards
// ("mask") and the "back" button close every function of the screen.
//
// On "CenterPanel/ModelChangePanel"; driven by method name (InitChange, ShowChangePanel
// "true"/"false").
//
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class AssetBundle;
class SceneObject;
}  // namespace engine

namespace orvella {

class ModelChangePanel : public engine::Component {
    ORVELLA_COMPONENT(ModelChangePanel)

public:
    ModelChangePanel();
    ModelChangePanel(const ModelChangePanel& other);

    void InitChange();
    void ShowChangePanel(bool show);
    void OnClick(const std::string& strKey);
    void LoadAtlas(const std::string& modelId);
    void unloadAtlas();

    // The stage's name by stage number (1-based) and variant code; empty when there is none.
    static std::string getChangeName(const std::string& phase, const std::string& index);
    // The card's key: stage (stage 4 reads as 3) + "_" + variant.
    static std::string CardKey(int stage, const std::string& variant);

    const std::string& CurrentModelId() const { return _curModelId; }
    int Builds() const { return _builds; }

protected:
    void OnDestroy() override;

private:
    void registerMethods();
    engine::Coroutine remoteFocus();
    engine::Coroutine watchLayout();
    engine::SceneObject* firstCardButton() const;

    std::string _strChangeAtlasAb;
    std::string _strChangeSoundsAb;
    std::string _curModelId;
    std::shared_ptr<engine::AssetBundle> _abSounds;
    bool _bSoundsLoadStarted = false;
    engine::Ref<engine::SceneObject> _grid;
    engine::Ref<engine::SceneObject> _mask;
    bool _bWatchFitter = false;
    bool _bInited = false;
    int _builds = 0;
    int _generation = 0;  // a picture bundle that arrives after a newer request is dropped
};

}  // namespace orvella
