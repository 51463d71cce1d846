/*
 * Runs file, text and picture downloads against an in-process server, then drives the file
 * receiver by hand to pin its rules one call at a time. The fixture tests register their routes,
 * start the server, begin a transfer through web and pump frames until a callback or dialog
 * arrives; then they compare the files on disk with the recorded progress. Bytes on their way sit
 * in a partial file with the server's ETag beside it, and the resume tests depend on that pair.
 * Route handlers run on the server's threads, so what they share with a test body while a transfer
 * runs is atomic or held behind a promise.
 */
#include <fstream>
#include <future>
#include <iterator>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "tests/engine/storage/TempDir.h"
#include "tests/src/net/NetFixture.h"

namespace orvella::testing {
namespace {

using engine::testing::TempDir;
namespace fs = std::filesystem;

// A missing file reads as "", the same as an empty one, because the failed stream is at its end at
// once. Checks that must tell the two apart use fs::exists.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The i / 977 term shifts the 256-byte cycle of i * 131, so a block written at the wrong offset
// shows up in a comparison. Byte 209 is 243, for example, while byte 977, at the same place in the
// cycle, is 244.
std::string pattern(size_t size) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        data[i] = static_cast<char>((i * 131 + i / 977) & 0xff);
    }
    return data;
}

// The callbacks write progress and completions without a lock, so they have to run on the test's
// own thread, while it pumps frames.
class DownloadTest : public NetFixture {
protected:
    TempDir dir;
    std::vector<int> progress;
    int completions = 0;

    // Names no partial path, so the client picks its own; the resume test that needs a separate
    // folder calls web.Download itself.
    void Download(const std::string& path, const fs::path& target) {
        web.Download(
            server.Url(path), target.string(), [this] { ++completions; },
            [this](int percent) { progress.push_back(percent); });
    }
};

TEST_F(DownloadTest, StreamsToFileWithProgressThenCompletes) {
    // The odd 17 bytes keep the size, 3145745, off any round block boundary, so a lost last block
    // would show.
    const std::string body = pattern(3 * 1024 * 1024 + 17);
    server.Http().Get("/pkg.zip", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, "application/zip");
    });
    server.Start();
    fs::path target = dir.path() / "course" / "dino" / "dino.zip";
    Download("/pkg.zip", target);
    Frames([this] { return completions > 0; });
    // Runs on after the first completion, so that a second one would be caught by the count below.
    Settle();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(readAll(target), body);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    EXPECT_EQ(progress.front(), 0);  // reported before the first byte arrived
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // The handler is given up once the transfer ends; code that polls it for progress must expect
    // null.
    EXPECT_EQ(web.FileHandler(), nullptr);
}

// A chunked reply carries no Content-Length, so there is no total to divide by: expected stays -1
// and progress stays 0 until completion reports 100. The gate holds the reply after its first 10
// bytes so that this state can be observed.
TEST_F(DownloadTest, UnknownLengthReportsZeroUntilDone) {
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    server.Http().Get("/chunked", [gate](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/zip",
                                         [gate](size_t offset, httplib::DataSink& sink) {
                                             // The library passes the number of bytes already
                                             // sent: 0 on the first call, 10 on the second, which
                                             // then waits at the gate.
                                             if (offset == 0) {
                                                 sink.write("first-part", 10);
                                                 return true;
                                             }
                                             gate.wait();
                                             sink.write("second", 6);
                                             sink.done();
                                             return true;
                                         });
    });
    server.Start();
    fs::path target = dir.path() / "t" / "x.bin";
    Download("/chunked", target);
    // The handler may not exist in the first frames, hence the null check before reading its
    // counter.
    Frames([&] { return web.FileHandler() != nullptr && web.FileHandler()->received >= 10; });
    EXPECT_EQ(web.FileHandler()->expected.load(), -1);
    EXPECT_EQ(web.FileHandler()->GetProgress(), 0.0f);
    // Must come before the wait for completion: the server's thread is blocked on the gate and
    // sends nothing more until then.
    release.set_value();
    Frames([this] { return completions > 0; });
    EXPECT_EQ(readAll(target), "first-partsecond");
    // The last entry is left out because it is the closing 100.
    EXPECT_TRUE(std::all_of(progress.begin(), progress.end() - 1, [](int p) { return p == 0; }));
    EXPECT_EQ(progress.back(), 100);
}

