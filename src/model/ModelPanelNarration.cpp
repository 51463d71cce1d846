// ModelPanel's narration: the model's name clip then its introduction, started and stopped by the
// intro button, whose picture shows whether it plays.

#include "src/model/ModelPanel.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/model/ModelPanelSupport.h"

namespace orvella {

using namespace model_panel;

void ModelPanel::setIntroImage(bool playing) {
    engine::Image* image = _imgIntroBt.Get();
    if (image == nullptr) return;
    image->sprite = builtinSprite(playing ? "atlas/pause_bt" : "atlas/play_bt");
    image->SetVerticesDirty();
    if (auto* button = image->GetSceneObject().GetComponent<engine::Button>()) {
        engine::SpritePtr select =
            builtinSprite(playing ? "atlas/pauseSelect_bt" : "atlas/playSelect_bt");
        button->spriteState.pressedSprite = select;
        if (GameManager::Instance().RemoteControl) button->spriteState.highlightedSprite = select;
    }
}

void ModelPanel::PlayIntro(bool mute) {
    if (mute || _isPlayIntro) {
        if (!_isPlayIntro) return;
        setIntroImage(false);
        AudioManager::Instance().StopSound();
        _isPlayIntro = false;
        return;
    }
    if (_bIsPlayStory) callPanel(_storyPanel.Get(), "StopStory");
    setIntroImage(true);
    if (!_acName || !_acIntro) return;
    AudioManager& audio = AudioManager::Instance();
    audio.RemoveAudioTimeListener();
    engine::Ref<ModelPanel> self(this);
    engine::AudioClipPtr intro = _acIntro;
    audio.PlaySound(_acName, [self, intro] {
        if (self.Get() == nullptr) return;
        AudioManager::Instance().PlaySound(intro, [self] {
            // Ended by itself: the button shows play again; the state stays until pressed.
            if (ModelPanel* p = self.Get()) p->setIntroImage(false);
        });
    });
    _isPlayIntro = true;
    record(AnalyticsEventID::CLICK_PLAY_INTRO);
}

}  // namespace orvella
