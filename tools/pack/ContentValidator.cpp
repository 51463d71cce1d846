#include "tools/pack/ContentValidator.h"

#include <functional>
#include <set>
#include <span>

#include <nlohmann/json.hpp>

#include "engine/ar/ImageTarget.h"
#include "engine/ar/PictureFile.h"
#include "engine/ar/TargetList.h"
#include "src/content/ContentTables.h"
#include "src/content/TableText.h"

namespace orvella::pack {

namespace {

using engine::AssetKind;

enum class Need { Any, Picture, Clip, Model, Text };

// The extension appears just in the message about a missing asset. Matching goes by asset kind in
// Fits, so a JPEG picture passes although the message would name a .png.
const char* NeedExtension(Need need) {
    switch (need) {
        case Need::Picture:
            return ".png";
        case Need::Clip:
            return ".ogg";
        case Need::Model:
            return ".glb";
        case Need::Text:
            return ".csv";
        case Need::Any:
            return "";
    }
    return "";
}

// Pictures may be stored as textures or sprites; each other need except Any accepts a single kind.
bool Fits(Need need, AssetKind kind) {
    switch (need) {
        case Need::Any:
            return true;
        case Need::Picture:
            return kind == AssetKind::Texture || kind == AssetKind::Sprite;
        case Need::Clip:
            return kind == AssetKind::Audio;
        case Need::Model:
            return kind == AssetKind::Model;
        case Need::Text:
            return kind == AssetKind::Text;
    }
    return false;
}

// Reads each character's length from its lead byte, then requires that many bytes less one of the
// form 10xxxxxx. For E4 B8 AD the lead gives 3, and B8 and AD both have 2 in their top two bits,
// so it passes. Empty text is valid.
bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80           ? 1
                     : (c >> 5) == 0x6  ? 2
                     : (c >> 4) == 0xE  ? 3
                     : (c >> 3) == 0x1E ? 4
                                        : 0;
        // A length of 0 means a byte that cannot start a character. The second test refuses a
        // character cut off at the end of the text, and keeps the loop below from reading past it.
        if (len == 0 || i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
        }
        i += len;
    }
    return true;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// Holds references to the tree and the problem list, so both must outlive it. Its one piece of
// state of its own is the table text cache, which makes an instance good for one run over one
// tree.
class Validator {
public:
    Validator(const ContentTree& tree, PackProblems& problems) : _tree(tree), _problems(problems) {}

    void Run() {
        // Goes first because it tries to read every asset: a table that cannot be opened is
        // reported here, and ReadTable does not report it again.
        CheckAssetFiles();
        CheckDependencies();
        const TreeBundle* courseBundle = _tree.Find("config/CourseData");
        if (!courseBundle || !courseBundle->assets.count("CourseData")) {
            _problems.Add("config/CourseData/CourseData.csv", 0, "the course table is missing");
            // Without the course table the run ends here, so the AR entries are not checked
            // either.
            return;
        }
        OrderedMap<CourseInfo> courses;
        std::string courseFile = ReadTable(
            *courseBundle, "CourseData",
            [&](std::string_view t, const TableIssues& i) { ReadCourseTable(t, courses, i); });
        for (const auto& [id, course] : courses) CheckCourse(*course, courseFile);

        OrderedMap<ARInfo> ars;
        // The AR table is optional. When it is absent, ars stays empty and the loop below does
        // nothing.
        std::string arFile;
        if (const TreeBundle* arBundle = _tree.Find("config/ARData");
            arBundle && arBundle->assets.count("ARData")) {
            arFile = ReadTable(*arBundle, "ARData", [&](std::string_view t, const TableIssues& i) {
                ReadARTable(t, ars, i);
            });
        }
        for (const auto& [id, ar] : ars) CheckAR(*ar, arFile);
    }

private:
    // Reads a table with the strict reader; answers its file. Problems carry the table's file.
    std::string ReadTable(const TreeBundle& bundle, const std::string& asset,
                          const std::function<void(std::string_view, const TableIssues&)>& read) {
        // at() throws for an unknown asset, so callers test with count() before they call this.
        const TreeAsset& a = bundle.assets.at(asset);
        std::string text;
        _tree.ReadFile(a.file, text);
        // The stored copy serves LineOf later. Its place in the map does not move when other
        // tables are added, so the view handed to the reader stays valid while further tables are
        // read.
        _texts[a.file] = text;
        TableIssues issues(
            [&](const ContentIssue& issue) { _problems.Add(a.file, issue.line, issue.problem); },
            /*bStrict=*/true);
        read(_texts[a.file], issues);
        return a.file;
    }

