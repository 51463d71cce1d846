// SharePanel: the share card over the quiz — a question ("TestShare": picture "RawImage",
// question "Text", the option slots under "quation", each with a "Text") or the result
// ("ScoreShare": "kuang/medal", "kuang/score", "kuang/comments", the stars under "kuang/star").
// Its "share" button takes a picture of the card(s) shown, as the screen draws them, and hands
// it to GameShare; "back" hides the panel. A panel that is shown and hidden, not a window.
//
// The picture: the card's screen rectangle (ShareCaptureRect) is captured at the end of the next
// frame drawn and encoded as PNG off the main thread. With both cards shown both are shared, the
// question first.
//
// With the remote the panel holds the focus while it is shown, as a dialog does: "share" has it
// first, the arrows move only between "share" and "back" (the template's explicit navigation),
// and hiding gives the focus and its listener back to the quiz.
//
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/assets/Texture.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/RenderTypes.h"

namespace engine {
class AssetBundle;
class AsyncPngEncoder;
class ScreenRectCapture;
class SceneObject;
}  // namespace engine

namespace orvella {

// The screen rectangle of a card: its pivot's screen point `screen`, its size in canvas units,
// its pivot and the scale from canvas units to screen pixels. x = screen.x − scale × width ×
// pivot.x (y alike), size scale × size, in whole pixels.
engine::IntRect ShareCaptureRect(glm::vec2 screen, glm::vec2 size, glm::vec2 pivot, float scale);

class SharePanel : public engine::Component {
    ORVELLA_COMPONENT(SharePanel)

public:
    SharePanel();
    SharePanel(const SharePanel& other);
    ~SharePanel() override;

    void ShowTestShare(const engine::TexturePtr& texture, const std::string& question,
                       const std::vector<std::string>& options);
    void ShowScoreShare(int score, const std::string& comment, int starNum,
                        const std::shared_ptr<engine::AssetBundle>& atlas);
    void Hide();
    bool IsShown() const;

    // The cards shown are captured and shared (the "share" button).
    void ShareShown();
    // Requests waiting for a picture or its encoding (tests).
    int SharesInFlight() const { return _inFlight; }

protected:
    void OnDestroy() override;

private:
    void wire();
    void share(engine::SceneObject& card);
    void show(engine::SceneObject& card);

    engine::Ref<engine::SceneObject> _trTestShare;
    engine::Ref<engine::SceneObject> _trScoreShare;
    bool _inited = false;
    bool _bFocusTaken = false;
    int _inFlight = 0;
    std::unique_ptr<engine::ScreenRectCapture> _capture;
    std::unique_ptr<engine::AsyncPngEncoder> _encoder;
};

}  // namespace orvella
