// The voice assistant's understood commands as the host sends them to GameManager.OnNLUResult:
// three "_"-separated parts, the second naming the kind ("/Exit", "/NluResult") and the third,
// for "/NluResult", a JSON object whose "query" is the spoken request ("课程" courses, "挑战"
// tests). Anything else is no command.
#pragma once

#include <string_view>

namespace orvella {

enum class VoiceCommand { None, Exit, OpenCourses, OpenTests };

VoiceCommand ParseVoiceCommand(std::string_view msg);

}  // namespace orvella
