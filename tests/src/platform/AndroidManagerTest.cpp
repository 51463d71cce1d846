/*
 * Checks what AndroidManager asks of the host and what it does with the answers, then the desktop
 * host bridge by itself. In the fixture tests a TestHostBridge records the calls and returns
 * canned results. Messages from the host travel the other way: SendHostMessage() names a target
 * object and a method, and a harness step runs before the effect is checked. The closing tests use
 * no fixture and cover SHA-256 and real files on disk.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/platform/DesktopHostBridge.h"
#include "engine/platform/TestHostBridge.h"
#include "engine/testing/HeadlessHarness.h"
#include "src/app/GameManager.h"
#include "src/platform/AndroidManager.h"
#include "src/platform/InitAndroidSDK.h"

namespace orvella {
namespace {

constexpr const char* UTIL = "cn.tarv.bridgeutils.Util";

class AndroidManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::HostBridge::SetCurrent(&bridge);
        harness.DataDir();
    }
    // The bridge is a fixture member, so the global pointer is cleared before it is destroyed.
    void TearDown() override { engine::HostBridge::SetCurrent(nullptr); }
    AndroidManager& android() { return AndroidManager::Instance(); }

    engine::HeadlessHarness harness;
    engine::TestHostBridge bridge;
};

TEST_F(AndroidManagerTest, UtilCallsAnswerWhatTheHostSays) {
    bridge.SetResult(UTIL, "getUniqueId", std::string("abc123456789"));
    // 11263 bytes, one short of 11 KiB: truncation gives 10, while rounding to the nearest would
    // give 11.
    bridge.SetResult(UTIL, "getAvailSpace", std::int64_t{10 * 1024 + 1023});
    bridge.SetResult(UTIL, "getFolderSize", 12.5);
    EXPECT_EQ(android().GetDeviceMacID(), "abc123456789");
    // The id logs in a tourist account by itself: only its start reaches the log.
    EXPECT_TRUE(harness.Log().Contains("DeviceMacID:abc1"));
    EXPECT_FALSE(harness.Log().Contains("abc123456789"));
    EXPECT_EQ(android().GetAvailableSpace(), 10);  // kilobytes, rounded toward zero
    EXPECT_FLOAT_EQ(android().GetLocalResSize(), 12.5f);

    // Free space is asked for with a trailing slash on the path and folder size without one; both
    // forms are compared exactly.
    const auto space = bridge.CallsTo(UTIL, "getAvailSpace");
    ASSERT_EQ(space.size(), 1u);
    EXPECT_EQ(engine::HostValueText(space[0].args[0]),
              engine::Application::PersistentDataPath() + "/");
    EXPECT_EQ(engine::HostValueText(bridge.CallsTo(UTIL, "getFolderSize")[0].args[0]),
              engine::Application::PersistentDataPath());
}

TEST_F(AndroidManagerTest, AppDownloadProgressArrivesAsHostMessages) {
    std::vector<std::string> progress;
    android().DownloadNewVersionApp("https://example.org/app.apk",
                                    [&](std::string p) { progress.push_back(p); });
    const auto calls = bridge.CallsTo(UTIL, "downApkInstall");
    ASSERT_EQ(calls.size(), 1u);
    // These two arguments tell the host where to send progress. The messages below use the same
    // pair, so renaming the object or the method on one side only would cut the progress off.
    EXPECT_EQ(engine::HostValueText(calls[0].args[1]), "AndroidManager");
    EXPECT_EQ(engine::HostValueText(calls[0].args[2]), "downNewVersionAppCallback");
    // Both messages are sent before a single step, which must deliver both of them in the order
    // they were sent.
    harness.SendHostMessage("AndroidManager", "downNewVersionAppCallback", "42");
    harness.SendHostMessage("AndroidManager", "downNewVersionAppCallback", "100");
    harness.Step();
    EXPECT_EQ(progress, (std::vector<std::string>{"42", "100"}));
}

TEST_F(AndroidManagerTest, VoiceAssistantAnswersCountOnlyOnItsChannelAndOnlyWithUserInfo) {
    std::vector<std::string> users;
    auto ask = [&] {
        android().GetDuzodSDKVipInfo([&](const nlohmann::json& info) {
            users.push_back(info["userId"].get<std::string>());
        });
    };
    // On another channel the question makes no host call, and even a well-formed answer is
    // dropped. "u1" must not turn up later either, as the final list holds "u2" alone.
    GameManager::Instance().Signal = SignalType::tarv;
    ask();
    EXPECT_TRUE(bridge.Calls().empty());
    harness.SendHostMessage("AndroidManager", "handleIntent", R"({"userInfo":{"userId":"u1"}})");
    harness.Step();
    EXPECT_TRUE(users.empty());

    GameManager::Instance().Signal = SignalType::duzodAudio;
    // Set before ask(), because the id becomes part of the link that is opened.
    android().m_StrDuzodBotId = "123e4567-e89b-12d3-a456-426614174000";
    ask();
    const auto links = bridge.CallsTo("cc.tarv.orvellaplugin.MainActivity", "openLink");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(engine::HostValueText(links[0].args[0]),
              "dueros://123e4567-e89b-12d3-a456-426614174000/getVipInfo");
    // The first three messages are unusable: no JSON, an array, and an object without userInfo.
    // They must neither run the waiting callback nor use it up, since the fourth still has to
    // reach it.
    for (const char* text :
         {"not json", "[1,2]", R"({"other":1})", R"({"userInfo":{"userId":"u2"}})"}) {
        harness.SendHostMessage("AndroidManager", "handleIntent", text);
    }
    harness.Step();
    EXPECT_EQ(users, std::vector<std::string>{"u2"});
    // The answer is a credential of the login: its content stays out of the log.
    EXPECT_FALSE(harness.Log().Contains("u2"));
}

TEST_F(AndroidManagerTest, StartPermissionsAreAskedOnePerFrameInOrder) {
    // The first permission is requested within this call and the second one frame later, so the
    // list grows by one per step.
    InitAndroidSDK::Instance().InitSDK();
    EXPECT_EQ(bridge.Requests(), std::vector<std::string>{"android.permission.READ_PHONE_STATE"});
    harness.Step();
    EXPECT_EQ(bridge.Requests(), (std::vector<std::string>{"android.permission.READ_PHONE_STATE",
                                                           "android.permission.RECEIVE_SMS"}));
    // No step is needed here, as a direct request goes out at once. Two start permissions plus one
    // CAMERA request make 3; asking again for a granted permission adds nothing.
    android().GetUserPermission("android.permission.CAMERA");
    android().GetUserPermission("android.permission.CAMERA");  // granted: not asked again
    EXPECT_EQ(bridge.Requests().size(), 3u);
    EXPECT_TRUE(android().HasUserPermission("android.permission.CAMERA"));
}

TEST_F(AndroidManagerTest, ChannelCallsAreMadeOnlyOnTheirChannel) {
    GameManager::Instance().Signal = SignalType::tarv;
    android().SendVirizEvent("OPEN_APP", "");
    EXPECT_TRUE(bridge.Calls().empty());
    GameManager::Instance().Signal = SignalType::viriz;
    // The same call that was silent on tarv now makes exactly one host call, so the channel alone
    // decides.
    android().SendVirizEvent("OPEN_APP", "x");
    EXPECT_EQ(bridge.CallsTo("cc.tarv.orvella.VirizActivity", "sentEvent").size(), 1u);
}

// ---- The desktop backend ------------------------------------------------------------------

TEST(DesktopHostBridge, Sha256MatchesKnownVectors) {
    // The three inputs cover different block layouts. The empty string is padding only, and "abc"
    // fits in one 64-byte block. The 1000 bytes fill 15 blocks and leave 40 bytes, which share the
    // 16th with the padding, so state must carry over between blocks.
    EXPECT_EQ(engine::Sha256Hex(""),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(engine::Sha256Hex("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(engine::Sha256Hex(std::string(1000, 'a')),
              "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
}

TEST(DesktopHostBridge, AnswersFromThisMachine) {
    engine::HeadlessHarness harness;
    const auto dir = harness.DataDir() / "pkg";
    std::filesystem::create_directories(dir / "sub");
    // 2048 bytes here and 1024 in the subfolder make 3072, or 3.0 KiB, so the size is right only
    // if subfolders are counted. Each temporary stream closes at the end of its statement, so the
    // data is written out before the size is read.
    std::ofstream(dir / "a.bin", std::ios::binary) << std::string(2048, 'x');
    std::ofstream(dir / "sub" / "b.bin", std::ios::binary) << std::string(1024, 'y');

    engine::DesktopHostBridge desktop;
    const engine::HostValue size = desktop.CallStatic({UTIL, "getFolderSize", {dir.string()}});
    EXPECT_DOUBLE_EQ(engine::HostValueNumber(size), 3.0);
    // A folder that does not exist counts as 0 instead of raising an error.
    EXPECT_DOUBLE_EQ(engine::DesktopHostBridge::FolderSizeKb(dir / "absent"), 0.0);
    // The path has not been created, yet the free space must still be found, so the answer cannot
    // depend on the folder existing.
    EXPECT_GT(engine::HostValueNumber(desktop.CallStatic(
                  {UTIL, "getAvailSpace", {(harness.DataDir() / "not-yet").string()}})),
              0.0);

    // The id must be the same on every call, because it identifies the device. Different machine
    // ids must also lead to different device ids.
    const std::string id = engine::HostValueText(desktop.CallStatic({UTIL, "getUniqueId", {}}));
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id, engine::HostValueText(desktop.CallStatic({UTIL, "getUniqueId", {}})));
    EXPECT_NE(engine::DesktopHostBridge::DeviceIdFromMachineId("m1"),
              engine::DesktopHostBridge::DeviceIdFromMachineId("m2"));

    // The desktop has no such activity class; the call shows up in the log as class, method and
    // arguments.
    desktop.CallStatic({"cc.tarv.orvella.VirizActivity", "sentEvent", {std::string("OPEN_APP")}});
    EXPECT_TRUE(harness.Log().Contains("cc.tarv.orvella.VirizActivity.sentEvent(OPEN_APP)"));
    // Permission is already there although this test never asked for it.
    EXPECT_TRUE(desktop.HasPermission("android.permission.CAMERA"));
}

}  // namespace
}  // namespace orvella
