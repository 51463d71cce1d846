/*
 * Fills a question card or a result card, brings the panel up over the quiz, and turns the visible
 * card into a PNG for GameShare. The show methods and ShareShown() go through wire(), which finds
 * the cards and hooks the buttons once. A share then runs through two callbacks, first the
 * captured picture and then the encoded bytes, and each looks the panel up again because it may
 * have been destroyed in between. _bFocusTaken pairs the remote focus taken in show() with one
 * release, in Hide() or OnDestroy().
 */
#include "src/course/SharePanel.h"

#include <cmath>

#include "engine/bundle/AssetBundle.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/AsyncPngEncoder.h"
#include "engine/render/ScreenRectCapture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "src/app/GameManager.h"
#include "src/app/GameShare.h"
#include "src/app/MainPanel.h"
#include "src/app/MyUtils.h"
#include "src/app/RemoteController.h"

namespace orvella {

namespace {

void setText(engine::SceneObject* o, const std::string& text) {
    if (o == nullptr) return;
    if (auto* t = o->GetComponent<engine::Text>()) t->SetText(text);
}

}  // namespace

// With screen (960, 540), size 400 × 600, pivot (0.5, 0.5) and scale 1.5 this gives x = 960 − 300
// = 660, y = 540 − 450 = 90, width 600 and height 900. Position and size are rounded separately,
// each to the nearest pixel.
engine::IntRect ShareCaptureRect(glm::vec2 screen, glm::vec2 size, glm::vec2 pivot, float scale) {
    const float x = screen.x - scale * size.x * pivot.x;
    const float y = screen.y - scale * size.y * pivot.y;
    return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
            static_cast<int>(std::lround(scale * size.x)),
            static_cast<int>(std::lround(scale * size.y))};
}

// Defined here, like the destructor, because the header merely forward-declares the capture and
// encoder types, and a unique_ptr needs the complete type to delete its object.
SharePanel::SharePanel() = default;
// A copy is a panel not yet shown: its look-ups and its capture are its own.
SharePanel::SharePanel(const SharePanel& other) : engine::Component(other) {}
SharePanel::~SharePanel() = default;

void SharePanel::wire() {
    if (_inited) {
        return;
    }
    // Set before the look-ups, so a card absent at this point is not searched for again and its
    // show method logs an error instead.
    _inited = true;
    engine::SceneObject& root = GetSceneObject();
    _trTestShare = root.Find("TestShare");
    _trScoreShare = root.Find("ScoreShare");
    // Without a main panel the cards get scale 1. The scale set here becomes part of the world
    // scale that share() uses to size the picture.
    const float rate = GameManager::Instance().GetMainPanel() != nullptr
                           ? GameManager::Instance().GetMainPanel()->GetScreenAutoSizeRate()
                           : 1.0f;
    for (engine::SceneObject* card : {_trTestShare.Get(), _trScoreShare.Get()}) {
        if (card != nullptr) card->GetTransform().SetLocalScale(glm::vec3(rate));
    }
    engine::Ref<SharePanel> self(this);
    if (engine::SceneObject* share = root.Find("share")) {
        MyUtils::AddButtonListener(
            *share,
            [self] {
                if (SharePanel* p = self.Get()) p->ShareShown();
            },
            true);
    }
    if (engine::SceneObject* back = root.Find("back")) {
        MyUtils::AddButtonListener(
            *back,
            [self] {
                if (SharePanel* p = self.Get()) p->Hide();
            },
            true);
    }
}

void SharePanel::ShowTestShare(const engine::TexturePtr& texture, const std::string& question,
                               const std::vector<std::string>& options) {
    wire();
    engine::SceneObject* card = _trTestShare.Get();
    if (card == nullptr) {
        engine::Log::Error("SHARE: the share panel has no question card");
        return;
    }
    if (engine::SceneObject* raw = card->Find("RawImage")) {
        if (auto* img = raw->GetComponent<engine::RawImage>()) img->SetTexture(texture);
    }
    setText(card->Find("Text"), question);
    if (engine::SceneObject* grid = card->Find("quation")) {
        size_t i = 0;
        for (engine::SceneObject* slot : grid->Children()) {
            // With two options and three slots, the first two are filled and switched on and the
            // third is switched off. The active state is set both ways because an earlier question
            // may have hidden a slot this one needs.
            const bool used = i < options.size();
            if (used) setText(slot->Find("Text"), options[i]);
            slot->SetActive(used);
            ++i;
        }
    }
    show(*card);
}

