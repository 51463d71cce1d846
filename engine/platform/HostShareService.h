// HostShareService: sharing through the host app around the engine — on Android, the system's
// share sheet, opened by the host class's static methods over the host bridge:
//
//   sharePicture(String path, String title, String text) -> boolean
//   shareLink(String url, String thumbnailUrl, String title, String text) -> boolean
//
// true: the host opened its share sheet (the user picks where it goes there, and the sheet is
// the confirmation); false: it refused (no activity, or the picture is not one of the app's
// files it may hand out); no answer (a host without these methods, or a Java exception): failed.
// The sheet reports neither the choice nor a cancel reliably, so Shared means "handed over".
//
// Main thread only. Answers at once.
#pragma once

#include <string>

#include "engine/platform/HostBridge.h"
#include "engine/platform/ShareService.h"

namespace engine {

class HostShareService : public ShareService {
public:
    // `bridge` null: HostBridge::Current() at each call.
    explicit HostShareService(std::string hostClass, HostBridge* bridge = nullptr);

    void SharePicture(const std::string& path, const ShareContent& content, Done done) override;
    void ShareLink(const std::string& url, const std::string& thumbnailUrl,
                   const ShareContent& content, Done done) override;

private:
    void Answer(const HostCall& call, const Done& done) const;

    std::string _hostClass;
    HostBridge* _bridge;
};

}  // namespace engine
