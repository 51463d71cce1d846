/*
 * Gathers small helpers for screens: the interface calls pass on to engine::ui, with the app's
 * click sound added for buttons, and the others answer questions about the device and the time or
 * write a picture to the data folder. It keeps no state of its own.
 */
#include "src/app/MyUtils.h"

#include <chrono>
#include <fstream>
#include <system_error>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiUtils.h"
#include "src/app/AudioManager.h"
#include "src/platform/AndroidManager.h"

namespace orvella {
namespace {

// Returns an empty function for a silent button, which is handed to engine::ui in place of a
// sound.
std::function<void()> ClickSound(bool audio) {
    if (!audio) {
        return {};
    }
    return [] { AudioManager::Instance().PlayButtonAudio(); };
}

}  // namespace

engine::SceneObject* MyUtils::AddChild(std::string_view templatePath, engine::SceneObject* parent,
                                       bool notResetSizeDelta, bool resetTransform) {
    return engine::ui::AddChild(templatePath, parent, notResetSizeDelta, resetTransform);
}

void MyUtils::AddButtonListener(engine::Button& button, std::function<void()> action, bool audio) {
    engine::ui::AddButtonListener(button, std::move(action), ClickSound(audio));
}

void MyUtils::AddButtonListener(engine::SceneObject& button, std::function<void()> action,
                                bool audio) {
    engine::ui::AddButtonListener(button, std::move(action), ClickSound(audio));
}

void MyUtils::RemoveButtonListener(engine::SceneObject& button) {
    engine::ui::RemoveButtonListener(button);
}

void MyUtils::RemoveButtonHighPress(engine::SceneObject& button) {
    engine::ui::RemoveButtonHighPress(button);
}

engine::SceneObject* MyUtils::GetChildTransformByName(engine::SceneObject* parent,
                                                      std::string_view name) {
    return engine::ui::GetChildTransformByName(parent, name);
}

bool MyUtils::NetAvailable() { return engine::Application::IsInternetReachable(); }

std::string MyUtils::GetDeviceId() { return AndroidManager::Instance().GetDeviceMacID(); }

std::string MyUtils::GetDeviceModel() {
    std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
    std::string model;
    // If the file cannot be opened, getline leaves the string empty and the fallback name below is
    // used. Trailing blanks are trimmed first, so a name of spaces alone also falls back.
    std::getline(in, model);
    while (!model.empty() && (model.back() == ' ' || model.back() == '\r')) {
        model.pop_back();
    }
    return model.empty() ? "Linux PC" : model;
}

std::int64_t MyUtils::GetTimeStamp(bool bflag) {
    using namespace std::chrono;
    const auto since = system_clock::now().time_since_epoch();
    // True gives seconds and false milliseconds, for example 1700000000 against 1700000000123.
    return bflag ? duration_cast<seconds>(since).count()
                 : duration_cast<milliseconds>(since).count();
}

// Returns the full path of the written file, or nullopt for empty data or a failed write.
std::optional<std::string> MyUtils::SavePhotoToLocal(std::span<const std::uint8_t> bytes,
                                                     std::string_view extension) {
    if (bytes.empty()) {
        engine::Log::Info("图片数据为空!");
        return std::nullopt;
    }
    const std::string folder = engine::Application::PersistentDataPath() + "/" + "/DCIM/";
    std::error_code ec;
    // An error here is not examined: if the folder is missing, the stream below fails to open and
    // that is reported.
    std::filesystem::create_directories(folder, ec);
    engine::Scene* scene = engine::Scene::Active();
    std::string time = scene != nullptr ? scene->GetTime().TimeText() : std::string("0");
    // Takes the dots out of the time, so 12.5 becomes 125 and the name's only dot is the one in
    // the extension. Without an active scene the name uses 0, and a file of the same name is
    // overwritten.
    std::erase(time, '.');
    const std::string path = folder + "Orvella_" + time + std::string(extension);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Also catches a failed open, since writing to such a stream leaves it in the failed state.
    if (!out) {
        engine::Log::Error("APP: cannot write the photo {}", path);
        return std::nullopt;
    }
    return path;
}

}  // namespace orvella
