/*
 * Shows stored packages as rows cloned from one template row and deletes a course once the user
 * confirms. Init finds the scene nodes, then Refresh clears the earlier clones and has addRow fill
 * one row per package. A row's delete button leads to AskDeleteCourse, whose confirmed answer
 * deletes the course and calls Refresh again. The catalog and the storage are built anew for each
 * listing or deletion, so no package data is kept between them.
 */
#include "src/settings/StoragePanel.h"

#include <ctime>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiUtils.h"
#include "src/app/AudioManager.h"
#include "src/app/GameManager.h"
#include "src/app/Toast.h"
#include "src/app/WindowManager.h"
#include "src/content/ConfigCatalog.h"
#include "src/content/ConfigManager.h"
#include "src/net/Constant.h"
#include "src/net/UserInfoManager.h"
#include "src/settings/ParentsPanel.h"
#include "src/update/PackageStorage.h"

namespace orvella {

namespace {

// The storage is given the catalog's address, so callers keep the catalog in a local that outlives
// it.
PackageStorage deviceStorage(const ConfigCatalog& catalog) {
    return PackageStorage(Constant::RES_LOCAL_ADDRESS, &catalog, UserInfoManager::Instance());
}

std::string mainPackageName(const std::string& dirPath) {
    if (dirPath == "atlas") return "图片（必需）";
    if (dirPath == "sounds") return "声音（必需）";
    if (dirPath == "config") return "配置（必需）";
    return dirPath;
}

// The order matters: a path without "/" is a main package and gets a fixed name. With displayName
// "Dino", "test/dino" gives "Dino · 测试", while "course/dino" falls through to plain "Dino".
std::string rowName(const StoredPackage& package) {
    if (package.dirPath.find('/') == std::string::npos) return mainPackageName(package.dirPath);
    if (package.dirPath.rfind("test/", 0) == 0) return package.displayName + " · 测试";
    if (package.dirPath.rfind("ar/", 0) == 0) return package.displayName + " · AR";
    return package.displayName;
}

// Zero or a negative time shows a dash instead of a 1970 date. Other times become a date in the
// device's time zone.
std::string lastUsedText(int64_t seconds) {
    if (seconds <= 0) return "上次使用 —";
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return std::string("上次使用 ") + text;
}

// A missing child or Text component is skipped, so the rest of the row still gets filled.
void setText(engine::SceneObject& row, const char* child, const std::string& value) {
    if (engine::SceneObject* object = row.Find(child)) {
        if (auto* text = object->GetComponent<engine::Text>()) text->SetText(value);
    }
}

}  // namespace

void StoragePanel::Init() {
    Window::Init();
    engine::SceneObject& root = GetSceneObject();
    _list = root.Find("window/Scroll View/Viewport/list");
    _rowTemplate = _list ? _list->Find("row") : nullptr;
    if (engine::SceneObject* space = root.Find("window/space")) {
        _space = space->GetComponent<engine::Text>();
    }
    if (!_list || !_rowTemplate) {
        engine::Log::Error("SETTINGS: StoragePanel template has no list row");
    }
    Refresh();
}

void StoragePanel::Refresh() {
    engine::SceneObject* list = _list.Get();
    engine::SceneObject* rowTemplate = _rowTemplate.Get();
    if (list == nullptr || rowTemplate == nullptr) return;
    for (engine::SceneObject* child : list->Children()) {
        // The template is itself a child of the list and must survive, because addRow clones it.
        if (child != rowTemplate) child->Destroy();
    }
    ConfigCatalog catalog(ConfigManager::Instance());
    const PackageStorage storage = deviceStorage(catalog);
    const std::vector<StoredPackage> packages = storage.List();
    uint64_t total = 0;
    _rows = 0;
    for (const StoredPackage& package : packages) {
        addRow(package, _rows++);
        total += package.bytes;
    }
    if (auto* rect = engine::AsRectTransform(list->GetTransform())) {
        // The scroll content grows with the rows and keeps its width: 3 rows give 3 * (64 + 10) =
        // 222.
        rect->SetSizeDelta({rect->SizeDelta().x, _rows * (ROW_HEIGHT + ROW_GAP)});
    }
    if (engine::Text* space = _space.Get()) {
        const auto free = storage.FreeBytes();
        // The total counts every listed package, deletable or not; a dash stands in when the free
        // space is unknown.
        space->SetText("剩余空间 " + (free ? FormatStoredSize(*free) : std::string("—")) +
                       "　·　内容共 " + FormatStoredSize(total));
    }
}

void StoragePanel::addRow(const StoredPackage& package, int index) {
    engine::Scene* scene = GetSceneObject().GetScene();
    engine::SceneObject* rowTemplate = _rowTemplate.Get();
    if (scene == nullptr || rowTemplate == nullptr) return;
    engine::SceneObject* row = scene->Instantiate(*rowTemplate, _list.Get());
    // Object paths use "/": a row is named by its package with "_" ("row_course_dino").
    std::string rowObjectName = "row_" + package.dirPath;
    for (char& c : rowObjectName) {
        if (c == '/') c = '_';
    }
    row->SetName(rowObjectName);
    // The template row is inactive, so the clone is switched on explicitly.
    row->SetActive(true);
    if (auto* rect = engine::AsRectTransform(row->GetTransform())) {
        // Rows step by 74 along negative y: index 0 sits at 0, index 2 at -148.
        rect->SetAnchoredPosition({0.0f, -index * (ROW_HEIGHT + ROW_GAP)});
    }
    setText(*row, "name", rowName(package));
    setText(*row, "size", FormatStoredSize(package.bytes));
    setText(*row, "used", lastUsedText(package.lastUsed));
    engine::SceneObject* button = row->Find("delete");
    if (button == nullptr) return;
    // One delete per course, on its course row; its test and AR rows go with it.
    const bool courseRow = package.bDeletable && package.dirPath.rfind("course/", 0) == 0;
    button->SetActive(courseRow);
    if (!courseRow) return;
    // The click can come after the panel is gone, so the listener holds a Ref and checks it
    // instead of using a raw pointer.
    engine::Ref<StoragePanel> self(this);
    // Copies are needed: package belongs to a vector local to Refresh, which no longer exists when
    // the button is pressed.
    const std::string courseId = package.courseId, name = package.displayName;
    engine::ui::AddButtonListener(
        *button,
        [self, courseId, name] {
            if (StoragePanel* panel = self.Get()) panel->AskDeleteCourse(courseId, name);
        },
        [] { AudioManager::Instance().PlayButtonAudio(); });
}

void StoragePanel::AskDeleteCourse(const std::string& courseId, const std::string& displayName) {
    engine::Ref<StoragePanel> self(this);
    WindowManager::Instance().ShowConfirm(
        "确定删除《" + displayName + "》的课程、测试和AR内容吗？删除后可以重新下载。",
        [self, courseId, displayName](bool yes) {
            StoragePanel* panel = self.Get();
            // Nothing is deleted on a "no", nor when the panel went away while the question was
            // open.
            if (!yes || panel == nullptr) return;
            ConfigCatalog catalog(ConfigManager::Instance());
            if (deviceStorage(catalog).DeleteCourse(courseId)) {
                Toast::Show("已删除《" + displayName + "》");
            } else {
                Toast::Show("删除失败，请稍后再试");
            }
            // Runs after a failed deletion too, so the rows always come from a new listing.
            panel->Refresh();
        },
        {}, std::string("删除"));
}

void OpenStoragePage() {
    auto open = [] { WindowManager::Instance().Show<StoragePanel>(); };
    if (GameManager::Instance().RemoteControl) {
        open();
        return;
    }
    // Here the page is not opened directly; the opener is handed to the gate as its callback.
    WindowManager::Instance().Show<ParentsPanel>(
        [open](ParentsPanel* gate) { gate->SetParentsCallback(open); });
}

}  // namespace orvella
