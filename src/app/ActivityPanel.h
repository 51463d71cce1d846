// ActivityPanel: the pop-up for the server's activity notice, shown once per run by the menu. Its
// picture comes from the notice's image address; tapping it carries out the notice's screen path
// as a direct launch, the close button only closes.
//
// Template: "RawImage" (hidden until the picture arrives) with its child "close".
//
// Main thread only.
#pragma once

#include <string>

#include "engine/render/Pixels.h"
#include "src/app/Window.h"

namespace orvella {

struct Picture;

class ActivityPanel : public Window {
    ORVELLA_COMPONENT(ActivityPanel)

public:
    using Window::Init;
    // Downloads the picture at url; a failed download closes the window.
    void Init(const std::string& url, const std::string& panelPath);
    const std::string& PanelPath() const { return _panelPath; }

    // A downloaded picture as a texture for RawImage.
    static engine::TexturePtr ToTexture(const Picture& picture);

private:
    void show(const Picture& picture);

    std::string _panelPath;
    bool _bWired = false;
};

}  // namespace orvella
