// Walks the content contract over a generated tree (draft pictures and tones instead of speech,
// so it runs in seconds): orvella-pack's validator accepts it, every bundle and asset that the
// model screen, its functions, the quiz and the AR screens load is there, and packing it gives
// the bundle files and packages the app downloads.
#include "engine/assets/Resources.h"
#ifdef ORVELLA_HAS_MATERIALS
#include "src/content/MaterialJson.h"
#endif
#ifdef ORVELLA_HAS_GLTF
#include "engine/anim/Animator.h"
#include "engine/assets/Template.h"
#include "engine/gltf/GltfImport.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/ParticleSystem.h"
#include "engine/scene3d/Scene3dRegistration.h"
#include "engine/testing/HeadlessHarness.h"
#endif
#include "engine/assets/Sprite.h"
#include "tools/demo-content/Catalog.h"
#include "tools/demo-content/Generator.h"
#include "tools/demo-content/SceneProps.h"
#include "tools/pack/ContentTree.h"
#include "tools/pack/ContentValidator.h"
#include "tools/pack/PackBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace orvella {
namespace {

namespace fs = std::filesystem;

// The tree is generated and scanned once for the suite and kept in static members, so the tests
// share one result. They read it and do not change it, which keeps them independent of their
// order. The packing test writes beside the content folder, not into it.
class ContractTest : public ::testing::Test {
protected:
    // GoogleTest calls this once, before the suite's first test. It clears the output folder,
    // plans and runs the generator's jobs, then scans the content folder into _tree. Problems are
    // added as non-fatal failures, so the scan still happens after a failed job and the tests
    // still run. Those that make no sense without a complete tree assert _ok themselves.
    static void SetUpTestSuite() {
        // The path is absolute but starts at the working directory, so running the tests from
        // another folder generates the tree there.
        _out = (fs::current_path() / "demo-contract").string();
        // Files left by an earlier run would satisfy the checks even if the generator no longer
        // made them. A folder that does not exist yet is no error here.
        fs::remove_all(_out);
        GeneratorOptions o;
        o.out = _out;
        o.narration = false;
        o.pictures = false;
        o.draft = true;
        std::vector<std::string> errors;
        _ok = RunJobs(PlanJobs(o), o, errors);
        for (const auto& e : errors) ADD_FAILURE() << e;
        pack::PackProblems problems;
        // The scan has to follow the jobs, since it records what is on disk at that moment. It
        // covers only the content folder; the built-in resources lie beside it and are looked up
        // through engine::Resources instead.
        _tree = pack::ScanContentTree(_out + "/content", problems);
        for (const auto& p : problems.All()) ADD_FAILURE() << p.ToString();
    }

    // The bundle the app loads by this name holds this asset.
    static ::testing::AssertionResult Has(const std::string& bundle, const std::string& asset) {
        // The missing bundle and the missing asset give different messages, so a failure tells
        // whether a whole folder or a single file is absent.
        const pack::TreeBundle* b = _tree.Find(bundle);
        if (!b) return ::testing::AssertionFailure() << "no bundle " << bundle;
        if (!b->assets.count(asset))
            return ::testing::AssertionFailure() << bundle << " lacks " << asset;
        return ::testing::AssertionSuccess();
    }

