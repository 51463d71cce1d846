// The test selection and the quiz on the app shell, against orvella-server itself in process on
// loopback (the grade endpoints, the login's grade list, the package versions and downloads).
//
// Content on the device: course 1 "Animal" (published, twelve questions, course and test
// packages current), 2 "Dino" (not published), 3 "Space" (needs a newer app), 4 "Insect"
// (published, four questions, the third with two options; its course package is on the device,
// its test package only on the server). Every question picture is a texture of one colour; every
// clip a silent WAVE of CLIP_SECONDS.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ContentShellFixture.h"
#include "engine/core/Ref.h"
#include "server/HttpServer.h"
#include "src/content/ContentRecords.h"
#include "src/update/NetServices.h"
#include "tests/engine/storage/TempDir.h"
#include "tests/src/net/support/RecordingPrompts.h"
#include "tests/src/net/support/TestTls.h"

namespace orvella::testing {

class QuizFixture : public ContentShellFixture {
protected:
    static constexpr double CLIP_SECONDS = 0.2;

    void SetUp() override;
    void TearDown() override;

    // The app's network services as start-up makes them, signed in as the device's tourist
    // (the same account every time: the device id does not change), with the grade list the
    // server sends. A second call is the next start of the app.
    void StartApp();
    void SetOnline(bool online);

    // The questions of a course as its table lists them.
    const std::vector<TestInfo>& Table(const std::string& courseId) const;

    // The latest grade the server keeps for the tourist and a course, or "" when none.
    std::string ServerGrade(const std::string& courseId);

    engine::SceneObject* HighPanel();
    bool Toasted(const std::string& text);
    // Taps the centre of an object's rect (through the event system, as a finger does).
    void TapObject(engine::SceneObject* object);
    // Runs frames until the condition holds, on the wall clock (the server and the unpacking
    // run on other threads).
    bool Until(const std::function<bool()>& condition, double wallSeconds = 20.0);

    engine::testing::TempDir serverDir;
    TestIdentity identity;
    std::unique_ptr<HttpServer> server;
    RecordingPrompts prompts;
    std::unique_ptr<NetServices> services;
    bool online = true;
    std::string base;

    // Writes a course's test package (table, question clips) under bundleRoot.
    void writeCourse(const std::string& name, const std::vector<TestInfo>& questions,
                     const std::string& bundleRoot);
    std::vector<uint8_t> picture(int shade);

private:
    engine::Ref<engine::SceneObject> _drivers;
    std::vector<TestInfo> _animal;
    std::vector<TestInfo> _insect;
};

// `count` questions: id i (from 1), title "问题i", options "甲i", "乙i", "丙i" (only the first
// two for question `twoOptions`), the right one A, B, C in turn.
std::vector<TestInfo> MakeQuestions(int count, int twoOptions = -1);

}  // namespace orvella::testing
