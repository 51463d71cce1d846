// StoryPanel: the story of the current model read on the narration channel, the opening line
// "sounds/game/nationStory" first when its clip is new, while a small storyteller figure ("anim"
// under the panel) pops out to the left of the story button and slides back when the story ends
// or stops. The story clip ("story_<Id>" in the course's "sounds/story/story_<Id>") is loaded
// once per model; pressing the story button while it plays ends it.
//
// On "RightPanel/StoryPanel"; driven by method name (PlayStory "<Id>", StopStory).
//
// Main thread only.
#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

namespace orvella {

class StoryPanel : public engine::Component {
    ORVELLA_COMPONENT(StoryPanel)

public:
    static constexpr float FIGURE_TIME = 0.3f;
    static constexpr float FIGURE_SHIFT = 150.0f;
    static constexpr const char* OPENING = "sounds/game/nationStory";

    StoryPanel();
    StoryPanel(const StoryPanel& other);

    void PlayStory(const std::string& modelId);
    void StopStory();
    void playAnim(bool play);
    void unloadAb();

    engine::SceneObject* Figure() const { return _anim.Get(); }
    bool FigureOut() const { return _bFigureOut; }

protected:
    void OnDestroy() override;

private:
    void registerMethods();
    void playClip();

    std::string _strStoryAb;
    engine::AudioClipPtr _ac;
    std::string _curModelId;
    engine::Ref<engine::SceneObject> _bt;
    engine::Ref<engine::SceneObject> _anim;
    glm::vec3 _startPos{0.0f};
    bool _bFigureFound = false;
    bool _bFigureOut = false;
};

}  // namespace orvella
