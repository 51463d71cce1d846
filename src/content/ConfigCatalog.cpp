/*
 * Answers catalogue lookups by reading the configuration manager's tables and converting each
 * entry into the smaller catalogue types. Nothing is cached here, so a result reflects the tables
 * at the moment of the call.
 */
#include "src/content/ConfigCatalog.h"

#include "src/content/ConfigManager.h"

namespace orvella {

namespace {

CatalogCourse ToCatalog(const CourseInfo& course) {
    return {course.Id, course.Name, course.Chinese};
}

// IsSupport() is evaluated during the conversion, so the entry holds its answer from that moment.
CatalogAR ToCatalog(const ARInfo& ar) {
    return {ar.ID, ar.Name, ar.Chinese, ar.IsSupport(), ar.Enable};
}

}  // namespace

std::optional<CatalogCourse> ConfigCatalog::GetCourseInfoById(const std::string& id) const {
    auto course = _config.GetCourseInfoById(id);
    if (!course) return std::nullopt;
    return ToCatalog(*course);
}

std::optional<CatalogAR> ConfigCatalog::GetARInfoById(const std::string& id) const {
    auto ar = _config.GetARInfoById(id);
    if (!ar) return std::nullopt;
    return ToCatalog(*ar);
}

std::vector<CatalogCourse> ConfigCatalog::Courses() const {
    std::vector<CatalogCourse> courses;
    // The list follows the iteration order of the table, and is empty while the table is.
    for (const auto& [id, course] : _config.GetCourseDc()) courses.push_back(ToCatalog(*course));
    return courses;
}

std::vector<CatalogAR> ConfigCatalog::ARs() const {
    std::vector<CatalogAR> ars;
    for (const auto& [id, ar] : _config.GetARDc()) ars.push_back(ToCatalog(*ar));
    return ars;
}

}  // namespace orvella
