#pragma once
// Readers of the content tables: each turns a table's text into records (docs/content.md,
// "Content tables"). Content errors — short rows, duplicate keys, rows naming models that the
// model table lacks, unreadable numbers — go to an issue sink with table, line and problem, and
// reading goes on with what is usable. The app logs them; orvella-pack fails on them.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "src/content/ContentRecords.h"
#include "src/content/OrderedMap.h"

namespace orvella {

struct ContentIssue {
    std::string table;
    int line = 0;
    std::string problem;
};

class TableIssues {
public:
    using Sink = std::function<void(const ContentIssue&)>;
    // Without a sink issues are logged.
    explicit TableIssues(Sink sink = {}, bool bStrict = false)
        : _sink(std::move(sink)), _bStrict(bStrict) {}
    void Report(std::string_view table, int line, std::string problem) const;
    // Strict readers also report values the app reads leniently (a flag other than 0/1, an
    // unreadable vector or number, a malformed version).
    bool Strict() const { return _bStrict; }

private:
    Sink _sink;
    bool _bStrict;
};

void ReadCourseTable(std::string_view text, OrderedMap<CourseInfo>& out, const TableIssues& issues);
void ReadARTable(std::string_view text, OrderedMap<ARInfo>& out, const TableIssues& issues);
void ReadModelTable(std::string_view text, OrderedMap<ModelInfo>& out, const TableIssues& issues);
void ReadARModelTable(std::string_view text, OrderedMap<ARModelInfo>& out,
                      const TableIssues& issues);
void ReadFoodTable(std::string_view text, OrderedMap<FoodInfo>& out, const TableIssues& issues);
void ReadPlanetTable(std::string_view text, OrderedMap<PlanetInfo>& out, const TableIssues& issues);
void ReadTestTable(std::string_view text, std::vector<TestInfo>& out, const TableIssues& issues);

// Tables that fill fields of the models already read.
void ReadModelFoodTable(std::string_view text, OrderedMap<ModelInfo>& models,
                        const TableIssues& issues);
void ReadSizeTable(std::string_view text, OrderedMap<ModelInfo>& models, const TableIssues& issues);
void ReadChangeTable(std::string_view text, OrderedMap<ModelInfo>& models,
                     const TableIssues& issues);

}  // namespace orvella
