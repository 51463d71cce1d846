// ModelPanel's model animations (a1 … aN in turn, eating) and the sound effect that goes with them.

#include "src/model/ModelPanel.h"

#include <cctype>

#include "engine/anim/Animator.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/content/ResourceManager.h"
#include "src/model/CameraController.h"
#include "src/model/ModelPanelSupport.h"

namespace orvella {

using namespace model_panel;

// True also means that an animator exists, since a missing one gives false; PlayAnim and
// PlayEatAnim rely on this when they use _anim unchecked. An animator with no current clip counts
// as idle.
bool ModelPanel::IsAnimIdle() const {
    const engine::Animator* anim = _anim.Get();
    if (anim == nullptr) return false;
    const auto clips = anim->CurrentClips(0);
    if (clips.empty() || !clips.front()) return true;
    std::string name = clips.front()->name;
    // The cast to unsigned char is needed because tolower is undefined for negative char values,
    // which non-ASCII clip names can contain.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name == "daiji" || name == "idle";
}

void ModelPanel::PlayAnim() {
    if (!IsAnimIdle() || !_curModelInfo) return;
    // The index is wrapped before use, not after the increment, so it is checked against the
    // current model's count: with AnimCount 3 the calls play a1, a2, a3, then 4 becomes 1.
    if (_curAnimIndex > _curModelInfo->AnimCount) _curAnimIndex = 1;
    if (CameraController* cc = _cameraController.Get()) cc->Follow(true);
    _anim->Play("a" + std::to_string(_curAnimIndex));
    PlayModelOtherAudio();
    ++_curAnimIndex;
    record(AnalyticsEventID::CLICK_PLAY_ANIM);
}

void ModelPanel::PlayEatAnim(bool eat) {
    if (IsAnimIdle()) _anim->Play(eat ? "eat" : "noteat");
}

void ModelPanel::PlayModelOtherAudio() {
    if (!_curModelInfo || !_curModelInfo->AudioEffect) return;
    // The clip is loaded once per model and replayed from here until releaseCurModelRes clears it.
    if (_acOther) {
        AudioManager::Instance().PlayOtherSound(_acOther);
        return;
    }
    // The id is copied for the callback, which names the clip after the bundle requested: id "6"
    // loads "audio_6" and takes the clip "audio_6" from it.
    const std::string id = _curModelInfo->Id;
    _strAbOtherSound = GameManager::Instance().GetCurCoursePath() + "sounds/audio/audio_" + id;
    engine::Ref<ModelPanel> self(this);
    ResourceManager::Instance().Load(_strAbOtherSound,
                                     [self, id](std::shared_ptr<engine::AssetBundle> b) {
                                         ModelPanel* p = self.Get();
                                         if (p == nullptr) return;
                                         p->_acOther = clipOf(b, "audio_" + id);
                                         if (p->_acOther)
                                             AudioManager::Instance().PlayOtherSound(p->_acOther);
                                     });
}

}  // namespace orvella
