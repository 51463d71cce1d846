// A horizontal scroll view for the list widget tests: a 400 × 100 viewport at (100, 100) of a
// 1280 × 720 canvas, with a content of `count` items of 100 × 100 side by side from its left edge
// (item i's centre at x = 50 + 100 i in the content).
#pragma once

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/testing/HeadlessHarness.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace orvella::testing {

struct ListScene {
    engine::HeadlessHarness h;
    engine::SceneObject* view = nullptr;
    engine::ScrollRect* scroll = nullptr;
    engine::RectTransform* content = nullptr;
    std::vector<engine::SceneObject*> items;

    explicit ListScene(int count = 10) {
        using namespace engine::uitest;
        h.CreateWith<engine::EventSystem>("EventSystem");
        engine::SceneObject* canvas = MakeCanvas(h.GetScene(), "canvas");
        view = MakeBox(h.GetScene(), "view", canvas, {100, 100}, {400, 100});
        AddImage(view);
        engine::SceneObject* c = MakeRect(h.GetScene(), "content", view, {0, 1}, {0, 1}, {0, 0},
                                          {100.0f * count, 100}, {0, 1});
        content = static_cast<engine::RectTransform*>(&c->GetTransform());
        for (int i = 0; i < count; ++i) {
            engine::SceneObject* item =
                MakeRect(h.GetScene(), "item" + std::to_string(i), c, {0, 1}, {0, 1},
                         {50.0f + 100.0f * i, -50.0f}, {100, 100});
            AddImage(item);
            items.push_back(item);
        }
        scroll = view->AddComponent<engine::ScrollRect>();
        scroll->content = content;
        scroll->vertical = false;
        scroll->inertia = false;
        scroll->movementType = engine::ScrollRect::MovementType::Clamped;
    }

    // The item's centre in screen (canvas) coordinates.
    float ItemCentreX(int i) const {
        return static_cast<engine::RectTransform&>(items[i]->GetTransform()).WorldCenter().x;
    }
    float ViewCentreX() const {
        return static_cast<engine::RectTransform&>(view->GetTransform()).WorldCenter().x;
    }
};

}  // namespace orvella::testing
