// orvella-track: runs the image tracker on a target list and a camera source and prints one JSON
// line per frame — for content authors checking their cards, and for tests.
//
//   orvella-track TARGETS.json SOURCE [--frames N] [--draw FOLDER] [--fov DEGREES]
//
// SOURCE is "webcam[:N]", "virtual" (the list's own cards on the virtual table, one pass), a
// folder of pictures (read in name order) or a video file. Pictures of a folder are stills: each
// is searched on its own, so a card is reported in every picture it is found in. Frames of the
// other sources are a sequence, tracked with the usual hysteresis and smoothing.
//
// Each line: {"frame": i, "time": seconds, ["file": picture,] "targets": [{"name", "corners":
// [[x, y] × 4 (top-left, top-right, bottom-right, bottom-left, pixels)], "position": [x, y, z],
// "rotation": [x, y, z, w], "inliers"}], "events": [{"name", "event": "found"|"lost"}]} with the
// targets found in that frame; the pose is the card in the camera's engine axes (+Y up).
// --draw saves each frame with the found cards' outlines and axes (red X, green Y, blue Z).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace orvella::track {

struct TrackCommand {
    std::string targetsPath;
    std::string source;
    int maxFrames = 0;         // 0: until the source ends
    std::string drawFolder;    // empty: draw nothing
    double fovDegrees = 60.0;  // horizontal, for sources that do not know their lens
};

// Reads the arguments (without the program name); false with `error` set when they are wrong.
bool ParseTrackCommand(const std::vector<std::string>& args, TrackCommand& command,
                       std::string& error);

// Runs it, writing the JSON lines to `out` and problems to `log`. Answers the exit status: 0
// done, 1 the list or the source could not be used.
int RunTrack(const TrackCommand& command, std::ostream& out, std::ostream& log);

}  // namespace orvella::track
