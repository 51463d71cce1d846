// InputField: a one-line (or multi-line) text entry. Selecting it (a press, or keys) starts
// editing: typed text from the platform (Input::InputString(), which carries what the keyboard
// or the IME committed) is appended, backspace removes the last character, return ends editing
// of a single-line field. The text respects characterLimit (in characters; 0 for none) and the
// content type (digits only, a decimal number, letters and digits, a name, an e-mail address, a
// password, a PIN — both shown as '*'). The text component shows the text; the placeholder shows
// while the text is empty.
//
// Platform text input: a field starts the platform's text input (engine::TextInput: the
// on-screen keyboard, the IME placed by the field's rectangle) when it starts editing and stops
// it when editing ends; the handler is the engine's.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Text;

class InputField : public Selectable {
    ORVELLA_COMPONENT(InputField)

public:
    enum class ContentType {
        Standard,
        Autocorrected,
        IntegerNumber,
        DecimalNumber,
        Alphanumeric,
        Name,
        EmailAddress,
        Password,
        Pin,
    };
    enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };

    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    int characterLimit = 0;
    ContentType contentType = ContentType::Standard;
    LineType lineType = LineType::SingleLine;
    bool readOnly = false;
    ActionList<const std::string&> onValueChanged;
    ActionList<const std::string&> onEndEdit;

    const std::string& GetText() const { return _text; }
    // Sets the text (cut to the limit and filtered by the content type) and notifies.
    void SetText(const std::string& text);
    void SetTextWithoutNotify(const std::string& text);

    bool IsFocused() const { return _bFocused; }
    void ActivateInputField();
    void DeactivateInputField();

    // Whether `c` may be appended to `current` under the content type.
    bool Accepts(const std::string& current, char32_t c) const;

    std::uint32_t HandledUiEvents() const override {
        return Selectable::HandledUiEvents() | UI_POINTER_CLICK | UI_SUBMIT | UI_UPDATE_SELECTED;
    }
    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit(BaseEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    void OnUpdateSelected(BaseEventData& e) override;

    // Template field: the starting text.
    std::string text;

protected:
    void Start() override;
    void OnDisable() override;
    void OnCloned(const CloneMap& map) override;

private:
    void refreshDisplay();
    std::string filtered(const std::string& in) const;
    void append(char32_t c);
    std::string _text;
    bool _bFocused = false;
    bool _bStarted = false;
    std::uint64_t _endedFrame = ~0ull;
};

}  // namespace engine
