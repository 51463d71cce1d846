/*
 * Turns the text of a tour into a list of typed steps, or into an error naming the first bad line.
 * Each line is split into words, its first word is looked up in a command table that also bounds
 * the number of arguments, and the rest fills the fields of one step. The argument reader indexes
 * its words without checking their number, so the table's lower bound must be tested before it
 * runs. Values are checked here so that the runner can use them directly, for instance as a
 * divisor.
 */
#include "src/main/TourScript.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace orvella {
namespace {

// The words are unquoted and unescaped, while the source keeps quotes and backslashes as written,
// for the log.
struct Words {
    std::vector<std::string> words;
    std::string source;  // the line up to its comment, trimmed
};

// Splits one line into words; false with *error for an unterminated quote or a bad escape.
bool SplitWords(std::string_view line, Words* out, std::string* error) {
    std::size_t i = 0;
    std::size_t end = 0;  // end of the last word, for the source text
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // Tested only where a word would begin, so in "card#2" the sign stays part of the word.
        if (c == '#') {
            break;
        }
        std::string word;
        // A quoted word ends at its closing quote even without a blank after it. A pair of quotes
        // with nothing between them gives an empty word, which is why ReadArguments tests some
        // words for emptiness.
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char q = line[i++];
                if (q == '"') {
                    closed = true;
                    break;
                }
                if (q == '\\') {
                    // The bound is tested first, since a backslash may be the last character of
                    // the line.
                    if (i >= line.size() || (line[i] != '"' && line[i] != '\\')) {
                        *error = "only \\\" and \\\\ may follow a backslash in quotes";
                        return false;
                    }
                    word.push_back(line[i++]);
                    continue;
                }
                word.push_back(q);
            }
            if (!closed) {
                *error = "a quote is not closed";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                word.push_back(line[i++]);
            }
        }
        // Behind the closing quote or the last character, so blanks and a comment that follow stay
        // out of the source.
        end = i;
        out->words.push_back(std::move(word));
    }
    const std::size_t begin = line.find_first_not_of(" \t");
    // With `  tap "A B"  # go`, begin is 2 and end is 11, which leaves `tap "A B"`. A blank line
    // has begin at npos and a comment line has end at 0, so both give an empty text.
    out->source = begin < end ? std::string(line.substr(begin, end - begin)) : std::string();
    return true;
}

std::optional<double> Number(const std::string& word) {
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be a number, so "0.5s" is refused. from_chars also reads "inf" and
    // "nan", which the last test turns away. It ignores the locale, so the decimal sign is a point
    // on every system.
    if (ec != std::errc() || ptr != word.data() + word.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// A duration or limit: a number in [0, TOUR_MAX_SECONDS], above zero when `positive`.
std::optional<double> Seconds(const std::string& word, bool positive) {
    const auto value = Number(word);
    // Zero is accepted only for a plain wait; the upper bound itself is still allowed.
    if (!value || *value < 0.0 || (positive && *value == 0.0) || *value > TOUR_MAX_SECONDS) {
        return std::nullopt;
    }
    return value;
}

std::optional<engine::KeyCode> Key(const std::string& word) {
    // Names are tried first; a word that is no name must be a whole decimal code.
    if (auto named = engine::KeyCodeFromName(word)) {
        return named;
    }
    int code = 0;
    const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), code);
    if (ec != std::errc() || ptr != word.data() + word.size()) {
        return std::nullopt;
    }
    const auto key = static_cast<engine::KeyCode>(code);
    // A cast accepts any integer, so a code counts as a key only if the engine has a name for it.
    if (key == engine::KeyCode::None || engine::KeyCodeName(key).empty()) {
        return std::nullopt;
    }
    return key;
}

// The bounds count the words after the command's name, and minArgs is what lets ReadArguments read
// that many without a test.
struct Command {
    std::string_view name;
    TourStepKind kind;
    std::size_t minArgs;
    std::size_t maxArgs;
};

// One row for each TourStepKind, read by name in ParseTourScript and by kind in TourStepName. A
// new kind needs a row here, the larger array size and a case in ReadArguments.
constexpr std::array<Command, 13> COMMANDS = {{
    {"wait", TourStepKind::Wait, 1, 1},
    {"wait-for", TourStepKind::WaitFor, 1, 2},
    {"wait-gone", TourStepKind::WaitGone, 1, 2},
    {"tap", TourStepKind::Tap, 1, 1},
    {"tap-at", TourStepKind::TapAt, 2, 2},
    {"tap-gate-digit", TourStepKind::TapGateDigit, 1, 1},
    {"drag", TourStepKind::Drag, 4, 5},
    {"pinch", TourStepKind::Pinch, 4, 5},
    {"key", TourStepKind::Key, 1, 1},
    {"message", TourStepKind::Message, 1, 1},
    {"screenshot", TourStepKind::Screenshot, 1, 1},
    {"expect-log", TourStepKind::ExpectLog, 1, 2},
    {"quit", TourStepKind::Quit, 0, 0},
}};

