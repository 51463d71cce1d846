/*
 * Shows a downloaded picture in a pop-up and turns a tap on it into a direct launch. Init hides
 * the picture object and starts the download; show then puts the pixels on the object, reveals it
 * and wires the tap and close buttons. The download and button callbacks hold a Ref to the panel
 * and check it before use, because they can run after the window has gone.
 */
#include "src/app/ActivityPanel.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiUtils.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/net/Picture.h"
#include "src/net/WebRequest.h"

namespace orvella {

engine::TexturePtr ActivityPanel::ToTexture(const Picture& picture) {
    engine::TexturePtr texture = engine::MakeRgbaTexture(picture.width, picture.height);
    // RGBA takes four bytes a pixel, so a 2 x 3 picture needs 24. With a shorter buffer the
    // texture is returned unfilled rather than read past the end.
    const std::size_t need = static_cast<std::size_t>(picture.width) * picture.height * 4;
    if (texture == nullptr || picture.rgba.size() < need) {
        return texture;
    }
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * picture.width + x) * 4;
            engine::SetPixel(
                *texture, x, y,
                {picture.rgba[i], picture.rgba[i + 1], picture.rgba[i + 2], picture.rgba[i + 3]});
        }
    }
    return texture;
}

void ActivityPanel::Init(const std::string& url, const std::string& panelPath) {
    _panelPath = panelPath;
    if (engine::SceneObject* raw = GetSceneObject().Find("RawImage")) {
        raw->SetActive(false);
    }
    WebRequest* web = GameManager::Instance().GetWebRequest();
    if (web == nullptr || url.empty()) {
        Back();
        return;
    }
    engine::Ref<ActivityPanel> self(this);
    web->DownloadTexture(url, [self](std::shared_ptr<Picture> picture) {
        ActivityPanel* panel = self.Get();
        if (panel == nullptr || panel->IsClosed()) {
            return;
        }
        if (picture == nullptr) {
            panel->Back();
            return;
        }
        panel->show(*picture);
    });
}

void ActivityPanel::show(const Picture& picture) {
    engine::SceneObject* raw = GetSceneObject().Find("RawImage");
    if (raw == nullptr) {
        Back();
        return;
    }
    if (auto* image = raw->GetComponent<engine::RawImage>()) {
        image->SetTexture(ToTexture(picture));
        image->SetNativeSize();
    }
    raw->SetActive(true);
    // Listeners add up, so wiring on a second show would make one tap launch twice.
    if (_bWired) {
        return;
    }
    _bWired = true;
    engine::Ref<ActivityPanel> self(this);
    auto click = [] { AudioManager::Instance().PlayButtonAudio(); };
    engine::ui::AddButtonListener(
        *raw,
        [self] {
            ActivityPanel* p = self.Get();
            if (p == nullptr) return;
            // The path is copied before Back(), since it is a field of the panel being closed. An
            // empty path makes GoDirectPanel repeat the stored launch message.
            const std::string path = p->_panelPath;
            p->Back();
            GameManager::Instance().GoDirectPanel(path);
        },
        click);
    if (engine::SceneObject* close = raw->Find("close")) {
        engine::ui::AddButtonListener(
            *close,
            [self] {
                if (ActivityPanel* p = self.Get()) p->Back();
            },
            click);
    }
}

}  // namespace orvella
