/*
 * Pins where FindConfigFile looks: the flag first, then the environment value, then orvella.json
 * beside the data folder, so "/d/data/" gives "/d/orvella.json".
 */
#include "src/config/ConfigPath.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvella {
namespace {

TEST(ConfigPathTest, FlagThenEnvironmentThenDefault) {
    struct Case {
        std::vector<const char*> args;
        const char* env;
        const char* data;
        std::string path;
        // True when the flag or the environment gave the path, false for the default location.
        bool named;
        // Set when the flag has no value. The search still goes on, so a bare "--config" with
        // "/env.json" gives that path and an error.
        bool error;
    };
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

}  // namespace
}  // namespace orvella