    // Being inline, these members need no definition outside the class. SetUpTestSuite fills them
    // before a test body reads them.
    static inline std::string _out;
    static inline bool _ok = false;
    static inline pack::ContentTree _tree;
};

// The validator gets its own problem list, so what the scan already reported in SetUpTestSuite is
// not repeated here.
TEST_F(ContractTest, ValidatorFindsNoProblem) {
    ASSERT_TRUE(_ok);
    pack::PackProblems problems;
    pack::ValidateContentTree(_tree, problems);
    for (const auto& p : problems.All()) ADD_FAILURE() << p.ToString();
}

TEST_F(ContractTest, MainPackagesHoldWhatTheBrowsersAndQuizLoad) {
    EXPECT_TRUE(Has("config/CourseData", "CourseData"));
    EXPECT_TRUE(Has("config/ARData", "ARData"));
    // There is no check of the published flag in this loop: a course that is not published yet
    // still needs both its panel pictures, its quiz picture and its spoken name.
    for (const auto& c : Courses()) {
        EXPECT_TRUE(Has("Atlas/coursePanel", "normal_" + c.id));
        EXPECT_TRUE(Has("Atlas/coursePanel", "select_" + c.id));
        EXPECT_TRUE(Has("Atlas/courseTestPanel", c.id));
        EXPECT_TRUE(Has("sounds/course", c.id));
    }
    EXPECT_TRUE(Has("sounds/course", "nextTime"));
    EXPECT_TRUE(Has("Atlas/courseTestPanel", "star_full"));
    for (const auto& e : ArEntries()) {
        EXPECT_TRUE(Has("Atlas/arCoursePanel", e.id));
        EXPECT_TRUE(Has("sounds/ar", e.id));
    }
    for (const char* a : {"1", "2", "3", "4", "5", "star_full", "star_empty"})
        EXPECT_TRUE(Has("Atlas/testPanel", a));
    // Pictures shown by UI images are sprites.
    EXPECT_EQ(engine::AssetKind::Sprite,
              _tree.Find("Atlas/testPanel")->assets.at("star_full").kind);
}

// Takes each published course through the bundles all courses share, then those its functions
// need, then those of each model, and last its quiz. HasFunction decides which optional bundles
// are required, so a course without function "1" may lack foods altogether. Adding a function's
// data to the generator calls for a matching branch here.
TEST_F(ContractTest, EveryModelAndFunctionHasItsBundles) {
    for (const auto& c : Courses()) {
        if (!c.published) {
            // An unpublished course must not have a config bundle, and nothing else is asked of
            // it: the rest of the loop body is skipped.
            EXPECT_EQ(nullptr, _tree.Find("course/" + c.name + "/config")) << c.name;
            continue;
        }
        // Every course bundle name starts with this prefix. With the name "animal", model "1" is
        // expected as asset "1" in bundle "course/animal/models/1".
        const std::string p = "course/" + c.name + "/";
        EXPECT_TRUE(Has(p + "scenes/bgscenes", "BgScenes"));
        EXPECT_TRUE(Has(p + "sounds/bg/bgSound", "bgSound"));
        EXPECT_TRUE(Has(p + "config", "ModelData"));
        for (const char* clip : {"zhuomuniao", "feng", "feng1", "qianshuizoudong"})
            EXPECT_TRUE(Has(p + "sounds/other", clip));
        if (c.HasFunction("1")) {
            EXPECT_TRUE(Has(p + "config", "FoodData"));
            EXPECT_TRUE(Has(p + "config", "ModelFoodData"));
            // Each food needs three things: a picture in the bundle the foods share, a model in a
            // bundle of its own, and a sound whose bundle and asset are both named "food_" plus
            // the id.
            for (const auto& f : c.foods) {
                EXPECT_TRUE(Has(p + "Atlas/foods", f.id));
                EXPECT_TRUE(Has(p + "foods/" + f.id, f.id));
                EXPECT_TRUE(Has(p + "sounds/foods/food_" + f.id, "food_" + f.id));
            }
        }
        if (c.HasFunction("2")) {
            EXPECT_TRUE(Has(p + "config", "SizeData"));
            EXPECT_TRUE(Has(p + "size/model", "model"));
        }
        if (c.HasFunction("3")) {
            EXPECT_TRUE(Has(p + "config", "ChangeData"));
            // These clips belong to the course as a whole, so the list is fixed and does not
            // depend on how many stages its models have.
            for (const char* k : {"1_1", "2_1", "2_2", "2_3", "3_1", "3_2", "3_3"})
                EXPECT_TRUE(Has(p + "sounds/change", k));
        }
        if (c.HasFunction("6")) {
            EXPECT_TRUE(Has(p + "config", "PlanetData"));
            EXPECT_TRUE(Has(p + "sounds/other", "planetRelative"));
            EXPECT_TRUE(Has(p + "skybox", "skybox_solaysystem"));
        }
        if (c.HasFunction("7")) {
            EXPECT_TRUE(Has(p + "sounds/other", "planetSize"));
        }
        for (const auto& m : c.models) {
            const std::string& id = m.id;
            EXPECT_TRUE(Has(p + "models/" + id, id));
            EXPECT_TRUE(Has(p + "sounds/name/name_" + id, "name_" + id));
            EXPECT_TRUE(Has(p + "sounds/intro/intro_" + id, "intro_" + id));
            EXPECT_TRUE(Has(p + "atlas/selectModels", id));
            // The sound effect is optional per model; its bundle is required only where the
            // catalog sets audioEffect.
            if (m.audioEffect) {
                EXPECT_TRUE(Has(p + "sounds/audio/audio_" + id, "audio_" + id));
            }
            // Pages are numbered from 1, as the asset names are. Three knowledge entries ask for
            // "1", "2" and "3" in both the picture and the sound bundle; a model with no entries
            // needs neither bundle.
            for (size_t k = 1; k <= m.knowledge.size(); ++k) {
                EXPECT_TRUE(Has(p + "atlas/knowpoint/" + id, std::to_string(k)));
                EXPECT_TRUE(Has(p + "sounds/knowpoint/" + id, std::to_string(k)));
            }
            if (c.HasFunction("3")) {
                // Stage pictures follow the same numbering from 1, in one bundle per model.
                for (size_t k = 1; k <= m.stages.size(); ++k)
                    EXPECT_TRUE(Has(p + "atlas/change/" + id, std::to_string(k)));
            }
            if (c.HasFunction("5")) {
                EXPECT_TRUE(Has(p + "sounds/story/story_" + id, "story_" + id));
            }
            if (c.HasFunction("8")) {
                EXPECT_TRUE(Has(p + "atlas/structure/" + id, id));
            }
            if (c.HasFunction("6")) {
                EXPECT_TRUE(Has(p + "sounds/inter/inter_" + id, "inter_" + id));
            }
            if (c.HasFunction("7")) {
                EXPECT_TRUE(Has(p + "sounds/size/size_" + id, "size_" + id));
                // The comparison bodies are models of the same course.
                for (const auto& other : m.planet.compare)
                    EXPECT_TRUE(Has(p + "models/" + other, other));
            }
        }
        // The quiz: a picture from the knowledge pages and four clips per question.
        const std::string t = "test/" + c.name + "/";
        EXPECT_TRUE(Has(t + "config", "TestData"));
        for (const auto& q : c.questions) {
            // A question names its picture as model, underscore, page. "3_2" is split into "3" and
            // "2" and looked up as asset "2" in the bundle "atlas/knowpoint/3" of the course, so
            // the quiz needs no pictures of its own.
            const auto us = q.picture.find('_');
            EXPECT_TRUE(
                Has(p + "atlas/knowpoint/" + q.picture.substr(0, us), q.picture.substr(us + 1)));
            // Each question has its own sound bundle, which is why the clips can carry the same
            // four names in all of them.
            for (const char* clip : {"question", "A", "B", "C"})
                EXPECT_TRUE(Has(t + "sounds/" + q.id, clip));
        }
    }
}

// An AR entry has two sources: its own folder, found by e.name, holds the config, background
// sound, selection picture and targets, while the models to show come from the course named by
// e.course.
TEST_F(ContractTest, ArEntriesHaveTargetsModelsAndClips) {
    for (const auto& e : ArEntries()) {
        const std::string p = "ar/" + e.name + "/";
        EXPECT_TRUE(Has(p + "config", "ARModelData"));
        EXPECT_TRUE(Has(p + "sounds/bg/bgSound", "bgSound"));
        EXPECT_TRUE(Has(p + "atlas/selectModels", "1"));
        // The targets are checked as a plain file on disk and not through Has. The packing test
        // likewise expects targets.json under its own name, not as an .assetbundle.
        EXPECT_TRUE(fs::exists(_out + "/content/" + p + "recdata/targets.json"));
        const CourseEntry* c = FindCourse(e.course);
        // Fatal, because the course is dereferenced on the next line.
        ASSERT_NE(nullptr, c);
        EXPECT_GE(c->models.size(), 5u);
        for (const auto& m : c->models) {
            // The models and clips sit under the entry's own "ar/" prefix, with the ids of the
            // course's models. Finding them under "course/" would not be enough.
            EXPECT_TRUE(Has(p + "models/" + m.id, m.id));
            EXPECT_TRUE(Has(p + "sounds/name/name_" + m.id, "name_" + m.id));
            EXPECT_TRUE(Has(p + "sounds/intro/intro_" + m.id, "intro_" + m.id));
        }
    }
}

// The interface sounds and pictures the app loads from its built-in resources by path.
TEST_F(ContractTest, BuiltInResourcesHoldEverySoundAndPictureTheAppNames) {
    // The roots are set by a static call and so are not tied to this test. Each test that looks up
    // resources sets the roots it needs first.
    engine::Resources::SetRoots({_out + "/resources"});
    // Paths are relative to "sounds/" and have no extension, which the lookup below supplies.
    // "menu/quiz" style names would be searched as an .ogg file under "sounds/menu".
    const char* sounds[] = {"main_bg",          "quit",
                            "menu/orvella",     "menu/class",
                            "menu/test",        "menu/ar",
                            "menu/downloading", "menu/nextTime",
                            "other/functionBt", "other/animChangeBt",
                            "other/letter",     "other/noNet",
                            "other/parents",    "other/rest",
                            "game/tooQuick",    "game/sizeIntro",
                            "game/size_anim",   "game/changeIntro",
                            "game/feedIntro",   "game/feedTip",
                            "game/like",        "game/idlike",
                            "game/structure",   "game/nationStory",
                            "test/next",        "test/over",
                            "test/quit",        "test/right",
                            "test/wrong"};
    for (const char* s : sounds)
        EXPECT_NE("", engine::Resources::FindFile(std::string("sounds/") + s, {"ogg"})) << s;
    // The model screen speaks the name of each function button it focuses.
    for (const char* b : {"intro_bt", "know_bt", "anim_bt", "food_bt", "size_bt", "change_bt",
                          "story_bt", "relative_bt", "planet_bt", "structure_bt"})
        EXPECT_NE("", engine::Resources::FindFile(std::string("sounds/game/") + b, {"ogg"})) << b;
    // Loading as a Sprite asks more than finding a file: the picture must also come through the
    // engine's sprite loading.
    for (const char* a : {"play_bt", "pause_bt", "playSelect_bt", "pauseSelect_bt", "face/1",
                          "face/8", "ui/menu_earth", "ui/menu_title"})
        EXPECT_NE(nullptr, engine::Resources::Load<engine::Sprite>(std::string("atlas/") + a)) << a;
    // The jungle's light cookie names its frames as built-in pictures.
    for (const std::string& frame : LeafCookieFrameNames())
        EXPECT_NE(nullptr, engine::Resources::Load<engine::Texture>(frame)) << frame;
    // Panels stretch by nine-slicing: their border comes with them.
    const auto panel = engine::Resources::Load<engine::Sprite>("atlas/ui/panel");
    ASSERT_NE(nullptr, panel);
    EXPECT_TRUE(panel->HasBorder());
    engine::Resources::SetRoots({});
}

// Every picture and sound the shell's templates list in docs/builtin-art.md is made.
TEST_F(ContractTest, BuiltInResourcesHoldTheShellArtItsTemplatesList) {
    // The list of paths is read from the document itself, so a path added there is checked without
    // touching this test.
    std::ifstream f(std::string(ORVELLA_SOURCE_DIR) + "/docs/builtin-art.md");
    if (!f) GTEST_SKIP() << "no docs/builtin-art.md";
    // The extra parentheses around the first iterator are needed. Without them the line would
    // declare a function named doc instead of a string.
    const std::string doc((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Listed art may come from either place: the generated resources or those kept in the source
    // tree.
    engine::Resources::SetRoots(
        {_out + "/resources", std::string(ORVELLA_SOURCE_DIR) + "/resources"});
    int listed = 0;
    // Collects the text between pairs of backticks. For "`atlas/a` or `sounds/b`" it yields
    // "atlas/a" and then "sounds/b".
    for (size_t at = doc.find('`'); at != std::string::npos; at = doc.find('`', at + 1)) {
        const size_t end = doc.find('`', at + 1);
        if (end == std::string::npos) break;
        const std::string path = doc.substr(at + 1, end - at - 1);
        // Moving to the closing backtick makes the loop search on from behind it. Otherwise that
        // backtick would open the next pair and " or " would be read as a path.
        at = end;
        // rfind with position 0 can match only at the start, so this is a prefix test.
        const bool picture = path.rfind("atlas/", 0) == 0, sound = path.rfind("sounds/", 0) == 0;
        // Other quoted text is passed over, as are entries with a space, angle brackets or an
        // asterisk, which cannot be looked up as one literal path.
        if ((!picture && !sound) || path.find_first_of(" <>*") != std::string::npos) continue;
        ++listed;
        EXPECT_NE(
            "", engine::Resources::FindFile(path, picture ? std::vector<std::string>{"png"}
                                                          : std::vector<std::string>{"ogg", "wav"}))
            << path;
    }
    // If the document's format changed so that nothing matched, the loop would check nothing and
    // pass; this makes that a failure.
    EXPECT_GT(listed, 0);
    engine::Resources::SetRoots({});
}

#ifdef ORVELLA_HAS_GLTF
// Every model file of the tree imports with the engine's glTF importer as the asset it is named
// by: no warning, valid meshes with materials, and the idle state where a model (not a
// background scene) animates.
TEST_F(ContractTest, EveryGeneratedModelImportsWithTheEngine) {
    engine::HeadlessHarness h;
    engine::ComponentRegistry registry;  // behaviours are the app's: unknown here, skipped
    int models = 0, paintable = 0;
    for (const auto& entry : fs::recursive_directory_iterator(_out + "/content")) {
        if (entry.path().extension() != ".glb") continue;
        ++models;
        // The file name without its extension is the name the imported root must carry.
        const std::string name = entry.path().stem().string();
        const std::string where = fs::relative(entry.path(), _out).string();
        std::ifstream f(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                                              std::istreambuf_iterator<char>());
        const engine::GltfParseResult parsed = engine::ParseGlb(bytes, where);
        // Fatal, since parsed.model is dereferenced next. One unreadable file therefore ends the
        // test, and the files after it are not looked at.
        ASSERT_TRUE(parsed) << where << ": " << parsed.error;
        for (const auto& w : parsed.model->warnings) ADD_FAILURE() << where << ": " << w;
        auto tree = engine::BuildGltfHierarchy(*parsed.model, name, registry);
        ASSERT_NE(nullptr, tree) << where;
        EXPECT_EQ(name, tree->Name()) << where;
        const auto renderers = tree->GetComponentsInChildren<engine::MeshRenderer>(true);
        EXPECT_FALSE(renderers.empty()) << where;
        for (engine::MeshRenderer* r : renderers) {
            EXPECT_TRUE(r->mesh && r->mesh->IsValid()) << where;
            ASSERT_NE(nullptr, r->GetSharedMaterial()) << where;
            // The comparison adds 1 for each renderer with the painting material, so this counts
            // renderers and not files.
            paintable += r->GetSharedMaterial()->Shader() == "Sample/TextureSample";
        }
        // A scene's props may play once (the meadow's rocket launches when the scene appears).
        const bool scene = where.find("/scenes/") != std::string::npos;
        // A model without an animator passes: only one that animates must start in an idle state.
        if (const auto* animator = scene ? nullptr : engine::Animator::FindInHierarchy(*tree)) {
            EXPECT_TRUE(animator->DefaultState() == "daiji" || animator->DefaultState() == "idle")
                << where << ": " << animator->DefaultState();
        }
    }
    // Guards against a walk that finds few or no files, which would otherwise pass without
    // checking much.
    EXPECT_GT(models, 50);
    // The colouring pages' models carry the painting material.
    EXPECT_GT(paintable, 0);
}
#endif

#ifdef ORVELLA_HAS_GLTF
// The effect templates the feeding and the size comparison instantiate build a particle system
// that bursts once.
TEST_F(ContractTest, EffectTemplatesBuildOneShotParticleSystems) {
    engine::Resources::SetRoots({_out + "/resources"});
    engine::ComponentRegistry registry;
    // The particle system has to be a registered component here, as the test looks it up on the
    // built tree. The import test above can leave its registry empty.
    engine::RegisterScene3dComponents(registry);
    for (const char* path : {"prefabs/particle/food", "prefabs/particle/size"}) {
        const auto t = engine::Template::Load(path);
        ASSERT_NE(nullptr, t) << path;
        const auto tree = t->Instantiate(registry);
        ASSERT_NE(nullptr, tree) << path;
        const auto* ps = tree->GetComponent<engine::ParticleSystem>();
        ASSERT_NE(nullptr, ps) << path;
        EXPECT_FALSE(ps->bLooping) << path;
        // Fatal, so that bursts[0] below exists.
        ASSERT_EQ(1u, ps->bursts.size()) << path;
        EXPECT_GT(ps->bursts[0].count, 0) << path;
        // Gone well within the 2 s after which the app destroys the effect.
        EXPECT_LE(ps->startLifetime, 2.0f) << path;
    }
    engine::Resources::SetRoots({});
}
#endif

#ifdef ORVELLA_HAS_MATERIALS
// The sky box of the solar system reads as a material with its panorama from its own bundle.
TEST_F(ContractTest, SkyBoxMaterialReadsWithItsPanorama) {
    const CourseEntry* c = FindCourse("4");
    ASSERT_NE(nullptr, c);
    const pack::TreeBundle* b = _tree.Find("course/" + c->name + "/skybox");
    ASSERT_NE(nullptr, b);
    ASSERT_TRUE(b->assets.count("skybox_solaysystem"));
    std::string json;
    ASSERT_TRUE(_tree.ReadFile(b->assets.at("skybox_solaysystem").file, json));
    // Records each texture name the parser asks for, to be compared with the expected list after
    // parsing.
    std::vector<std::string> asked;
    std::string error;
    const auto material = ParseMaterialJson(
        json, "skybox_solaysystem",
        [&](std::string_view name) {
            asked.emplace_back(name);
            // An empty texture stands for any name the bundle holds, so no picture is decoded. A
            // name outside the bundle gives null, which shows that the panorama must come from the
            // sky box's own bundle.
            return b->assets.count(std::string(name)) ? std::make_shared<engine::Texture>()
                                                      : nullptr;
        },
        &error);
    ASSERT_NE(nullptr, material) << error;
    EXPECT_EQ("Skybox", material->Shader());
    // Compares the whole list: a second request, or a different name, fails as well.
    EXPECT_EQ(std::vector<std::string>{"stars"}, asked);
    EXPECT_NE(nullptr, material->GetTexture("_Tex"));
}
#endif

TEST_F(ContractTest, PackingGivesTheBundleFilesAndPackages) {
    ASSERT_TRUE(_ok);
    pack::PackProblems problems;
    pack::PackResult result;
    // Lies outside the content folder, so packed files never enter the scanned tree, and the next
    // run's cleanup removes them with the rest.
    const std::string packed = _out + "/packed";
    ASSERT_TRUE(pack::BuildPackages(_tree, packed, result, problems));
    for (const auto& p : problems.All()) ADD_FAILURE() << p.ToString();
    // One sample of each kind of output: version files per package, and bundles under "bundles/"
    // with lower-case names. The tree's "Atlas/testPanel" is expected as
    // "atlas/testpanel.assetbundle".
    for (const char* f :
         {"StreamingAssets", "config/version.txt", "atlas/version.txt", "sounds/version.txt",
          "course/animal/version.txt", "test/solarsystem/version.txt", "ar/animalcards/version.txt",
          "bundles/course/animal/models/1.assetbundle", "bundles/atlas/testpanel.assetbundle",
          "bundles/config/coursedata.assetbundle", "bundles/ar/painting/recdata/targets.json"})
        EXPECT_TRUE(fs::exists(packed + "/" + f)) << f;
    EXPECT_FALSE(fs::exists(packed + "/course/ocean")) << "unpublished courses have no package";
}

}  // namespace
}  // namespace orvella
