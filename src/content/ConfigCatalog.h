#pragma once
// The content-table lookups of the network and update layers (ContentCatalog) answered from
// ConfigManager's course and AR tables, as they stand at the time of each call.

#include "src/net/ContentCatalog.h"

namespace orvella {

class ConfigManager;

class ConfigCatalog : public ContentCatalog {
public:
    explicit ConfigCatalog(const ConfigManager& config) : _config(config) {}

    std::optional<CatalogCourse> GetCourseInfoById(const std::string& id) const override;
    std::optional<CatalogAR> GetARInfoById(const std::string& id) const override;
    std::vector<CatalogCourse> Courses() const override;
    std::vector<CatalogAR> ARs() const override;

private:
    const ConfigManager& _config;
};

}  // namespace orvella
