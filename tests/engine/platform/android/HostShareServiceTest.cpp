/*
 * Checks how the share service turns a share into a call on the host and the host's answer into a
 * result. The bridge is a test double: an answer is set for a method name, the share is made, and
 * the recorded calls are compared afterwards. Only a boolean true counts as shared, and empty
 * input must fail without a call.
 */
#include "engine/platform/HostShareService.h"

#include <gtest/gtest.h>

#include "engine/platform/TestHostBridge.h"
#include "engine/testing/LogCapture.h"

namespace {

using engine::HostValue;
using engine::ShareResult;
using Status = ShareResult::Status;

constexpr const char* HOST = "cc.example.Host";

// Starts from Cancelled, a status no case expects, so a service that never answers fails the test.
// The callback writes to a local, so the answer must come before the share call returns.
ShareResult Share(engine::ShareService& service, bool picture, const std::string& what) {
    ShareResult out{Status::Cancelled, "not answered"};
    const auto keep = [&out](const ShareResult& r) { out = r; };
    picture ? service.SharePicture(what, {"标题", "文字"}, keep)
            : service.ShareLink(what, "https://h/icon.png", {"标题", "文字"}, keep);
    return out;
}

TEST(HostShareService, HandsPicturesAndLinksToTheHostAndAnswersWhatItSaid) {
    engine::TestHostBridge host;
    engine::HostShareService share(HOST, &host);
    struct Case {
        bool picture;
        HostValue answer;
        Status status;
    };
    // An empty value and a string stand for a host that gives no usable answer; both must count as
    // failed and not as shared.
    const Case cases[] = {
        {true, HostValue{true}, Status::Shared},
        {true, HostValue{false}, Status::Failed},
        {true, HostValue{}, Status::Failed},
        {false, HostValue{true}, Status::Shared},
        {false, HostValue{false}, Status::Failed},
        {false, HostValue{std::string("x")}, Status::Failed},
    };
    engine::LogCapture log;
    for (const Case& c : cases) {
        host.SetResult(HOST, c.picture ? "sharePicture" : "shareLink", c.answer);
        const ShareResult r = Share(share, c.picture, c.picture ? "/p/a.png" : "https://h/app");
        EXPECT_EQ(r.status, c.status) << engine::HostValueText(c.answer);
        if (r.status == Status::Shared) {
            EXPECT_FALSE(r.confirm) << "the share sheet confirms by itself";
        }
    }
    // Three calls for each kind, because a failed answer still comes from a call that was made.
    // The arguments are compared by position: a link has its icon address between the link and the
    // title, a picture has no such entry.
    const auto pictures = host.CallsTo(HOST, "sharePicture");
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures[0].args, (std::vector<HostValue>{std::string("/p/a.png"),
                                                        std::string("标题"), std::string("文字")}));
    const auto links = host.CallsTo(HOST, "shareLink");
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0].args, (std::vector<HostValue>{std::string("https://h/app"),
                                                     std::string("https://h/icon.png"),
                                                     std::string("标题"), std::string("文字")}));
}

// No answer is set here, so the failure alone would prove little; the empty call list shows that
// the check comes before the bridge.
TEST(HostShareService, AnEmptyPictureOrLinkNeverReachesTheHost) {
    engine::TestHostBridge host;
    engine::HostShareService share(HOST, &host);
    EXPECT_EQ(Share(share, true, "").status, Status::Failed);
    EXPECT_EQ(Share(share, false, "").status, Status::Failed);
    EXPECT_TRUE(host.Calls().empty());
}

}  // namespace
