#include "src/course/PackageSizeMark.h"

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "src/update/NetServices.h"
#include "src/update/PackageSizes.h"

namespace orvella {

void ShowPackageSize(engine::SceneObject& mark, const std::string& dirPath,
                     std::function<bool()> stillShown) {
    engine::SceneObject* label = mark.Find("size");
    engine::SceneObject* textObject = label != nullptr ? label->Find("Text") : nullptr;
    engine::Text* text = textObject != nullptr ? textObject->GetComponent<engine::Text>() : nullptr;
    NetServices* services = NetServices::Instance();
    if (text == nullptr || services == nullptr) {
        return;
    }
    label->SetActive(false);  // until this package's size is known: never another card's
    engine::Ref<engine::SceneObject> labelRef(label);
    engine::Ref<engine::Text> textRef(text);
    services->Sizes().Request(dirPath, [labelRef, textRef, stillShown](int64_t sizeKB) {
        engine::SceneObject* shownLabel = labelRef.Get();
        engine::Text* shown = textRef.Get();
        if (shownLabel == nullptr || shown == nullptr || sizeKB < 0 ||
            (stillShown && !stillShown())) {
            return;
        }
        shown->SetText(FormatPackageSize(sizeKB));
        shownLabel->SetActive(true);
    });
}

}  // namespace orvella
