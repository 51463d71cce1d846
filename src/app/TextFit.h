// TextFit: the app's text for wrapped Chinese (introductions, knowledge points, questions,
// dialogs). It draws as the engine's Text; after each mesh build it looks at where the lines
// broke and, when a line after the first begins with a punctuation mark, puts a line feed one
// character earlier (two when that character is punctuation too, as in "。”"), so the mark
// travels to the next line with the character before it. Each correction lays the text out
// again and starts a new pass, one line at a time, until a pass finds nothing or the same line
// as the pass before (which then stays as it is: the correction cannot fix it).
//
// Templates use it in place of "Text" with the same fields (registered with the shell's types);
// no code creates it.
//
// Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Text.h"

namespace engine {
class ComponentRegistry;
}

namespace orvella {

class TextFit : public engine::Text {
    ORVELLA_COMPONENT(TextFit)

public:
    static constexpr float PASS_DELAY = 0.01f;

    // Unicode punctuation (general categories Pc, Pd, Ps, Pe, Pi, Pf, Po).
    static bool IsPunctuation(char32_t c);
    // Where a line feed goes so that no line of `lines` (line start code-point indices, from the
    // layout) after the first begins with punctuation: the first such line's index and the code
    // point before which the feed goes; {-1, -1} when no line needs one.
    struct Break {
        int line = -1;
        int position = -1;
    };
    static Break FindBreak(std::u32string_view text, const std::vector<engine::UILineInfo>& lines);

    int LastCorrectedLine() const { return _lineNum; }
    bool IsPassRunning() const { return _bPassRunning; }

protected:
    void OnMeshBuilt() override;
    void OnDisable() override;

private:
    engine::Coroutine MClearUpExplainMode(std::string text);

    int _lineNum = 0;
    std::string _corrected;  // the text as the last pass left it
    bool _bPassRunning = false;
};

// Registers TextFit with the fields of "Text" (registering the UI types first when missing).
void RegisterTextFit(engine::ComponentRegistry& registry);

}  // namespace orvella
