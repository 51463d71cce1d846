/*
 * Puts copies of templates or existing objects into the scene and wires click actions to buttons.
 * The AddChild overloads differ in where the detached copy comes from and all end in attach, which
 * finds it an owner first and then adjusts its transform, active flag and size. The helpers that
 * take an object look up its Button and pass on to the Button overload, so an object without one
 * costs a warning and nothing more.
 */
#include "engine/ui/UiUtils.h"

#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {
namespace {

// Owns `tree` until a parent or the active scene takes it; with neither at hand the copy is
// destroyed along with the parameter. An empty `tree` gives nullptr with no log line from here.
SceneObject* attach(std::unique_ptr<SceneObject> tree, SceneObject* parent, bool notResetSizeDelta,
                    bool resetTransform) {
    if (!tree) {
        return nullptr;
    }
    // Ownership moves away in the calls below, so the object is reached through the reference they
    // return and `tree` must not be read after them.
    SceneObject* obj = nullptr;
    if (parent != nullptr) {
        obj = &parent->AddChild(std::move(tree), false);
    } else if (Scene* scene = Scene::Active()) {
        obj = &scene->AddRoot(std::move(tree));
    } else {
        Log::Warn("UI: no scene to attach {} to", tree->Name());
        return nullptr;
    }
    if (!resetTransform) {
        obj->GetTransform().ResetLocal();
    }
    // An object that is already active gets no second SetActive call.
    if (!obj->ActiveSelf()) {
        obj->SetActive(true);
    }
    if (!notResetSizeDelta) {
        // An object with a plain transform fails the cast and is left as it is.
        if (auto* rt = dynamic_cast<RectTransform*>(&obj->GetTransform())) {
            rt->SetSizeDelta({1.0f, 1.0f});
        }
    }
    return obj;
}

Button* buttonOf(SceneObject& object) {
    auto* b = object.GetComponent<Button>();
    if (b == nullptr) {
        Log::Warn("UI: {} has no Button", object.Path());
    }
    return b;
}

}  // namespace

SceneObject* AddChild(const Template& tpl, SceneObject* parent, bool notResetSizeDelta,
                      bool resetTransform) {
    return attach(tpl.Instantiate(), parent, notResetSizeDelta, resetTransform);
}

SceneObject* AddChild(std::string_view templatePath, SceneObject* parent, bool notResetSizeDelta,
                      bool resetTransform) {
    auto tpl = Template::Load(templatePath);
    if (!tpl) {
        Log::Warn("UI: template {} is missing", templatePath);
        return nullptr;
    }
    return AddChild(*tpl, parent, notResetSizeDelta, resetTransform);
}

SceneObject* AddChild(const SceneObject& original, SceneObject* parent, bool notResetSizeDelta,
                      bool resetTransform) {
    return attach(Scene::CloneDetached(original), parent, notResetSizeDelta, resetTransform);
}

ActionList<>::Id AddButtonListener(Button& button, std::function<void()> action,
                                   std::function<void()> before) {
    // The listener owns both functions, so whatever they capture by reference must outlive it.
    // Each is tested first because calling an empty std::function throws.
    return button.onClick.AddListener([action = std::move(action), before = std::move(before)] {
        if (before) {
            before();
        }
        if (action) {
            action();
        }
    });
}

ActionList<>::Id AddButtonListener(SceneObject& object, std::function<void()> action,
                                   std::function<void()> before) {
    Button* b = buttonOf(object);
    return b != nullptr ? AddButtonListener(*b, std::move(action), std::move(before)) : 0;
}

// Takes no id, so it cannot single out one listener; to replace an action, remove first and then
// add.
void RemoveButtonListener(Button& button) { button.onClick.RemoveAllListeners(); }

void RemoveButtonListener(SceneObject& object) {
    if (Button* b = buttonOf(object)) {
        RemoveButtonListener(*b);
    }
}

void RemoveButtonHighPress(Button& button) {
    button.spriteState.highlightedSprite = nullptr;
    button.RefreshState();
}

void RemoveButtonHighPress(SceneObject& object) {
    if (Button* b = buttonOf(object)) {
        RemoveButtonHighPress(*b);
    }
}

SceneObject* GetChildTransformByName(SceneObject* parent, std::string_view name) {
    return parent != nullptr ? parent->FindInDescendants(name, true) : nullptr;
}

}  // namespace engine::ui
