// GameShare: the app's sharing of pictures (quiz cards, AR photos) and of the app's page, on the
// platform's ShareService (the program sets it: the desktop backend, later Android's). Lives on
// the controller's object; reached through GameShare::Instance().
//
// SaveImgAndShare keeps the picture in the data folder ("DCIM/Orvella_<time>.png") and shares
// that file. What the service answers is logged and, on the desktop, confirmed to the user by a
// toast (where the picture went, that the link was copied, or that sharing failed).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/core/Component.h"

namespace engine {
class ShareService;
struct ShareResult;
}  // namespace engine

namespace orvella {

class GameShare : public engine::Component {
    ORVELLA_COMPONENT(GameShare)

public:
    static constexpr const char* PICTURE_TEXT = "Orvella,更好玩的互动百科！";
    static constexpr const char* PAGE_TEXT = "Orvella，更好玩的互动百科！";
    static constexpr const char* TITLE = "【Orvella】原来别人家的孩子都在这里学习百科呢！";
    static constexpr const char* SHARED_PICTURE_TOAST = "图片已保存到相册";
    static constexpr const char* SHARED_LINK_TOAST = "链接已复制，快去分享吧";
    static constexpr const char* FAILED_TOAST = "分享失败，请稍后再试";

    // The component on the controller's object (added on first use).
    static GameShare* Instance();

    // Not owned; none: sharing answers with the failure toast.
    static void SetService(engine::ShareService* service) { _service = service; }
    // The thumbnail of a shared page (a setting).
    static inline std::string ShareIconUrl;

    void SaveImgAndShare(std::span<const std::uint8_t> png);
    void ShareImg(const std::string& path);
    void ShareAppUrl(const std::string& url);

private:
    void onResult(const engine::ShareResult& result, const char* sharedToast);

    static inline engine::ShareService* _service = nullptr;
};

}  // namespace orvella
