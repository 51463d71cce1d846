/*
 * Runs the image tracker over a camera source and reports each processed frame as one JSON line.
 * ParseTrackCommand checks the arguments; RunTrack loads the targets, opens the source, registers
 * the targets with the tracker and then loops over grab, process and report. JSON goes to out and
 * messages to log, so the two do not mix. On request each processed frame is also saved as a PNG
 * with the found cards drawn in.
 */
#include "tools/track/TrackCommand.h"

#include <filesystem>
#include <memory>
#include <ostream>

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/ar/ImageTracker.h"
#include "engine/ar/PictureFile.h"
#include "engine/ar/RecordedCameraSource.h"
#include "engine/ar/TargetList.h"
#include "engine/ar/desktop/CameraFactory.h"
#include "engine/ar/desktop/VirtualCamera.h"
#include "engine/ar/desktop/WebcamSource.h"
#include "engine/ar/video/VideoFileSource.h"

namespace orvella::track {

namespace fs = std::filesystem;
using namespace engine::ar;

namespace {

// Rounded(12.347, 0.01) goes through 1234.7 and 1235 to 12.35.
double Rounded(double value, double step) { return std::round(value / step) * step; }

// The card's axes drawn into the frame: its outline, then X (red) along its width, Y (green) out
// of the picture and Z (blue) towards its top edge, half the card's width long.
void DrawTarget(cv::Mat& bgr, const TargetResult& r, float width, const CameraIntrinsics& k) {
    std::vector<cv::Point> outline;
    for (const auto& c : r.corners) outline.emplace_back(cvRound(c.x), cvRound(c.y));
    cv::polylines(bgr, outline, true, cv::Scalar(0, 255, 255), 2, cv::LINE_AA);
    auto project = [&](const glm::vec3& local) {
        // With fx = fy = 800, cx = 320 and cy = 240, the camera point (0.1, 0.05, 0.5) lands at
        // (480, 160): a positive y moves up in the picture.
        const glm::vec4 p = r.cameraFromTarget * glm::vec4(local, 1.0f);
        // Engine camera axes to OpenCV's: y down.
        return cv::Point(cvRound(k.fx * p.x / p.z + k.cx), cvRound(k.fy * -p.y / p.z + k.cy));
    };
    const float l = 0.5f * width;
    const cv::Point o = project({0, 0, 0});
    cv::line(bgr, o, project({l, 0, 0}), cv::Scalar(0, 0, 255), 3, cv::LINE_AA);
    cv::line(bgr, o, project({0, l, 0}), cv::Scalar(0, 255, 0), 3, cv::LINE_AA);
    cv::line(bgr, o, project({0, 0, l}), cv::Scalar(255, 0, 0), 3, cv::LINE_AA);
}

}  // namespace

// Options and the two paths may come in any order, and a repeated option keeps its last value.
// Options left out keep what command held on entry.
bool ParseTrackCommand(const std::vector<std::string>& args, TrackCommand& command,
                       std::string& error) {
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool bHasValue = i + 1 < args.size();
        try {
            if (a == "--frames" && bHasValue) {
                command.maxFrames = std::stoi(args[++i]);
            } else if (a == "--draw" && bHasValue) {
                command.drawFolder = args[++i];
            } else if (a == "--fov" && bHasValue) {
                command.fovDegrees = std::stod(args[++i]);
            } else if (a.rfind("--", 0) == 0) {
                error = "unknown option " + a;
                return false;
            } else {
                positional.push_back(a);
            }
        } catch (const std::exception&) {
            // Only i has moved on, so a still names the option: "--frames x" reports "--frames
            // needs a number". A number too large for its type ends here too.
            error = a + " needs a number";
            return false;
        }
    }
    if (positional.size() != 2) {
        error = "needs TARGETS.json and SOURCE";
        return false;
    }
    // The negated range also rejects NaN, which stod accepts. The angles 1 and 179 themselves are
    // refused; 0 frames means no limit.
    if (command.maxFrames < 0 || !(command.fovDegrees > 1.0 && command.fovDegrees < 179.0)) {
        error = "--frames must be 0 or more and --fov between 1 and 179";
        return false;
    }
    command.targetsPath = positional[0];
    command.source = positional[1];
    return true;
}