TEST_F(DownloadTest, NotFoundOffersRetryWithoutCompletingThenRetrySucceeds) {
    // Written by the test and read on the server's thread, hence atomic.
    std::atomic<bool> fixed{false};
    server.Http().Get("/pkg.zip", [&](const httplib::Request&, httplib::Response& res) {
        if (!fixed.load()) {
            res.status = 404;
            res.set_content("no such package", "text/plain");
            return;
        }
        res.set_content("zipdata", "application/zip");
    });
    server.Start();
    fs::path target = dir.path() / "pkg" / "pkg.zip";
    Download("/pkg.zip", target);
    Frames([this] { return prompts.dialogCount > 0; });
    Settle();
    EXPECT_EQ(prompts.dialogs[0].text, "好像没有网络了，请检查下网络吧！");
    EXPECT_EQ(prompts.dialogs[0].confirmText, "重试");
    EXPECT_EQ(prompts.sounds, std::vector<std::string>{"sounds/other/noNet"});
    EXPECT_EQ(completions, 0);
    // A failed transfer must not report 100, or the caller's progress display would show it as
    // finished.
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 100), 0);
    EXPECT_EQ(readAll(target), "");  // the error page is not taken for the package
    EXPECT_EQ(web.FileHandler(), nullptr);

    fixed = true;
    // Confirming the dialog sends the same request again with the same callbacks; the test does
    // not call Download a second time.
    prompts.Answer(true);
    Frames([this] { return completions > 0; });
    EXPECT_EQ(readAll(target), "zipdata");
    EXPECT_EQ(prompts.dialogCount, 1);
}

// A file served the way the resource server serves packages: a strong ETag, and a Range
// honoured only while If-Range still names that tag. Counts the parts it answered.
struct RangedFile {
    std::string body;
    std::string etag = "\"v1\"";
    // Counts 206 replies only; a whole file or a 416 leaves it alone.
    std::atomic<int> partsServed{0};
    // Where the last body sent began, 0 for a whole file. A 416 returns before this is set and
    // leaves the earlier value.
    std::atomic<size_t> lastOffset{0};

    // Answers in one of three ways: 206 with the rest of the body when If-Range equals the tag,
    // 416 when that offset is at or past the end, and otherwise the whole file from 0, which is
    // also what a stale or absent tag gets.
    void Serve(const httplib::Request& req, httplib::Response& res) {
        const_cast<httplib::Request&>(req).ranges.clear();  // answered here, not by the library
        res.set_header("ETag", etag);
        size_t offset = 0;
        const std::string range = req.get_header_value("Range");
        if (range.rfind("bytes=", 0) == 0 && req.get_header_value("If-Range") == etag) {
            // The number ends at the dash: "bytes=200000-" gives 200000, and for a body of 1000000
            // the reply says "bytes 200000-999999/1000000".
            offset = std::stoul(range.substr(6));
            if (offset >= body.size()) {
                res.status = 416;
                return;
            }
            res.status = 206;
            res.set_header("Content-Range", "bytes " + std::to_string(offset) + "-" +
                                                std::to_string(body.size() - 1) + "/" +
                                                std::to_string(body.size()));
            ++partsServed;
        }
        lastOffset = offset;
        res.set_content(body.substr(offset), "application/zip");
    }
};

