/*
 * Turns typed characters and assigned strings into the content of a text field, passing both
 * through one acceptance rule, so the stored text obeys the limit and content type however it
 * arrives. Selection, click or submit starts editing; while focused, each update applies the
 * frame's input, redraws and notifies at most once. Return, submit, deselection or disabling ends
 * editing through one path that stops platform input and reports the final text. _text is the
 * working value, and the public text field is kept as its mirror.
 */
#include "engine/ui/InputField.h"

#include "engine/core/CloneMap.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/TextInput.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

namespace engine {
namespace {
bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool isLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
}  // namespace

bool InputField::Accepts(const std::string& current, char32_t c) const {
    // Control characters are refused for every content type; a newline passes only where the line
    // type stores it.
    if (c < 0x20 && !(c == U'\n' && lineType == LineType::MultiLineNewline)) {
        return false;
    }
    const std::size_t length = Utf8Length(current);
    // The limit counts characters, not bytes. Testing for a positive limit first also keeps a
    // negative one from becoming huge in the cast, so zero or less means unlimited.
    if (characterLimit > 0 && length >= static_cast<std::size_t>(characterLimit)) {
        return false;
    }
    switch (contentType) {
        case ContentType::Standard:
        case ContentType::Autocorrected:
        case ContentType::Password:
            return true;
        case ContentType::Pin:
            return isDigit(c);
        case ContentType::IntegerNumber:
            return isDigit(c) || (c == U'-' && length == 0);
        case ContentType::DecimalNumber:
            return isDigit(c) || (c == U'-' && length == 0) ||
                   (c == U'.' && current.find('.') == std::string::npos);
        case ContentType::Alphanumeric:
            return isDigit(c) || isLetter(c);
        case ContentType::Name:
            // Anything beyond ASCII passes, so accented and non-Latin names can be entered.
            return isLetter(c) || c == U' ' || c == U'\'' || c == U'-' || c > 0x7F;
        case ContentType::EmailAddress:
            return isDigit(c) || isLetter(c) ||
                   std::u32string_view(U"!#$%&'*+-/=?^_`{|}~.@").find(c) !=
                       std::u32string_view::npos;
    }
    return true;
}

std::string InputField::filtered(const std::string& in) const {
    std::string out;
    for (std::size_t pos = 0; pos < in.size();) {
        const char32_t c = DecodeUtf8(in, pos);
        // Each character is judged against what was kept so far, not against the input: for
        // DecimalNumber, "1.2.3" becomes "1.23", and "a-5" becomes "-5" because the dropped letter
        // leaves the minus sign first.
        if (Accepts(out, c)) {
            AppendUtf8(out, c);
        }
    }
    return out;
}

void InputField::SetTextWithoutNotify(const std::string& t) {
    _text = filtered(t);
    text = _text;
    // Keeps a later Start() from applying the template text again.
    _bStarted = true;
    refreshDisplay();
}

void InputField::SetText(const std::string& t) {
    const std::string before = _text;
    SetTextWithoutNotify(t);
    // Compares filtered results, so setting "12a" over "12" in an integer field notifies nobody.
    if (_text != before) {
        onValueChanged.Invoke(_text);
    }
}

void InputField::Start() {
    if (!_bStarted) {
        SetTextWithoutNotify(text);
    }
}

void InputField::refreshDisplay() {
    if (Text* t = textComponent.Get()) {
        // A PIN is as secret as a password: neither is shown as typed.
        if (contentType == ContentType::Password || contentType == ContentType::Pin) {
            // One star per character; counting bytes would show two for "é".
            t->SetText(std::string(Utf8Length(_text), '*'));
        } else {
            t->SetText(_text);
        }
    }
    if (Graphic* p = placeholder.Get()) {
        p->SetEnabled(_text.empty());
    }
}

void InputField::ActivateInputField() {
    // Selection and click can both lead here, so the focus check keeps platform input from being
    // started twice in one edit.
    if (_bFocused || readOnly || !IsInteractable()) {
        return;
    }
    _bFocused = true;
    // The IME places its candidate window by the field.
    std::optional<TextInputArea> area;
    if (const RectTransform* rect = AsRectTransform(GetSceneObject().GetTransform())) {
        const UiRect r = rect->WorldRect();
        area = TextInputArea{r.x, r.y, r.width, r.height};
    }
    TextInput::Start(area);
}

void InputField::DeactivateInputField() {
    if (!_bFocused) {
        return;
    }
    // Cleared before the listeners run, so one that calls back into this method returns at once
    // instead of ending the edit twice.
    _bFocused = false;
    _endedFrame = GetScene() != nullptr ? GetTime().FrameCount() : 0;
    TextInput::Stop();
    onEndEdit.Invoke(_text);
}

void InputField::append(char32_t c) {
    if (!Accepts(_text, c)) {
        return;
    }
    AppendUtf8(_text, c);
}

void InputField::OnUpdateSelected(BaseEventData&) {
    if (!_bFocused) {
        return;
    }
    const std::string& typed = Input::InputString();
    if (typed.empty()) {
        return;
    }
    const std::string before = _text;
    bool end = false;
    for (std::size_t pos = 0; pos < typed.size();) {
        const char32_t c = DecodeUtf8(typed, pos);
        if (c == U'\b') {
            if (!_text.empty()) {
                std::size_t p = _text.size() - 1;
                // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte, so a whole
                // character goes: for "é" (C3 A9), p moves from 1 to 0 and both bytes are erased.
                while (p > 0 && (static_cast<unsigned char>(_text[p]) & 0xC0) == 0x80) {
                    --p;
                }
                _text.erase(p);
            }
        } else if (c == U'\n' || c == U'\r') {
            if (lineType == LineType::MultiLineNewline) {
                append(U'\n');
            } else {
                end = true;
                // Input after the return is dropped: "ab\ncd" adds only "ab".
                break;
            }
        } else {
            append(c);
        }
    }
    text = _text;
    // Typing a character and erasing it within one batch leaves the text equal, so no change is
    // reported. A real change is reported before onEndEdit.
    if (_text != before) {
        refreshDisplay();
        onValueChanged.Invoke(_text);
    }
    if (end) {
        DeactivateInputField();
    }
}

void InputField::OnPointerClick(PointerEventData& e) {
    if (e.button == PointerButton::Left) {
        ActivateInputField();
    }
}

void InputField::OnSubmit(BaseEventData&) {
    // _endedFrame starts at the largest value, so the first submit is not mistaken for one that
    // just ended editing.
    const std::uint64_t frame = GetScene() != nullptr ? GetTime().FrameCount() : 0;
    if (_bFocused) {
        DeactivateInputField();
    } else if (frame != _endedFrame) {
        // The return that ended editing this frame also arrives as a submit; it must not start
        // editing again.
        ActivateInputField();
    }
}

void InputField::OnSelect(BaseEventData& e) {
    Selectable::OnSelect(e);
    ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& e) {
    // Ends editing before the base class handles the deselection; without focus this does nothing,
    // so onEndEdit does not fire again.
    DeactivateInputField();
    Selectable::OnDeselect(e);
}

void InputField::OnCloned(const CloneMap& map) {
    Selectable::OnCloned(map);
    textComponent = map.Remap(textComponent);
    placeholder = map.Remap(placeholder);
}

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

}  // namespace engine