    // Finds the first row whose first column equals the key exactly, so with duplicate keys the
    // earlier row is named. Answers 0 when there is none, and splits the whole text again on each
    // call.
    int LineOf(const std::string& file, const std::string& key) {
        for (const TableRow& row : ReadTableRows(_texts[file])) {
            if (row.Col(0) == key) return row.line;
        }
        return 0;
    }

    // Requires the asset in the bundle the app loads by abName; reports at where:line.
    void Require(const std::string& abName, const std::string& asset, Need need,
                 const std::string& what, const std::string& where, int line) {
        // Reports at most one problem: no bundle, no such asset in it, or an asset of the wrong
        // kind. Asking for model "7" in "course/Animal/models/7" expects
        // "course/Animal/models/7/7.glb". The bundle is found in any case, but the asset name must
        // match exactly.
        const TreeBundle* bundle = _tree.Find(abName);
        const std::string expected = abName + "/" + asset + NeedExtension(need);
        if (!bundle) {
            _problems.Add(where, line,
                          "missing " + what + " " + expected + " (no bundle " + abName + ")");
            return;
        }
        auto it = bundle->assets.find(asset);
        if (it == bundle->assets.end()) {
            _problems.Add(where, line, "missing " + what + " " + expected);
        } else if (!Fits(need, it->second.kind)) {
            _problems.Add(where, line,
                          what + " " + it->second.file + " is a " +
                              std::string(engine::AssetKindName(it->second.kind)));
        }
    }

    void RequireBundle(const std::string& abName, const std::string& what, const std::string& where,
                       int line) {
        // Asks just for the bundle; what it holds is not looked at. It serves folders whose file
        // names cannot be derived from the tables here.
        if (!_tree.Find(abName))
            _problems.Add(where, line, "missing " + what + " bundle " + abName + "/");
    }

    bool HasPackage(const std::string& package) const {
        for (const std::string& p : _tree.packages) {
            // Package names are held in lower case, so the argument is lowered to match:
            // "course/Animal" finds "course/animal".
            if (p == Lower(package)) return true;
        }
        return false;
    }

    void CheckCourse(const CourseInfo& course, const std::string& courseFile) {
        int line = LineOf(courseFile, course.Id);
        // Codes are compared as text, so "1" is known but "01" is not.
        static const std::set<std::string> CODES = {"1", "2", "3", "4", "5", "6", "7", "8"};
        for (const std::string& code : course.Functions) {
            if (!CODES.count(code))
                _problems.Add(courseFile, line, "unknown function code '" + code + "'");
        }
        // The name clip is required of every course, even one without a name or a package; the
        // checks after it need the name to build their paths.
        Require("sounds/course", course.Id, Need::Clip, "course name clip", courseFile, line);
        if (course.Name.empty()) return;
        const std::string path = "course/" + course.Name + "/";
        // A course that has a package is checked whether or not it is published. Without one, only
        // a published course is a problem, so planned courses may stand in the table.
        if (HasPackage("course/" + course.Name)) {
            CheckCourseContent(course, path);
        } else if (course.BPutaway) {
            _problems.Add(courseFile, line, "published course has no package folder " + path);
        }
        // A test is optional, and is checked even when the course's own package is absent.
        if (HasPackage("test/" + course.Name)) CheckTest(course);
    }

