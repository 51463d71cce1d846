/*
 * Fills the content tables from asset bundles and answers lookups by id. InitAllCourseData loads
 * the course and AR lists; their entries then name the bundles that hold the details of a single
 * course, AR item or test. Bundle loads report through callbacks, so a table is ready only once
 * its callback has run, while the spell table is read directly from a built-in text. Table readers
 * share one issue list. Each bundle callback first checks that the manager still exists.
 */
#include "src/content/ConfigManager.h"

#include "engine/bundle/AssetBundle.h"
#include "src/content/BuiltinText.h"
#include "src/content/ResourceManager.h"
#include "src/content/detail/ContentLog.h"

namespace orvella {

namespace {
constexpr std::string_view COURSE_BUNDLE = "config/CourseData";
constexpr std::string_view AR_BUNDLE = "config/ARData";
constexpr std::string_view SPELL_RESOURCE = "config/SpellData";
}  // namespace

ConfigManager& ConfigManager::Instance() {
    static ConfigManager instance(ResourceManager::Instance());
    return instance;
}

ConfigManager::ConfigManager(ResourceManager& resources) : _resources(resources) {}

// A missing bundle or table gives an empty text, which the callers pass on to the table reader.
// bOptional only silences the warning; the result is the same.
std::string ConfigManager::readText(engine::AssetBundle* bundle, std::string_view asset,
                                    std::string_view bundleName, bool bOptional) {
    if (!bundle) return {};
    engine::AssetRef<engine::TextAsset> text = bundle->LoadText(asset);
    if (!text) {
        if (!bOptional) CONTENT_LOG_WARN("bundle {} has no table {}", bundleName, asset);
        return {};
    }
    return text->Text();
}

void ConfigManager::InitAllCourseData(std::function<void()> callback) {
    _courseDc.Clear();
    _arDc.Clear();
    // The callback captures this but does not keep the manager alive. The weak pointer expires
    // once the manager's _alive is gone, so it must be tested before any member is touched.
    std::weak_ptr<bool> alive = _alive;
    // The lambda is mutable so that callback can be moved on into the nested load; in a const
    // lambda the move would be a copy.
    _resources.Load(COURSE_BUNDLE, [this, alive, callback = std::move(callback)](
                                       std::shared_ptr<engine::AssetBundle> courses) mutable {
        if (alive.expired()) return;
        if (!courses) {
            CONTENT_LOG_ERROR("no course table bundle {}", COURSE_BUNDLE);
            return;
        }
        ReadCourseTable(readText(courses.get(), "CourseData", COURSE_BUNDLE, false), _courseDc,
                        _issues);
        // The AR bundle is requested only after the course table has been read, so callback finds
        // both steps finished.
        _resources.Load(AR_BUNDLE, [this, alive, callback = std::move(callback)](
                                       std::shared_ptr<engine::AssetBundle> ar) {
            if (alive.expired()) return;
            // The AR table is optional: without it _arDc stays empty from the clear at the start,
            // and callback still runs.
            if (ar && ar->Contains("ARData")) {
                ReadARTable(readText(ar.get(), "ARData", AR_BUNDLE, true), _arDc, _issues);
            }
            if (callback) callback();
            // Both bundles are released after callback has returned.
            _resources.Unload(COURSE_BUNDLE);
            _resources.Unload(AR_BUNDLE);
        });
    });
}

void ConfigManager::InitSingleCourseData(const CourseInfo& info,
                                         std::function<void(bool)> callback) {
    std::string bundleName = "course/" + info.Name + "/config";
    // The name and the function codes are copied because the load may finish after the caller's
    // info is gone.
    std::vector<std::string> functions = info.Functions;
    std::weak_ptr<bool> alive = _alive;
    _resources.Load(bundleName, [this, alive, bundleName, functions,
                                 callback = std::move(callback)](
                                    std::shared_ptr<engine::AssetBundle> bundle) {
        if (alive.expired()) return;
        if (!bundle) {
            if (callback) callback(false);
            return;
        }
        // Clearing waits until the bundle has arrived, so a failed load reports false and leaves
        // the previous course's tables in place.
        _modelDc.Clear();
        ReadModelTable(readText(bundle.get(), "ModelData", bundleName, false), _modelDc, _issues);
        // The codes choose which extra tables a course has. ModelData has to be read before this
        // loop, since the readers for "1", "2" and "3" also work on _modelDc. With codes "1" and
        // "6", the food, model-food and planet tables are read and the size and change tables are
        // not; a code without a branch is passed over.
        for (const std::string& code : functions) {
            if (code == "1") {
                _foodDc.Clear();
                ReadFoodTable(readText(bundle.get(), "FoodData", bundleName, false), _foodDc,
                              _issues);
                ReadModelFoodTable(readText(bundle.get(), "ModelFoodData", bundleName, false),
                                   _modelDc, _issues);
            } else if (code == "2") {
                ReadSizeTable(readText(bundle.get(), "SizeData", bundleName, false), _modelDc,
                              _issues);
            } else if (code == "3") {
                ReadChangeTable(readText(bundle.get(), "ChangeData", bundleName, false), _modelDc,
                                _issues);
            } else if (code == "6") {
                _planetDc.Clear();
                ReadPlanetTable(readText(bundle.get(), "PlanetData", bundleName, false), _planetDc,
                                _issues);
            }
        }
        _resources.Unload(bundleName);
        if (callback) callback(true);
    });
}

void ConfigManager::InitSingleARData(const ARInfo& arInfo, std::function<void()> callback) {
    std::string bundleName = "ar/" + arInfo.Name + "/config";
    std::weak_ptr<bool> alive = _alive;
    _resources.Load(bundleName, [this, alive, bundleName, callback = std::move(callback)](
                                    std::shared_ptr<engine::AssetBundle> bundle) {
        if (alive.expired()) return;
        // Unlike the single-course load, the table is emptied before the bundle is tested. A
        // missing bundle therefore leaves no AR models, and callback runs without being told.
        _arModelDc.Clear();
        if (bundle) {
            ReadARModelTable(readText(bundle.get(), "ARModelData", bundleName, false), _arModelDc,
                             _issues);
            _resources.Unload(bundleName);
        }
        if (callback) callback();
    });
}

// The questions go into a list local to the load and are handed to callback, not kept in the
// manager. An unknown course gives an empty list before this method returns; a missing bundle
// gives an empty list from the load's callback.
void ConfigManager::GetCourseTestDc(std::string_view courseId,
                                    std::function<void(std::vector<TestInfo>)> callback) {
    auto course = GetCourseInfoById(courseId);
    if (!course) {
        CONTENT_LOG_WARN("no course {} for its test questions", courseId);
        if (callback) callback({});
        return;
    }
    std::string bundleName = "test/" + course->Name + "/config";
    std::weak_ptr<bool> alive = _alive;
    _resources.Load(bundleName, [this, alive, bundleName, callback = std::move(callback)](
                                    std::shared_ptr<engine::AssetBundle> bundle) {
        if (alive.expired()) return;
        std::vector<TestInfo> list;
        if (bundle) {
            ReadTestTable(readText(bundle.get(), "TestData", bundleName, false), list, _issues);
        }
        if (callback) callback(std::move(list));
    });
}

// Runs to the end within the call and needs no bundle. A missing or empty text clears the spell
// data, so entries from an earlier load do not remain.
void ConfigManager::InitSpellDataConfig() {
    std::optional<std::string> text = LoadBuiltinText(SPELL_RESOURCE);
    if (!text || text->empty()) {
        CONTENT_LOG_WARN("no pinyin table {}", SPELL_RESOURCE);
        _spell.Clear();
        return;
    }
    _spell.Load(*text);
}

// This lookup and those below search what is loaded now: before the matching Init call has
// finished, an id may not be found. Callers test the pointer before use, as GetCourseTestDc does.
std::shared_ptr<CourseInfo> ConfigManager::GetCourseInfoById(std::string_view id) const {
    return _courseDc.Get(id);
}
std::shared_ptr<ModelInfo> ConfigManager::GetModelInfoById(std::string_view id) const {
    return _modelDc.Get(id);
}
std::shared_ptr<FoodInfo> ConfigManager::GetFoodInfoById(std::string_view id) const {
    return _foodDc.Get(id);
}
std::shared_ptr<PlanetInfo> ConfigManager::GetPlanetInfoById(std::string_view id) const {
    return _planetDc.Get(id);
}
std::shared_ptr<ARInfo> ConfigManager::GetARInfoById(std::string_view id) const {
    return _arDc.Get(id);
}
std::shared_ptr<ARModelInfo> ConfigManager::GetARModelInfoById(std::string_view id) const {
    return _arModelDc.Get(id);
}

}  // namespace orvella
