/*
 * Checks how JSON becomes an AppConfig: good values are taken, while a bad one keeps its default
 * and adds a ConfigError with file, key and expectation. Most tests build a config with FromText
 * or FromFile, then read its fields and Errors(), and ExpectDefaults confirms that nothing else
 * slipped in. Sections are read later through getters that can add errors of their own.
 * LoadAtStartUp and SetCurrent change state shared by the whole process, so the tests that use
 * them put the defaults back before they end.
 */
#include "src/config/AppConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/core/Application.h"

namespace orvella {
namespace {

// Joins the errors, one to a line, so that a failed check prints all of them and not just their
// number.
std::string AllErrors(const AppConfig& config) {
    std::string text;
    for (const auto& e : config.Errors()) {
        text += e.ToString() + "\n";
    }
    return text;
}

// Compares with a freshly built AppConfig instead of literals, so a changed default needs no edit
// here. A new setting is covered only once it gets its own line.
void ExpectDefaults(const AppConfig& c) {
    const AppConfig d;
    EXPECT_EQ(c.server.apiBaseUrl, d.server.apiBaseUrl);
    EXPECT_EQ(c.server.testApiBaseUrl, d.server.testApiBaseUrl);
    EXPECT_EQ(c.pages.termsOfUseUrl, d.pages.termsOfUseUrl);
    EXPECT_EQ(c.pages.privacyPolicyUrl, d.pages.privacyPolicyUrl);
    EXPECT_EQ(c.signing.wAppId, d.signing.wAppId);
    EXPECT_EQ(c.signing.salt, d.signing.salt);
    EXPECT_EQ(c.signing.pickTable, d.signing.pickTable);
    EXPECT_EQ(c.signing.rotation, d.signing.rotation);
    EXPECT_EQ(c.tls.pinnedServerKey, d.tls.pinnedServerKey);
    EXPECT_FALSE(c.tls.allowLoopbackHttp);
    EXPECT_EQ(c.sdk.crashReporterAndroidAppId, d.sdk.crashReporterAndroidAppId);
    EXPECT_EQ(c.sdk.analyticsAppKey, d.sdk.analyticsAppKey);
    EXPECT_EQ(c.channel.signal, d.channel.signal);
    EXPECT_EQ(c.channel.remoteControl, d.channel.remoteControl);
    EXPECT_EQ(c.channel.watchMode, d.channel.watchMode);
    EXPECT_EQ(c.channel.debugMode, d.channel.debugMode);
    EXPECT_EQ(c.channel.userSystem, d.channel.userSystem);
    EXPECT_EQ(c.channel.testServer, d.channel.testServer);
}

TEST(AppConfigTest, DocumentedExampleReadsCleanlyAndMatchesTheDefaults) {
    // The macro must expand to a string literal, since it is joined to the path at compile time.
    // The path then does not depend on the folder the tests run in.
    const auto config = AppConfig::FromFile(ORVELLA_SOURCE_DIR "/docs/orvella.example.json", true);
    EXPECT_FALSE(config.HasErrors()) << AllErrors(config);
    // Ties the documentation to the code: whoever changes one of these defaults must change the
    // example file too.
    ExpectDefaults(config);
    // The channel profile of this product.
    EXPECT_EQ(config.channel.signal, SignalType::tarv);
    EXPECT_TRUE(config.channel.userSystem);
    EXPECT_FALSE(config.channel.remoteControl);
}

TEST(AppConfigTest, ReadsEverySettingAndToleratesUnknownKeys) {
    // Lower-case digits on purpose, so that the check for the stored upper-case form can tell the
    // two apart. The key is spliced between two raw strings to form the document.
    const std::string key(540, 'a');
    const auto config = AppConfig::FromText(R"({
        "future": {"anything": [1, 2]},
        "server": {"apiBaseUrl": "https://api.example.org/v1", "testApiBaseUrl": "http://127.0.0.1:9000/",
                   "newKey": true},
        "pages": {"termsOfUse": "https://x.org/t?pg=termsOfUse", "privacyPolicy": "https://x.org/p"},
        "signing": {"wAppId": "1234567890123456", "salt": "ABCDEFGHIJKLMNOP",
                    "pickTable": [0, 1, 2, 3, 4, 5, 6, 31], "rotation": 5},
        "tls": {"pinnedServerKey": ")" + key + R"(", "allowLoopbackHttp": true},
        "sdk": {"crashReporterAndroidAppId": "0a1b2c3d4e", "crashReporterIosAppId": "ffffffffff",
                "analyticsAppKey": "key-1", "voiceSkillId": "skill-9"},
        "channel": {"signal": "apple", "remoteControl": true, "watchMode": true,
                    "debugMode": true, "userSystem": false, "testServer": true},
        "paths": {"persistentData": "/tmp/d"}
    })",
                                            "orvella.json");
    // The unknown section "future" and the unknown key server.newKey are both in the text, and
    // neither may count as an error.
    EXPECT_FALSE(config.HasErrors()) << AllErrors(config);
    EXPECT_EQ(config.server.apiBaseUrl, "https://api.example.org/v1/") << "base gets its slash";
    // The argument true selects the test server's address. It already ends in a slash and gets no
    // second one.
    EXPECT_EQ(config.server.ActiveApiBaseUrl(true), "http://127.0.0.1:9000/");
    EXPECT_EQ(config.pages.privacyPolicyUrl, "https://x.org/p");
    EXPECT_EQ(config.signing.wAppId, "1234567890123456");
    EXPECT_EQ(config.signing.pickTable[7], 31);
    EXPECT_EQ(config.signing.rotation, 5);
    EXPECT_EQ(config.tls.pinnedServerKey, std::string(540, 'A')) << "stored upper-case";
    EXPECT_TRUE(config.tls.allowLoopbackHttp);
    EXPECT_EQ(config.sdk.crashReporterAndroidAppId, "0a1b2c3d4e");
    EXPECT_EQ(config.sdk.voiceSkillId, "skill-9");
    EXPECT_EQ(config.channel.signal, SignalType::apple);
    EXPECT_TRUE(config.channel.remoteControl);
    EXPECT_TRUE(config.channel.watchMode);
    EXPECT_TRUE(config.channel.debugMode);
    EXPECT_FALSE(config.channel.userSystem);
    EXPECT_TRUE(config.channel.testServer);
    EXPECT_EQ(config.paths.persistentDataPath, "/tmp/d");
}

