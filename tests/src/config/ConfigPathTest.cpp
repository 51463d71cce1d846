/*
 * Checks where the app looks for its config file: a --config flag comes first, then the
 * environment's value, then the default places. The environment is passed in as arguments, so the
 * tests set no real variables. The first two tests work on strings alone, while the last one
 * creates files to see which is picked.
 */
#include "src/config/ConfigPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace orvella {
namespace {

TEST(ConfigPathTest, FlagThenEnvironmentThenDefault) {
    struct Case {
        std::vector<const char*> args;
        const char* env;
        const char* data;
        std::string path;
        bool named;
        bool error;
    };
    // The named result is true when the flag or the environment chose the path. An empty
    // environment value counts as unset. A flag without a value sets the error, but the search
    // goes on to the next source. A data folder of "/d/data/" gives "/d/orvella.json", beside the
    // folder and not inside it.
    const Case cases[] = {
        {{"app", "--config", "/etc/o.json"}, "/env.json", "/d/data", "/etc/o.json", true, false},
        {{"app", "--x", "--config=rel.json"}, nullptr, "/d/data", "rel.json", true, false},
        {{"app"}, "/env.json", "/d/data", "/env.json", true, false},
        {{"app"},
         "",
         "/home/u/.local/share/orvella",
         "/home/u/.local/share/orvella.json",
         false,
         false},
        {{"app"}, nullptr, "/d/data/", "/d/orvella.json", false, false},
        {{"app", "--config"}, "/env.json", "/d/data", "/env.json", true, true},
        {{"app", "--config="}, nullptr, "/d/data", "/d/orvella.json", false, true},
    };
    for (const Case& c : cases) {
        const auto location =
            FindConfigFile(static_cast<int>(c.args.size()), c.args.data(), c.env, c.data);
        EXPECT_EQ(location.path, c.path);
        EXPECT_EQ(location.named, c.named) << c.path;
        EXPECT_EQ(!location.error.empty(), c.error) << c.path;
    }
}

TEST(ConfigPathTest, XdgFilesFromTheEnvironment) {
    struct Case {
        const char* configHome;
        const char* home;
        const char* configDirs;
        std::vector<std::string> files;
    };
    // A null or empty value falls back to its standard place. Relative entries are dropped, so
    // "/a:rel::/b" leaves just /a and /b.
    const Case cases[] = {
        {nullptr,
         "/home/u",
         nullptr,
         {"/home/u/.config/orvella/orvella.json", "/etc/xdg/orvella/orvella.json"}},
        {"/cfg", "/home/u", "", {"/cfg/orvella/orvella.json", "/etc/xdg/orvella/orvella.json"}},
        {"relative", nullptr, "/a:rel::/b", {"/a/orvella/orvella.json", "/b/orvella/orvella.json"}},
        {"", "", "/only", {"/only/orvella/orvella.json"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XdgConfigFiles(c.configHome, c.home, c.configDirs), c.files)
            << (c.configHome ? c.configHome : "(null)");
    }
}

// The file beside the data folder (a build tree's runs) wins, then the first XDG file that
// exists; with none, the user's XDG file is where the app looks (and runs on its defaults).
TEST(ConfigPathTest, BesideTheDataFolderThenTheFirstXdgFileThatExists) {
    const auto root =
        std::filesystem::temp_directory_path() /
        ("config-path-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // The folder name can repeat between runs, and a leftover file would change the first answer.
    std::filesystem::remove_all(root);
    const auto user = root / "user" / "orvella.json";
    const auto system = root / "system" / "orvella.json";
    const auto beside = root / "orvella.json";
    const std::vector<std::string> xdg = {user.string(), system.string()};
    const auto data = (root / "data").string();
    const char* argv[] = {"app"};
    auto found = [&] { return FindConfigFile(1, argv, nullptr, data, xdg); };
    auto touch = [](const std::filesystem::path& file) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "{}";
    };

    // The files appear from the lowest priority to the highest, so each new one must change the
    // answer.
    EXPECT_EQ(found().path, user.string());
    touch(system);
    EXPECT_EQ(found().path, system.string());
    touch(user);
    EXPECT_EQ(found().path, user.string());
    touch(beside);
    EXPECT_EQ(found().path, beside.string());
    EXPECT_FALSE(found().named);
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace orvella
