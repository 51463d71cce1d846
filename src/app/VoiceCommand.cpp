/*
 * Splits a host message at its underscores and maps it to a command. Each failed check ends in
 * None, so the caller has no separate error case to handle.
 */
#include "src/app/VoiceCommand.h"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvella {

VoiceCommand ParseVoiceCommand(std::string_view msg) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // A fourth part is enough to reject the message, so splitting stops there. "a_/Exit_" has
    // three parts, the last empty, and is Exit; "a_/Exit" has two and is None.
    while (parts.size() < 4) {
        const std::size_t at = msg.find('_', start);
        parts.push_back(msg.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos) {
            break;
        }
        start = at + 1;
    }
    if (parts.size() != 3) {
        return VoiceCommand::None;
    }
    if (parts[1] == "/Exit") {
        return VoiceCommand::Exit;
    }
    if (parts[1] != "/NluResult") {
        return VoiceCommand::None;
    }
    // With exceptions off, a syntax error gives a discarded value, which fails the is_object test.
    const nlohmann::json result = nlohmann::json::parse(parts[2], nullptr, false);
    if (!result.is_object()) {
        return VoiceCommand::None;
    }
    const auto q = result.find("query");
    if (q == result.end() || !q->is_string()) {
        return VoiceCommand::None;
    }
    const std::string& query = q->get_ref<const std::string&>();
    if (query == "课程") {
        return VoiceCommand::OpenCourses;
    }
    if (query == "挑战") {
        return VoiceCommand::OpenTests;
    }
    return VoiceCommand::None;
}

}  // namespace orvella