TEST(AppConfigTest, BadValuesKeepTheirDefaultAndNameFileKeyAndExpectation) {
    struct Case {
        const char* json;
        const char* key;
        const char* expected;  // part of the message
    };
    // Each text holds exactly one mistake. Faults inside "signing" are reported under the
    // section's key, with the field named only in the message. A section of the wrong type, such
    // as "channel": 3, gives one error for the section and not one for each setting in it.
    const Case cases[] = {
        {R"({"server": {"apiBaseUrl": 5}})", "server.apiBaseUrl", "http:// or https://"},
        {R"({"server": {"apiBaseUrl": "ftp://x/"}})", "server.apiBaseUrl", "http:// or https://"},
        {R"({"pages": {"termsOfUse": ""}})", "pages.termsOfUse", "address"},
        {R"({"channel": {"signal": "nope"}})", "channel.signal", "channel name"},
        {R"({"channel": {"signal": 1}})", "channel.signal", "channel name"},
        {R"({"channel": {"remoteControl": "yes"}})", "channel.remoteControl", "true or false"},
        {R"({"channel": 3})", "channel", "expected an object"},
        {R"({"signing": {"rotation": 40}})", "signing", "rotation"},
        {R"({"signing": {"pickTable": [1, 2]}})", "signing", "pickTable"},
        {R"({"tls": {"pinnedServerKey": "XYZ"}})", "tls.pinnedServerKey", "hexadecimal"},
        {R"({"tls": {"allowLoopbackHttp": "yes"}})", "tls.allowLoopbackHttp", "true or false"},
        {R"({"sdk": {"crashReporterAndroidAppId": "ABCDEF0123"}})", "sdk.crashReporterAndroidAppId",
         "lower-case hexadecimal"},
        {R"({"sdk": {"analyticsAppKey": ["a"]}})", "sdk.analyticsAppKey", "expected a text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto config = AppConfig::FromText(c.json, "my.json");
        // An ASSERT, because the next line reads element 0, which must exist.
        ASSERT_EQ(config.Errors().size(), 1u) << AllErrors(config);
        const ConfigError& error = config.Errors()[0];
        EXPECT_EQ(error.file, "my.json");
        EXPECT_EQ(error.key, c.key);
        EXPECT_NE(error.message.find(c.expected), std::string::npos) << error.message;
        // Searching backwards from position 0 can match only at the very start, so this tests that
        // the text begins with the file name.
        EXPECT_EQ(error.ToString().rfind("my.json: ", 0), 0u) << error.ToString();
        // The refused value must not leak into the config, and no other setting may move either.
        ExpectDefaults(config);
    }
}

TEST(AppConfigTest, OneBadKeyDoesNotSpoilTheRest) {
    // The bad watchMode stands between two good settings, which shows that reading goes on after
    // an error and keeps what came before it.
    const auto config = AppConfig::FromText(
        R"({"channel": {"signal": "zodadi", "watchMode": 1, "testServer": true}})");
    ASSERT_EQ(config.Errors().size(), 1u);
    EXPECT_EQ(config.channel.signal, SignalType::zodadi);
    EXPECT_FALSE(config.channel.watchMode);
    EXPECT_TRUE(config.channel.testServer);
}

TEST(AppConfigTest, SigningErrorsNeverShowTheSalt) {
    // This salt of 13 characters is refused, while the one of 16 in the full example is taken. The
    // whole error text is searched, since errors may end up in a log.
    const auto config = AppConfig::FromText(R"({"signing": {"salt": "TopSecretSalt"}})");
    ASSERT_EQ(config.Errors().size(), 1u);
    EXPECT_EQ(AllErrors(config).find("TopSecretSalt"), std::string::npos) << AllErrors(config);
    EXPECT_EQ(config.signing.salt, AppConfig().signing.salt);
}

TEST(AppConfigTest, MalformedDocumentsGiveDefaultsAndOneError) {
    // Text cut short, no text, a trailing comma and a number too large for a double all fail. So
    // do a list and a plain string, which are valid JSON but have no object at the root. The key
    // stays empty because the error belongs to the whole document.
    const char* documents[] = {"{\"server\": {",  "", "[1, 2]", "\"text\"", "{\"a\": 1,}",
                               "{\"a\": 4e99999}"};
    for (const char* text : documents) {
        SCOPED_TRACE(text);
        const auto config = AppConfig::FromText(text, "broken.json");
        ASSERT_EQ(config.Errors().size(), 1u);
        EXPECT_EQ(config.Errors()[0].file, "broken.json");
        EXPECT_EQ(config.Errors()[0].key, "");
        ExpectDefaults(config);
    }
    const auto unterminated = AppConfig::FromText("{\n\"server\": {", "broken.json");
    EXPECT_NE(unterminated.Errors()[0].message.find("line 2"), std::string::npos)
        << unterminated.Errors()[0].message;
}

TEST(AppConfigTest, FilesMissingReadAndNamed) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("orvella-config-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string missing = (dir / "absent.json").string();

    EXPECT_TRUE(AppConfig::FromFile(missing, true).HasErrors()) << "a named file must exist";
    // The flag false excuses only a missing file. A path that exists but is a folder is still an
    // error.
    const auto folder = AppConfig::FromFile(dir.string(), false);
    ASSERT_TRUE(folder.HasErrors());
    EXPECT_NE(folder.Errors()[0].message.find("not a file"), std::string::npos);
    const auto quiet = AppConfig::FromFile(missing, false);
    EXPECT_FALSE(quiet.HasErrors()) << "the default location may be empty";
    // SourceFile is filled only when a file was really read, so an empty one tells that the
    // defaults are in use.
    EXPECT_EQ(quiet.SourceFile(), "");

    const std::string path = (dir / "orvella.json").string();
    // The unnamed stream closes at the end of this statement, so the text is on disk before
    // FromFile reads it.
    std::ofstream(path) << R"({"channel": {"signal": "viriz"}})";
    const auto read = AppConfig::FromFile(path, true);
    EXPECT_FALSE(read.HasErrors());
    EXPECT_EQ(read.SourceFile(), path);
    EXPECT_EQ(read.channel.signal, SignalType::viriz);
    std::filesystem::remove_all(dir);
}

TEST(AppConfigTest, LaterModulesReadTheirOwnSections) {
    const auto config = AppConfig::FromText(
        R"({"audio": {"volume": 0.5, "channels": 40, "muted": "no", "packs": ["a", "b"],
                      "inner": {"depth": 2}}})",
        "o.json");
    // The getters add their errors to the config the section came from, as the allowed range is
    // known only at the call. Errors() is therefore complete only after the last getter has run.
    const ConfigSection audio = config.Section("audio");
    EXPECT_DOUBLE_EQ(audio.Number("volume", 1.0), 0.5);
    // 40 lies outside 1 to 32 and gives the default 8; it is not clamped to 32.
    EXPECT_EQ(audio.Integer("channels", 8, 1, 32), 8) << "out of range keeps the default";
    EXPECT_FALSE(audio.Bool("muted", false));
    EXPECT_EQ(audio.StringList("packs", {}), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(audio.Section("inner").Integer("depth", 0), 2);
    // An absent key gives the fallback without an error, which is why the count below is 2.
    EXPECT_EQ(audio.String("missing", "fallback"), "fallback");
    EXPECT_FALSE(config.Section("nothing").Has("x"));

    ASSERT_EQ(config.Errors().size(), 2u) << AllErrors(config);
    EXPECT_EQ(config.Errors()[0].key, "audio.channels");
    EXPECT_NE(config.Errors()[0].message.find("from 1 to 32"), std::string::npos);
    EXPECT_EQ(config.Errors()[1].key, "audio.muted");
}