int RunTrack(const TrackCommand& command, std::ostream& out, std::ostream& log) {
    const TargetList list = LoadTargetList(command.targetsPath);
    for (const std::string& problem : list.problems)
        log << command.targetsPath << ": " << problem << "\n";
    if (list.targets.empty()) {
        log << "orvella-track: no usable target in " << command.targetsPath << "\n";
        return 1;
    }
    const std::string folder = TargetListFolder(command.targetsPath);
    // Both lists grow together, so a skipped target leaves no gap in either. Result i of the
    // tracker is later paired with targets[i], so targets must be registered in this order.
    std::vector<ImageTargetPtr> targets;
    std::vector<VirtualCard> cards;
    for (const TargetSpec& spec : list.targets) {
        const cv::Mat picture = ReadPicture((fs::path(folder) / spec.image).string());
        auto target = std::make_shared<ImageTarget>(spec.name, picture, spec.width, spec.height);
        if (!target->IsValid()) {
            log << "orvella-track: the picture of " << spec.name << " does not load\n";
            continue;
        }
        if (target->Rating().verdict != Trackability::Verdict::Good)
            log << spec.name << ": " << VerdictName(target->Rating().verdict) << ": "
                << target->Rating().reason << "\n";
        targets.push_back(target);
        VirtualCard card;
        card.name = spec.name;
        cv::Mat rgba;
        cv::cvtColor(picture, rgba, cv::COLOR_RGB2RGBA);
        // cvtColor has just allocated rgba as one continuous block, so datastart to dataend spans
        // exactly cols * rows * 4 bytes: 1228800 for a 640 by 480 picture.
        card.picture = std::make_shared<engine::Texture>(
            rgba.cols, rgba.rows, engine::PixelFormat::Rgba8,
            std::vector<std::uint8_t>(rgba.datastart, rgba.dataend));
        card.width = spec.width;
        card.height = spec.height;
        cards.push_back(std::move(card));
    }
    if (targets.empty()) return 1;

    CameraChoice choice;
    if (!ParseCameraChoice(command.source, choice)) {
        log << "orvella-track: bad source " << command.source << "\n";
        return 1;
    }
    std::unique_ptr<CameraSource> source;
    // Borrowed from source, which owns the object; moving the unique_ptr does not change its
    // address. Set only for a folder of pictures.
    RecordedCameraSource* recorded = nullptr;
    bool bStills = false;
    if (choice.kind == CameraChoice::Kind::Recorded) {
        RecordedSourceOptions options;
        options.horizontalFovDegrees = command.fovDegrees;
        std::error_code error;
        if (fs::is_directory(choice.path, error)) {
            auto r = std::make_unique<RecordedCameraSource>(choice.path, options);
            recorded = r.get();
            bStills = true;
            source = std::move(r);
        } else {
            source = std::make_unique<VideoFileSource>(choice.path, options);
        }
    } else if (choice.kind == CameraChoice::Kind::Virtual) {
        VirtualCameraOptions options = DemoTableOptions(cards);
        // A looping path would have no end, and without a --frames limit the run stops only when
        // the source does.
        options.bLoopPath = false;
        source = std::make_unique<VirtualCamera>(options);
    } else {
        source = MakeCameraSource(choice, cards);
    }
    if (!source->Open(choice.kind == CameraChoice::Kind::Webcam ? choice.device : 0)) {
        log << "orvella-track: cannot open " << command.source << "\n";
        return 1;
    }
    if (!command.drawFolder.empty()) fs::create_directories(command.drawFolder);

    TrackerOptions options;
    if (bStills) {
        // Each picture on its own: no hysteresis across pictures, no smoothing.
        options.foundAfter = 1;
        options.lostAfter = 1;
        options.bSmooth = false;
    }
    ImageTracker tracker(options);
    for (const auto& target : targets) tracker.AddTarget(target);

    // Counts processed frames, not grabs, so an empty grab uses up neither a number nor the
    // --frames limit.
    int frames = 0;
    while (command.maxFrames == 0 || frames < command.maxFrames) {
        CameraFrame frame = source->Grab();
        if (frame.Empty()) {
            if (source->Ended() || !source->IsOpen()) break;
            continue;  // a webcam between two frames
        }
        if (bStills) tracker.Reset();
        const TrackerFrameResult result = tracker.Process(frame);
        nlohmann::json line;
        line["frame"] = frames;
        line["time"] = Rounded(frame.timestamp, 1e-4);
        if (recorded && bStills)
            line["file"] = fs::path(recorded->LastPicture()).filename().string();
        line["targets"] = nlohmann::json::array();
        line["events"] = nlohmann::json::array();
        cv::Mat drawing;
        // imwrite expects blue first. Converting into a separate image leaves frame.rgb as it was.
        // Without --draw the image stays empty, which the checks below use as their flag.
        if (!command.drawFolder.empty()) cv::cvtColor(frame.rgb, drawing, cv::COLOR_RGB2BGR);
        for (std::size_t i = 0; i < result.targets.size(); ++i) {
            const TargetResult& r = result.targets[i];
            // Comes before the bFound test because a target just lost is not found in this frame,
            // yet its event must be reported.
            if (r.event != TargetEvent::None)
                line["events"].push_back(
                    {{"name", r.name},
                     {"event", r.event == TargetEvent::Found ? "found" : "lost"}});
            if (!r.bFound) continue;
            nlohmann::json corners = nlohmann::json::array();
            for (const auto& c : r.corners)
                corners.push_back({Rounded(c.x, 0.01), Rounded(c.y, 0.01)});
            // The upper left 3x3 part holds the rotation and column 3 the translation. Components
            // are rounded after normalising, so the written quaternion's length can differ
            // slightly from 1.
            const glm::quat q = glm::normalize(glm::quat_cast(glm::mat3(r.cameraFromTarget)));
            const glm::vec3 t(r.cameraFromTarget[3]);
            line["targets"].push_back(
                {{"name", r.name},
                 {"corners", corners},
                 {"position", {Rounded(t.x, 1e-4), Rounded(t.y, 1e-4), Rounded(t.z, 1e-4)}},
                 {"rotation",
                  {Rounded(q.x, 1e-4), Rounded(q.y, 1e-4), Rounded(q.z, 1e-4), Rounded(q.w, 1e-4)}},
                 {"inliers", r.inliers}});
            if (!drawing.empty()) {
                CameraIntrinsics k = frame.intrinsics;
                DrawTarget(drawing, r, targets[i]->Width(), k);
            }
        }
        // Frames without a card get a line too, with an empty targets array. dump() without an
        // indent keeps the object on one line.
        out << line.dump() << "\n";
        if (!drawing.empty()) {
            char name[32];
            // Frame 7 becomes frame00007.png, matching "frame" in its JSON line.
            std::snprintf(name, sizeof name, "frame%05d.png", frames);
            cv::imwrite((fs::path(command.drawFolder) / name).string(), drawing);
        }
        ++frames;
    }
    out.flush();
    return 0;
}

}  // namespace orvella::track
