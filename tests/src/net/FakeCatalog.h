// A content catalogue held in memory, in table order.
#pragma once

#include "src/net/ContentCatalog.h"

namespace orvella::testing {

// Tests fill the two vectors directly. Lookups scan from the front, so the earlier of two entries
// with the same id wins, and an unknown id gives nullopt.
class FakeCatalog : public ContentCatalog {
public:
    std::vector<CatalogCourse> courses;
    std::vector<CatalogAR> ars;

    std::optional<CatalogCourse> GetCourseInfoById(const std::string& id) const override {
        for (const auto& c : courses) {
            if (c.Id == id) {
                return c;
            }
        }
        return std::nullopt;
    }
    std::optional<CatalogAR> GetARInfoById(const std::string& id) const override {
        for (const auto& a : ars) {
            if (a.Id == id) {
                return a;
            }
        }
        return std::nullopt;
    }
    // Returned by value, so later changes to the vector do not reach a list already handed out.
    std::vector<CatalogCourse> Courses() const override { return courses; }
    std::vector<CatalogAR> ARs() const override { return ars; }
};

}  // namespace orvella::testing