TEST(AppConfigTest, LoadAtStartUpAppliesTheFileAndItsPaths) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("orvella-startup-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "o.json").string();
    std::ofstream(path) << R"({"channel": {"signal": "zhang"},
                               "paths": {"persistentData": "/tmp/orvella-data-x"}})";
    // argv holds only a pointer into this string, so it must stay alive and unchanged during the
    // call.
    const std::string flag = "--config=" + path;
    const char* argv[] = {"app", flag.c_str()};
    // The third argument is the file to use when no flag names one; here the flag wins, so it is
    // never looked for.
    const AppConfig& config = AppConfig::LoadAtStartUp(2, argv, "/ignored/by/the/flag.json");
    EXPECT_EQ(config.channel.signal, SignalType::zhang);
    EXPECT_EQ(&AppConfig::Current(), &config);
    EXPECT_EQ(engine::Application::PersistentDataPath(), "/tmp/orvella-data-x");

    // A flag without its value does not stop the start: the call still returns a usable config,
    // with the error recorded in it.
    const char* bad[] = {"app", "--config"};
    const AppConfig& fallback = AppConfig::LoadAtStartUp(2, bad, nullptr);
    EXPECT_TRUE(fallback.HasErrors()) << "the broken flag is reported";

    // Undoes both shared effects, the data path and the current config. The next test expects
    // Current() to be the defaults.
    engine::Application::Reset();
    AppConfig::SetCurrent(AppConfig());
    std::filesystem::remove_all(dir);
}

