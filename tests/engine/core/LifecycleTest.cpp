#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "engine/testing/HeadlessHarness.h"

namespace {

using engine::Component;
using engine::HeadlessHarness;
using engine::Ref;
using engine::SceneObject;

// Appends "<name>:<hook>" to a shared log for every lifecycle call.
struct Hooks : Component {
    ORVELLA_COMPONENT(Hooks)
public:
    Hooks(std::vector<std::string>* log, std::string name) : _log(log), _name(std::move(name)) {}
    std::function<void()> onUpdate;

protected:
    void Awake() override { add("awake"); }
    void OnEnable() override { add("enable"); }
    void Start() override { add("start"); }
    void Update() override {
        add("update");
        if (onUpdate) onUpdate();
    }
    void OnDisable() override { add("disable"); }
    void OnDestroy() override { add("destroy"); }

private:
    void add(const char* hook) { _log->push_back(_name + ":" + hook); }
    std::vector<std::string>* _log;
    std::string _name;
};

using Log = std::vector<std::string>;

TEST(Lifecycle, AwakeWaitsForAnActiveObjectInTheScene) {
    Log log;  // before the harness: the scene's OnDestroy hooks write to it at the end
    HeadlessHarness h;
    SceneObject* parent = h.CreateObject("parent");
    parent->SetActive(false);
    SceneObject* child = h.CreateObject("child", parent);
    child->AddComponent<Hooks>(&log, "c");
    h.Step();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(child->ActiveInHierarchy());

    parent->SetActive(true);
    EXPECT_EQ(log, (Log{"c:awake", "c:enable"}));
    h.Step();
    EXPECT_EQ(log, (Log{"c:awake", "c:enable", "c:start", "c:update"}));

    // A detached tree: fields can be set before anything runs.
    auto tree = SceneObject::CreateDetached("tree");
    tree->AddComponent<Hooks>(&log, "t");
    log.clear();
    h.Step();
    EXPECT_EQ(log, (Log{"c:update"}));
    h.GetScene().AddRoot(std::move(tree));
    EXPECT_EQ(log, (Log{"c:update", "t:awake", "t:enable"}));
}

TEST(Lifecycle, EnableFlagsAndActiveFlagsDriveEnableDisableAndUpdates) {
    Log log;  // before the harness: the scene's OnDestroy hooks write to it at the end
    HeadlessHarness h;
    SceneObject* root = h.CreateObject("root");
    SceneObject* leaf = h.CreateObject("leaf", h.CreateObject("mid", root));
    auto* hooks = leaf->AddComponent<Hooks>(&log, "l");
    h.Step();
    log.clear();

    hooks->SetEnabled(false);
    h.Step();
    hooks->SetEnabled(true);
    root->SetActive(false);
    EXPECT_FALSE(leaf->ActiveInHierarchy());
    EXPECT_TRUE(leaf->ActiveSelf());
    h.Step();
    root->SetActive(true);
    h.Step();
    EXPECT_EQ(log, (Log{"l:disable", "l:enable", "l:disable", "l:enable", "l:update"}));
    // Start ran once only.
    EXPECT_EQ(std::count(log.begin(), log.end(), "l:start"), 0);
}

TEST(Lifecycle, ComponentAddedDuringUpdateStartsOnTheNextFrame) {
    Log log;  // before the harness: the scene's OnDestroy hooks write to it at the end
    HeadlessHarness h;
    SceneObject* o = h.CreateObject("o");
    auto* a = o->AddComponent<Hooks>(&log, "a");
    a->onUpdate = [&] {
        if (!o->GetComponentByTypeName("Hooks") || o->GetComponents<Hooks>().size() == 1) {
            o->AddComponent<Hooks>(&log, "b");
        }
    };
    h.Step();
    EXPECT_EQ(log, (Log{"a:awake", "a:enable", "a:start", "a:update", "b:awake", "b:enable"}));
    log.clear();
    h.Step();
    EXPECT_EQ(log, (Log{"b:start", "a:update", "b:update"}));
}

TEST(Destroy, IsDeferredToTheEndOfTheFrameAndEmptiesRefs) {
    Log log;  // before the harness: the scene's OnDestroy hooks write to it at the end
    HeadlessHarness h;
    SceneObject* root = h.CreateObject("root");
    SceneObject* child = h.CreateObject("child", root);
    auto* rootHooks = root->AddComponent<Hooks>(&log, "r");
    child->AddComponent<Hooks>(&log, "c");
    Ref<SceneObject> rootRef = root;
    Ref<SceneObject> childRef = child;
    Ref<Hooks> hooksRef = rootHooks;
    h.Step();
    log.clear();

    bool stillThereAfterDestroy = false;
    rootHooks->onUpdate = [&] {
        root->Destroy();
        root->Destroy();  // twice is harmless
        stillThereAfterDestroy = rootRef && childRef && child->IsDestroyPending();
    };
    h.Step();
    EXPECT_TRUE(stillThereAfterDestroy);
    // Both objects updated in the frame of the destroy, then parent-first hooks.
    EXPECT_EQ(log,
              (Log{"r:update", "c:update", "r:disable", "r:destroy", "c:disable", "c:destroy"}));
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(hooksRef);
    EXPECT_EQ(hooksRef.Get(), nullptr);
    EXPECT_EQ(h.GetScene().RootCount(), 0u);
    EXPECT_EQ(h.GetScene().UpdatableComponentCount(), 0u);
}

TEST(Destroy, ComponentAloneAndDestroysRequestedFromOnDestroy) {
    Log log;  // before the harness: the scene's OnDestroy hooks write to it at the end
    HeadlessHarness h;
    SceneObject* a = h.CreateObject("a");
    SceneObject* b = h.CreateObject("b");
    auto* ha = a->AddComponent<Hooks>(&log, "a");
    b->AddComponent<Hooks>(&log, "b");
    // a's destroy drags b along from inside OnDestroy; both go in the same frame.
    struct Chain : Component {
        SceneObject* next = nullptr;
        void OnDestroy() override {
            if (next) next->Destroy();
        }
    };
    a->AddComponent<Chain>()->next = b;
    h.Step();
    log.clear();

    Ref<Hooks> ref = ha;
    h.GetScene().Destroy(ha);
    h.Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(a->GetComponent<Hooks>(), nullptr);
    EXPECT_EQ(log, (Log{"a:update", "b:update", "a:disable", "a:destroy"}));

    Ref<SceneObject> rb = b;
    a->Destroy();
    h.Step();
    EXPECT_FALSE(rb);
    EXPECT_EQ(h.GetScene().RootCount(), 0u);
}

TEST(Destroy, AfterADelayOfGameTime) {
    Log log;
    engine::HeadlessHarness h;  // 1/60 s frames
    SceneObject* o = h.CreateObject("o");
    auto* c = h.CreateObject("c")->AddComponent<Hooks>(&log, "c");
    Ref<SceneObject> ro = o;
    Ref<Hooks> rc = c;
    h.GetScene().Destroy(o, 0.1f);
    h.GetScene().Destroy(c, 0.05f);
    h.Step(2);
    EXPECT_TRUE(ro && rc);
    h.Step(1);  // 0.05 s
    EXPECT_TRUE(ro);
    EXPECT_FALSE(rc);
    h.Step(2);
    EXPECT_TRUE(ro);
    h.Step(1);  // 0.1 s
    EXPECT_FALSE(ro);
}

TEST(Destroy, DestroyingAnotherObjectDuringUpdateIsSafe) {
    Log log;  // before the harness: the scene's OnDestroy hooks write to it at the end
    HeadlessHarness h;
    // Everyone destroys everyone while the update list is walked, and a new object appears.
    std::vector<SceneObject*> objs;
    for (int i = 0; i < 5; ++i) {
        objs.push_back(h.CreateObject(fmt::format("o{}", i)));
        objs.back()->AddComponent<Hooks>(&log, std::to_string(i));
    }
    objs[2]->GetComponent<Hooks>()->onUpdate = [&] {
        for (auto* o : objs) h.GetScene().DestroyImmediate(o == objs[2] ? nullptr : o);
        h.CreateObject("new")->AddComponent<Hooks>(&log, "n");
        objs[2]->Destroy();
    };
    h.Step();
    h.Step();
    EXPECT_EQ(h.GetScene().RootCount(), 1u);
    EXPECT_EQ(h.GetScene().Root(0)->Name(), "new");
    EXPECT_EQ(log.back(), "n:update");
}

}  // namespace

namespace {

struct Ordered : engine::Component {
    Ordered(std::vector<std::string>* log, std::string name, int order)
        : _log(log), _name(std::move(name)), _order(order) {}

protected:
    int ExecutionOrder() const override { return _order; }
    void Update() override { _log->push_back(_name); }

private:
    std::vector<std::string>* _log;
    std::string _name;
    int _order;
};

TEST(Lifecycle, ExecutionOrderComesFirstThenTheOrderOfJoining) {
    std::vector<std::string> log;
    engine::HeadlessHarness h;
    h.CreateObject("a")->AddComponent<Ordered>(&log, "a0", 0);
    h.CreateObject("b")->AddComponent<Ordered>(&log, "b0", 0);
    h.Step();
    // Joining later with a lower order still runs earlier.
    h.CreateObject("events")->AddComponent<Ordered>(&log, "events", -100);
    h.CreateObject("c")->AddComponent<Ordered>(&log, "late", 10);
    log.clear();
    h.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"events", "a0", "b0", "late"}));
}

}  // namespace
