// Templates: building trees from JSON with an app's own component type, references by relative
// path, bad content that is logged and skipped, and writing a tree back (a round trip).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/testing/HeadlessHarness.h"

namespace engine {
namespace {

// What an app's panel looks like to the registry: plain fields, a property, references and an
// enum.
class Panel : public Component {
    // The registry reaches these members through pointers, so each one that JSON can set needs an
    // entry in TestRegistry. A field left out there is reported as unknown and keeps its default.
    ORVELLA_COMPONENT(Panel)

public:
    enum class Mode { Quiet, Loud };
    float speed = 1.0f;
    std::string title;
    glm::vec4 tint{1.0f};
    Ref<SceneObject> target;
    Ref<Panel> buddy;
    Mode mode = Mode::Quiet;
    int Count() const { return _count; }
    // Count and SetCount are registered together as the property "count", so JSON reads and writes
    // go through these two methods and the private field stays out of the registry.
    void SetCount(int c) { _count = c; }

private:
    int _count = 0;
};

// Builds the registry on the first call and hands the same one to every test here. The strings are
// the JSON keys, so renaming one means changing TREE, the bad-content cases and the expected log
// texts as well.
ComponentRegistry& TestRegistry() {
    static ComponentRegistry r = [] {
        ComponentRegistry reg;
        reg.Register<Panel>()
            .Field("speed", &Panel::speed)
            .Field("title", &Panel::title)
            .Field("tint", &Panel::tint)
            .Reference("target", &Panel::target)
            .Reference("buddy", &Panel::buddy)
            .Enum("mode", &Panel::mode,
                  {{"Quiet", Panel::Mode::Quiet}, {"Loud", Panel::Mode::Loud}})
            .Property("count", &Panel::Count, &Panel::SetCount);
        return reg;
    }();
    return r;
}

// References start at the object that holds the component. On the root, "bg/icon" goes down two
// levels; on "side", "../bg" goes up to the root and down again. The two panels name each other as
// buddy, so neither can be resolved until both exist.
const char* TREE = R"({
  "name": "MenuPanel", "tag": "Menu", "layer": 5,
  "transform": {"position": [1, 2, 3], "scale": [2, 2, 2]},
  "components": [{"type": "Panel", "speed": 2.5, "title": "菜单", "tint": "#FF000080",
                  "target": {"ref": "bg/icon"}, "buddy": {"ref": "side", "component": "Panel"},
                  "mode": "Loud", "count": 7}],
  "children": [
    {"name": "bg", "children": [{"name": "icon", "active": false}]},
    {"name": "side", "components": [{"type": "Panel", "target": {"ref": "../bg"},
                                     "buddy": {"ref": "/", "component": "Panel"}}]}
  ]})";

