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

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string pattern(size_t size) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        data[i] = static_cast<char>((i * 131 + i / 977) & 0xff);
    }
    return data;
}

class DownloadTest : public NetFixture {
protected:
    TempDir dir;
    std::vector<int> progress;
    int completions = 0;

    void Download(const std::string& path, const fs::path& target) {
        web.Download(
            server.Url(path), target.string(), [this] { ++completions; },
            [this](int percent) { progress.push_back(percent); });
    }
};

TEST_F(DownloadTest, StreamsToFileWithProgressThenCompletes) {
    const std::string body = pattern(3 * 1024 * 1024 + 17);
    server.Http().Get("/pkg.zip", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, "application/zip");
    });
    server.Start();
    fs::path target = dir.path() / "course" / "dino" / "dino.zip";
    Download("/pkg.zip", target);
    Frames([this] { return completions > 0; });
    Settle();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(readAll(target), body);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    EXPECT_EQ(progress.front(), 0);  // reported before the first byte arrived
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(web.FileHandler(), nullptr);
}

TEST_F(DownloadTest, UnknownLengthReportsZeroUntilDone) {
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    server.Http().Get("/chunked", [gate](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/zip",
                                         [gate](size_t offset, httplib::DataSink& sink) {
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
    Frames([&] { return web.FileHandler() != nullptr && web.FileHandler()->received >= 10; });
    EXPECT_EQ(web.FileHandler()->expected.load(), -1);
    EXPECT_EQ(web.FileHandler()->GetProgress(), 0.0f);
    release.set_value();
    Frames([this] { return completions > 0; });
    EXPECT_EQ(readAll(target), "first-partsecond");
    EXPECT_TRUE(std::all_of(progress.begin(), progress.end() - 1, [](int p) { return p == 0; }));
    EXPECT_EQ(progress.back(), 100);
}

TEST_F(DownloadTest, NotFoundOffersRetryWithoutCompletingThenRetrySucceeds) {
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
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 100), 0);
    EXPECT_EQ(readAll(target), "");  // the error page is not taken for the package
    EXPECT_EQ(web.FileHandler(), nullptr);

    fixed = true;
    prompts.Answer(true);
    Frames([this] { return completions > 0; });
    EXPECT_EQ(readAll(target), "zipdata");
    EXPECT_EQ(prompts.dialogCount, 1);
}

TEST_F(DownloadTest, StopDownloadDeletesTheFolderAndNeverCompletes) {
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    const std::string part = pattern(200000);
    // The server's threads outlive this body (the fixture stops the server): they get copies.
    server.Http().Get("/big.zip", [part, gate](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(1000000, "application/zip",
                                 [part, gate](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset >= part.size()) {
                                         gate.wait();
                                         return false;
                                     }
                                     sink.write(part.data(), part.size());
                                     return true;
                                 });
    });
    server.Start();
    fs::path folder = dir.path() / "course" / "dino";
    fs::create_directories(folder);
    std::ofstream(folder / "old.assetbundle") << "old";
    Download("/big.zip", folder / "dino.zip");
    Frames([&] { return web.FileHandler() != nullptr && web.FileHandler()->received > 0; });
    EXPECT_GT(web.FileHandler()->GetProgress(), 0.0f);
    int released = 0;
    web.SetReleaseUnusedAssets([&] { ++released; });
    web.StopDownload();
    EXPECT_EQ(released, 1);
    release.set_value();
    for (int i = 0; i < 30; ++i) {
        web.Update();
    }
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(dir.path() / "course"));
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(prompts.dialogCount, 0);
    EXPECT_EQ(web.FileHandler(), nullptr);
}

TEST(ToFileDownloadHandler, ReceiverRulesAndProtectedFolders) {
    TempDir dir;
    fs::path root = dir.path() / "root";
    {
        ToFileDownloadHandler handler((root / "a" / "f.bin").string());
        EXPECT_EQ(handler.dirPath, (root / "a").string());
        EXPECT_TRUE(fs::is_directory(root / "a"));
        EXPECT_EQ(handler.GetProgress(), 0.0f);
        EXPECT_FALSE(handler.ReceiveData(nullptr, 4));
        EXPECT_FALSE(handler.ReceiveData("x", 0));
        handler.ReceiveContentLength(8);
        EXPECT_TRUE(handler.ReceiveData("abcd", 4));
        EXPECT_FLOAT_EQ(handler.GetProgress(), 0.5f);
        handler.Cancel();
        EXPECT_TRUE(handler.ReceiveData("efgh", 4));  // counted, not written
        EXPECT_FALSE(fs::exists(root / "a"));
    }
    // Files straight under the resource root: cancelling removes the file, never the root.
    ToFileDownloadHandler::SetProtectedFolders({root.string(), (root / "course").string()});
    for (fs::path file : {root / "StreamingAssets", root / "course" / "x.zip"}) {
        fs::create_directories(root / "course");
        std::ofstream(root / "keep.txt") << "keep";
        ToFileDownloadHandler handler(file.string());
        EXPECT_TRUE(handler.ReceiveData("abc", 3));
        handler.Cancel();
        EXPECT_FALSE(fs::exists(file)) << file;
        EXPECT_TRUE(fs::exists(root / "keep.txt")) << file;
    }
    ToFileDownloadHandler::SetProtectedFolders({});
}

TEST_F(DownloadTest, TextAndPictureDownloads) {
    std::string png;
    const unsigned char pixels[] = {255, 0, 0, 255, 0, 255, 0, 255};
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

    EXPECT_EQ(std::count(texts.begin(), texts.end(), "course/a.zip|2|10"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), ""), 1);
    EXPECT_EQ(prompts.toasts, std::vector<std::string>{"下载配置文件失败！请检查网络！"});
    int decoded = 0;
    for (auto& p : pictures) {
        if (p) {
            ++decoded;
            EXPECT_EQ(p->width, 2);
            EXPECT_EQ(p->rgba[4 + 1], 255);
        }
    }
    EXPECT_EQ(decoded, 1);
}

}  // namespace
}  // namespace orvella::testing
