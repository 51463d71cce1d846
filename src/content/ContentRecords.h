#pragma once
// The content records: one per row of the content tables (docs/content.md, "Content tables").

#include <string>
#include <vector>

#include <glm/vec3.hpp>

namespace orvella {

// Whether an app of version appVersion can open an item needing supportVersion: false for an
// empty requirement; otherwise both are three "."-separated integers compared most significant
// first, supported when the app's is equal or higher. A malformed version (not three integers)
// is a content error: logged, and the item counts as not supported.
bool IsVersionSupported(const std::string& supportVersion, const std::string& appVersion);

// The version the running app compares against: the engine's application version, unless one
// was set here (tests; an empty text goes back to the engine's).
std::string CurrentAppVersion();
void SetCurrentAppVersion(std::string version);

struct CourseInfo {
    std::string Id;
    std::string Name;
    std::string Chinese;
    std::string Intro;
    std::vector<std::string> BookList;
    std::vector<std::string> Functions;
    bool BPutaway = false;
    std::string SupportVersion;

    bool IsSupport() const { return IsVersionSupported(SupportVersion, CurrentAppVersion()); }
};

struct ARInfo {
    std::string ID;
    std::string Name;
    std::string Chinese;
    int Type = 0;
    bool Enable = false;
    std::string SupportVersion;

    bool IsSupport() const { return IsVersionSupported(SupportVersion, CurrentAppVersion()); }
};

struct ModelInfo {
    std::string Id;
    std::string Chinese;
    std::string English;
    std::string Intro;
    int AnimCount = 0;
    std::vector<std::string> KnowledgePoints;  // empty when the column is empty
    std::string BookIsbn;
    glm::vec3 CameraPos{0};
    glm::vec3 CameraRo{0};
    glm::vec3 Pos{0};
    glm::vec3 Ro{0};
    bool CameraFollow = false;
    bool AudioEffect = false;
    float Scale = 1.0f;

    // Filled from the course's other tables.
    std::vector<std::string> EatFoodList;
    std::string SizeAnimType;
    glm::vec3 SizeModelPos{0};
    float SizeModelScale = 0.0f;
    glm::vec3 SizeModelRotation{0, 180, 0};
    std::vector<std::string> ChangeList;

    virtual ~ModelInfo() = default;
};

struct ARModelInfo : ModelInfo {
    glm::vec3 StartPos{0};
    glm::vec3 StartRo{0};
};

struct FoodInfo {
    std::string Id;
    std::string Chinese;
};

// The planet screens parse these text columns themselves.
struct PlanetInfo {
    std::string Id;
    std::string PlanetType;
    std::string IsSatellites;
    std::vector<std::string> AnimTypeList;
    std::string SingleRoundSpeed;
    std::string TotalRoundSpeed;
    std::string RoundSunDay;
    std::string RoundSelfDay;
    std::vector<glm::vec3> camPosList;
    std::vector<float> AnimTimers;
    std::string CamIdleSize;
    std::string CamRelativePosZ;
};

struct TestInfo {
    std::string Id;
    std::string Title;
    int Type = 0;
    std::vector<std::string> Options;  // the text after "|" of each option, in order
    std::string RightOpt;
    std::string PicPath;
};

}  // namespace orvella
