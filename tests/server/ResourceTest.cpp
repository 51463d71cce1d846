// The resource tree: publish installs a build atomically; static serving with Range and ETag.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <thread>

#include <gtest/gtest.h>

#include "server/ResourceTree.h"
#include "tests/server/ServerFixture.h"

namespace orvella::testing {
namespace {

namespace fs = std::filesystem;

// Missing parent folders are created first, and an existing file is replaced, which lets a test
// overwrite one part of a finished build. The temporary stream closes at the end of the statement,
// so the bytes are written out before the next step reads them.
void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Package bytes that name their release, so a reader can tell a whole file from a mixed one.
std::string PackageBytes(int release, std::size_t size) {
    // Byte i is (i * 31 + release) mod 256, so release 1 starts 1, 32, 63 and release 2 starts 2,
    // 33, 64. Releases whose numbers differ by less than 256 differ at every offset, so a body
    // joined from two of them equals neither.
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + release) & 0xff);
    return bytes;
}

// A small orvella-pack style build: the manifest and two packages.
fs::path MakeBuild(const fs::path& dir, int release, std::size_t zipSize = 300'000) {
    // The folder depends only on the release number, so a second call with the same number
    // rewrites the same files with the same bytes. The manifest, the config version line and
    // config.zip change with the release, while the course package is identical in every build.
    const fs::path build = dir / ("build-" + std::to_string(release));
    Write(build / "StreamingAssets", "manifest " + std::to_string(release));
    Write(build / "StreamingAssets.manifest.", "config/config.assetbundle:\n");
    // The first field is a path from the root of the build, not from the folder that holds
    // version.txt. Tests break this link on purpose, by removing the zip or by pointing the field
    // outside the build.
    Write(build / "config/version.txt", "config/config.zip|" + std::to_string(release) + "|293");
    Write(build / "config/config.zip", PackageBytes(release, zipSize));
    Write(build / "course/animal/version.txt", "course/animal/animal.zip|1|1");
    Write(build / "course/animal/animal.zip", "PK small");
    return build;
}

class ResourceTest : public ServerTest {
protected:
    // An empty result can mean an empty file, an error status or no response, so callers that care
    // must pass status. It becomes 0 when the request got no response, which keeps a dropped
    // connection from passing as a 404.
    std::string Get(const std::string& path, int* status = nullptr) {
        auto res = client->Get(("/res/" + path).c_str());
        if (status) *status = res ? res->status : 0;
        return res && res->status / 100 == 2 ? res->body : "";
    }
};

