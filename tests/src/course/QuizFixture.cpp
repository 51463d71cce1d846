/*
 * Builds a signed-in app on a simulated device and runs a real HTTPS server in the same process
 * for it to talk to. SetUp writes the device's bundles under `root`, fills the server's resource
 * folder, starts the server on a port of its own and ends with StartApp, which signs in through
 * the network code. StartApp can be called again to act out a restart against the same server and
 * device folder. The small methods at the end let a test tap, wait, go offline and ask the server
 * what it has stored.
 */
#include "QuizFixture.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Texture.h"
#include "engine/core/Application.h"
#include "engine/render/ImageEncoding.h"
#include "engine/ui/RectTransform.h"
#include "src/app/GameManager.h"
#include "src/app/MainPanel.h"
#include "src/config/AppConfig.h"
#include "src/content/ContentDecoders.h"
#include "src/course/CourseComponents.h"
#include "src/net/Constant.h"
#include "src/net/UserInfoManager.h"
#include "src/net/WebRequest.h"
#include "tests/src/update/ZipBuilder.h"
#include "tools/bundle-writer/BundleWriter.h"

namespace orvella::testing {

namespace fs = std::filesystem;

namespace {

// Each row is a different case at app version 2.3.0: 1 and 4 can be opened, 2 has Putaway 0 and is
// not published, 3 asks for 9.0.0 and is refused as too new.
const char* COURSES =
    "Id,Name,Chinese,Intro,Books,Functions,Putaway,Version\n"
    "1,Animal,动物,i,,4,1,1.0.0\n"
    "2,Dino,恐龙,i,,4,0,1.0.0\n"
    "3,Space,太空,i,,4,1,9.0.0\n"
    "4,Insect,昆虫,i,,4,1,1.0.0\n";
const char* MODELS =
    "Id,Chinese,English,Intro,AnimCount,KP,ISBN,CamPos,CamRo,Pos,Ro,Follow,Effect,Scale\n"
    "1,熊猫,xiong2|mao1,i,2,,,0|0|0,0|0|0,0|0|0,0|0|0,0,0\n";

// The TestData table as comma-separated text. The first question of MakeQuestions becomes
// "1,问题1,1,A|甲1;B|乙1;C|丙1,A,1_1". Nothing is escaped, so titles and options must hold no comma,
// semicolon, bar or line break, and a question has at most three options, one for each letter.
std::string testTable(const std::vector<TestInfo>& questions) {
    std::string t = "Id,Title,Type,Options,RightOpt,PicPath\n";
    const char* letters[] = {"A", "B", "C"};
    for (const TestInfo& q : questions) {
        std::string options;
        for (size_t i = 0; i < q.Options.size(); ++i) {
            options += (i == 0 ? "" : ";") + std::string(letters[i]) + "|" + q.Options[i];
        }
        t += q.Id + "," + q.Title + ",1," + options + "," + q.RightOpt + "," + q.PicPath + "\n";
    }
    return t;
}

// A path that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

// Questions with ids from 1 to `count`. The one numbered `twoOptions` loses its third option; a
// number outside that range leaves three options everywhere.
std::vector<TestInfo> MakeQuestions(int count, int twoOptions) {
    std::vector<TestInfo> questions;
    const char* letters[] = {"A", "B", "C"};
    for (int i = 1; i <= count; ++i) {
        TestInfo q;
        q.Id = std::to_string(i);
        q.Title = "问题" + q.Id;
        q.Options = {"甲" + q.Id, "乙" + q.Id, "丙" + q.Id};
        if (i == twoOptions) q.Options.pop_back();
        // Taken after the option is dropped, so the right letter exists: question 3 gets C with
        // three options, but (3 - 1) % 2 = 0 gives A with two.
        q.RightOpt = letters[(i - 1) % static_cast<int>(q.Options.size())];
        // The number after the underscore runs 1, 2, 3, 1 …, within the three textures SetUp
        // writes to each knowpoint/1 bundle.
        q.PicPath = "1_" + std::to_string((i - 1) % 3 + 1);
        questions.push_back(q);
    }
    return questions;
}

void QuizFixture::SetUp() {
    // Each test's engine has its own registry.
    RegisterCourseComponents(engine::ComponentRegistry::Default());
    RegisterContentDecoders();
    setenv("ORVELLA_NO_SECRET_SERVICE", "1", 1);  // the encrypted file store in the folder
    ContentShellFixture::SetUp();
    SetCurrentAppVersion("2.3.0");
    engine::Application::SetInternetReachability(engine::NetworkReachability::ViaLocalAreaNetwork);

    // Animal has more questions than the ten a quiz asks, Insect fewer, so a test can meet both
    // the cut to ten and a short quiz. Insect's question 3 has two options.
    _animal = MakeQuestions(12);
    _insect = MakeQuestions(4, 3);
    WriteTextBundle("config/coursedata.assetbundle", "CourseData", COURSES);
    const std::vector<uint8_t> clip = WavBytes(CLIP_SECONDS);
    std::vector<std::string> pictures = {"1", "2", "3", "4", "star_full"};
    {
        BundleWriter w("Atlas/courseTestPanel");
        for (const std::string& name : pictures) {
            ASSERT_TRUE(w.AddAsset(name, engine::AssetKind::Sprite, picture(200), ".png", nullptr));
        }
        std::string err;
        ASSERT_TRUE(w.WriteFile(root + "atlas/coursetestpanel.assetbundle", &err)) << err;
    }
    {
        BundleWriter w("Atlas/testPanel");
        for (const char* name : {"1", "2", "3", "4", "5", "star_full", "star_empty"}) {
            ASSERT_TRUE(w.AddAsset(name, engine::AssetKind::Sprite, picture(120), ".png", nullptr));
        }
        std::string err;
        ASSERT_TRUE(w.WriteFile(root + "atlas/testpanel.assetbundle", &err)) << err;
    }
    WriteAssetBundle("sounds/course.assetbundle", {"1", "2", "3", "4", "nextTime"},
                     engine::AssetKind::Audio, clip, ".wav");

    // The course packages and Animal's test package on the device, as an unpacked update
    // leaves them (with their version files).
    for (const char* name : {"animal", "insect"}) {
        const std::string course = std::string("course/") + name;
        WriteTextBundle(course + "/config.assetbundle", "ModelData", MODELS);
        BundleWriter w(course + "/atlas/knowpoint/1");
        for (int k = 1; k <= 3; ++k) {
            ASSERT_TRUE(w.AddAsset(std::to_string(k), engine::AssetKind::Texture, picture(60 * k),
                                   ".png", nullptr));
        }
        std::string err;
        ASSERT_TRUE(w.WriteFile(root + course + "/atlas/knowpoint/1.assetbundle", &err)) << err;
        std::ofstream(root + course + "/version.txt") << course + "/" + name + ".zip|1|1";
    }
    // Insect's questions are not written here: on the device its test package is missing and has
    // to be downloaded.
    writeCourse("animal", _animal, root);
    std::ofstream(root + "test/animal/version.txt") << "test/animal/animal.zip|1|1";

    // The server: the same versions, and Insect's test package as a zip.
    const fs::path res = serverDir.path() / "server-res";
    // The folders must exist first, as an output stream does not create them.
    for (const char* dir :
         {"course/animal", "course/insect", "test/animal", "test/insect", "test/space"}) {
        fs::create_directories(res / dir);
    }
    std::ofstream(res / "course/animal/version.txt") << "course/animal/animal.zip|1|1";
    // Insect's sizes (KB) are told apart from each other on the test card's download mark.
    std::ofstream(res / "course/insect/version.txt") << "course/insect/insect.zip|1|700";
    std::ofstream(res / "test/animal/version.txt") << "test/animal/animal.zip|1|1";
    // 2300 / 1024 is shown as 2.2 MB; together with the 700 KB of the course package, 3000 / 1024
    // is shown as 2.9 MB.
    std::ofstream(res / "test/insect/version.txt") << "test/insect/insect.zip|2|2300";
    // Space needs a newer app; its test is published for those.
    std::ofstream(res / "test/space/version.txt") << "test/space/space.zip|1|900";
    // The slash at the end is needed: `root` is joined to relative paths as plain text.
    const std::string staging = serverDir.path().string() + "/staging/";
    writeCourse("insect", _insect, staging);
    ZipBuilder zip;
    for (const auto& entry : fs::recursive_directory_iterator(staging + "test/insect")) {
        if (!entry.is_regular_file()) continue;
        const std::vector<uint8_t> bytes = readFile(entry.path());
        // Names are relative to the package's own folder, so unpacking into test/insect puts
        // config.assetbundle directly in it and the clips under sounds/.
        zip.File(fs::relative(entry.path(), staging + "test/insect").string(),
                 std::string(bytes.begin(), bytes.end()));
    }
    zip.Write((res / "test/insect/insect.zip").string());

    // The same key pair serves both ends: the server presents it and StartApp pins its public half
    // in the client's configuration.
    identity = MakeSelfSigned();
    ServerConfig config;
    config.listenAddress = "127.0.0.1";
    // Port 0 lets the system choose a free one; Start returns the number, so `base` can only be
    // built after it.
    config.port = 0;
    config.certificate = WritePem(identity.cert.get(), (serverDir.path() / "cert.pem").string());
    config.privateKey = WriteKeyPem(identity.key.get(), (serverDir.path() / "key.pem").string());
    config.dataDir = serverDir.path() / "server-data";
    config.resourceDir = res;
    fs::create_directories(config.dataDir);
    server = std::make_unique<HttpServer>(config);
    ASSERT_EQ(server->Error(), "");
    const int port = server->Start();
    ASSERT_GT(port, 0);
    base = "https://127.0.0.1:" + std::to_string(port) + "/";

    LoadCourseTables();
    StartApp();
}

// Writes one test package below `bundleRoot`, either the device's folder or the staging folder for
// the zip. The bundle helpers write below `root`, which is therefore swapped for the duration and
// put back at the end.
void QuizFixture::writeCourse(const std::string& name, const std::vector<TestInfo>& questions,
                              const std::string& bundleRoot) {
    const std::string saved = root;
    root = bundleRoot;
    const std::string test = "test/" + name;
    fs::create_directories(root + test + "/sounds");
    WriteTextBundle(test + "/config.assetbundle", "TestData", testTable(questions));
    const std::vector<uint8_t> clip = WavBytes(CLIP_SECONDS);
    for (const TestInfo& q : questions) {
        // One bundle per question, named by its id. The clip for C is written even when the
        // question has two options.
        WriteAssetBundle(test + "/sounds/" + q.Id + ".assetbundle", {"question", "A", "B", "C"},
                         engine::AssetKind::Audio, clip, ".wav");
    }
    root = saved;
}

// A 16 × 16 opaque PNG in one colour, four bytes a pixel: shade 60 gives (60, 195, 128). `shade`
// must lie in 0 to 255 or the casts wrap.
std::vector<uint8_t> QuizFixture::picture(int shade) {
    engine::Texture t(16, 16);
    auto pixels = t.MutablePixels();
    for (size_t b = 0; b < pixels.size(); b += 4) {
        pixels[b] = static_cast<uint8_t>(shade);
        pixels[b + 1] = static_cast<uint8_t>(255 - shade);
        pixels[b + 2] = 128;
        pixels[b + 3] = 255;
    }
    return engine::EncodePng(t);
}

void QuizFixture::StartApp() {
    if (services) {
        // A new start signs in with the same fields: the server refuses a signature it saw in
        // the same second as a replay, and a real restart takes longer than that anyway.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    }
    // The old session is taken apart from its users inwards: the global pointer is cleared and the
    // drivers object destroyed before the services they refer to. On the first start there is
    // nothing to remove.
    GameManager::Instance().SetWebRequest(nullptr);
    if (engine::SceneObject* old = _drivers.Get()) harness.GetScene().DestroyImmediate(old);
    services.reset();
    AppConfig appConfig;
    appConfig.server.apiBaseUrl = base + "api/";
    appConfig.tls.pinnedServerKey = identity.PublicKeyHex();
    NetServices::Options options;
    options.config = &appConfig;
    // The same folder at each start, so what the services stored there is found again after a
    // restart within a test.
    options.dataFolder = harness.DataDir() / "device";
    options.prompts = &prompts;
    options.catalog = &catalog;
    services = std::make_unique<NetServices>(options);
    Constant::RES_SERVER_ADDRESS = base + "res/";
    Constant::RES_LOCAL_ADDRESS = root;
    // Reads `online` at each call, so SetOnline works on services that are already running.
    services->Web().SetReachability([this] { return online; });
    engine::SceneObject* drivers = harness.GetScene().CreateObject("NetDrivers");
    services->AttachDrivers(*drivers);
    _drivers = drivers;
    // Both globals point into `services` and must be set again whenever it is rebuilt.
    UserInfoManager::SetInstance(&services->User());
    GameManager::Instance().SetWebRequest(&services->Web());

    bool signedIn = false;
    std::string code;
    services->Web().HttpRequest(
        {{"deviceId", "device-1"}, {"deviceModel", "desktop"}, {"sig", "tarv"}},
        Constant::HTTP_LOGIN_TOURIST, [&](const std::string& c, const nlohmann::json& reply) {
            code = c;
            // Either code is taken as a sign-in whose reply carries the user's data. With another
            // code no user is set up here, and the token check below prints the code and the log.
            if (c == "1000" || c == "1038") services->User().InitUserInfo(reply["data"]);
            signedIn = true;
        });
    ASSERT_TRUE(Until([&] { return signedIn; }));
    ASSERT_FALSE(services->User().GetToken().empty()) << code << "\n" << harness.Log().Text();
    // As the login flow does next: the course list and the grades.
    services->User().UpdateUserInfo();
    ASSERT_TRUE(Until([&] { return services->Web().PendingRequests() == 0; }));
    // Replaced only once no request is pending, since a late reply could overwrite it. 77 has no
    // row in the course table, for testing that such an id is left out.
    services->User().GetUserInfo().AppList = {"1", "2", "3", "4", "77"};
    services->User().SelectedTestId = "1";
}

// Sets both sources of the network state together: the flag the web requests consult and the
// engine's application-wide value.
void QuizFixture::SetOnline(bool value) {
    online = value;
    engine::Application::SetInternetReachability(
        value ? engine::NetworkReachability::ViaLocalAreaNetwork
              : engine::NetworkReachability::NotReachable);
}

// The shell goes first, while the services its panels use still exist, then the drivers, the
// services and, once its client is gone, the server. Reachability is static and is restored for
// the next test, which may follow one that ended offline.
void QuizFixture::TearDown() {
    GameManager::Instance().SetWebRequest(nullptr);
    ContentShellFixture::TearDown();
    if (engine::SceneObject* old = _drivers.Get()) harness.GetScene().DestroyImmediate(old);
    services.reset();
    server.reset();
    engine::Application::SetInternetReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
}

// Any id other than "4" gives Animal's questions.
const std::vector<TestInfo>& QuizFixture::Table(const std::string& courseId) const {
    return courseId == "4" ? _insect : _animal;
}

// Asks the server itself, not the client's copy, so it shows whether a grade really arrived. Needs
// the token from StartApp; empty when the course has no grade or no answer came in time.
std::string QuizFixture::ServerGrade(const std::string& courseId) {
    std::string grade;
    bool answered = false;
    services->Web().HttpRequest({{"token", services->User().GetToken()}},
                                Constant::HTTP_GET_TOURIST_INFO,
                                [&](const std::string&, const nlohmann::json& reply) {
                                    answered = true;
                                    for (const auto& g : reply["data"]["gradeList"]) {
                                        if (g["id"].get<std::string>() == courseId)
                                            grade = g["grade"].get<std::string>();
                                    }
                                });
    EXPECT_TRUE(Until([&] { return answered; }));
    return grade;
}

// Null while there is no main panel.
engine::SceneObject* QuizFixture::HighPanel() {
    MainPanel* main = GameManager::Instance().GetMainPanel();
    return main != nullptr ? main->GetHighPanel() : nullptr;
}

// Searches the log, not the screen: a toast that has already faded still counts, and so does a
// longer one that begins with `text`.
bool QuizFixture::Toasted(const std::string& text) {
    return harness.Log().Contains("TOAST: " + text);
}

// Taps the screen at the object's centre instead of calling the object, so anything lying over it
// can take the touch. A failed assertion leaves only this method; the calling test goes on.
void QuizFixture::TapObject(engine::SceneObject* object) {
    ASSERT_NE(object, nullptr);
    auto* rt = engine::AsRectTransform(object->GetTransform());
    ASSERT_NE(rt, nullptr);
    harness.Tap(glm::vec2(rt->WorldRect().Center()));
}

// The limit counts real seconds, because replies come over a socket and bundles from worker
// threads, neither of which follows the harness's simulated time.
bool QuizFixture::Until(const std::function<bool()>& condition, double wallSeconds) {
    return harness.RunUntilDone(condition, wallSeconds);
}

}  // namespace orvella::testing
