// The storage page's world: the shell with content (a course table), packages on the device in
// the data folder (each a folder with its version file and some bytes) and a user whose entry
// times say when a course was last used.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/ComponentRegistry.h"
#include "engine/ui/Text.h"
#include "src/app/WindowManager.h"
#include "src/content/ContentDecoders.h"
#include "src/net/Constant.h"
#include "src/settings/SettingsComponents.h"
#include "src/settings/StoragePanel.h"
#include "tests/src/course/ContentShellFixture.h"

namespace orvella::testing {

class StorageFixture : public ContentShellFixture {
protected:
    void SetUp() override {
        RegisterSettingsComponents(engine::ComponentRegistry::Default());
        RegisterContentDecoders();
        ContentShellFixture::SetUp();
        WriteTextBundle("config/coursedata.assetbundle", "CourseData",
                        "Id,Name,Chinese,Intro,Books,Functions,Putaway,Version\n"
                        "1,Animal,动物,i,,1,1,1.0.0\n"
                        "2,Dino,恐龙,i,,4,1,1.0.0\n"
                        "3,Space,太阳系,i,,4,1,1.0.0\n");
        LoadCourseTables();
        Package("config", 40 * 1024);
        Package("atlas", 2300 * 1024);
        Package("sounds", 900 * 1024);
        Package("course/animal", 3 * 1024 * 1024);
        Package("test/animal", 200 * 1024);
        Package("ar/animal", 1200 * 1024);
        Package("course/dino", 3600 * 1024);
        settings.SetString(std::string(Constant::PLAYER_CLICK_COURSE_TIME) + "1", "1767139200");
        settings.SetString(std::string(Constant::PLAYER_CLICK_COURSE_TIME) + "2", "1767312000");
    }
    void Package(const std::string& dirPath, size_t bytes) {
        std::filesystem::create_directories(root + dirPath);
        std::ofstream(root + dirPath + "/data.bin", std::ios::binary) << std::string(bytes, 'x');
        std::ofstream(root + dirPath + "/version.txt") << dirPath << "/p.zip|1|1";
    }
    StoragePanel* Open() {
        StoragePanel* panel = WindowManager::Instance().Show<StoragePanel>();
        if (panel == nullptr) ADD_FAILURE() << harness.Log().Text();
        harness.Step(2);
        return panel;
    }
};

}  // namespace orvella::testing