TEST(Template, BuildsObjectsComponentsAndReferences) {
    HeadlessHarness h;
    // Parse keeps the template and Instantiate makes the objects, so the component registry is not
    // needed until the second step.
    auto tpl = Template::Parse(TREE, "prefabs/MenuPanel");
    ASSERT_NE(tpl, nullptr);
    SceneObject& root = h.GetScene().AddRoot(tpl->Instantiate(TestRegistry()));
    EXPECT_EQ(root.Name(), "MenuPanel");
    EXPECT_EQ(root.Tag(), "Menu");
    EXPECT_EQ(root.Layer(), 5);
    EXPECT_EQ(root.GetTransform().LocalPosition(), glm::vec3(1, 2, 3));
    auto* panel = root.GetComponent<Panel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_FLOAT_EQ(panel->speed, 2.5f);
    EXPECT_EQ(panel->title, "菜单");
    // The last two hex digits are alpha: 0x80 is 128, and 128 / 255 is about 0.50196. The
    // tolerance of 1e-6 tells this apart from a plain 0.5.
    EXPECT_NEAR(panel->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(panel->mode, Panel::Mode::Loud);
    EXPECT_EQ(panel->Count(), 7);
    SceneObject* icon = root.Find("bg/icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->ActiveSelf());  // activity applies after the tree is built
    EXPECT_EQ(panel->target.Get(), icon);
    auto* side = root.Find("side")->GetComponent<Panel>();
    EXPECT_EQ(panel->buddy.Get(), side);
    EXPECT_EQ(side->target.Get(), root.Find("bg"));  // ".." climbs to the parent
    EXPECT_EQ(side->buddy.Get(), panel);             // "/" is the template's root
}

// Builds a tree, writes it, builds a second tree from that text and writes it again. Equal texts
// alone could hide a field lost in the first write, so the references and the inactive icon are
// also checked on the second tree.
TEST(Template, RoundTripKeepsFieldsAndReferences) {
    HeadlessHarness h;
    auto first = Template::Build(nlohmann::json::parse(TREE), TestRegistry(), "prefabs/MenuPanel");
    const nlohmann::json written = Template::Serialize(*first, TestRegistry());
    auto second = Template::Build(written, TestRegistry(), "again");
    // Writing the copy again gives the same text: nothing was lost or changed on the way.
    EXPECT_EQ(Template::Serialize(*second, TestRegistry()).dump(), written.dump());
    const auto* panel = second->GetComponent<Panel>();
    ASSERT_NE(panel, nullptr);
    // The expected pointers are looked up in the second tree, so a reference still pointing into
    // the first tree would fail here.
    EXPECT_EQ(panel->target.Get(), second->Find("bg/icon"));
    EXPECT_EQ(panel->buddy.Get(), second->Find("side")->GetComponent<Panel>());
    EXPECT_EQ(second->Find("side")->GetComponent<Panel>()->buddy.Get(), panel);
    EXPECT_EQ(written["components"][0]["target"]["ref"], "bg/icon");
    EXPECT_FALSE(second->Find("bg/icon")->ActiveSelf());
}

// Each case holds one mistake. The build must still return a tree, log the mistake and leave the
// field at its default.
TEST(Template, BadContentIsLoggedAndSkipped) {
    HeadlessHarness h;
    struct Case {
        const char* name;
        const char* json;
        const char* logged;
    };
    // The number case uses 1e300, which JSON accepts as a double but which lies far above the
    // largest float, about 3.4e38. The enum case gives 9, while the registered values are 0 and 1.
    const Case cases[] = {
        {"unknown type", R"({"components": [{"type": "Nope"}]})", "unknown component type"},
        {"unknown field", R"({"components": [{"type": "Panel", "colour": 1}]})",
         "has no field \"colour\""},
        {"wrong value type", R"({"components": [{"type": "Panel", "speed": "fast"}]})",
         "bad value for Panel.speed"},
        {"number past the float range", R"({"components": [{"type": "Panel", "speed": 1e300}]})",
         "bad value for Panel.speed"},
        {"enum number not listed", R"({"components": [{"type": "Panel", "mode": 9}]})",
         "bad value for Panel.mode"},
        {"reference not a path", R"({"components": [{"type": "Panel", "target": {"ref": 3}}]})",
         "bad value for Panel.target"},
        {"reference that leaves the template",
         R"({"components": [{"type": "Panel", "target": {"ref": "../../x"}}]})",
         "reference \"../../x\""},
        {"component without a type", R"({"components": [{"speed": 1}]})",
         "component without a type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a message left by an earlier case could satisfy the check; two cases
        // expect the same Panel.speed text.
        h.Log().Clear();
        auto tree = Template::Build(nlohmann::json::parse(c.json), TestRegistry(), "t");
        ASSERT_NE(tree, nullptr);
        EXPECT_TRUE(h.Log().Contains(c.logged)) << h.Log().Text();
        // The cases with an unknown or absent type create no Panel, so there is nothing further to
        // check for them. The others check all three defaults, whichever field was bad.
        if (auto* p = tree->GetComponent<Panel>()) {
            EXPECT_FLOAT_EQ(p->speed, 1.0f);  // the default stays
            EXPECT_EQ(p->mode, Panel::Mode::Quiet);
            EXPECT_EQ(p->target.Get(), nullptr);
        }
    }
    // Parse refuses the whole text when the root is an array or the JSON is broken, unlike the
    // cases above, where a bad part is skipped and the rest is built.
    EXPECT_EQ(Template::Parse("[1, 2]", "t"), nullptr);
    EXPECT_EQ(Template::Parse("{broken", "t"), nullptr);
    // Nesting past the limit drops the deeper children instead of recursing without end.
    std::string deep;
    // Opens 200 objects, puts an empty one in the middle and closes them all, which gives 201
    // levels. Each opening leaves an array and an object open, hence "]}" for each closing.
    for (int i = 0; i < 200; ++i) deep += R"({"name": "n", "children": [)";
    deep += "{}";
    for (int i = 0; i < 200; ++i) deep += "]}";
    auto tree = Template::Build(nlohmann::json::parse(deep), TestRegistry(), "deep");
    EXPECT_TRUE(h.Log().Contains("nesting deeper than"));
}

TEST(Resources, LoadByPathWithoutExtension) {
    HeadlessHarness h;
    const auto root = h.DataDir() / "res";
    std::filesystem::create_directories(root / "config");
    std::filesystem::create_directories(root / "prefabs");
    std::ofstream(root / "config" / "SpellData.txt") << "a,b\n";
    std::ofstream(root / "prefabs" / "Toast.json") << R"({"name": "Toast"})";
    // Roots and cache are shared by the whole process, so the old roots are kept here and put back
    // at the end for later tests.
    const std::vector<std::string> savedRoots = Resources::Roots();
    Resources::SetRoots({root.string()});
    // Drops whatever was loaded under the former roots, so the loads below have to read the files
    // just written.
    Resources::ClearCache();

    auto text = Resources::Load<TextResource>("config/SpellData");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "a,b\n");
    EXPECT_EQ(Resources::Load<TextResource>("config/SpellData"), text);  // cached and shared
    auto tpl = Template::Load("prefabs/Toast");
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(tpl->Path(), "prefabs/Toast");

    // The second path would lead back to the existing SpellData file if ".." were followed, so a
    // null result shows that the path itself is refused. Each refusal must also leave a RESOURCES
    // line in the log.
    for (const char* path :
         {"config/Nope", "../res/config/SpellData", "/etc/passwd", "config\\SpellData", ""}) {
        SCOPED_TRACE(path);
        h.Log().Clear();
        EXPECT_EQ(Resources::Load<TextResource>(path), nullptr);
        EXPECT_TRUE(h.Log().Contains("RESOURCES")) << h.Log().Text();
    }
    Resources::SetRoots(savedRoots);
    Resources::ClearCache();
}

}  // namespace
}  // namespace engine
