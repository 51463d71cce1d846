/*
 * Attaches a toast from its template to the main panel's high layer and then leaves its lifetime
 * to two chained tweens: completing the fade-in starts the fade-out, and completing that destroys
 * the object. Both handlers hold Refs, so if the toast is destroyed early the chain ends without
 * touching it.
 */
#include "src/app/Toast.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiUtils.h"
#include "src/app/MainPanel.h"

namespace orvella {

engine::SceneObject* Toast::Show(const std::string& text) {
    engine::Log::Info("TOAST: {}", text);
    MainPanel* main = MainPanel::Find();
    engine::SceneObject* high = main != nullptr ? main->GetHighPanel() : nullptr;
    if (high == nullptr) {
        return nullptr;
    }
    engine::SceneObject* toast = engine::ui::AddChild(TEMPLATE_PATH, high);
    if (toast == nullptr) {
        return nullptr;
    }
    engine::SceneObject* bg = toast->Find("bg");
    if (bg == nullptr) {
        engine::Log::Warn("TOAST: template has no bg");
        // The copy is already attached, and without a fade nothing would remove it later.
        toast->Destroy();
        return nullptr;
    }
    if (engine::SceneObject* label = bg->Find("Text")) {
        if (auto* t = label->GetComponent<engine::Text>()) {
            t->SetText(text);
        }
    }
    auto* group = bg->GetComponent<engine::CanvasGroup>();
    // A group added here starts at alpha 0; one from the template keeps its own alpha.
    if (group == nullptr) {
        group = bg->AddComponent<engine::CanvasGroup>();
        group->alpha = 0.0f;
    }
    engine::Ref<engine::SceneObject> self(toast);
    engine::Ref<engine::CanvasGroup> fading(group);
    engine::DoFade(*group, 1.0f, FADE_IN).SetEase(engine::Ease::Linear).OnComplete([self, fading] {
        engine::CanvasGroup* g = fading.Get();
        if (g == nullptr) {
            return;
        }
        engine::DoFade(*g, 0.0f, FADE_OUT).SetEase(engine::Ease::InCirc).OnComplete([self] {
            if (engine::SceneObject* o = self.Get()) {
                o->Destroy();
            }
        });
    });
    // A caller that keeps this pointer beyond the fades needs a Ref.
    return toast;
}

}  // namespace orvella
