// Toast: a short message on the high layer. Show() attaches "prefabs/Toast", puts the text into
// "bg/Text" and fades the canvas group of "bg" in over 1 s (linear), then out over 1 s (in-circ)
// and destroys the toast: about 2 s in all. Toasts do not queue; several may overlap.
//
// Main thread only.
#pragma once

#include <string>

namespace engine {
class SceneObject;
}

namespace orvella {

class Toast {
public:
    static constexpr const char* TEMPLATE_PATH = "prefabs/Toast";
    static constexpr float FADE_IN = 1.0f;
    static constexpr float FADE_OUT = 1.0f;

    // Answers the toast's object, or nullptr when there is no root screen or no template (the
    // text is logged either way).
    static engine::SceneObject* Show(const std::string& text);
};

}  // namespace orvella
