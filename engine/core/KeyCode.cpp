/*
 * Translates key codes to text names and back, using one table for both directions. The table is
 * built on first use from a written list of keys plus generated names for the pad buttons, and it
 * is indexed by code value. Going from code to name is therefore a single index, while going from
 * name to code scans the table. Because both directions read the same strings, a name returned for
 * a key leads back to that key as long as no two codes share a name.
 */
#include "engine/core/KeyCode.h"

#include <array>
#include <string>

namespace engine {
namespace {

// The view points at a string literal, which lets the whole list be constexpr. The order of
// entries has no effect, since NameTable places each one by its code; if two entries had the same
// code, the later one would replace the earlier name.
struct NamedKey {
    KeyCode code;
    std::string_view name;
};

// Every named key except the per-pad game-pad buttons, which are generated below.
constexpr NamedKey NAMED_KEYS[] = {
    {KeyCode::Backspace, "Backspace"},
    {KeyCode::Tab, "Tab"},
    {KeyCode::Clear, "Clear"},
    {KeyCode::Return, "Return"},
    {KeyCode::Pause, "Pause"},
    {KeyCode::Escape, "Escape"},
    {KeyCode::Space, "Space"},
    {KeyCode::Exclaim, "Exclaim"},
    {KeyCode::DoubleQuote, "DoubleQuote"},
    {KeyCode::Hash, "Hash"},
    {KeyCode::Dollar, "Dollar"},
    {KeyCode::Percent, "Percent"},
    {KeyCode::Ampersand, "Ampersand"},
    {KeyCode::Quote, "Quote"},
    {KeyCode::LeftParen, "LeftParen"},
    {KeyCode::RightParen, "RightParen"},
    {KeyCode::Asterisk, "Asterisk"},
    {KeyCode::Plus, "Plus"},
    {KeyCode::Comma, "Comma"},
    {KeyCode::Minus, "Minus"},
    {KeyCode::Period, "Period"},
    {KeyCode::Slash, "Slash"},
    {KeyCode::Alpha0, "Alpha0"},
    {KeyCode::Alpha1, "Alpha1"},
    {KeyCode::Alpha2, "Alpha2"},
    {KeyCode::Alpha3, "Alpha3"},
    {KeyCode::Alpha4, "Alpha4"},
    {KeyCode::Alpha5, "Alpha5"},
    {KeyCode::Alpha6, "Alpha6"},
    {KeyCode::Alpha7, "Alpha7"},
    {KeyCode::Alpha8, "Alpha8"},
    {KeyCode::Alpha9, "Alpha9"},
    {KeyCode::Colon, "Colon"},
    {KeyCode::Semicolon, "Semicolon"},
    {KeyCode::Less, "Less"},
    {KeyCode::Equals, "Equals"},
    {KeyCode::Greater, "Greater"},
    {KeyCode::Question, "Question"},
    {KeyCode::At, "At"},
    {KeyCode::LeftBracket, "LeftBracket"},
    {KeyCode::Backslash, "Backslash"},
    {KeyCode::RightBracket, "RightBracket"},
    {KeyCode::Caret, "Caret"},
    {KeyCode::Underscore, "Underscore"},
    {KeyCode::BackQuote, "BackQuote"},
    {KeyCode::A, "A"},
    {KeyCode::B, "B"},
    {KeyCode::C, "C"},
    {KeyCode::D, "D"},
    {KeyCode::E, "E"},
    {KeyCode::F, "F"},
    {KeyCode::G, "G"},
    {KeyCode::H, "H"},
    {KeyCode::I, "I"},
    {KeyCode::J, "J"},
    {KeyCode::K, "K"},
    {KeyCode::L, "L"},
    {KeyCode::M, "M"},
    {KeyCode::N, "N"},
    {KeyCode::O, "O"},
    {KeyCode::P, "P"},
    {KeyCode::Q, "Q"},
    {KeyCode::R, "R"},
    {KeyCode::S, "S"},
    {KeyCode::T, "T"},
    {KeyCode::U, "U"},
    {KeyCode::V, "V"},
    {KeyCode::W, "W"},
    {KeyCode::X, "X"},
    {KeyCode::Y, "Y"},
    {KeyCode::Z, "Z"},
    {KeyCode::LeftCurlyBracket, "LeftCurlyBracket"},
    {KeyCode::Pipe, "Pipe"},
    {KeyCode::RightCurlyBracket, "RightCurlyBracket"},
    {KeyCode::Tilde, "Tilde"},
    {KeyCode::Delete, "Delete"},
    {KeyCode::Keypad0, "Keypad0"},
    {KeyCode::Keypad1, "Keypad1"},
    {KeyCode::Keypad2, "Keypad2"},
    {KeyCode::Keypad3, "Keypad3"},
    {KeyCode::Keypad4, "Keypad4"},
    {KeyCode::Keypad5, "Keypad5"},
    {KeyCode::Keypad6, "Keypad6"},
    {KeyCode::Keypad7, "Keypad7"},
    {KeyCode::Keypad8, "Keypad8"},
    {KeyCode::Keypad9, "Keypad9"},
    {KeyCode::KeypadPeriod, "KeypadPeriod"},
    {KeyCode::KeypadDivide, "KeypadDivide"},
    {KeyCode::KeypadMultiply, "KeypadMultiply"},
    {KeyCode::KeypadMinus, "KeypadMinus"},
    {KeyCode::KeypadPlus, "KeypadPlus"},
    {KeyCode::KeypadEnter, "KeypadEnter"},
    {KeyCode::KeypadEquals, "KeypadEquals"},
    {KeyCode::Up, "Up"},
    {KeyCode::Down, "Down"},
    {KeyCode::Right, "Right"},
    {KeyCode::Left, "Left"},
    {KeyCode::Insert, "Insert"},
    {KeyCode::Home, "Home"},
    {KeyCode::End, "End"},
    {KeyCode::PageUp, "PageUp"},
    {KeyCode::PageDown, "PageDown"},
    {KeyCode::F1, "F1"},
    {KeyCode::F2, "F2"},
    {KeyCode::F3, "F3"},
    {KeyCode::F4, "F4"},
    {KeyCode::F5, "F5"},
    {KeyCode::F6, "F6"},
    {KeyCode::F7, "F7"},
    {KeyCode::F8, "F8"},
    {KeyCode::F9, "F9"},
    {KeyCode::F10, "F10"},
    {KeyCode::F11, "F11"},
    {KeyCode::F12, "F12"},
    {KeyCode::F13, "F13"},
    {KeyCode::F14, "F14"},
    {KeyCode::F15, "F15"},
    {KeyCode::Numlock, "Numlock"},
    {KeyCode::CapsLock, "CapsLock"},
    {KeyCode::ScrollLock, "ScrollLock"},
    {KeyCode::RightShift, "RightShift"},
    {KeyCode::LeftShift, "LeftShift"},
    {KeyCode::RightControl, "RightControl"},
    {KeyCode::LeftControl, "LeftControl"},
    {KeyCode::RightAlt, "RightAlt"},
    {KeyCode::LeftAlt, "LeftAlt"},
    {KeyCode::RightCommand, "RightCommand"},
    {KeyCode::LeftCommand, "LeftCommand"},
    {KeyCode::AltGr, "AltGr"},
    {KeyCode::Help, "Help"},
    {KeyCode::Print, "Print"},
    {KeyCode::SysReq, "SysReq"},
    {KeyCode::Break, "Break"},
    {KeyCode::Menu, "Menu"},
    {KeyCode::Mouse0, "Mouse0"},
    {KeyCode::Mouse1, "Mouse1"},
    {KeyCode::Mouse2, "Mouse2"},
    {KeyCode::Mouse3, "Mouse3"},
    {KeyCode::Mouse4, "Mouse4"},
    {KeyCode::Mouse5, "Mouse5"},
    {KeyCode::Mouse6, "Mouse6"},
};

// Name of every code, indexed by value; empty where no key has that value.
const std::array<std::string, KEY_CODE_COUNT>& NameTable() {
    // The lambda runs once, on the first call, and initialization of a local static is thread-safe
    // in C++. Afterwards the table is const, so lookups only read it.
    static const std::array<std::string, KEY_CODE_COUNT> table = [] {
        std::array<std::string, KEY_CODE_COUNT> names;
        for (const NamedKey& key : NAMED_KEYS) {
            // The index is not checked, so each code in the list must lie below KEY_CODE_COUNT. A
            // key missing from the list keeps an empty name and cannot be found by
            // KeyCodeFromName.
            names[static_cast<size_t>(key.code)] = std::string(key.name);
        }
        // The bound is inclusive because pad 0 stands for "any pad" and the numbered pads run from
        // 1 to JOYSTICK_PAD_COUNT, which makes one more round than there are pads.
        for (int pad = 0; pad <= JOYSTICK_PAD_COUNT; ++pad) {
            for (int button = 0; button < JOYSTICK_BUTTONS_PER_PAD; ++button) {
                const auto code = static_cast<size_t>(JoystickButtonCode(pad, button));
                // Pad 0, button 3 becomes "JoystickButton3" and pad 2, button 3 becomes
                // "Joystick2Button3". The parentheses around the conditional are needed: without
                // them the button number would be appended only to the numbered pads, and all
                // generic buttons would share one name.
                names[code] = (pad == 0 ? std::string("JoystickButton")
                                        : "Joystick" + std::to_string(pad) + "Button") +
                              std::to_string(button);
            }
        }
        return names;
    }();
    return table;
}

}  // namespace

// Gives an empty view both for a value out of range and for a value inside the range that no key
// uses, so callers can test for empty in either case. Otherwise the view points into the static
// table and needs no copy to outlive the call.
std::string_view KeyCodeName(KeyCode code) {
    const int value = static_cast<int>(code);
    if (value <= 0 || value >= KEY_CODE_COUNT) {
        return {};
    }
    return NameTable()[static_cast<size_t>(value)];
}

// The match is exact and case-sensitive: "Space" is found, "space" is not.
std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    // Unused slots of the table hold empty strings, so without this test an empty name would match
    // the first of them and return a code that belongs to no key.
    if (name.empty()) {
        return std::nullopt;
    }
    const auto& names = NameTable();
    // The position in the table is the code itself, which is why the index can be cast back. If
    // two codes ever had the same name, the lower one would be returned.
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            return static_cast<KeyCode>(i);
        }
    }
    return std::nullopt;
}

}  // namespace engine
