#include "src/app/TextFit.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRegistration.h"
#include "engine/ui/Utf8.h"

namespace orvella {

namespace {

struct Range {
    char32_t first, last;
};

// The punctuation ranges of the Unicode character database for the scripts the app shows
// (Latin, general punctuation, CJK, full-width forms); symbols ($ + < = > ^ ` | ~) are not
// punctuation.
constexpr Range PUNCTUATION[] = {
    {0x21, 0x23},     {0x25, 0x2A},     {0x2C, 0x2F},     {0x3A, 0x3B},     {0x3F, 0x40},
    {0x5B, 0x5D},     {0x5F, 0x5F},     {0x7B, 0x7B},     {0x7D, 0x7D},     {0xA1, 0xA1},
    {0xA7, 0xA7},     {0xAB, 0xAB},     {0xB6, 0xB7},     {0xBB, 0xBB},     {0xBF, 0xBF},
    {0x2010, 0x2027}, {0x2030, 0x2043}, {0x2045, 0x2051}, {0x2053, 0x205E}, {0x3001, 0x3003},
    {0x3008, 0x3011}, {0x3014, 0x301F}, {0x3030, 0x3030}, {0x303D, 0x303D}, {0x30A0, 0x30A0},
    {0x30FB, 0x30FB}, {0xFE10, 0xFE19}, {0xFE30, 0xFE52}, {0xFE54, 0xFE61}, {0xFE63, 0xFE63},
    {0xFE68, 0xFE68}, {0xFE6A, 0xFE6B}, {0xFF01, 0xFF03}, {0xFF05, 0xFF0A}, {0xFF0C, 0xFF0F},
    {0xFF1A, 0xFF1B}, {0xFF1F, 0xFF20}, {0xFF3B, 0xFF3D}, {0xFF3F, 0xFF3F}, {0xFF5B, 0xFF5B},
    {0xFF5D, 0xFF5D}, {0xFF5F, 0xFF65},
};

}  // namespace

bool TextFit::IsPunctuation(char32_t c) {
    for (const Range& r : PUNCTUATION) {
        if (c >= r.first && c <= r.last) return true;
    }
    return false;
}

TextFit::Break TextFit::FindBreak(std::u32string_view text,
                                  const std::vector<engine::UILineInfo>& lines) {
    const auto at = [&](int i) -> std::optional<char32_t> {
        if (i < 0 || i >= static_cast<int>(text.size())) return std::nullopt;
        return text[static_cast<std::size_t>(i)];
    };
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const int s = lines[i].startCharIdx;
        const auto first = at(s);
        const auto before = at(s - 1);
        if (!first || !before) continue;  // a line that cannot be read is skipped
        if (!IsPunctuation(*first)) continue;
        return Break{static_cast<int>(i), IsPunctuation(*before) ? s - 2 : s - 1};
    }
    return Break{};
}

void TextFit::OnMeshBuilt() {
    // One pass at a time: a pass that changes the text rebuilds the mesh and starts the next.
    if (_bPassRunning || !GetSceneObject().ActiveInHierarchy()) return;
    _bPassRunning = true;
    StartCoroutine(MClearUpExplainMode(text));
}

void TextFit::OnDisable() {
    // The pass's coroutine died with the deactivation; the next build starts a new one.
    _bPassRunning = false;
    engine::Text::OnDisable();
}

engine::Coroutine TextFit::MClearUpExplainMode(std::string current) {
    if (auto* rt = engine::AsRectTransform(GetSceneObject().GetTransform())) {
        LayoutFor(rt->Rect().Size());
    }
    co_await engine::Seconds(PASS_DELAY);
    if (text != current) {
        // Replaced meanwhile (its mesh build found this pass running): the new text's pass.
        StartCoroutine(MClearUpExplainMode(text));
        co_return;
    }
    _bPassRunning = false;
    // A text set from outside starts afresh; only our own corrections count as "last time".
    if (current != _corrected) _lineNum = 0;
    std::u32string codes = engine::Utf8ToU32(current);
    const Break b = FindBreak(codes, Lines());
    if (b.line == _lineNum) co_return;
    _corrected = current;
    if (b.position >= 0) {
        codes.insert(codes.begin() + b.position, U'\n');
        _corrected = engine::U32ToUtf8(codes);
        SetText(_corrected);
    }
    _lineNum = b.line;
}

void RegisterTextFit(engine::ComponentRegistry& r) {
    // TextFit's fields are Text's: the UI types come first (registering them again is
    // harmless).
    if (r.Find("Text") == nullptr) engine::RegisterUiComponents(r);
    const engine::ComponentTypeInfo* base = r.Find("Text");
    auto b = r.Register<TextFit>();
    if (base == nullptr) {
        engine::Log::Error("UI: TextFit without the fields of Text");
        return;
    }
    for (const engine::ComponentField& f : base->fields) {
        std::function<nlohmann::json(const TextFit&, engine::TemplateWriter&)> write;
        if (f.write) {
            write = [w = f.write](const TextFit& c, engine::TemplateWriter& tw) {
                return w(c, tw);
            };
        }
        b.Custom(
            f.name,
            [read = f.read](TextFit& c, const nlohmann::json& j, engine::TemplateReader& reader) {
                return read(c, j, reader);
            },
            std::move(write));
    }
}

}  // namespace orvella