    void CheckCourseContent(const CourseInfo& course, const std::string& path) {
        const TreeBundle* config = _tree.Find(path + "config");
        std::string where = path + "config";
        // The model table is the one table every course needs. The others depend on the function
        // codes, and most later checks walk its rows, so there is no point in going on without it.
        if (!config || !config->assets.count("ModelData")) {
            _problems.Add(where + "/ModelData.csv", 0, "the model table is missing");
            return;
        }
        auto has = [&](const std::string& code) {
            return std::find(course.Functions.begin(), course.Functions.end(), code) !=
                   course.Functions.end();
        };
        // The food, size and growth tables below are read into this same map, so ModelData comes
        // first and the model loop at the end sees the combined entries.
        OrderedMap<ModelInfo> models;
        std::string modelFile = ReadTable(
            *config, "ModelData",
            [&](std::string_view t, const TableIssues& i) { ReadModelTable(t, models, i); });
        auto table = [&](const std::string& name,
                         const std::function<void(std::string_view, const TableIssues&)>& read) {
            // A missing table is reported and answered with an empty name, and the remaining
            // checks go on.
            if (!config->assets.count(name)) {
                _problems.Add(where + "/" + name + ".csv", 0, "table " + name + " is missing");
                return std::string();
            }
            return ReadTable(*config, name, read);
        };
        OrderedMap<FoodInfo> foods;
        // Foods are filled in just for courses with code 1; for the others the map stays empty and
        // the food loop below does nothing.
        if (has("1")) {
            table("FoodData",
                  [&](std::string_view t, const TableIssues& i) { ReadFoodTable(t, foods, i); });
            table("ModelFoodData", [&](std::string_view t, const TableIssues& i) {
                ReadModelFoodTable(t, models, i);
            });
        }
        if (has("2"))
            table("SizeData",
                  [&](std::string_view t, const TableIssues& i) { ReadSizeTable(t, models, i); });
        if (has("3")) {
            table("ChangeData",
                  [&](std::string_view t, const TableIssues& i) { ReadChangeTable(t, models, i); });
        }
        if (has("6")) {
            // The planets are not used afterwards: the table is read for the problems its strict
            // reader reports.
            OrderedMap<PlanetInfo> planets;
            table("PlanetData", [&](std::string_view t, const TableIssues& i) {
                ReadPlanetTable(t, planets, i);
            });
        }

        RequireBundle(path + "scenes/bgscenes", "background scene", modelFile, 0);
        Require(path + "sounds/bg/bgSound", "bgSound", Need::Clip, "background music", modelFile,
                0);
        if (has("1")) RequireBundle(path + "Atlas/foods", "food picture", modelFile, 0);
        if (has("2"))
            Require(path + "size/model", "model", Need::Model, "size figure", modelFile, 0);
        if (has("3")) RequireBundle(path + "sounds/change", "growth sound", modelFile, 0);
        if (has("6") || has("7"))
            RequireBundle(path + "sounds/other", "shared sound", modelFile, 0);

        // The food's id is used three ways: as a picture name in the shared foods bundle, as both
        // folder and file name of its model, and with the prefix "food_" for its clip.
        for (const auto& [id, food] : foods) {
            Require(path + "Atlas/foods", id, Need::Picture, "food picture",
                    where + "/FoodData.csv", 0);
            Require(path + "foods/" + id, id, Need::Model, "food model", where + "/FoodData.csv",
                    0);
            Require(path + "sounds/foods/food_" + id, "food_" + id, Need::Clip, "food name clip",
                    where + "/FoodData.csv", 0);
        }
        for (const auto& [id, m] : models) {
            int line = LineOf(modelFile, id);
            Require(path + "models/" + id, id, Need::Model, "model", modelFile, line);
            Require(path + "sounds/name/name_" + id, "name_" + id, Need::Clip, "name clip",
                    modelFile, line);
            Require(path + "sounds/intro/intro_" + id, "intro_" + id, Need::Clip, "intro clip",
                    modelFile, line);
            // The effect clip is asked for only when the model's row says it has one, unlike the
            // name and intro clips above.
            if (m->AudioEffect) {
                Require(path + "sounds/audio/audio_" + id, "audio_" + id, Need::Clip, "effect clip",
                        modelFile, line);
            }
            // Assets are numbered from 1, not 0: a model with three knowledge points needs
            // pictures and clips named "1", "2" and "3" in the bundles named after its id.
            for (size_t k = 1; k <= m->KnowledgePoints.size(); ++k) {
                Require(path + "atlas/knowpoint/" + id, std::to_string(k), Need::Picture,
                        "knowledge picture", modelFile, line);
                Require(path + "sounds/knowpoint/" + id, std::to_string(k), Need::Clip,
                        "knowledge clip", modelFile, line);
            }
            for (const std::string& f : m->EatFoodList) {
                // The message names the model's row in ModelData, although the food list itself
                // comes from ModelFoodData.
                if (!foods.Contains(f))
                    _problems.Add(modelFile, line, "model " + id + " eats unknown food " + f);
            }
            if (has("3")) {
                // Numbered from 1 like the knowledge points, with one picture for each entry of
                // the change list.
                for (size_t k = 1; k <= m->ChangeList.size(); ++k) {
                    Require(path + "atlas/change/" + id, std::to_string(k), Need::Picture,
                            "growth picture", modelFile, line);
                }
            }
            if (has("5")) {
                Require(path + "sounds/story/story_" + id, "story_" + id, Need::Clip, "story clip",
                        modelFile, line);
            }
            if (has("6")) {
                Require(path + "sounds/inter/inter_" + id, "inter_" + id, Need::Clip,
                        "relation clip", modelFile, line);
            }
            if (has("7")) {
                Require(path + "sounds/size/size_" + id, "size_" + id, Need::Clip, "size show clip",
                        modelFile, line);
            }
            if (has("8"))
                RequireBundle(path + "atlas/structure/" + id, "structure picture", modelFile, line);
        }
    }