// Fills the step's fields from the words after the command; an error text, or empty.
std::string ReadArguments(const std::vector<std::string>& a, TourStep& step) {
    // Reads the words at i and i + 1 and leaves the target untouched when either is no number.
    auto point = [&a](std::size_t i, glm::vec2* p) {
        const auto x = Number(a[i]), y = Number(a[i + 1]);
        if (!x || !y) {
            return false;
        }
        *p = {static_cast<float>(*x), static_cast<float>(*y)};
        return true;
    };
    // A missing word takes the fallback, while a word that is present but out of range is an error
    // and never falls back.
    auto optionalSeconds = [&a, &step](std::size_t i, double fallback, bool positive) {
        if (a.size() <= i) {
            step.seconds = fallback;
            return true;
        }
        const auto s = Seconds(a[i], positive);
        step.seconds = s.value_or(0.0);
        return s.has_value();
    };
    switch (step.kind) {
        case TourStepKind::Wait:
            return optionalSeconds(0, 0.0, false) ? "" : "wait needs a number of seconds";
        case TourStepKind::WaitFor:
        case TourStepKind::WaitGone:
        case TourStepKind::ExpectLog: {
            step.target = a[0];
            if (step.target.empty()) {
                return "an object path or text must not be empty";
            }
            const double limit =
                step.kind == TourStepKind::ExpectLog ? TOUR_LOG_LIMIT : TOUR_WAIT_LIMIT;
            return optionalSeconds(1, limit, true) ? "" : "the limit must be a positive number";
        }
        case TourStepKind::Tap:
        case TourStepKind::Screenshot:
            step.target = a[0];
            return step.target.empty() ? "an object path or file must not be empty" : "";
        case TourStepKind::TapAt:
            return point(0, &step.from) ? "" : "tap-at needs two numbers";
        case TourStepKind::TapGateDigit:
            if (a[0] != "1" && a[0] != "2" && a[0] != "3") {
                return "tap-gate-digit needs 1, 2 or 3";
            }
            // The word is exactly one of three single characters here, so '2' - '0' gives 2.
            step.digit = a[0][0] - '0';
            return "";
        case TourStepKind::Drag:
            if (!point(0, &step.from) || !point(2, &step.to)) {
                return "drag needs four numbers";
            }
            // The duration must be above zero because RunGesture divides by it.
            return optionalSeconds(4, TOUR_DRAG_SECONDS, true) ? ""
                                                               : "the duration must be positive";
        case TourStepKind::Pinch: {
            const auto from = Number(a[2]), to = Number(a[3]);
            if (!point(0, &step.from) || !from || !to || *from < 0.0 || *to < 0.0) {
                return "pinch needs a centre and two distances that are not negative";
            }
            // For a pinch this holds two distances and not a point: "pinch 400 300 100 200" stores
            // the centre (400, 300) in from, and 100 and 200 in to.x and to.y.
            step.to = {static_cast<float>(*from), static_cast<float>(*to)};
            return optionalSeconds(4, TOUR_PINCH_SECONDS, true) ? ""
                                                                : "the duration must be positive";
        }
        case TourStepKind::Key: {
            const auto key = Key(a[0]);
            step.key = key.value_or(engine::KeyCode::None);
            return key ? "" : "unknown key '" + a[0] + "'";
        }
        case TourStepKind::Message: {
            const std::string& m = a[0];
            const auto dot = m.find('.');
            const auto eq = m.find('=');
            // The first '=' ends the method, so the text may hold more of them. In
            // "GameManager.InitMessage=A" the dot is at 11 and the sign at 23, which makes the
            // method the 11 characters from 12. In "A=b.c" the dot lies behind the sign, so the
            // message is refused.
            const std::size_t methodEnd = eq == std::string::npos ? m.size() : eq;
            if (dot == 0 || dot == std::string::npos || dot + 1 >= methodEnd) {
                return "message needs OBJECT.METHOD[=TEXT]";
            }
            step.target = m.substr(0, dot);
            step.method = m.substr(dot + 1, methodEnd - dot - 1);
            step.text = eq == std::string::npos ? std::string() : m.substr(eq + 1);
            return "";
        }
        case TourStepKind::Quit:
            return "";
    }
    return "unknown step";
}

}  // namespace

std::string_view TourStepName(TourStepKind kind) {
    // The view returned refers to a string literal, so it stays valid for the whole run.
    for (const Command& c : COMMANDS) {
        if (c.kind == kind) {
            return c.name;
        }
    }
    return "?";
}

std::optional<TourScript> ParseTourScript(std::string_view text, std::string* error) {
    TourScript script;
    int lineNumber = 0;
    // The second test lets an empty text through once, giving a script without steps. A newline at
    // the very end adds no further line.
    while (!text.empty() || lineNumber == 0) {
        ++lineNumber;
        const auto nl = text.find('\n');
        const std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        const auto fail = [&](const std::string& why) {
            *error = "line " + std::to_string(lineNumber) + ": " + why;
            return std::nullopt;
        };
        Words words;
        std::string why;
        if (!SplitWords(line, &words, &why)) {
            return fail(why);
        }
        if (words.words.empty()) {
            // Skipped lines have already been counted, so the numbers in errors and steps match
            // those in the file.
            continue;
        }
        const std::string& name = words.words.front();
        const Command* command = nullptr;
        for (const Command& c : COMMANDS) {
            command = c.name == name ? &c : command;
        }
        if (command == nullptr) {
            return fail("unknown step '" + name + "'");
        }
        const std::vector<std::string> args(words.words.begin() + 1, words.words.end());
        // Gives texts such as "drag takes 4 to 5 argument(s)", or a single number when both bounds
        // are equal.
        if (args.size() < command->minArgs || args.size() > command->maxArgs) {
            return fail(std::string(command->name) + " takes " + std::to_string(command->minArgs) +
                        (command->maxArgs != command->minArgs
                             ? " to " + std::to_string(command->maxArgs)
                             : std::string()) +
                        " argument(s)");
        }
        TourStep step;
        step.kind = command->kind;
        step.line = lineNumber;
        step.source = std::move(words.source);
        why = ReadArguments(args, step);
        if (!why.empty()) {
            return fail(why);
        }
        script.steps.push_back(std::move(step));
    }
    return script;
}

}  // namespace orvella
