// MyUtils: the small helpers every screen uses. The UI ones forward to engine/ui/UiUtils.h and
// add what only the app knows (the click sound, the host's device id, the local resource root).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {
class Button;
class SceneObject;
}  // namespace engine

namespace orvella {

class MyUtils {
public:
    // Instantiates a template under a parent (see engine::ui::AddChild for the flags); nullptr
    // (logged) when the template is missing.
    static engine::SceneObject* AddChild(std::string_view templatePath, engine::SceneObject* parent,
                                         bool notResetSizeDelta = false,
                                         bool resetTransform = false);

    // Adds a click action; with `audio` the click sound plays first.
    static void AddButtonListener(engine::Button& button, std::function<void()> action,
                                  bool audio = true);
    static void AddButtonListener(engine::SceneObject& button, std::function<void()> action,
                                  bool audio = true);
    static void RemoveButtonListener(engine::SceneObject& button);
    static void RemoveButtonHighPress(engine::SceneObject& button);

    static engine::SceneObject* GetChildTransformByName(engine::SceneObject* parent,
                                                        std::string_view name);

    // "Android" (the platform the app's rules are written for, also on the desktop).
    static std::string CurrentPlatform() { return "Android"; }
    // The device reports any network reachability.
    static bool NetAvailable();
    // The host's device id (AndroidManager::GetDeviceMacID).
    static std::string GetDeviceId();
    // The device model text ("Linux PC" when the machine does not say).
    static std::string GetDeviceModel();
    // Time since 1970-01-01 00:00 UTC: seconds when bflag, else milliseconds.
    static std::int64_t GetTimeStamp(bool bflag);

    // Writes picture bytes to "<local resource root>/DCIM/Orvella_<game time without its decimal
    // point><extension>" and answers the path; with no bytes logs "图片数据为空!" and answers
    // none. The extension names the bytes' format (a PNG capture is not a ".jpg").
    static std::optional<std::string> SavePhotoToLocal(std::span<const std::uint8_t> bytes,
                                                       std::string_view extension = ".jpg");
};

}  // namespace orvella
