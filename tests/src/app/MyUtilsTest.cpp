/*
 * Checks the shared helpers for button listeners, saved photos and time stamps. The first two run
 * on the app's scene, since they need the click sound channel, the log and the game clock; the
 * time stamps need no fixture.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "ShellFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "src/app/AudioManager.h"
#include "src/app/MainPanel.h"
#include "src/app/MyUtils.h"

namespace orvella {
namespace {

class MyUtilsTest : public testing::ShellFixture {};

TEST_F(MyUtilsTest, ButtonListenersPlayTheClickSoundOnlyWhenAsked) {
    WriteWav("sounds/other/functionBt.wav", 0.2);
    engine::SceneObject* o = harness.CreateObject("b", MainPanel::Find()->GetHighPanel());
    auto* button = o->AddComponent<engine::Button>();
    std::vector<bool> soundWhenClicked;
    auto& click = AudioManager::Instance().ButtonChannel();
    MyUtils::AddButtonListener(
        *o, [&] { soundWhenClicked.push_back(click.IsPlaying()); }, false);
    button->Press();
    // Without the removal the second press would run both listeners and record three values
    // instead of two.
    MyUtils::RemoveButtonListener(*o);
    MyUtils::AddButtonListener(*button, [&] { soundWhenClicked.push_back(click.IsPlaying()); });
    button->Press();
    EXPECT_EQ(soundWhenClicked, (std::vector<bool>{false, true}));  // the sound starts first
}

TEST_F(MyUtilsTest, PhotosGoToTheDcimFolderUnderTheGameTime) {
    EXPECT_FALSE(MyUtils::SavePhotoToLocal({}).has_value());
    EXPECT_TRUE(harness.Log().Contains("图片数据为空!"));
    // Moves the game clock to a fractional time, so a decimal point left in the file name would be
    // noticed.
    harness.StepSeconds(1.5);
    const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xD9};
    const auto path = MyUtils::SavePhotoToLocal(jpeg);
    ASSERT_TRUE(path.has_value());
    const std::string name = std::filesystem::path(*path).filename().string();
    EXPECT_EQ(name.rfind("Orvella_", 0), 0u);
    // The first dot has to be the one of the four characters ".jpg".
    EXPECT_EQ(name.find('.'), name.size() - 4);  // no decimal point before ".jpg"
    EXPECT_EQ(std::filesystem::path(*path).parent_path().filename(), "DCIM");
    EXPECT_EQ(std::filesystem::file_size(*path), jpeg.size());
}

TEST(MyUtils, TimeStampsInSecondsAndMilliseconds) {
    const std::int64_t s = MyUtils::GetTimeStamp(true);
    const std::int64_t ms = MyUtils::GetTimeStamp(false);
    EXPECT_GT(s, 1700000000);
    // The two stamps are taken one after the other and whole seconds drop the fraction, hence the
    // tolerance of 2 seconds.
    EXPECT_NEAR(static_cast<double>(ms) / 1000.0, static_cast<double>(s), 2.0);
}

}  // namespace
}  // namespace orvella
