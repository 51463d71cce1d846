// The content-table lookups the network and update layers need, as a small interface: the app
// implements it on ConfigManager; tests use a table in memory.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvella {

struct CatalogCourse {
    std::string Id;
    std::string Name;     // package folder name before lower-casing
    std::string Chinese;  // display name
};

struct CatalogAR {
    std::string Id;
    std::string Name;
    std::string Chinese;
    bool bSupported = false;  // IsSupport() of the entry
    bool bEnable = false;
};

class ContentCatalog {
public:
    virtual ~ContentCatalog() = default;
    virtual std::optional<CatalogCourse> GetCourseInfoById(const std::string& id) const = 0;
    virtual std::optional<CatalogAR> GetARInfoById(const std::string& id) const = 0;
    // Every course / AR entry in table order.
    virtual std::vector<CatalogCourse> Courses() const = 0;
    virtual std::vector<CatalogAR> ARs() const = 0;
};

}  // namespace orvella