TEST_F(ResourceTest, ServesThePublishedTreeWithRangesAndEtags) {
    ASSERT_TRUE(PublishTree(MakeBuild(dir.path(), 1), config.resourceDir).ok);
    EXPECT_EQ(Get("config/version.txt"), "config/config.zip|1|293");
    EXPECT_EQ(Get("StreamingAssets.manifest."), "config/config.assetbundle:\n");
    const std::string zip = PackageBytes(1, 300'000);
    EXPECT_EQ(Get("config/config.zip"), zip);

    // Both ends of a byte range are inclusive, so 1000-1999 is 1000 bytes and matches substr(1000,
    // 1000). The total after the slash is the size of the whole file.
    auto ranged = client->Get("/res/config/config.zip", {{"Range", "bytes=1000-1999"}});
    ASSERT_TRUE(ranged);
    EXPECT_EQ(ranged->status, 206);
    EXPECT_EQ(ranged->body, zip.substr(1000, 1000));
    EXPECT_EQ(ranged->get_header_value("Content-Range"), "bytes 1000-1999/300000");
    auto tail = client->Get("/res/config/config.zip", {{"Range", "bytes=299990-"}});
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->body, zip.substr(299990));
    // With no first position the number is a count from the end: -5 means the last five bytes,
    // offsets 299995 to 299999.
    auto suffix = client->Get("/res/config/config.zip", {{"Range", "bytes=-5"}});
    ASSERT_TRUE(suffix);
    EXPECT_EQ(suffix->body, zip.substr(zip.size() - 5));
    // An end past the file is cut to the last byte, 299999, which leaves 1000 bytes. Only a range
    // that starts beyond the end, as in the next request, is answered with 416.
    auto clamped = client->Get("/res/config/config.zip", {{"Range", "bytes=299000-999999"}});
    ASSERT_TRUE(clamped);
    EXPECT_EQ(clamped->status, 206);
    EXPECT_EQ(clamped->body, zip.substr(299000));
    EXPECT_EQ(clamped->get_header_value("Content-Range"), "bytes 299000-299999/300000");
    auto outside = client->Get("/res/config/config.zip", {{"Range", "bytes=400000-400010"}});
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->status, 416);
    EXPECT_EQ(outside->get_header_value("Content-Range"), "bytes */300000");
    auto several = client->Get("/res/config/config.zip", {{"Range", "bytes=0-1,5-6"}});
    ASSERT_TRUE(several);
    EXPECT_EQ(several->status, 200);  // ignored: the whole file
    EXPECT_EQ(several->body.size(), zip.size());

    auto full = client->Get("/res/config/config.zip");
    const std::string etag = full->get_header_value("ETag");
    ASSERT_FALSE(etag.empty());
    EXPECT_EQ(full->get_header_value("Accept-Ranges"), "bytes");
    auto cached = client->Get("/res/config/config.zip", {{"If-None-Match", etag}});
    EXPECT_EQ(cached->status, 304);
    EXPECT_TRUE(cached->body.empty());

    // A new build is a new file: the old tag no longer matches.
    ASSERT_TRUE(PublishTree(MakeBuild(dir.path(), 2), config.resourceDir).ok);
    // Both zips are 300,000 bytes long, so a tag built from the size alone would still match here
    // and wrongly give 304.
    auto changed = client->Get("/res/config/config.zip", {{"If-None-Match", etag}});
    EXPECT_EQ(changed->status, 200);
    EXPECT_EQ(changed->body, PackageBytes(2, 300'000));
}

TEST_F(ResourceTest, RefusesPathsOutsideTheTree) {
    ASSERT_TRUE(PublishTree(MakeBuild(dir.path(), 1), config.resourceDir).ok);
    Write(dir.path() / "secret.txt", "private");
    // Links planted inside the served tree, at any depth: to a folder outside it, to the root of
    // the machine, to a file outside and to a file inside; and a FIFO (must not hang a thread).
    const fs::path tree = CurrentTree(config.resourceDir);
    // The links go in after publishing because PublishTree refuses a build that contains one. They
    // are made in the tree CurrentTree returns, which is the one being served.
    fs::create_directory_symlink(dir.path(), tree / "course" / "outside");
    fs::create_directory_symlink("/", tree / "course" / "root");
    // This target lies inside the tree, so checking only where a path ends up would let it
    // through. The expected 404 means the link itself is refused.
    fs::create_directory_symlink(tree / "config", tree / "course" / "animal" / "inner");
    fs::create_symlink(dir.path() / "secret.txt", tree / "course" / "secret.txt");
    fs::create_symlink(tree / "config" / "version.txt", tree / "course" / "version.txt");
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
    ASSERT_EQ(::mkfifo((tree / "course" / "pipe").c_str(), 0600), 0);
    for (const char* path :
         {"../secret.txt", "config/../../secret.txt", "%2e%2e/secret.txt", "config/", "config",
          ".current.new", "..%2fsecret.txt", "config//version.txt", "config\\version.txt",
          "course/outside/secret.txt", "course/root/etc/passwd", "course/root/etc/hostname",
          "course/animal/inner/version.txt", "course/secret.txt", "course/version.txt",
          "course/outside", "course/pipe", "course/animal/animal.zip/x"}) {
        int status = 0;
        EXPECT_EQ(Get(path, &status), "") << path;
        EXPECT_EQ(status, 404) << path;
    }
    // These calls skip the HTTP layer and test the lookup directly. Joining an absolute path to a
    // base with the filesystem library drops the base, so a plain join would leave the tree.
    EXPECT_EQ(FindResource(config.resourceDir, "/etc/passwd"), std::nullopt);
    EXPECT_EQ(FindResource(config.resourceDir, "course/outside/secret.txt"), std::nullopt);
    EXPECT_EQ(Get("course/animal/animal.zip"), "PK small");  // real files are still served
}

TEST_F(ResourceTest, RangesOfUnknownUnitsAndStaleIfRangeValidatorsGetTheWholeFile) {
    ASSERT_TRUE(PublishTree(MakeBuild(dir.path(), 1), config.resourceDir).ok);
    // A file older than a second, so that its Last-Modified is a strong validator.
    const fs::path file = CurrentTree(config.resourceDir) / "config" / "config.zip";
    // Access and modification time are both set to 1,700,000,000 seconds, which is the date
    // asserted below. This must come before the first request, since the tag and date used in the
    // table are read from that response.
    const timespec old[2] = {{1'700'000'000, 0}, {1'700'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), old, 0), 0);
    const std::string zip = PackageBytes(1, 300'000);
    auto head = client->Get("/res/config/config.zip");
    ASSERT_TRUE(head);
    const std::string etag = head->get_header_value("ETag");
    const std::string modified = head->get_header_value("Last-Modified");
    ASSERT_EQ(modified, "Tue, 14 Nov 2023 22:13:20 GMT");

    struct Case {
        const char* name;
        httplib::Headers headers;
        int status;
        std::string body;
    };
    // A range that is ignored gives 200 with the whole file, not an error. If-Range is judged
    // before the range itself: the last case starts at 400000, past the end, yet its stale tag
    // makes the answer 200 and not 416.
    const Case cases[] = {
        {"unknown unit", {{"Range", "items=0-5"}}, 200, zip},
        {"no unit", {{"Range", "0-5"}}, 200, zip},
        {"backwards range", {{"Range", "bytes=9-3"}}, 200, zip},
        {"If-Range with the current tag",
         {{"Range", "bytes=0-9"}, {"If-Range", etag}},
         206,
         zip.substr(0, 10)},
        {"If-Range with a stale tag",
         {{"Range", "bytes=0-9"}, {"If-Range", "\"0123abcd\""}},
         200,
         zip},
        {"If-Range with a weak tag", {{"Range", "bytes=0-9"}, {"If-Range", "W/" + etag}}, 200, zip},
        {"If-Range with the Last-Modified date",
         {{"Range", "bytes=10-19"}, {"If-Range", modified}},
         206,
         zip.substr(10, 10)},
        {"If-Range with another date",
         {{"Range", "bytes=10-19"}, {"If-Range", "Wed, 15 Nov 2023 22:13:20 GMT"}},
         200,
         zip},
        {"If-Range beyond the end",
         {{"Range", "bytes=400000-"}, {"If-Range", "\"0123abcd\""}},
         200,
         zip},
    };
    for (const auto& c : cases) {
        auto res = client->Get("/res/config/config.zip", c.headers);
        ASSERT_TRUE(res) << c.name;
        EXPECT_EQ(res->status, c.status) << c.name;
        EXPECT_EQ(res->body.size(), c.body.size()) << c.name;
        // Comparing inside EXPECT_TRUE keeps a failure from printing two bodies of up to 300,000
        // bytes.
        EXPECT_TRUE(res->body == c.body) << c.name;
        EXPECT_EQ(res->get_header_value("ETag"), etag) << c.name;
    }
    // A link is still refused when the Range header is one the server ignores.
    fs::create_directory_symlink(dir.path(), CurrentTree(config.resourceDir) / "outside");
    Write(dir.path() / "secret.txt", "private");
    auto linked = client->Get("/res/outside/secret.txt", {{"Range", "items=0-5"}});
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->status, 404);
}

TEST_F(ResourceTest, PublishRefusesIncompleteBuildsAndKeepsServingTheOldTree) {
    ASSERT_TRUE(PublishTree(MakeBuild(dir.path(), 1), config.resourceDir).ok);

    // Each bad build starts out complete and is then broken in one way, so a refusal can be tied
    // to that single defect.
    const fs::path noZip = MakeBuild(dir.path(), 2);
    fs::remove(noZip / "config/config.zip");
    const fs::path noManifest = MakeBuild(dir.path(), 3);
    fs::remove(noManifest / "StreamingAssets");
    const fs::path withLink = MakeBuild(dir.path(), 4);
    // This test never writes secret.txt, and creating a link does not need its target to exist.
    // The presence of the link is enough for the refusal.
    fs::create_symlink(dir.path() / "secret.txt", withLink / "course/animal/extra.txt");
    const fs::path escaping = MakeBuild(dir.path(), 5);
    Write(escaping / "config/version.txt", "../../secret.txt|5|1");
    for (const fs::path& bad : {noZip, noManifest, withLink, escaping, dir.path() / "missing"}) {
        const auto result = PublishTree(bad, config.resourceDir);
        EXPECT_FALSE(result.ok) << bad;
        EXPECT_FALSE(result.error.empty());
    }
    EXPECT_EQ(Get("config/version.txt"), "config/config.zip|1|293");
    // Five refused publishes leave just the folder of release 1, so a failed attempt must not
    // leave a partial release behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(config.resourceDir / "releases"), {}), 1);

    const auto second = PublishTree(MakeBuild(dir.path(), 6), config.resourceDir);
    ASSERT_TRUE(second.ok);
    EXPECT_TRUE(second.manifestChanged);
    EXPECT_EQ(Get("config/version.txt"), "config/config.zip|6|293");
    // With these, releases 1, 6, 7, 8 and 9 have been published, yet three folders remain: older
    // ones are removed as new ones arrive.
    for (int r = 7; r < 10; ++r)
        ASSERT_TRUE(PublishTree(MakeBuild(dir.path(), r), config.resourceDir).ok);
    EXPECT_EQ(std::distance(fs::directory_iterator(config.resourceDir / "releases"), {}), 3);
}

TEST_F(ResourceTest, ReadersNeverSeeAHalfPublishedPackage) {
    constexpr std::size_t SIZE = 2'000'000;
    ASSERT_TRUE(PublishTree(MakeBuild(dir.path(), 1, SIZE), config.resourceDir).ok);
    std::vector<std::string> expected;
    // Index r holds the bytes of release r, up to the last one published below.
    for (int r = 0; r <= 6; ++r) expected.push_back(PackageBytes(r, SIZE));

    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, bad{0};
    std::thread reader([&] {
        httplib::Client c("127.0.0.1", port);
        // The loop runs until publishing is done and at least three reads were made, so a fast
        // publisher cannot end the test with nothing checked. Reads are counted before the result
        // is examined, so failed requests also move the loop towards its end.
        while (!done || reads < 3) {
            auto res = c.Get("/res/config/config.zip");
            ++reads;
            if (!res || res->status != 200) {
                ++bad;
                continue;
            }
            // The reader cannot know which release is current, so any complete one is accepted. A
            // truncated or mixed body matches none and is counted as bad.
            bool whole = false;
            for (const auto& e : expected) whole = whole || res->body == e;
            if (!whole) ++bad;
        }
    });
    for (int r = 2; r <= 6; ++r)
        ASSERT_TRUE(PublishTree(MakeBuild(dir.path(), r, SIZE), config.resourceDir).ok);
    // The flag must be set before the join, because the reader keeps looping while it is false.
    // The counters are final only after the join.
    done = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(bad.load(), 0);
}

TEST_F(ResourceTest, PublishCommandRaisesVersionCodeWhenTheManifestChanges) {
    const fs::path cfg = dir.path() / "orvella-server.json";
    // The command runs as a separate process, so it gets the fixture's data and resource folders
    // through this file. The version code starts at 12.
    Write(cfg, nlohmann::json{{"listen", {{"address", "127.0.0.1"}, {"plainHttp", true}}},
                              {"dataDir", config.dataDir.string()},
                              {"resourceDir", config.resourceDir.string()},
                              {"module", {{"versionCode", "12"}}}}
                   .dump());
    // Output and errors go to one file that each run overwrites, so the returned text belongs to
    // that run alone. The value from std::system is a wait status, and WEXITSTATUS takes the exit
    // code out of it.
    auto run = [&](const std::string& args) {
        const std::string command = std::string(ORVELLA_SERVER_BINARY) + " publish " + args +
                                    " --config " + cfg.string() + " > " +
                                    (dir.path() / "out.txt").string() + " 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(dir.path() / "out.txt");
        return std::make_pair(WEXITSTATUS(status),
                              std::string(std::istreambuf_iterator<char>(in), {}));
    };
    auto first = run(MakeBuild(dir.path(), 1).string());
    EXPECT_EQ(first.first, 0) << first.second;
    EXPECT_NE(first.second.find("versionCode 13"), std::string::npos) << first.second;
    // Same manifest: no bump unless asked.
    const fs::path same = MakeBuild(dir.path(), 1);
    auto second = run(same.string());
    EXPECT_EQ(second.first, 0);
    EXPECT_EQ(second.second.find("versionCode"), std::string::npos) << second.second;
    auto forced = run(same.string() + " --bump-version-code");
    EXPECT_NE(forced.second.find("versionCode 14"), std::string::npos) << forced.second;
    // Release 2 has a new manifest, which would raise the code by default, so this shows that the
    // flag wins.
    auto kept = run(MakeBuild(dir.path(), 2).string() + " --keep-version-code");
    EXPECT_EQ(kept.second.find("versionCode"), std::string::npos);
    auto broken = run((dir.path() / "nothing").string());
    EXPECT_NE(broken.first, 0);

    // A running server answers the raised code.
    auto token = TouristToken();
    // The code went from 12 to 13 on the first publish and to 14 on the forced one. Finding 14
    // here also shows that the unchanged, kept and failed runs did not raise it silently.
    EXPECT_EQ(Call("content/module", {{"token", token}}).data()["versionCode"], "14");
}

}  // namespace
}  // namespace orvella::testing
