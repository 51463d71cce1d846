// orvella-track: see TrackCommand.h.
#include <iostream>
#include <string>
#include <vector>

#include "tools/track/TrackCommand.h"

// Parses the arguments into a TrackCommand and hands it to RunTrack, keeping JSON lines on stdout
// and problems on stderr so that piped output stays parseable.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    orvella::track::TrackCommand command;
    std::string error;
    if (!orvella::track::ParseTrackCommand(args, command, error)) {
        std::cerr << "orvella-track: " << error << "\n"
                  << "usage: orvella-track TARGETS.json SOURCE [--frames N] [--draw FOLDER] "
                     "[--fov DEGREES]\n"
                  << "  SOURCE: webcam[:N] | virtual | <folder of pictures> | <video file>\n";
        // Status 2 means wrong arguments, distinct from RunTrack's 1 for an unusable list or
        // source.
        return 2;
    }
    return orvella::track::RunTrack(command, std::cout, std::cerr);
}
