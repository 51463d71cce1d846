/*
 * Parses table text row by row into content records and reports bad rows without stopping. Each
 * reader takes its rows from ReadTableRows, lets CheckRow drop those without a key, and converts
 * the columns by fixed position through the small helpers below. Most record readers then store
 * the record with AddUnique, under the key in column 0; test questions go into a plain list
 * instead. The food, size and change readers create no records but fill in models found through
 * ModelOf, so ReadModelTable must have run on the same map first. Nothing here clears its output.
 */
#include "src/content/ContentTables.h"

#include "src/content/TableText.h"
#include "src/content/detail/ContentLog.h"

namespace orvella {

// A sink replaces the log rather than adding to it: with one set, nothing is logged here.
void TableIssues::Report(std::string_view table, int line, std::string problem) const {
    if (_sink) {
        _sink(ContentIssue{std::string(table), line, std::move(problem)});
    } else {
        CONTENT_LOG_WARN("table {} line {}: {}", table, line, problem);
    }
}

namespace {

// Shared checks of one row; answers false when the row cannot be used at all (no key).
bool CheckRow(std::string_view table, const TableRow& row, size_t needed,
              const TableIssues& issues) {
    // A short row is reported but still used. A course row of 7 columns, for example, gets an
    // empty SupportVersion, which makes IsSupport answer false.
    if (row.columns.size() < needed) {
        issues.Report(table, row.line,
                      "row has " + std::to_string(row.columns.size()) + " columns, needs " +
                          std::to_string(needed) + "; missing columns read as empty");
    }
    if (row.Col(0).empty()) {
        issues.Report(table, row.line, "empty key in column 0; row skipped");
        return false;
    }
    return true;
}

// Strictness changes only what is reported. The value comes from ParseFlag in both modes, so a
// strict run and a lenient run build the same record.
bool Flag(std::string_view table, const TableRow& row, size_t col, const TableIssues& issues) {
    std::string_view v = row.Col(col);
    if (issues.Strict() && v != "0" && v != "1") {
        issues.Report(
            table, row.line,
            "column " + std::to_string(col) + " is a flag (0 or 1), not '" + std::string(v) + "'");
    }
    return ParseFlag(v);
}

// An unreadable number becomes 0. Text such as "x" is reported in both modes, an empty cell only
// in strict mode, so optional cells stay quiet in the app.
int Int(std::string_view table, const TableRow& row, size_t col, const TableIssues& issues) {
    std::optional<int> v = ParseInt(row.Col(col));
    if (!v) {
        if (issues.Strict() || !row.Col(col).empty()) {
            issues.Report(table, row.line,
                          "column " + std::to_string(col) + " is not an integer: '" +
                              std::string(row.Col(col)) + "'");
        }
        return 0;
    }
    return *v;
}

// Follows the same reporting rule as Int, but the caller picks the value for an unreadable cell: 1
// for a model's scale, 0 for the size table.
float Float(std::string_view table, const TableRow& row, size_t col, float fallback,
            const TableIssues& issues) {
    std::optional<float> v = ParseFloat(row.Col(col));
    if (!v) {
        if (issues.Strict() || !row.Col(col).empty()) {
            issues.Report(table, row.line,
                          "column " + std::to_string(col) + " is not a decimal: '" +
                              std::string(row.Col(col)) + "'");
        }
        return fallback;
    }
    return *v;
}

// A badly formed vector is reported in strict mode only; in both modes the result is whatever
// StringToVector makes of the text.
glm::vec3 Vector(std::string_view table, const TableRow& row, size_t col,
                 const TableIssues& issues) {
    std::string_view v = row.Col(col);
    if (issues.Strict() && !IsWellFormedVector(v)) {
        issues.Report(
            table, row.line,
            "column " + std::to_string(col) + " is not a vector x|y|z: '" + std::string(v) + "'");
    }
    return StringToVector(v);
}

// Only checks and changes nothing: the record keeps the version as text. In lenient mode a
// malformed version passes here and is logged later, when IsVersionSupported parses it.
void Version(std::string_view table, const TableRow& row, size_t col, const TableIssues& issues) {
    if (!issues.Strict()) return;
    std::string_view v = row.Col(col);
    std::vector<std::string_view> parts = SplitKeepEmpty(v, '.');
    bool ok = parts.size() == 3;
    // Once one part fails, the && chain skips the rest, and ParseInt is tested before its result
    // is dereferenced. "1.2.x" has three parts but fails on the last.
    for (std::string_view p : parts) ok = ok && ParseInt(p) && *ParseInt(p) >= 0;
    if (!ok) {
        issues.Report(
            table, row.line,
            "column " + std::to_string(col) + " is not a version x.y.z: '" + std::string(v) + "'");
    }
}

// The map refuses a key it already holds, including one left from an earlier read into the same
// map. By then the row's columns have been converted, so a dropped duplicate may have reported
// column problems as well.
template <class V>
void AddUnique(std::string_view table, const TableRow& row, OrderedMap<V>& out,
               std::shared_ptr<V> value, const TableIssues& issues) {
    std::string key(row.Col(0));
    if (!out.Add(key, std::move(value))) {
        issues.Report(table, row.line, "duplicate key '" + key + "'; the first row is kept");
    }
}

// Finds the model a side table's row refers to by its column 0. The returned pointer shares the
// record with the map, so fields set through it show up in the model table. Null means the row was
// reported and must be skipped.
std::shared_ptr<ModelInfo> ModelOf(std::string_view table, const TableRow& row,
                                   OrderedMap<ModelInfo>& models, const TableIssues& issues) {
    auto model = models.Get(row.Col(0));
    if (!model) {
        issues.Report(table, row.line,
                      "model '" + std::string(row.Col(0)) + "' is not in ModelData; row skipped");
    }
    return model;
}

}  // namespace

void ReadCourseTable(std::string_view text, OrderedMap<CourseInfo>& out,
                     const TableIssues& issues) {
    constexpr std::string_view T = "CourseData";
    for (const TableRow& row : ReadTableRows(text)) {
        if (!CheckRow(T, row, 8, issues)) continue;
        auto c = std::make_shared<CourseInfo>();
        c->Id = row.Col(0);
        c->Name = row.Col(1);
        c->Chinese = row.Col(2);
        c->Intro = row.Col(3);
        c->BookList = SplitList(row.Col(4), ";");
        c->Functions = SplitList(row.Col(5), ";");
        c->BPutaway = Flag(T, row, 6, issues);
        c->SupportVersion = row.Col(7);
        Version(T, row, 7, issues);
        // An empty name is reported in both modes, but the row is still added.
        if (c->Name.empty()) issues.Report(T, row.line, "empty Name");
        AddUnique(T, row, out, std::move(c), issues);
    }
}

void ReadARTable(std::string_view text, OrderedMap<ARInfo>& out, const TableIssues& issues) {
    constexpr std::string_view T = "ARData";
    for (const TableRow& row : ReadTableRows(text)) {
        if (!CheckRow(T, row, 6, issues)) continue;
        auto a = std::make_shared<ARInfo>();
        a->ID = row.Col(0);
        a->Name = row.Col(1);
        a->Chinese = row.Col(2);
        a->Type = Int(T, row, 3, issues);
        a->Enable = Flag(T, row, 4, issues);
        a->SupportVersion = row.Col(5);
        Version(T, row, 5, issues);
        if (a->Name.empty()) issues.Report(T, row.line, "empty Name");
        AddUnique(T, row, out, std::move(a), issues);
    }
}

void ReadModelTable(std::string_view text, OrderedMap<ModelInfo>& out, const TableIssues& issues) {
    constexpr std::string_view T = "ModelData";
    for (const TableRow& row : ReadTableRows(text)) {
        if (!CheckRow(T, row, 13, issues)) continue;
        auto m = std::make_shared<ModelInfo>();
        m->Id = row.Col(0);
        m->Chinese = row.Col(1);
        m->English = row.Col(2);
        m->Intro = row.Col(3);
        m->AnimCount = Int(T, row, 4, issues);
        m->KnowledgePoints = SplitList(row.Col(5), ";");
        m->BookIsbn = row.Col(6);
        m->CameraPos = Vector(T, row, 7, issues);
        m->CameraRo = Vector(T, row, 8, issues);
        m->Pos = Vector(T, row, 9, issues);
        m->Ro = Vector(T, row, 10, issues);
        m->CameraFollow = Flag(T, row, 11, issues);
        m->AudioEffect = Flag(T, row, 12, issues);
        // The scale column is optional: only a row of exactly 14 columns carries it.
        if (row.columns.size() == 14 && !row.Col(13).empty()) {
            // The empty case is ruled out above, so even strict mode accepts a missing scale. The
            // fallback of 1 serves only unreadable text.
            m->Scale = Float(T, row, 13, 1.0f, issues);
        }
        AddUnique(T, row, out, std::move(m), issues);
    }
}

// The column order differs from ModelData: columns 5 and 6 hold the start pose, the scale sits in
// column 11, and the two flags come in the opposite order, AudioEffect before CameraFollow.
// KnowledgePoints and BookIsbn have no column here and stay empty.
void ReadARModelTable(std::string_view text, OrderedMap<ARModelInfo>& out,
                      const TableIssues& issues) {
    constexpr std::string_view T = "ARModelData";
    for (const TableRow& row : ReadTableRows(text)) {
        if (!CheckRow(T, row, 14, issues)) continue;
        auto m = std::make_shared<ARModelInfo>();
        m->Id = row.Col(0);
        m->Chinese = row.Col(1);
        m->English = row.Col(2);
        m->Intro = row.Col(3);
        m->AnimCount = Int(T, row, 4, issues);
        m->StartPos = Vector(T, row, 5, issues);
        m->StartRo = Vector(T, row, 6, issues);
        m->CameraPos = Vector(T, row, 7, issues);
        m->CameraRo = Vector(T, row, 8, issues);
        m->Pos = Vector(T, row, 9, issues);
        m->Ro = Vector(T, row, 10, issues);
        // Testing for an empty cell first keeps strict mode from reporting it; Float would.
        m->Scale = row.Col(11).empty() ? 1.0f : Float(T, row, 11, 1.0f, issues);
        m->AudioEffect = Flag(T, row, 12, issues);
        m->CameraFollow = Flag(T, row, 13, issues);
        AddUnique(T, row, out, std::move(m), issues);
    }
}

void ReadFoodTable(std::string_view text, OrderedMap<FoodInfo>& out, const TableIssues& issues) {
    constexpr std::string_view T = "FoodData";
    for (const TableRow& row : ReadTableRows(text)) {
        if (!CheckRow(T, row, 2, issues)) continue;
        auto f = std::make_shared<FoodInfo>();
        f->Id = row.Col(0);
        f->Chinese = row.Col(1);
        AddUnique(T, row, out, std::move(f), issues);
    }
}

void ReadPlanetTable(std::string_view text, OrderedMap<PlanetInfo>& out,
                     const TableIssues& issues) {
    constexpr std::string_view T = "PlanetData";
    for (const TableRow& row : ReadTableRows(text)) {
        if (!CheckRow(T, row, 12, issues)) continue;
        auto p = std::make_shared<PlanetInfo>();
        p->Id = row.Col(0);
        p->PlanetType = row.Col(1);
        p->IsSatellites = row.Col(2);
        p->AnimTypeList = SplitList(row.Col(3), "|");
        p->SingleRoundSpeed = row.Col(4);
        p->TotalRoundSpeed = row.Col(5);
        p->RoundSunDay = row.Col(6);
        p->RoundSelfDay = row.Col(7);
        // Two separators are nested here: ";" between vectors and "|" inside one, so "1|2|3;4|5|6"
        // gives two camera positions.
        for (const std::string& v : SplitList(row.Col(8), ";")) {
            if (issues.Strict() && !IsWellFormedVector(v)) {
                issues.Report(T, row.line, "column 8 holds a bad vector '" + v + "'");
            }
            p->camPosList.push_back(StringToVector(v));
        }
        for (const std::string& v : SplitList(row.Col(9), "|")) {
            std::optional<float> f = ParseFloat(v);
            if (!f) issues.Report(T, row.line, "column 9 holds a bad decimal '" + v + "'");
            // A bad entry is stored as 0 instead of being left out, so the later timers keep their
            // positions: "1|x|3" gives 1, 0, 3. Unlike the vectors above, it is reported in
            // lenient mode too.
            p->AnimTimers.push_back(f.value_or(0.0f));
        }
        p->CamIdleSize = row.Col(10);
        p->CamRelativePosZ = row.Col(11);
        AddUnique(T, row, out, std::move(p), issues);
    }
}

// Questions go into a list, not a map, so rows with the same Id are all kept, without a report.
void ReadTestTable(std::string_view text, std::vector<TestInfo>& out, const TableIssues& issues) {
    constexpr std::string_view T = "TestData";
    for (const TableRow& row : ReadTableRows(text)) {
        if (!CheckRow(T, row, 6, issues)) continue;
        TestInfo t;
        t.Id = row.Col(0);
        t.Title = row.Col(1);
        t.Type = Int(T, row, 2, issues);
        for (const std::string& opt : SplitList(row.Col(3), ";")) {
            size_t bar = opt.find('|');
            if (bar == std::string::npos) {
                // Written without its letter: the whole text is the option.
                issues.Report(T, row.line, "option '" + opt + "' is not written letter|text");
                t.Options.push_back(opt);
            } else {
                // Keeps the text between the first and second "|", or up to the end when there is
                // no second. For "A|red|x" the bars are at 1 and 5, so 3 characters from position
                // 2 give "red". "A|" gives an empty option, which still takes its place in the
                // list.
                size_t end = opt.find('|', bar + 1);
                t.Options.push_back(opt.substr(
                    bar + 1, end == std::string::npos ? std::string::npos : end - bar - 1));
            }
        }
        t.RightOpt = row.Col(4);
        t.PicPath = row.Col(5);
        out.push_back(std::move(t));
    }
}

// Column 1 is not read. Repeated models are not reported here: a later row replaces the food list
// set by an earlier one.
void ReadModelFoodTable(std::string_view text, OrderedMap<ModelInfo>& models,
                        const TableIssues& issues) {
    constexpr std::string_view T = "ModelFoodData";
    for (const TableRow& row : ReadTableRows(text)) {
        if (!CheckRow(T, row, 3, issues)) continue;
        if (auto m = ModelOf(T, row, models, issues)) m->EatFoodList = SplitList(row.Col(2), ";");
    }
}

// Only the first four columns are required, so a row without the rotation columns is not reported
// as short. When a model appears twice, the later row overwrites the earlier values, except that
// an empty column 4 leaves a rotation set before in place.
void ReadSizeTable(std::string_view text, OrderedMap<ModelInfo>& models,
                   const TableIssues& issues) {
    constexpr std::string_view T = "SizeData";
    for (const TableRow& row : ReadTableRows(text)) {
        if (!CheckRow(T, row, 4, issues)) continue;
        auto m = ModelOf(T, row, models, issues);
        if (!m) continue;
        m->SizeAnimType = row.Col(1);
        m->SizeModelPos = Vector(T, row, 2, issues);
        m->SizeModelScale = Float(T, row, 3, 0.0f, issues);
        // Column 4 marks whether column 5 holds a rotation; without it the default stays.
        if (!row.Col(4).empty()) m->SizeModelRotation = Vector(T, row, 5, issues);
    }
}

void ReadChangeTable(std::string_view text, OrderedMap<ModelInfo>& models,
                     const TableIssues& issues) {
    constexpr std::string_view T = "ChangeData";
    for (const TableRow& row : ReadTableRows(text)) {
        if (!CheckRow(T, row, 3, issues)) continue;
        // This list is split at "|", while the food list in the same column of its table uses ";".
        if (auto m = ModelOf(T, row, models, issues)) m->ChangeList = SplitList(row.Col(2), "|");
    }
}

}  // namespace orvella
