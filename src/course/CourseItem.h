// CourseItem: one card of the course carousel. The card template ("item") has the children
// "Button" (the card picture, pressed to choose), "Text" (the title, shown only on the centred
// card), "lock" (not yet published) and "download" (the package is not on the device).
//
// Init does its child look-ups and wires the click listener once per card object (the list
// reuses cards), then shows the course: pictures "normal_" + id and "select_" + id from the atlas
// bundle, the course's Chinese name, the marks.
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/assets/Sprite.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class AssetBundle;
class Button;
class SceneObject;
class Text;
}  // namespace engine

namespace orvella {

class CourseItem : public engine::Component {
    ORVELLA_COMPONENT(CourseItem)

public:
    using Callback = std::function<void(const std::string& courseId, int index)>;

    CourseItem() = default;
    // A copy is a card not yet set up; its look-ups point into its own hierarchy.
    CourseItem(const CourseItem& other);

    std::string CourseId;
    int Index = 0;

    void Init(const std::string& courseId, int index,
              const std::shared_ptr<engine::AssetBundle>& atlesAb, Callback callback);
    // The centred card: select picture at its native size, title shown.
    void SelectItem();
    // A side card: normal picture at its native size, title hidden.
    void LostItem();
    // The "lock" and "download" marks from the course record and the package on the device; a
    // shown "download" mark carries the package's size from the server ("download/size/Text").
    void SetDownload();

    bool IsSelected() const { return _bSelected; }

private:
    void findChildren();
    void showSprite(const engine::SpritePtr& sprite);

    engine::Ref<engine::Button> _button;
    engine::Ref<engine::Text> _title;
    engine::SpritePtr _spNormal;
    engine::SpritePtr _spSelect;
    Callback _callback;
    bool _inited = false;
    bool _bSelected = false;
};

}  // namespace orvella