    void CheckTest(const CourseInfo& course) {
        const std::string path = "test/" + course.Name + "/";
        const TreeBundle* config = _tree.Find(path + "config");
        // The caller has found the test package, so a missing table here means an incomplete test
        // and not an absent one.
        if (!config || !config->assets.count("TestData")) {
            _problems.Add(path + "config/TestData.csv", 0, "the test table is missing");
            return;
        }
        std::vector<TestInfo> questions;
        std::string file = ReadTable(
            *config, "TestData",
            [&](std::string_view t, const TableIssues& i) { ReadTestTable(t, questions, i); });
        // The questions carry no line number, so the rows are split again and walked beside them.
        // This relies on the reader giving one question, in order, for each row whose first column
        // is filled.
        std::vector<TableRow> rows = ReadTableRows(_texts[file]);
        size_t r = 0;
        for (const TestInfo& q : questions) {
            while (r < rows.size() && rows[r].Col(0).empty()) ++r;  // rows the reader skipped
            // Should the rows run out before the questions do, the line falls back to 0 and no
            // option letters are known.
            int line = r < rows.size() ? rows[r].line : 0;
            std::set<std::string> letters;
            if (r < rows.size()) {
                // Keeps the part before the first "|" of each option: "A|cat;B|dog" gives A and B.
                // An option without a bar counts whole.
                for (const std::string& opt : SplitList(rows[r].Col(3), ";"))
                    letters.insert(opt.substr(0, opt.find('|')));
            }
            ++r;
            // Splits at the first underscore: "7_2" means picture "2" in the bundle "7". With no
            // underscore, or nothing on one side of it, there is no path to look for.
            size_t bar = q.PicPath.find('_');
            if (bar == std::string::npos || bar == 0 || bar + 1 == q.PicPath.size()) {
                _problems.Add(file, line, "PicPath '" + q.PicPath + "' is not <bundle>_<picture>");
            } else {
                // Questions borrow the knowledge pictures of the course's package, while their
                // clips lie in the test's own package.
                Require("course/" + course.Name + "/atlas/knowpoint/" + q.PicPath.substr(0, bar),
                        q.PicPath.substr(bar + 1), Need::Picture, "question picture", file, line);
            }
            // All four clips are needed for each question, however many options its row lists.
            for (const char* clip : {"question", "A", "B", "C"}) {
                Require(path + "sounds/" + q.Id, clip, Need::Clip, "question clip", file, line);
            }
            if (!letters.count(q.RightOpt)) {
                _problems.Add(file, line,
                              "RightOpt '" + q.RightOpt + "' is not one of the options");
            }
        }
    }

