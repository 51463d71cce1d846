/*
 * Exercises the scene object tree: lookup, sibling order, reparenting, transforms, cloning,
 * component queries and messages. The scene tests build a small tree in their own HeadlessHarness
 * and then compare the returned pointers, names or vectors. Order is checked by flattening object
 * lists with names, and float results go through near. The component types declared between the
 * tests act as probes: they record what they saw in a hook, or carry an id that tells instances
 * apart.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/CloneMap.h"
#include "engine/testing/HeadlessHarness.h"

namespace {

using engine::HeadlessHarness;
using engine::Ref;
using engine::SceneObject;

// Keeps the order of the input, so one vector comparison checks both membership and sibling order,
// and a failure prints readable names instead of addresses.
std::vector<std::string> names(const std::vector<SceneObject*>& objs) {
    std::vector<std::string> out;
    for (auto* o : objs) out.push_back(o->Name());
    return out;
}

// Compares per component, and all three must differ by less than eps. It is not a distance check.
bool near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    return glm::all(glm::epsilonEqual(a, b, eps));
}

TEST(Hierarchy, FindByNamePathAndTag) {
    HeadlessHarness h;
    auto& s = h.GetScene();
    // The tree is MainPanel > low > {MenuPanel, Hidden}, with Other as a second root. Only Hidden
    // is switched off.
    SceneObject* main = s.CreateObject("MainPanel");
    SceneObject* low = s.CreateObject("low", main);
    SceneObject* menu = s.CreateObject("MenuPanel", low);
    SceneObject* hidden = s.CreateObject("Hidden", low);
    hidden->SetActive(false);
    menu->SetTag("ModelBody");
    s.CreateObject("Other")->SetTag("ModelBody");

    EXPECT_EQ(main->Find("low/MenuPanel"), menu);
    // Empty path segments are skipped, so doubled and trailing slashes reach the same object.
    EXPECT_EQ(main->Find("low//MenuPanel/"), menu);
    EXPECT_EQ(main->Find("low/Nope"), nullptr);
    // With no segment to descend into, the search ends where it started.
    EXPECT_EQ(main->Find(""), main);
    EXPECT_EQ(main->Find("low/Hidden"), hidden);  // paths see inactive objects
    // A bare name matches at any depth, while a name with slashes is walked down from a root. A
    // leading slash changes nothing.
    EXPECT_EQ(s.FindObject("MenuPanel"), menu);
    EXPECT_EQ(s.FindObject("MainPanel/low/MenuPanel"), menu);
    EXPECT_EQ(s.FindObject("/MainPanel/low/MenuPanel"), menu);
    // The scene-wide search leaves out inactive objects, even by full path, unless the second
    // argument is true.
    EXPECT_EQ(s.FindObject("MainPanel/low/Hidden"), nullptr);
    EXPECT_EQ(s.FindObject("Hidden"), nullptr);
    EXPECT_EQ(s.FindObject("Hidden", true), hidden);
    // Two objects carry this tag. The single lookup returns the one that comes first in the list
    // version below.
    EXPECT_EQ(s.FindWithTag("ModelBody"), menu);
    EXPECT_EQ(names(s.FindObjectsWithTag("ModelBody")),
              (std::vector<std::string>{"MenuPanel", "Other"}));
    // Takes a bare name and looks below the direct children: Hidden is a grandchild of main.
    EXPECT_EQ(main->FindInDescendants("Hidden"), hidden);
    EXPECT_EQ(menu->Path(), "MainPanel/low/MenuPanel");
}

TEST(Hierarchy, SiblingOrderAndReparenting) {
    HeadlessHarness h;
    auto& s = h.GetScene();
    SceneObject* p = s.CreateObject("p");
    SceneObject* a = s.CreateObject("a", p);
    SceneObject* b = s.CreateObject("b", p);
    SceneObject* c = s.CreateObject("c", p);
    c->SetAsFirstSibling();
    EXPECT_EQ(names(p->Children()), (std::vector<std::string>{"c", "a", "b"}));
    // An index past the end is clamped to the last place: {c, a, b} becomes {c, b, a}, and b
    // slides from index 2 to 1.
    a->SetSiblingIndex(99);
    EXPECT_EQ(names(p->Children()), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(b->SiblingIndex(), 1);

    // Cycles are refused.
    EXPECT_FALSE(p->SetParent(a));
    // A refused move returns false and leaves the old parent in place.
    EXPECT_FALSE(a->SetParent(a));
    EXPECT_EQ(a->Parent(), p);

    // Moving to the root list and back.
    EXPECT_TRUE(b->SetParent(nullptr));
    EXPECT_EQ(names(s.Roots()), (std::vector<std::string>{"p", "b"}));
    EXPECT_TRUE(b->SetParent(a));
    // IsChildOf holds for any ancestor: b now sits under a, so p is its grandparent.
    EXPECT_TRUE(b->IsChildOf(*p));
    EXPECT_EQ(s.RootCount(), 1u);

    // Moving under an inactive parent deactivates in hierarchy.
    SceneObject* off = s.CreateObject("off");
    off->SetActive(false);
    b->SetParent(off);
    // ActiveSelf is the object's own flag and survives the move. ActiveInHierarchy also needs the
    // ancestors to be active.
    EXPECT_TRUE(b->ActiveSelf());
    EXPECT_FALSE(b->ActiveInHierarchy());
}

TEST(Transform, WorldValuesFollowTheParentChain) {
    HeadlessHarness h;
    auto& s = h.GetScene();
    SceneObject* parent = s.CreateObject("parent");
    SceneObject* child = s.CreateObject("child", parent);
    auto& pt = parent->GetTransform();
    auto& ct = child->GetTransform();
    pt.SetLocalPosition({10, 0, 0});
    pt.SetLocalEulerAngles({0, 90, 0});
    pt.SetLocalScale({2, 2, 2});
    // One unit along the parent's +Z is doubled by the scale, turned onto world +X by the yaw and
    // added to the parent's x: 10 + 2 = 12.
    ct.SetLocalPosition({0, 0, 1});
    // Parent yaw 90: its +Z points along world +X; scale 2.
    EXPECT_TRUE(near(ct.Position(), {12, 0, 0}));
    EXPECT_TRUE(near(ct.Forward(), {1, 0, 0}));
    EXPECT_TRUE(near(ct.LossyScale(), {2, 2, 2}));
    // Mapping the child's own world position back must give its origin, which needs translation,
    // rotation and scale all undone.
    EXPECT_TRUE(near(ct.InverseTransformPoint(ct.Position()), {0, 0, 0}));

    // The cache follows a change of an ancestor.
    pt.SetLocalPosition({0, 5, 0});
    // Only the parent was written. The child's turned and scaled offset is still {2, 0, 0}, added
    // to {0, 5, 0}.
    EXPECT_TRUE(near(ct.Position(), {2, 5, 0}));

    // Reparenting keeps the world placement when asked to, else the local one.
    SceneObject* other = s.CreateObject("other");
    other->GetTransform().SetLocalPosition({0, 0, -3});
    // The new parent has no rotation or scale, so the child's locals must absorb the old parent's.
    // The local position becomes {2, 5, 0} - {0, 0, -3} = {2, 5, 3}.
    child->SetParent(other, true);
    EXPECT_TRUE(near(ct.Position(), {2, 5, 0}));
    EXPECT_TRUE(near(ct.Forward(), {1, 0, 0}));
    EXPECT_TRUE(near(ct.LossyScale(), {2, 2, 2}));
    // With false the locals stay as the previous move left them, so {2, 5, 3} is expected here and
    // the world position changes instead.
    child->SetParent(parent, false);
    EXPECT_TRUE(near(ct.LocalPosition(), {2, 5, 3}, 1e-3f));

    // This is a world position under a turned and scaled parent, so it has to be converted to a
    // local one before it can read back unchanged.
    ct.SetPosition({1, 2, 3});
    EXPECT_TRUE(near(ct.Position(), {1, 2, 3}));
}

// Compares rotations, not angle triples, because different triples can mean the same rotation: a
// pitch of 350 equals one of -10. The cases include a pitch of 89, close to where yaw and roll
// stop being separable.
TEST(Transform, EulerAnglesRoundTrip) {
    const glm::vec3 cases[] = {{0, 0, 0},    {30, 0, 0},   {0, 45, 0}, {0, 0, 60},
                               {10, 20, 30}, {350, 10, 5}, {89, 0, 0}, {45, 180, 270}};
    for (const glm::vec3& e : cases) {
        const glm::quat q = engine::QuatFromEuler(e);
        const glm::quat back = engine::QuatFromEuler(engine::EulerFromQuat(q));
        // Same rotation (q and -q are the same).
        EXPECT_NEAR(std::fabs(glm::dot(q, back)), 1.0f, 1e-4f) << e.x << "," << e.y << "," << e.z;
    }
    // Z first, then X, then Y: pitch 90 turns +Z down to -Y; the yaw after it spins about Y.
    const glm::vec3 fwd = engine::QuatFromEuler({90, 90, 0}) * glm::vec3(0, 0, 1);
    // The pitch leaves the vector on the yaw axis, so the yaw cannot move it. With the yaw first,
    // +Z would go to +X and the pitch about X would leave it at {1, 0, 0}.
    EXPECT_TRUE(near(fwd, {0, -1, 0}));
    EXPECT_TRUE(near(engine::EulerFromQuat(engine::QuatFromEuler({10, 20, 30})), {10, 20, 30}));
}

TEST(Transform, LookAtPointsForwardAtTheTarget) {
    HeadlessHarness h;
    auto& t = h.CreateObject("cam")->GetTransform();
    t.SetPosition({0, 0, -10});
    // The target differs from the camera only in x, so the view direction is +X and up can stay
    // +Y.
    t.LookAt({5, 0, -10});
    EXPECT_TRUE(near(t.Forward(), {1, 0, 0}));
    EXPECT_TRUE(near(t.Up(), {0, 1, 0}));
    // The direction is now parallel to the +Y up axis, which therefore cannot settle the roll.
    // Only Forward is checked.
    t.LookAt({0, 10, -10});  // straight up: still a valid rotation
    EXPECT_TRUE(near(t.Forward(), {0, 1, 0}));
}

// Stores what Awake could see, so the clone test can tell whether fields and children were copied
// before or after Awake ran.
struct Target : engine::Component {
    ORVELLA_COMPONENT(Target)
public:
    int value = 0;
    Ref<SceneObject> link;
    Ref<SceneObject> outside;
    int awakeSawValue = -1;
    bool awakeSawChild = false;

protected:
    void Awake() override {
        awakeSawValue = value;
        awakeSawChild = GetSceneObject().ChildCount() > 0;
    }
    // Both refs take the same route: Remap swaps a target inside the cloned tree for its copy and
    // returns one outside the tree unchanged. The component need not know which case applies.
    void OnCloned(const engine::CloneMap& map) override {
        link = map.Remap(link);
        outside = map.Remap(outside);
    }
};

// Declaring the copy constructor, even as deleted, suppresses the implicit default one, so that
// has to be spelled out for AddComponent.
struct NotCopyable : engine::Component {
    NotCopyable() = default;
    NotCopyable(const NotCopyable&) = delete;
};

TEST(Instantiate, CopiesTheTreeWithComponentsAndRemapsInnerRefs) {
    HeadlessHarness h;
    auto& s = h.GetScene();
    SceneObject* elsewhere = s.CreateObject("elsewhere");
    SceneObject* tmpl = s.CreateObject("Item");
    tmpl->SetTag("ModelBody");
    tmpl->SetLayer(5);
    tmpl->GetTransform().SetLocalPosition({1, 2, 3});
    SceneObject* icon = s.CreateObject("icon", tmpl);
    icon->SetActive(false);
    auto* target = tmpl->AddComponent<Target>();
    target->value = 42;
    target->link = icon;
    target->outside = elsewhere;
    tmpl->AddComponent<NotCopyable>();

    // The new parent is also the target of the outside ref. It is not part of the cloned tree, so
    // the ref must keep pointing at it.
    SceneObject* copy = s.Instantiate(*tmpl, elsewhere);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), elsewhere);
    EXPECT_EQ(copy->Name(), "Item");
    EXPECT_EQ(copy->Tag(), "ModelBody");
    EXPECT_EQ(copy->Layer(), 5);
    EXPECT_TRUE(near(copy->GetTransform().LocalPosition(), {1, 2, 3}));
    SceneObject* copiedIcon = copy->Find("icon");
    ASSERT_NE(copiedIcon, nullptr);
    EXPECT_FALSE(copiedIcon->ActiveSelf());

    auto* t2 = copy->GetComponent<Target>();
    ASSERT_NE(t2, nullptr);
    EXPECT_NE(t2, target);
    EXPECT_EQ(t2->value, 42);
    EXPECT_EQ(t2->awakeSawValue, 42);  // fields and children in place before Awake
    EXPECT_TRUE(t2->awakeSawChild);
    EXPECT_EQ(t2->link.Get(), copiedIcon);
    EXPECT_EQ(t2->outside.Get(), elsewhere);
    EXPECT_EQ(target->link.Get(), icon);  // the original is untouched
    // One component that cannot be copied does not fail the clone: it is left out and the log says
    // so.
    EXPECT_EQ(copy->GetComponent<NotCopyable>(), nullptr);
    EXPECT_TRUE(h.Log().Contains("cannot be copied"));

    // Destroying the original leaves the copy working.
    tmpl->Destroy();
    // Destroy waits for the end of the frame. After this step, a link still aimed at the original
    // icon would read as empty.
    h.Step();
    EXPECT_EQ(t2->link.Get(), copiedIcon);
}

// Adds a field and a hook counter to Transform, to show that replacing and cloning keep the
// derived type and its data.
struct Wide : engine::Transform {
    ORVELLA_COMPONENT(Wide)
public:
    glm::vec2 size{100, 50};
    int changes = 0;

protected:
    void OnTransformChanged() override { ++changes; }
};

TEST(Transform, ReplacedBySubclassKeepsLocalsHierarchyAndClones) {
    HeadlessHarness h;
    auto& s = h.GetScene();
    SceneObject* o = s.CreateObject("ui");
    SceneObject* child = s.CreateObject("child", o);
    o->GetTransform().SetLocalPosition({4, 5, 6});
    // Held as a Ref because the replacement destroys this transform. The Ref reads as empty
    // straight afterwards, without a frame step.
    Ref<engine::Transform> old = &o->GetTransform();
    Wide& w = o->ReplaceTransform<Wide>();
    EXPECT_FALSE(old);
    EXPECT_EQ(&o->GetTransform(), &w);
    EXPECT_EQ(o->GetComponent<Wide>(), &w);
    EXPECT_EQ(o->GetComponent<engine::Transform>(), &w);
    EXPECT_TRUE(near(w.LocalPosition(), {4, 5, 6}));
    // Children must be linked to the new transform, or their world values would follow one that is
    // gone.
    EXPECT_EQ(child->GetTransform().Parent(), &w);
    w.SetLocalScale({2, 2, 2});
    // Exactly one: the scale change counts, while carrying the locals over during the replacement
    // did not call the hook.
    EXPECT_EQ(w.changes, 1);
    // Differs from the default {100, 50}, so a clone that was built afresh instead of copied would
    // be noticed.
    w.size = {7, 8};
    SceneObject* copy = s.Instantiate(*o);
    auto* cw = copy->GetComponent<Wide>();
    ASSERT_NE(cw, nullptr);
    EXPECT_EQ(cw->size, glm::vec2(7, 8));
    EXPECT_EQ(o->GetComponentByTypeName("Wide"), &w);
}

struct Marker : engine::Component {
    ORVELLA_COMPONENT(Marker)
public:
    int id = 0;
};

TEST(Components, LookupsOnChildrenAndParents) {
    HeadlessHarness h;
    auto& s = h.GetScene();
    SceneObject* root = s.CreateObject("root");
    SceneObject* a = s.CreateObject("a", root);
    SceneObject* off = s.CreateObject("off", root);
    SceneObject* deep = s.CreateObject("deep", a);
    // The ids end up as root 0, off 1 and deep 2 and 3, with off the only inactive object.
    off->SetActive(false);
    off->AddComponent<Marker>()->id = 1;
    deep->AddComponent<Marker>()->id = 2;
    deep->AddComponent<Marker>()->id = 3;
    root->AddComponent<Marker>()->id = 0;

    EXPECT_EQ(root->GetComponent<Marker>()->id, 0);
    // The object a has no Marker itself, so the search goes down to deep and returns the one added
    // first.
    EXPECT_EQ(a->GetComponentInChildren<Marker>()->id, 2);
    // The inactive filter covers the starting object too, so off does not find its own Marker
    // without the true argument.
    EXPECT_EQ(off->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(off->GetComponentInChildren<Marker>(true)->id, 1);
    EXPECT_EQ(deep->GetComponents<Marker>().size(), 2u);
    // Counts 0, 2 and 3; including inactive objects adds 1.
    EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 3u);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(true).size(), 4u);
    EXPECT_EQ(a->GetComponentInParent<Marker>()->id, 0);
    EXPECT_EQ(s.FindObjectsOfType<Marker>().size(), 3u);
    EXPECT_EQ(s.FindObjectOfType<Marker>()->id, 0);
    EXPECT_EQ(deep->GetComponentByTypeName("Marker")->TypeName(), "Marker");
    EXPECT_EQ(deep->GetComponentByTypeName("Nope"), nullptr);
}

TEST(Components, SendMessageCallsNamedMethodsOnTheObject) {
    HeadlessHarness h;
    SceneObject* o = h.CreateObject("AndroidManager");
    std::vector<std::string> got;
    auto* m1 = o->AddComponent<Marker>();
    auto* m2 = o->AddComponent<Marker>();
    m1->RegisterMethod("OnNLUResult",
                       [&](std::string_view t) { got.push_back(fmt::format("1:{}", t)); });
    m2->RegisterMethod("OnNLUResult",
                       [&](std::string_view t) { got.push_back(fmt::format("2:{}", t)); });
    // A handler without a parameter can still be reached by a message that carries text; the text
    // is dropped.
    m2->RegisterMethod("Ping", [&] { got.push_back("ping"); });
    m2->SetEnabled(false);  // disabled components still receive messages
    // Every component that registered the name is called, in the order the components were added.
    // The result tells whether there was a receiver.
    EXPECT_TRUE(o->SendMessage("OnNLUResult", "open"));
    EXPECT_TRUE(o->SendMessage("Ping", "ignored"));
    EXPECT_FALSE(o->SendMessage("Missing"));
    EXPECT_EQ(got, (std::vector<std::string>{"1:open", "2:open", "ping"}));
    EXPECT_TRUE(h.Log().Contains("SendMessage 'Missing' has no receiver"));
}

}  // namespace
