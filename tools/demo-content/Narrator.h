// Chinese narration with espeak-ng (voice "cmn"): the text goes in as an argument, the WAV comes
// back through a pipe, so nothing is written outside the output folder.
#pragma once

#include "tools/demo-content/Audio.h"

#include <string>

namespace orvella {

struct Voice {
    std::string program = "espeak-ng";
    std::string voice = "cmn";
    int wordsPerMinute = 140;  // a little slower than the default, for children
    int pitch = 60;
};

// Synthesises one text. Returns false (and an empty clip) when the program fails.
bool Speak(const std::string& text, Pcm& out, const Voice& voice = Voice());
bool SpeechAvailable(const Voice& voice = Voice());

}  // namespace orvella