    void CheckAR(const ARInfo& ar, const std::string& arFile) {
        int line = LineOf(arFile, ar.ID);
        Require("sounds/ar", ar.ID, Need::Clip, "AR name clip", arFile, line);
        if (ar.Name.empty()) return;
        const std::string path = "ar/" + ar.Name + "/";
        if (!HasPackage("ar/" + ar.Name)) {
            // An entry that is not enabled may lack its package, just as an unpublished course
            // may.
            if (ar.Enable)
                _problems.Add(arFile, line, "enabled AR entry has no package folder " + path);
            return;
        }
        const TreeBundle* config = _tree.Find(path + "config");
        if (!config || !config->assets.count("ARModelData")) {
            _problems.Add(path + "config/ARModelData.csv", 0, "the AR model table is missing");
            return;
        }
        OrderedMap<ARModelInfo> models;
        std::string modelFile = ReadTable(
            *config, "ARModelData",
            [&](std::string_view t, const TableIssues& i) { ReadARModelTable(t, models, i); });
        const std::string targetsPath = Lower(path) + "recdata/targets.json";
        const TreeRawFile* targets = nullptr;
        for (const TreeRawFile& raw : _tree.rawFiles) {
            // Both sides are lowered, so the case in which the folders were authored does not
            // matter.
            if (Lower(raw.file) == targetsPath) targets = &raw;
        }
        if (!targets) {
            _problems.Add(modelFile, 0, "missing AR target list " + path + "recdata/targets.json");
            return;
        }
        std::string text;
        _tree.ReadFile(targets->file, text);
        const engine::ar::TargetList list = engine::ar::ParseTargetList(text);
        // Problems in the list do not end the check; the targets that could be read are still
        // examined.
        for (const std::string& problem : list.problems) _problems.Add(targets->file, 0, problem);
        std::set<std::string> names;
        // Keeps the path up to and including the last slash, so image names are taken relative to
        // the list: "ar/Zoo/recdata/targets.json" gives "ar/Zoo/recdata/".
        const std::string folder = targets->file.substr(0, targets->file.rfind('/') + 1);
        for (const engine::ar::TargetSpec& target : list.targets) {
            names.insert(target.name);
            CheckTargetPicture(targets->file, folder + target.image, target.image);
        }
        for (const auto& [id, m] : models) {
            // Every AR model needs a target named exactly like its id. The reverse is not asked: a
            // target without a model passes without a message.
            if (!names.count(id)) {
                _problems.Add(modelFile, LineOf(modelFile, id),
                              "AR model " + id + " has no target in " + targets->file);
            }
        }
    }

    // A card that cannot be tracked is refused before anyone prints it; a weak one is allowed
    // with a warning, so its author can improve it.
    void CheckTargetPicture(const std::string& listFile, const std::string& file,
                            const std::string& image) {
        const TreeRawFile* raw = nullptr;
        // The path is compared exactly here, unlike that of the target list, so the image name
        // must be written in the same case as the file.
        for (const TreeRawFile& r : _tree.rawFiles)
            if (r.file == file) raw = &r;
        if (raw == nullptr) {
            _problems.Add(listFile, 0, "target image " + image + " is not beside the list");
            return;
        }
        std::string bytes;
        if (!_tree.ReadFile(raw->file, bytes)) {
            _problems.Add(raw->file, 0, "cannot read");
            return;
        }
        // The span points into bytes without copying, so bytes has to live until the picture is
        // decoded.
        const cv::Mat picture = engine::ar::DecodePicture(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
            raw->file);
        if (picture.empty()) {
            _problems.Add(raw->file, 0, "target picture is not a PNG or JPEG picture");
            return;
        }
        const engine::ar::Trackability rating = engine::ar::RateTrackability(picture);
        // The figures go into both messages, so an author can compare pictures. Adding one half
        // before the cast rounds to the nearest whole number: a spread of 0.426 becomes 43%.
        const std::string figures =
            " (" + std::to_string(rating.features) + " features, " +
            std::to_string(static_cast<int>(rating.spread * 100.0f + 0.5f)) +
            "% of the picture, score " + std::to_string(static_cast<int>(rating.score + 0.5f)) +
            ")";
        if (rating.verdict == engine::ar::Trackability::Verdict::Untrackable)
            _problems.Add(raw->file, 0,
                          "target picture cannot be tracked: " + rating.reason + figures);
        else if (rating.verdict == engine::ar::Trackability::Verdict::Weak)
            _problems.Warn(raw->file, 0,
                           "target picture tracks weakly: " + rating.reason + figures);
    }

