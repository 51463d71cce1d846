// Helpers every screen uses, in their engine form; the app's MyUtils forwards to these.
#pragma once

#include <functional>
#include <string_view>

#include "engine/ui/UiEvents.h"

namespace engine {

class Button;
class Template;
class SceneObject;

namespace ui {

// Attaches a template under `parent` (nullptr: a root of the active scene): the copy becomes
// the parent's last child without keeping its world position and is activated. Unless
// `resetTransform` is set, its local position goes to zero, its scale to one and its rotation
// to none; unless `notResetSizeDelta` is set, a rect transform's size delta becomes (1, 1).
// Answers the new object, or nullptr (logged) when the template is missing.
SceneObject* AddChild(const Template& tpl, SceneObject* parent, bool notResetSizeDelta = false,
                      bool resetTransform = false);
SceneObject* AddChild(std::string_view templatePath, SceneObject* parent,
                      bool notResetSizeDelta = false, bool resetTransform = false);
// The same for a copy of an object already in the scene.
SceneObject* AddChild(const SceneObject& original, SceneObject* parent,
                      bool notResetSizeDelta = false, bool resetTransform = false);

// Adds a click action; `before` (the click sound) runs first when given.
ActionList<>::Id AddButtonListener(Button& button, std::function<void()> action,
                                   std::function<void()> before = {});
// The button on `object` (logged and 0 when it has none).
ActionList<>::Id AddButtonListener(SceneObject& object, std::function<void()> action,
                                   std::function<void()> before = {});
void RemoveButtonListener(Button& button);
void RemoveButtonListener(SceneObject& object);
// Clears the highlighted picture of the button's sprite swap, so touch builds do not leave a
// button looking highlighted after a tap.
void RemoveButtonHighPress(Button& button);
void RemoveButtonHighPress(SceneObject& object);

// The first object named `name` at any depth below and including `parent`, or nullptr.
SceneObject* GetChildTransformByName(SceneObject* parent, std::string_view name);

}  // namespace ui
}  // namespace engine