// Two attempts on one file. The first is stopped after exactly 200000 of 1000000 bytes, and must
// leave the old package, the partial file and its tag in place; the second asks for the remainder
// and ends with the full file and no leftovers.
TEST_F(DownloadTest, StopKeepsTheOlderPackageAndTheNextAttemptResumes) {
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    // The server's threads outlive this body (the fixture stops the server): they share these.
    auto file = std::make_shared<RangedFile>();
    file->body = pattern(1000000);
    constexpr size_t firstPart = 200000;
    auto stall = std::make_shared<std::atomic<bool>>(true);
    server.Http().Get(
        "/big.zip", [file, stall, gate](const httplib::Request& req, httplib::Response& res) {
            if (!stall->load()) {
                file->Serve(req, res);
                return;
            }
            res.set_header("ETag", file->etag);
            res.set_content_provider(file->body.size(), "application/zip",
                                     [file, gate](size_t offset, size_t, httplib::DataSink& sink) {
                                         // The first call sends 200000 bytes, so the second
                                         // arrives with offset 200000 and waits. Returning false
                                         // then breaks the reply off short of its declared length.
                                         if (offset >= firstPart) {
                                             gate.wait();
                                             return false;
                                         }
                                         sink.write(file->body.data(), firstPart);
                                         return true;
                                     });
        });
    server.Start();
    fs::path folder = dir.path() / "course" / "dino";
    fs::path partial = dir.path() / ".partial" / "course" / "dino" / "dino.zip";
    fs::create_directories(folder);
    std::ofstream(folder / "old.assetbundle") << "old";
    auto download = [&] {
        web.Download(
            server.Url("/big.zip"), (folder / "dino.zip").string(), [this] { ++completions; },
            [this](int percent) { progress.push_back(percent); }, partial.string());
    };
    download();
    // Waits for the whole first part, as the size of the partial file is compared exactly below.
    Frames([&] { return web.FileHandler() != nullptr && web.FileHandler()->received >= 200000; });
    EXPECT_GT(web.FileHandler()->GetProgress(), 0.0f);
    int released = 0;
    web.SetReleaseUnusedAssets([&] { ++released; });
    web.StopDownload();
    // Checked before any further frame: the stop itself must ask for the release, once.
    EXPECT_EQ(released, 1);
    // Only after the stop, so the broken reply reaches a client that has already let go of it; it
    // also frees the server's thread.
    release.set_value();
    // Gives late results of the stopped transfer time to surface; none may complete it or open a
    // dialog.
    for (int i = 0; i < 30; ++i) {
        web.Update();
    }
    // What was usable stays; the bytes received wait apart from the package for the next try.
    EXPECT_EQ(readAll(folder / "old.assetbundle"), "old");
    EXPECT_FALSE(fs::exists(folder / "dino.zip"));
    EXPECT_EQ(fs::file_size(partial), firstPart);
    EXPECT_EQ(readAll(partial.string() + ".etag"), file->etag);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(prompts.dialogCount, 0);
    EXPECT_EQ(web.FileHandler(), nullptr);

    *stall = false;
    progress.clear();
    download();
    Frames([this] { return completions > 0; });
    // Shows that the stored tag was sent back and matched. A restart from zero would deliver the
    // same file but leave this at 0.
    EXPECT_EQ(file->partsServed.load(), 1);
    EXPECT_EQ(file->lastOffset.load(), firstPart);
    EXPECT_EQ(readAll(folder / "dino.zip"), file->body);
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_FALSE(fs::exists(partial.string() + ".etag"));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    // Counting from where it resumed (20 %): once the reply is in, nothing lower shows.
    const auto first = std::find_if(progress.begin(), progress.end(), [](int p) { return p > 0; });
    ASSERT_NE(first, progress.end());
    EXPECT_GE(*first, 20);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

// Four leftovers that cannot be continued. With tag "v0", no tag or the weak W/"v1", the server's
// comparison with "v1" fails and it sends the whole file. In the last case the tag matches, but
// offset 400000 is past the 300000 bytes and earns a 416, after which the client has to fetch from
// 0 by itself, without a dialog.
TEST_F(DownloadTest, ChangedOrOverlongFilesStartOver) {
    auto file = std::make_shared<RangedFile>();
    file->body = pattern(300000);
    server.Http().Get("/pkg.zip", [file](const httplib::Request& req, httplib::Response& res) {
        file->Serve(req, res);
    });
    server.Start();
    fs::path target = dir.path() / "course" / "a" / "a.zip";
    struct Case {
        const char* name;
        size_t bytesOnDisk;
        std::string etagOnDisk;
    };
    for (const Case& c : {Case{"another version", 100000, "\"v0\""}, Case{"no validator", 5000, ""},
                          Case{"weak validator", 5000, "W/\"v1\""},
                          Case{"longer than the file", 400000, file->etag}}) {
        const std::string partial = target.string() + ".part";
        fs::create_directories(target.parent_path());
        // Filler unlike the real content, so any of it kept in the result breaks the comparison.
        std::ofstream(partial, std::ios::binary) << std::string(c.bytesOnDisk, 'x');
        // Clears a tag left by an earlier round; the "no validator" case needs there to be none.
        fs::remove(partial + ".etag");
        if (!c.etagOnDisk.empty()) std::ofstream(partial + ".etag") << c.etagOnDisk;
        completions = 0;
        Download("/pkg.zip", target);
        Frames([this] { return completions > 0; });
        EXPECT_EQ(readAll(target), file->body) << c.name;
        EXPECT_EQ(file->lastOffset.load(), 0u) << c.name;
        EXPECT_EQ(prompts.dialogCount, 0) << c.name;
    }
    EXPECT_EQ(file->partsServed.load(), 0);
}

// Two handlers take turns on one partial file: the first is cancelled half-way, the second picks
// up from what it left. Each lives in its own block, so it is destroyed before the disk is
// examined.
TEST(ToFileDownloadHandler, ReceiverRules) {
    TempDir dir;
    fs::path root = dir.path() / "root";
    const std::string target = (root / "a" / "f.bin").string();
    const std::string partial = (root / ".partial" / "a" / "f.bin").string();
    {
        ToFileDownloadHandler handler(target, partial);
        EXPECT_EQ(handler.dirPath, (root / "a").string());
        EXPECT_TRUE(handler.ResumeHeaders().empty());
        EXPECT_EQ(handler.GetProgress(), 0.0f);
        // Null data or a zero length is refused with false, before any headers have been seen.
        EXPECT_FALSE(handler.ReceiveData(nullptr, 4));
        EXPECT_FALSE(handler.ReceiveData("x", 0));
        // The lower-case name must be recognised too: the second handler can only send If-Range if
        // this tag was stored.
        handler.ReceiveHeaders(200, {{"etag", "\"t1\""}});
        handler.ReceiveContentLength(8);
        EXPECT_TRUE(handler.ReceiveData("abcd", 4));
        EXPECT_FLOAT_EQ(handler.GetProgress(), 0.5f);
        handler.Cancel();
        EXPECT_TRUE(handler.ReceiveData("efgh", 4));  // counted, not written
    }
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(readAll(partial), "abcd");
    {
        ToFileDownloadHandler handler(target, partial);
        // Built from the disk alone: 4 bytes in the partial file give "bytes=4-", and the tag file
        // gives If-Range.
        EXPECT_EQ(handler.ResumeHeaders(),
                  (std::vector<std::string>{"Range: bytes=4-", "If-Range: \"t1\""}));
        handler.ReceiveHeaders(206, {{"Content-Range", "bytes 4-7/8"}});
        // For a 206 the length covers only the remainder, so the total is 4 + 4 = 8 and progress
        // starts at 4/8.
        handler.ReceiveContentLength(4);
        EXPECT_EQ(handler.resumedFrom, 4);
        EXPECT_FLOAT_EQ(handler.GetProgress(), 0.5f);  // from where it resumed
        EXPECT_TRUE(handler.ReceiveData("efgh", 4));
        handler.CompleteContent();
        // Moves the finished file to the target and clears the partial file and its tag, as the
        // checks after the block confirm.
        EXPECT_TRUE(handler.Finish());
        // Hashed as it arrived, the resumed bytes read back from the partial file first.
        EXPECT_EQ(handler.Sha256(),
                  "9c56cc51b374c3ba189210d5b6d4bf57790d351c96c47c02190ecf1e430635ab");
    }
    EXPECT_EQ(readAll(target), "abcdefgh");
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_FALSE(fs::exists(partial + ".etag"));

    // A part that does not continue the bytes on disk is never spliced in.
    for (const char* range : {"bytes 2-7/8", "bytes 4-7/*x", "bytes=4-7/8", ""}) {
        // Laid down anew each round, since a refusal deletes it. The ranges fail in turn for
        // starting at 2 instead of 4, for a malformed total, for using the request header's
        // "bytes=" form, and for being empty.
        std::ofstream(partial, std::ios::binary) << "abcd";
        std::ofstream(partial + ".etag") << "\"t1\"";
        ToFileDownloadHandler handler(target, partial);
        handler.ReceiveHeaders(206, {{"Content-Range", range}});
        // False ends the transfer, and with the partial file gone the next attempt starts from
        // zero.
        EXPECT_FALSE(handler.ReceiveData("efgh", 4)) << range;
        EXPECT_FALSE(fs::exists(partial)) << range;
    }
}

// Both kinds of download call back on failure as well, with "" or a null picture, so the wait can
// count callbacks. Only the failed text raises a toast; the text file that does not decode as a
// picture stays silent.
TEST_F(DownloadTest, TextAndPictureDownloads) {
    std::string png;
    const unsigned char pixels[] = {255, 0, 0, 255, 0, 255, 0, 255};
    // One red and one green pixel, 2 x 1 with 4 channels, hence a row stride of 8 bytes.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), size);
        },
        &png, 2, 1, 4, pixels, 8);
    server.Http().Get("/v.txt", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("course/a.zip|2|10", "text/plain");
    });
    server.Http().Get("/pic.png", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(png, "image/png");
    });
    server.Start();

    std::vector<std::string> texts;
    web.DownloadText(server.Url("/v.txt"), [&](const std::string& t) { texts.push_back(t); });
    web.DownloadText(server.Url("/missing.txt"), [&](const std::string& t) {
        texts.push_back(t);
        EXPECT_TRUE(prompts.toasts.empty());  // the toast follows the callback
    });
    std::vector<std::shared_ptr<Picture>> pictures;
    web.DownloadTexture(server.Url("/pic.png"), [&](auto p) { pictures.push_back(p); });
    web.DownloadTexture(server.Url("/v.txt"), [&](auto p) { pictures.push_back(p); });
    Frames([&] { return texts.size() == 2 && pictures.size() == 2; });

    // Counted rather than indexed, because the two replies may arrive in either order.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "course/a.zip|2|10"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), ""), 1);
    EXPECT_EQ(prompts.toasts, std::vector<std::string>{"下载配置文件失败！请检查网络！"});
    int decoded = 0;
    for (auto& p : pictures) {
        if (p) {
            ++decoded;
            EXPECT_EQ(p->width, 2);
            // Index 4 + 1 is the green channel of the second pixel, which shows that the pixels
            // come out as RGBA in order.
            EXPECT_EQ(p->rgba[4 + 1], 255);
        }
    }
    EXPECT_EQ(decoded, 1);
}

}  // namespace
}  // namespace orvella::testing
