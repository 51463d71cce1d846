// TextInput: the seam between a text field being edited and the platform's text input (the
// on-screen keyboard, the IME and its candidate window). The UI asks for it when a field starts
// and ends editing, with where the field is; the platform, a layer below the UI, installs the
// handler, so it needs nothing of the UI to place the IME by the field. The handler belongs to
// the active engine (EngineServices), so it never outlives the platform that installed it.
//
// Main thread only.
#pragma once

#include <functional>
#include <optional>

namespace engine {

// A field's rectangle in the world units of a canvas overlaying the screen, i.e. drawable pixels
// from the bottom-left corner.
struct TextInputArea {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

class TextInput {
public:
    // active: start (true) or stop (false) the platform's text input; area: where the field is
    // while it starts, when known.
    using Handler = std::function<void(bool active, const std::optional<TextInputArea>& area)>;

    static void SetHandler(Handler handler);
    static void Start(const std::optional<TextInputArea>& area);
    static void Stop();
};

}  // namespace engine
