// ShareService: hands a picture or a page link to whatever the platform shares with. One
// interface, one backend per platform:
// - the desktop (DesktopShareService): a picture is copied into the user's pictures folder, a
//   link is put on the clipboard;
// - the host app (HostShareService): Android's share sheet, through the host bridge.
//
// Every call answers once through its callback, on the main thread: what happened, with a short
// text for the user ("saved to …", "copied") or the reason it failed.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

namespace engine {

struct ShareContent {
    std::string title;
    std::string text;
};

struct ShareResult {
    enum class Status { Shared, Failed, Cancelled };
    Status status = Status::Failed;
    // Shared: where it went (a file path, "clipboard"); Failed: why.
    std::string detail;
    // Shared: whether the app should confirm it (a toast). A share sheet is its own
    // confirmation; a file copied or a link put on the clipboard happen unseen.
    bool confirm = true;
};

class ShareService {
public:
    using Done = std::function<void(const ShareResult&)>;

    virtual ~ShareService();
    // `path` names a picture file on the device.
    virtual void SharePicture(const std::string& path, const ShareContent& content, Done done) = 0;
    // `thumbnailUrl` may be empty.
    virtual void ShareLink(const std::string& url, const std::string& thumbnailUrl,
                           const ShareContent& content, Done done) = 0;
};

}  // namespace engine