    // Judges each asset by its content, not its extension, so a renamed file of another format is
    // caught. A file that cannot be read gets one message and no format check.
    void CheckAssetFiles() {
        for (const auto& [name, bundle] : _tree.bundles) {
            for (const auto& [assetName, asset] : bundle.assets) {
                std::string bytes;
                if (!_tree.ReadFile(asset.file, bytes)) {
                    _problems.Add(asset.file, 0, "cannot read");
                    continue;
                }
                switch (asset.kind) {
                    case AssetKind::Texture:
                    case AssetKind::Sprite:
                        // These signatures contain no zero byte, so the conversion from a C string
                        // to a view keeps their full length.
                        if (!StartsWith(bytes, "\x89PNG\r\n\x1a\n") &&
                            !StartsWith(bytes, "\xFF\xD8\xFF")) {
                            _problems.Add(asset.file, 0, "not a PNG or JPEG picture");
                        }
                        break;
                    case AssetKind::Audio:
                        if (!StartsWith(bytes, "OggS") && !StartsWith(bytes, "RIFF")) {
                            _problems.Add(asset.file, 0, "not an OGG or WAV sound");
                        }
                        break;
                    case AssetKind::Model:
                        if (!StartsWith(bytes, "glTF"))
                            _problems.Add(asset.file, 0, "not a glTF binary (.glb)");
                        break;
                    case AssetKind::Text:
                        if (!IsValidUtf8(bytes)) _problems.Add(asset.file, 0, "not UTF-8 text");
                        break;
                    case AssetKind::Template:
                    case AssetKind::Material:
                        // With exceptions turned off, the parser answers a discarded value for bad
                        // input, so one broken file does not end the run.
                        if (nlohmann::json::parse(bytes, nullptr, false).is_discarded()) {
                            _problems.Add(asset.file, 0, "not JSON");
                        }
                        break;
                }
            }
        }
    }

    void CheckDependencies() {
        for (const auto& [name, bundle] : _tree.bundles) {
            for (const std::string& dep : bundle.dependencies) {
                // Dependencies are compared as bundle file names in the form the map uses for its
                // keys, such as "course/animal/config.assetbundle".
                if (!_tree.bundles.count(dep)) {
                    _problems.Add(bundle.metaFile, 0,
                                  "dependency " + dep + " is not a bundle of the tree");
                }
            }
        }
        // Depth-first search for cycles; each cycle is reported once, at the bundle closing it.
        std::map<std::string, int> state;  // 0 new, 1 on the path, 2 done
        // Held in a std::function so that it can call itself. For A → B → A, visiting A marks it
        // 1, then B finds A still on the path and the cycle is reported at B's meta file.
        std::function<void(const std::string&)> visit = [&](const std::string& name) {
            state[name] = 1;
            const TreeBundle& bundle = _tree.bundles.at(name);
            for (const std::string& dep : bundle.dependencies) {
                // Already reported by the loop above. Going on with it would make at() throw.
                if (!_tree.bundles.count(dep)) continue;
                if (state[dep] == 1) {
                    _problems.Add(bundle.metaFile, 0, "dependency cycle through " + dep);
                } else if (state[dep] == 0) {
                    visit(dep);
                }
            }
            // Marked as done only after all its dependencies, so a bundle that two others share is
            // visited once and is not mistaken for a cycle.
            state[name] = 2;
        };
        // Starts from each bundle not yet reached, since the graph may fall into separate parts.
        for (const auto& [name, bundle] : _tree.bundles) {
            if (state[name] == 0) visit(name);
        }
    }

    const ContentTree& _tree;
    PackProblems& _problems;
    // Table text by file path, filled by ReadTable and used by LineOf and CheckTest to find line
    // numbers.
    std::map<std::string, std::string> _texts;
};

}  // namespace

void ValidateContentTree(const ContentTree& tree, PackProblems& problems) {
    Validator(tree, problems).Run();
}

}  // namespace orvella::pack
