/*
 * Loads, reads and stops a model's story and moves the storyteller figure along with it. PlayStory
 * starts the load and sends the figure out; the arriving bundle leads to the opening line, its
 * finish to playClip, and the end of the clip to playAnim(false). _bFigureOut doubles as the sign
 * that the story is still wanted, and _curModelId tells a late load whether it still belongs to
 * the current story.
 */
#include "src/model/StoryPanel.h"

#include "engine/bundle/AssetBundle.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/TweenShortcuts.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/content/ResourceManager.h"

namespace orvella {

StoryPanel::StoryPanel() { registerMethods(); }

StoryPanel::StoryPanel(const StoryPanel& other) : Component(other) { registerMethods(); }

void StoryPanel::registerMethods() {
    RegisterMethod("PlayStory", [this](std::string_view id) { PlayStory(std::string(id)); });
    RegisterMethod("StopStory", [this] { StopStory(); });
}

void StoryPanel::playClip() {
    if (!_ac) return;
    engine::Ref<StoryPanel> self(this);
    AudioManager& audio = AudioManager::Instance();
    // The opening line's finish would start the story a second time.
    audio.RemoveAudioTimeListener();
    audio.PlaySound(_ac, [self] {
        if (StoryPanel* p = self.Get()) p->playAnim(false);
    });
}

void StoryPanel::PlayStory(const std::string& modelId) {
    const std::string clipName = "story_" + modelId;
    // Only the story clip itself counts as playing here. A press during the opening line has the
    // line's own sound name, so it falls through to playClip and goes straight to the story.
    if (AudioManager::Instance().GetSoundName() == clipName) {
        StopStory();  // a second press ends the story
        return;
    }
    if (_curModelId == modelId) {
        // Still loading: the arrival starts it.
        playClip();
    } else {
        // unloadAb also clears _curModelId, so it must run before the new id is stored.
        unloadAb();
        _curModelId = modelId;
        _strStoryAb = GameManager::Instance().GetCurCoursePath() + "sounds/story/" + clipName;
        engine::Ref<StoryPanel> self(this);
        ResourceManager::Instance().Load(
            _strStoryAb, [self, modelId, clipName](std::shared_ptr<engine::AssetBundle> b) {
                StoryPanel* p = self.Get();
                // Another model may have been asked for during the load; its own load then handles
                // the sound, and this late one is ignored.
                if (p == nullptr || p->_curModelId != modelId) return;
                if (b) {
                    if (auto c = b->LoadAsset<const engine::AudioClip>(clipName)) p->_ac = c.Lock();
                }
                if (!p->_ac) {
                    engine::Log::Error("MODEL: the story {} is missing from {}", clipName,
                                       p->_strStoryAb);
                    p->playAnim(false);
                    return;
                }
                // Stopped while it loaded: nothing is read.
                if (!p->_bFigureOut) return;
                AudioManager::Instance().PlaySound(StoryPanel::OPENING, [self] {
                    if (StoryPanel* q = self.Get(); q != nullptr && q->_bFigureOut) q->playClip();
                });
            });
    }
    playAnim(true);
}

void StoryPanel::StopStory() {
    // This stops whatever the narration channel is playing, without checking that it is the story.
    AudioManager::Instance().StopSound();
    playAnim(false);
}

void StoryPanel::playAnim(bool play) {
    if (!_bFigureFound) {
        _bFigureFound = true;
        engine::SceneObject& root = GetSceneObject();
        if (engine::SceneObject* right = root.Parent()) {
            _bt = right->Find("functionBts/buttons/story_bt");
        }
        _anim = root.Find("anim");
        if (engine::SceneObject* figure = _anim.Get()) {
            if (engine::SceneObject* bt = _bt.Get()) {
                figure->GetTransform().SetPosition(bt->GetTransform().Position());
            }
            // The resting place is read in local space after the figure has been put on the
            // button. With a rest x of 400 the figure slides out to 250 and later back to 400.
            _startPos = figure->GetTransform().LocalPosition();
        }
    }
    // Set before the check for a figure, so the story is still read on a panel without one.
    _bFigureOut = play;
    engine::SceneObject* figure = _anim.Get();
    if (figure == nullptr) return;
    engine::Transform& t = figure->GetTransform();
    // A slide back that is still running would hide the figure on completion, so it is ended
    // before a new move begins.
    engine::KillTweens(&t);
    if (play) {
        t.SetLocalScale(glm::vec3(0.0f));
        figure->SetActive(true);
        engine::DoLocalMoveX(t, _startPos.x - FIGURE_SHIFT, FIGURE_TIME)
            .SetEase(engine::Ease::Linear);
        engine::DoScale(t, 1.0f, FIGURE_TIME);
    } else {
        engine::DoScale(t, 0.0f, FIGURE_TIME);
        engine::Ref<engine::SceneObject> o(figure);
        engine::DoLocalMoveX(t, _startPos.x, FIGURE_TIME)
            .SetEase(engine::Ease::Linear)
            .OnComplete([o] {
                if (engine::SceneObject* f = o.Get()) f->SetActive(false);
            });
    }
}

void StoryPanel::unloadAb() {
    if (_strStoryAb.empty()) return;
    // The clip is let go before its bundle is unloaded. The cleared path makes a second call do
    // nothing, and the cleared id makes the next PlayStory load afresh.
    _ac.reset();
    ResourceManager::Instance().Unload(_strStoryAb);
    _strStoryAb.clear();
    _curModelId.clear();
}

void StoryPanel::OnDestroy() {
    if (engine::SceneObject* figure = _anim.Get()) engine::KillTweens(&figure->GetTransform());
    unloadAb();
}

}  // namespace orvella