TEST(AppConfigTest, CurrentIsTheDefaultsUntilSet) {
    // Holds only if the tests that ran earlier in this process put the defaults back.
    EXPECT_EQ(AppConfig::Current().channel.signal, SignalType::tarv);
    AppConfig::SetCurrent(AppConfig::FromText(R"({"channel": {"signal": "vud"}})"));
    EXPECT_EQ(AppConfig::Current().channel.signal, SignalType::vud);
    AppConfig::SetCurrent(AppConfig());
}

TEST(SignalTypeTest, NamesMatchValues) {
    struct Case {
        SignalType signal;
        int value;
        const char* name;
    };
    // The numbers are part of the contract and have gaps, such as 1 followed by 3 here, so
    // inserting or reordering a signal must not shift the others.
    const Case cases[] = {{SignalType::test, 0, "test"},
                          {SignalType::tarv, 1, "tarv"},
                          {SignalType::duzodAudio, 3, "duzodAudio"},
                          {SignalType::apple, 10, "apple"},
                          {SignalType::rezerar, 12, "rezerar"},
                          {SignalType::duzodWatch, 19, "duzodWatch"}};
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(c.signal), c.value);
        EXPECT_EQ(SignalTypeName(c.signal), c.name);
        EXPECT_EQ(SignalTypeFromName(c.name), c.signal);
    }
    // A value without a name gives an empty text, and a name is matched with its case: "Tarv" is
    // not "tarv".
    EXPECT_EQ(SignalTypeName(static_cast<SignalType>(20)), "");
    EXPECT_EQ(SignalTypeFromName("Tarv"), std::nullopt);
}

}  // namespace
}  // namespace orvella
