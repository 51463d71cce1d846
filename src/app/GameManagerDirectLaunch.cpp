// GameManager's direct launch: a start straight into a course, model selection, model, test
// selection, test or settings screen named by a "_"-separated message
// ("ModelPanel_<course>_<model>", "TestPanel_<course>" …) from the host, the menu banner or a
// notice. Each step that waits (package check, table load, window opening) continues in its
// callback, so the steps run strictly in order.

#include "src/app/GameManager.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "src/app/AudioManager.h"
#include "src/app/Toast.h"
#include "src/app/Window.h"
#include "src/content/ConfigManager.h"
#include "src/net/Constant.h"
#include "src/net/UserInfoManager.h"
#include "src/update/PackagePresence.h"

namespace orvella {
namespace {

// Empty pieces are kept, so the result has at least one element and parts[0] exists even for an
// empty text. "ModelPanel_7_" gives "ModelPanel", "7" and "", which is why the callers test a
// piece for emptiness as well as the number of pieces.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

std::string Lower(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, and bytes of a non-ASCII name are negative where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Can be null as far as the callers are concerned: each one tests it and carries on without
// recording the selection.
UserInfoManager* User() { return UserInfoManager::Instance(); }

// The screens InitMessage accepts. "SettingPanel" is not among them, so InitMessage drops it while
// GoDirectPanel opens it.
bool IsLaunchScreen(const std::string& name) {
    return name == "CoursePanel" || name == "ModelSelectPanel" || name == "ModelPanel" ||
           name == "CourseTestPanel" || name == "TestPanel";
}

}  // namespace

// Only records the launch and clears the way for it; no launch screen is opened here. A later
// GoDirectPanel with an empty message picks up the stored text. On the tarv channel the message is
// ignored.
void GameManager::InitMessage(const std::string& msg) {
    if (Signal == SignalType::tarv) {
        return;
    }
    engine::Log::Info("start init msg:{}", msg);
    UserInfoManager* user = User();
    // DirectlyOpen works as a latch: once a message has been accepted, further ones are dropped
    // for as long as the flag stays set. Without a user manager there is no latch and a later
    // message replaces the earlier one.
    if (msg.empty() || (user != nullptr && user->DirectlyOpen)) {
        return;
    }
    const std::vector<std::string> parts = Split(msg, '_');
    if (!IsLaunchScreen(parts[0])) {
        return;
    }
    DirectlyName = parts[0];
    StrInitedMsg = msg;
    if (user != nullptr) {
        user->DirectlyOpen = true;
    }
    // A menu that is already up is replaced by the loading overlay, so the user does not go on
    // using it while the launch is pending.
    if (_menuPanel) {
        destroyMenu();
        GoLoadingPanel(true);
    }
}

// A non-empty message overwrites the stored one, so StrInitedMsg holds the launch being carried
// out. An unknown screen name matches no branch and nothing happens.
void GameManager::GoDirectPanel(const std::string& initMsg) {
    if (initMsg.empty()) {
        if (StrInitedMsg.empty()) {
            return;
        }
    } else {
        StrInitedMsg = initMsg;
    }
    const std::vector<std::string> parts = Split(StrInitedMsg, '_');
    const std::string& screen = parts[0];
    engine::Ref<GameManager> self(this);
    // Runs from the window's callback, so the menu and the overlay stay up until the new window is
    // there. The controller may be gone by then, hence the Ref that is tested before use.
    auto afterShown = [self](bool playBg) {
        GameManager* game = self.Get();
        if (game == nullptr) {
            return;
        }
        if (playBg) {
            AudioManager::Instance().PlayBgSound(MAIN_BG_SOUND);
        }
        game->hideMenu();
        game->GoLoadingPanel(false);
    };
    if (screen == "CoursePanel") {
        // The id is optional: "CoursePanel_7" preselects course 7, while "CoursePanel" or
        // "CoursePanel_" leaves the earlier selection alone.
        if (parts.size() > 1 && !parts[1].empty() && User() != nullptr) {
            User()->SelectedCourseId = parts[1];
        }
        // The test on the number of parts in the next branch is what lets directCourse read
        // parts[1] unchecked; a bare "ModelPanel" is ignored.
        openWindowThen("CoursePanel", [afterShown](Window*) { afterShown(true); });
    } else if ((screen == "ModelSelectPanel" || screen == "ModelPanel") && parts.size() >= 2) {
        directCourse(parts);
    } else if (screen == "CourseTestPanel") {
        if (parts.size() > 1 && !parts[1].empty() && User() != nullptr) {
            User()->SelectedTestId = parts[1];
        }
        openWindowThen("CourseTestPanel", [afterShown](Window*) { afterShown(true); });
    } else if (screen == "TestPanel") {
        directTest(parts);
    } else if (screen == "SettingPanel") {
        openWindowThen("SettingPanel", {});
    }
}

// Resolves the course, then takes one of two routes: straight to the screen when the package is
// current, or through CoursePanel when it has to be fetched first. An empty or unknown id ends the
// launch with a log line.
void GameManager::directCourse(const std::vector<std::string>& parts) {
    UserInfoManager* user = User();
    if (parts.size() == 3 && user != nullptr) {
        user->SetSelectModelId(parts[1], parts[2]);
    }
    const std::string& courseId = parts[1];
    if (courseId.empty()) {
        engine::Log::Info("课程ID为空！");
        return;
    }
    std::shared_ptr<CourseInfo> course = ConfigManager::Instance().GetCourseInfoById(courseId);
    if (!course) {
        engine::Log::Info("找不到该课程!");
        return;
    }
    const std::string screen = parts[0];
    // A "ModelPanel" message without a model id opens the model selection of the course.
    const std::string modelId = parts.size() > 2 ? parts[2] : std::string();
    const std::string target =
        (screen == "ModelPanel" && modelId.empty()) ? "ModelSelectPanel" : screen;
    // courseId refers into the caller's vector, but the capture copies the string, so the lambda
    // stays valid when the package check answers after that vector is gone.
    auto select = [courseId] {
        if (UserInfoManager* u = User()) {
            u->SelectedCourseId = courseId;
            u->SetCourseCreateTime(courseId);
        }
    };
    // Debug mode skips the package check and opens the course with whatever is on the device.
    if (DebugMode) {
        select();
        openCourse(target, courseId, modelId);
        return;
    }
    engine::Ref<GameManager> self(this);
    // The folder name is the lower-cased course name, not the id: a course named "Heart" is
    // checked as "course/heart".
    checkUpdate("course/" + Lower(course->Name),
                [self, select, target, courseId, modelId](bool needsUpdate) {
                    GameManager* game = self.Get();
                    if (game == nullptr) {
                        return;
                    }
                    if (!needsUpdate) {
                        select();
                        game->openCourse(target, courseId, modelId);
                        return;
                    }
                    // The package must be fetched, so only the selected id is set here; the create
                    // time is written by select() on the direct route alone.
                    if (UserInfoManager* u = User()) {
                        u->SelectedCourseId = courseId;
                    }
                    // The way through CoursePanel passes on just the course id, so the wanted
                    // model is kept on the controller.
                    if (target == "ModelPanel") {
                        game->DirectlyModelId = modelId;
                    }
                    game->openWindowThen("CoursePanel", [self, courseId](Window* coursePanel) {
                        GameManager* g = self.Get();
                        if (g == nullptr) {
                            return;
                        }
                        // The launch named another screen, but CoursePanel is the one that opened,
                        // so it now counts as the launched window.
                        g->DirectlyName = "CoursePanel";
                        g->hideMenu();
                        AudioManager::Instance().PlayBgSound(MAIN_BG_SOUND);
                        // Acts as if the user had tapped the course in the list. The call goes by
                        // method name, and the overlay comes down only after it.
                        if (!coursePanel->InvokeMethod("OnClickCourse", courseId)) {
                            engine::Log::Warn("APP: CoursePanel has no OnClickCourse");
                        }
                        g->GoLoadingPanel(false);
                    });
                });
}

// Loads the course tables before opening either screen, because the model screen works on the
// current course. If loading fails, neither screen is opened and a toast tells the user.
void GameManager::openCourse(const std::string& screen, const std::string& courseId,
                             const std::string& modelId) {
    engine::Ref<GameManager> self(this);
    LoadCourseData(courseId, [self, screen, courseId, modelId](bool done) {
        GameManager* game = self.Get();
        if (game == nullptr) {
            return;
        }
        if (!done) {
            Toast::Show(TOAST_COURSE_MISSING);
            return;
        }
        if (screen == "ModelSelectPanel") {
            game->openWindowThen("ModelSelectPanel", {});
        } else {
            game->GoModelPanel(courseId, modelId, {});
        }
        game->GoLoadingPanel(false);
    });
}

// Opens the test itself in debug mode, or when the package is present and current. Otherwise it
// goes through CourseTestPanel with the test preselected.
void GameManager::directTest(const std::vector<std::string>& parts) {
    if (parts.size() < 2 || parts[1].empty()) {
        engine::Log::Info("课程ID为空");
        return;
    }
    const std::string courseId = parts[1];
    engine::Ref<GameManager> self(this);
    // Both ids are stored before the window is requested, so they are already set when
    // CourseTestPanel opens. renameLaunch is true when the package is absent; when it is merely
    // outdated, DirectlyName keeps its earlier value, such as "TestPanel".
    auto throughTestSelection = [self, courseId](bool renameLaunch) {
        GameManager* game = self.Get();
        if (game == nullptr) {
            return;
        }
        if (UserInfoManager* u = User()) {
            u->SelectedTestId = courseId;
        }
        game->DirectlyTestId = courseId;
        game->openWindowThen("CourseTestPanel", [self, renameLaunch](Window*) {
            GameManager* g = self.Get();
            if (g == nullptr) {
                return;
            }
            if (renameLaunch) {
                g->DirectlyName = "CourseTestPanel";
            }
            g->hideMenu();
            AudioManager::Instance().PlayBgSound(MAIN_BG_SOUND);
            g->GoLoadingPanel(false);
        });
    };
    if (!isExistCourseFile(courseId)) {
        if (DebugMode) {
            openTest(courseId);
        } else {
            throughTestSelection(true);
        }
        return;
    }
    if (DebugMode) {
        openTest(courseId);
        return;
    }
    std::shared_ptr<CourseInfo> course = ConfigManager::Instance().GetCourseInfoById(courseId);
    const std::string name = course ? Lower(course->Name) : std::string();
    checkUpdate("test/" + name, [self, courseId, throughTestSelection](bool needsUpdate) {
        GameManager* game = self.Get();
        if (game == nullptr) {
            return;
        }
        if (needsUpdate) {
            throughTestSelection(false);
        } else {
            game->openTest(courseId);
        }
    });
}

// The order is tables, window, InitData, overlay: the panel is handed its course id before it is
// uncovered.
void GameManager::openTest(const std::string& courseId) {
    engine::Ref<GameManager> self(this);
    LoadCourseData(courseId, [self, courseId](bool) {
        GameManager* game = self.Get();
        if (game == nullptr) {
            return;
        }
        game->openWindowThen("TestPanel", [self, courseId](Window* test) {
            if (!test->InvokeMethod("InitData", courseId)) {
                engine::Log::Warn("APP: TestPanel has no InitData");
            }
            // Tested separately because InitData needs only the window, while removing the overlay
            // needs the controller.
            if (GameManager* g = self.Get()) {
                g->GoLoadingPanel(false);
            }
        });
    });
}

// With no hook set, the answer runs before this function returns, so a caller must finish its own
// preparation before calling.
void GameManager::checkUpdate(const std::string& dirPath, std::function<void(bool)> answer) {
    if (_packageChecks.CheckUpdate) {
        _packageChecks.CheckUpdate(dirPath, std::move(answer));
        return;
    }
    // Without the resource update service the package on the device is used as it is.
    engine::Log::Warn("APP: no package check available for {}", dirPath);
    answer(false);
}

bool GameManager::isExistCourseFile(const std::string& courseId) {
    if (_packageChecks.IsExistCourseFile) {
        return _packageChecks.IsExistCourseFile(courseId);
    }
    std::shared_ptr<CourseInfo> course = ConfigManager::Instance().GetCourseInfoById(courseId);
    // An unknown id counts as absent; the short circuit also keeps Name from being read through a
    // null pointer.
    return course && IsPackagePresent(Constant::RES_LOCAL_ADDRESS, "course/" + Lower(course->Name));
}

}  // namespace orvella
