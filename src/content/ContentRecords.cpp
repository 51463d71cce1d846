/*
 * Decides whether the running app is new enough for a course or AR entry. Both version texts are
 * parsed into three integers and compared; the app's side comes from one shared override text or,
 * while that is empty, from the engine.
 */
#include "src/content/ContentRecords.h"

#include <array>
#include <optional>

#include "engine/core/Application.h"
#include "src/content/TableText.h"
#include "src/content/detail/ContentLog.h"

namespace orvella {

namespace {

std::optional<std::array<int, 3>> ParseVersion(const std::string& text) {
    std::vector<std::string_view> parts = SplitKeepEmpty(text, '.');
    if (parts.size() != 3) return std::nullopt;
    std::array<int, 3> v{};
    for (size_t i = 0; i < 3; ++i) {
        std::optional<int> n = ParseInt(parts[i]);
        if (!n || *n < 0) return std::nullopt;
        v[i] = *n;
    }
    return v;
}

// Empty: the engine's application version.
std::string& AppVersionOverride() {
    static std::string version;
    return version;
}

}  // namespace

bool IsVersionSupported(const std::string& supportVersion, const std::string& appVersion) {
    // Answers before parsing, so an empty requirement is refused without being logged as
    // malformed.
    if (supportVersion.empty()) return false;
    auto need = ParseVersion(supportVersion);
    if (!need) {
        CONTENT_LOG_WARN("malformed SupportVersion '{}'", supportVersion);
        return false;
    }
    auto have = ParseVersion(appVersion);
    if (!have) {
        CONTENT_LOG_WARN("malformed app version '{}'", appVersion);
        return false;
    }
    // std::array compares element by element from the front: app 1.10.0 meets a need of 1.9.5
    // because 10 > 9, where comparing the texts would say no.
    return *have >= *need;
}

std::string CurrentAppVersion() {
    if (!AppVersionOverride().empty()) return AppVersionOverride();
    return engine::Application::VersionText();
}

void SetCurrentAppVersion(std::string version) { AppVersionOverride() = std::move(version); }

}  // namespace orvella
