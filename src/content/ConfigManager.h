#pragma once
// ConfigManager: loads the content tables on demand through the bundle loader, turns every row
// into a record and answers lookups by id (docs/content.md, "Content tables"). It also holds the
// pinyin table. Holds one course and one AR entry at a time. Main thread only.
//
// Callback timing follows ResourceManager: a table bundle that is already open or missing answers
// before the call returns, a closed one on a later frame.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "src/content/ContentRecords.h"
#include "src/content/ContentTables.h"
#include "src/content/OrderedMap.h"
#include "src/content/PinyinTable.h"

namespace engine {
class AssetBundle;
}

namespace orvella {

class ResourceManager;

class ConfigManager {
public:
    static ConfigManager& Instance();
    // Uses the given bundle loader (tests); the single instance uses ResourceManager::Instance().
    explicit ConfigManager(ResourceManager& resources);

    // Course and AR tables; callback (may be empty) when done. A missing "config/CourseData"
    // leaves both maps empty and does not run the callback.
    void InitAllCourseData(std::function<void()> callback);
    // The model tables of a course; callback(false) when its bundle is missing.
    void InitSingleCourseData(const CourseInfo& info, std::function<void(bool)> callback);
    void InitSingleARData(const ARInfo& arInfo, std::function<void()> callback);
    // The test questions of a course in table order. The test bundle stays open (the quiz
    // releases it). An unknown course or a missing bundle gives an empty list.
    void GetCourseTestDc(std::string_view courseId,
                         std::function<void(std::vector<TestInfo>)> callback);

    // The built-in pinyin table "config/SpellData"; missing or empty leaves the table empty.
    void InitSpellDataConfig();
    std::shared_ptr<SpellInfo> GetSpellInfoByLetter(std::string_view letter) const {
        return _spell.GetSpellInfoByLetter(letter);
    }
    std::vector<std::string> GetChineseSpell(std::string_view syllable) const {
        return _spell.GetChineseSpell(syllable);
    }
    std::string GetChineseSpellString(std::string_view spell) const {
        return _spell.GetChineseSpellString(spell);
    }
    const PinyinTable& SpellTable() const { return _spell; }

    // Lookups; none when the id is absent.
    std::shared_ptr<CourseInfo> GetCourseInfoById(std::string_view id) const;
    std::shared_ptr<ModelInfo> GetModelInfoById(std::string_view id) const;
    std::shared_ptr<FoodInfo> GetFoodInfoById(std::string_view id) const;
    std::shared_ptr<PlanetInfo> GetPlanetInfoById(std::string_view id) const;
    std::shared_ptr<ARInfo> GetARInfoById(std::string_view id) const;
    std::shared_ptr<ARModelInfo> GetARModelInfoById(std::string_view id) const;

    const OrderedMap<CourseInfo>& GetCourseDc() const { return _courseDc; }
    const OrderedMap<ModelInfo>& GetCurCourseModelDc() const { return _modelDc; }
    const OrderedMap<FoodInfo>& GetFoodDc() const { return _foodDc; }
    const OrderedMap<PlanetInfo>& GetPlanetDc() const { return _planetDc; }
    const OrderedMap<ARInfo>& GetARDc() const { return _arDc; }
    const OrderedMap<ARModelInfo>& GetCurARModelDc() const { return _arModelDc; }
    int GetCourseCount() const { return static_cast<int>(_courseDc.Count()); }

private:
    static std::string readText(engine::AssetBundle* bundle, std::string_view asset,
                                std::string_view bundleName, bool bOptional);

    ResourceManager& _resources;
    OrderedMap<CourseInfo> _courseDc;
    OrderedMap<ARInfo> _arDc;
    OrderedMap<ModelInfo> _modelDc;
    OrderedMap<FoodInfo> _foodDc;
    OrderedMap<PlanetInfo> _planetDc;
    OrderedMap<ARModelInfo> _arModelDc;
    PinyinTable _spell;
    TableIssues _issues;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace orvella