void SharePanel::ShowScoreShare(int score, const std::string& comment, int starNum,
                                const std::shared_ptr<engine::AssetBundle>& atlas) {
    wire();
    engine::SceneObject* card = _trScoreShare.Get();
    if (card == nullptr) {
        engine::Log::Error("SHARE: the share panel has no result card");
        return;
    }
    // Without the atlas the medal and stars keep the sprites they already have; the score and
    // comment are filled in all the same.
    if (atlas) {
        if (engine::SceneObject* medal = card->Find("kuang/medal")) {
            if (auto* img = medal->GetComponent<engine::Image>()) {
                if (auto s = atlas->LoadAsset<engine::Sprite>(std::to_string(starNum))) {
                    img->sprite = s.Lock();
                }
                img->SetVerticesDirty();
            }
        }
        if (engine::SceneObject* stars = card->Find("kuang/star")) {
            int i = 0;
            for (engine::SceneObject* slot : stars->Children()) {
                if (auto* img = slot->GetComponent<engine::Image>()) {
                    // Slots count from 0: with starNum 3, slots 0 to 2 get the full star and later
                    // ones the empty star. The counter also advances past a slot without an image.
                    if (auto s = atlas->LoadAsset<engine::Sprite>(i < starNum ? "star_full"
                                                                              : "star_empty")) {
                        img->sprite = s.Lock();
                    }
                    img->SetVerticesDirty();
                }
                ++i;
            }
        }
    }
    setText(card->Find("kuang/score"),
            "<size=60>" + std::to_string(score) + "</size><size=35>分</size>");
    setText(card->Find("kuang/comments"), comment);
    show(*card);
}

void SharePanel::show(engine::SceneObject& card) {
    card.SetActive(true);
    GetSceneObject().SetActive(true);
    // Showing a second card while the panel is up must not take the focus again, since one
    // RemoveConfirmChange() is all that Hide() will issue.
    if (GameManager::Instance().RemoteControl && !_bFocusTaken) {
        _bFocusTaken = true;
        RemoteController::Instance().ConfirmChangeSelectTarget(GetSceneObject().Find("share"),
                                                               nullptr);
    }
}

// Gone with the quiz while shown: a held focus would keep every later screen's keys off.
void SharePanel::OnDestroy() {
    if (_bFocusTaken) {
        _bFocusTaken = false;
        RemoteController::Instance().RemoveConfirmChange();
    }
}

bool SharePanel::IsShown() const { return GetSceneObject().ActiveSelf(); }

void SharePanel::Hide() {
    // Both cards are switched off, not just the panel; otherwise the next show would bring the
    // previous card back and ShareShown() would capture it too.
    for (engine::SceneObject* card : {_trTestShare.Get(), _trScoreShare.Get()}) {
        if (card != nullptr) card->SetActive(false);
    }
    GetSceneObject().SetActive(false);
    if (_bFocusTaken) {
        _bFocusTaken = false;
        RemoteController::Instance().RemoveConfirmChange();
    }
}

void SharePanel::ShareShown() {
    wire();
    for (engine::SceneObject* card : {_trTestShare.Get(), _trScoreShare.Get()}) {
        // Tested through the hierarchy, so a card still marked active under a hidden panel is not
        // captured.
        if (card != nullptr && card->ActiveInHierarchy()) share(*card);
    }
}

void SharePanel::share(engine::SceneObject& card) {
    auto* rt = engine::AsRectTransform(card.GetTransform());
    engine::Engine* engine = engine::Engine::Active();
    if (rt == nullptr || engine == nullptr) {
        return;
    }
    // The canvas places the UI in screen pixels: the card's world point is its screen point and
    // its world scale turns canvas units into pixels (the canvas scaler's and the screen rate's).
    const glm::vec3 at = card.GetTransform().Position();
    // One factor serves both axes, so the card's world scale has to be uniform; wire() sets it
    // that way on the card itself.
    const engine::IntRect rect =
        ShareCaptureRect(glm::vec2(at), glm::vec2(rt->Rect().width, rt->Rect().height), rt->Pivot(),
                         card.GetTransform().LossyScale().x);
    engine::Log::Info("SHARE: x:{}, y:{}, width:{}, height:{}", rect.x, rect.y, rect.width,
                      rect.height);
    if (!_capture) _capture = std::make_unique<engine::ScreenRectCapture>();
    if (!_encoder)
        _encoder = std::make_unique<engine::AsyncPngEncoder>(engine->GetMainThreadQueue());
    // Counts one request per card. It goes down again once, either when no usable picture arrives
    // or when the encoding is done; if the panel is gone by then, the counter went with it.
    ++_inFlight;
    engine::Ref<SharePanel> self(this);
    _capture->Request(rect, [self](engine::TexturePtr picture) {
        SharePanel* p = self.Get();
        if (p == nullptr) return;
        if (!picture || picture->Width() == 0) {
            --p->_inFlight;
            engine::Log::Warn("SHARE: the card is not on the screen");
            return;
        }
        p->_encoder->Encode(std::move(picture), [self](std::vector<uint8_t> png) {
            SharePanel* q = self.Get();
            if (q == nullptr) return;
            // Lowered before the hand-over, so the request counts as finished even when there is
            // no GameShare to take the picture.
            --q->_inFlight;
            if (GameShare* share = GameShare::Instance()) share->SaveImgAndShare(png);
        });
    });
}

}  // namespace orvella
