/*
 * Builds the headless app that the tests run in: it adds a private resource folder to the search
 * roots, loads the root scene and puts the old roots back at the end. The write helpers place
 * files in that folder, and Find and Press reach objects of the loaded scene by path. SetUp must
 * run before the helpers, because it sets resourceDir.
 */
#include "ShellFixture.h"

#include <cstdint>
#include <fstream>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioSystem.h"
#include "engine/ui/Button.h"
#include "src/app/RootScene.h"

namespace orvella::testing {
namespace {

// Appends the low bytes of v, least significant first, whatever the host's byte order: 8000 in 4
// bytes becomes 40 1F 00 00. Keep bytes at 4 or less, since a shift by 32 is undefined.
void PutLe(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

}  // namespace

ShellFixture::ShellFixture(engine::HarnessConfig config) : harness(config) {}

// Roots and cache are shared by the whole process, so a later test could otherwise load this
// test's files.
ShellFixture::~ShellFixture() {
    engine::Resources::SetRoots(_savedRoots);
    engine::Resources::ClearCache();
}

void ShellFixture::SetUp() {
    engine::AudioSystem::Get().Reset();
    // Saved before AddRoot, or the destructor would restore the private folder too.
    _savedRoots = engine::Resources::Roots();
    resourceDir = harness.DataDir() / "test-resources";
    std::filesystem::create_directories(resourceDir);
    engine::Resources::AddRoot(resourceDir.string(), true);
    engine::Resources::ClearCache();
    ASSERT_TRUE(LoadRootScene(harness.GetScene()));
    harness.Step();
}

void ShellFixture::WriteResource(const std::string& relativePath, const std::string& text) {
    const std::filesystem::path file = resourceDir / relativePath;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // cache is cleared. Binary mode and the string's own length keep the zero bytes of a WAVE file
    // intact.
    std::ofstream(file, std::ios::binary) << text;
    engine::Resources::ClearCache();
}

void ShellFixture::WriteWav(const std::string& relativePath, double seconds) {
    const std::uint32_t rate = 8000;
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    std::string wav = "RIFF";
    // The RIFF size leaves out its own 8-byte header: one second is 8000 frames or 16000 data
    // bytes, so the field holds 16036 and the file has 16044 bytes.
    PutLe(wav, 36 + frames * 2, 4);
    wav += "WAVEfmt ";
    PutLe(wav, 16, 4);
    PutLe(wav, 1, 2);  // PCM
    PutLe(wav, 1, 2);  // mono
    PutLe(wav, rate, 4);
    // These three fields must agree: one 2-byte sample per frame makes 16000 bytes a second, 2
    // bytes a block and 16 bits a sample.
    PutLe(wav, rate * 2, 4);
    PutLe(wav, 2, 2);
    PutLe(wav, 16, 2);
    wav += "data";
    PutLe(wav, frames * 2, 4);
    wav.append(frames * 2, '\0');
    WriteResource(relativePath, wav);
}

void ShellFixture::WriteWindowTemplate(const std::string& className) {
    // className serves as file name, object name and component type, so it must be a type the
    // template loader knows.
    WriteResource("prefabs/windows/" + className + ".json", R"({
        "name": ")" + className + R"(",
        "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]},
        "components": [{"type": ")" + className + R"("}],
        "children": [
            {"name": "back", "active": false,
             "rect": {"anchorMin": [0, 1], "anchorMax": [0, 1], "sizeDelta": [100, 100]},
             "components": [{"type": "Image"}, {"type": "Button"}]},
            {"name": "Text", "rect": {}, "components": [{"type": "Text"}]}
        ]})");
}

engine::SceneObject* ShellFixture::Find(const std::string& path) {
    engine::Scene& scene = harness.GetScene();
    if (engine::SceneObject* o = scene.FindObject(path, true)) {
        return o;
    }
    // "ConfirmPanel/bg/Text": the first part by name anywhere, the rest below it.
    const auto slash = path.find('/');
    if (slash == std::string::npos) {
        return nullptr;
    }
    // Follows the first match alone: with two windows of the same name open, the path may lead to
    // the lower one.
    engine::SceneObject* first = scene.FindObject(path.substr(0, slash), true);
    return first != nullptr ? first->Find(path.substr(slash + 1)) : nullptr;
}

void ShellFixture::Press(const std::string& path) {
    engine::SceneObject* o = Find(path);
    ASSERT_NE(o, nullptr) << path;
    auto* button = o->GetComponent<engine::Button>();
    ASSERT_NE(button, nullptr) << path;
    button->Press();
}

}  // namespace orvella::testing
