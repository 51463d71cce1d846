/*
 * Asks for the size of each package behind a download mark and shows the total in the mark's
 * "size" label. The label is hidden first and appears only after the last answer, provided that
 * all sizes are known and the label still exists. The requests share one SizeSum, which their
 * callbacks keep alive.
 */
#include "src/course/PackageSizeMark.h"

#include <cassert>
#include <cstdint>
#include <memory>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "src/update/NetServices.h"
#include "src/update/PackageSizes.h"

namespace orvella {

namespace {

// The answers for one mark's packages, added up as they arrive.
struct SizeSum {
    size_t waiting = 0;
    int64_t totalKB = 0;
    bool unknown = false;
};

}  // namespace

void ShowPackageSize(engine::SceneObject& mark, const std::string& dirPath,
                     std::function<bool()> stillShown) {
    ShowPackageSize(mark, std::vector<std::string>{dirPath}, std::move(stillShown));
}

void ShowPackageSize(engine::SceneObject& mark, const std::vector<std::string>& dirPaths,
                     std::function<bool()> stillShown) {
    assert(!dirPaths.empty());
    engine::SceneObject* label = mark.Find("size");
    engine::SceneObject* textObject = label != nullptr ? label->Find("Text") : nullptr;
    engine::Text* text = textObject != nullptr ? textObject->GetComponent<engine::Text>() : nullptr;
    NetServices* services = NetServices::Instance();
    if (text == nullptr || services == nullptr || dirPaths.empty()) {
        return;
    }
    label->SetActive(false);  // until this card's sizes are known: never another card's
    auto sum = std::make_shared<SizeSum>();
    // The full count is set before the first request. Counting up inside the loop would let an
    // answer that comes at once reach zero and show a partial sum.
    sum->waiting = dirPaths.size();
    engine::Ref<engine::SceneObject> labelRef(label);
    engine::Ref<engine::Text> textRef(text);
    for (const std::string& dirPath : dirPaths) {
        services->Sizes().Request(dirPath, [sum, labelRef, textRef, stillShown](int64_t sizeKB) {
            if (sizeKB < 0) {
                sum->unknown = true;
            } else {
                sum->totalKB += sizeKB;
            }
            // Answers of 300 and 500 show the text for 800 KB. With 300 and -1 the label stays
            // hidden, since a partial sum would understate the download. The order of the answers
            // does not matter.
            if (--sum->waiting > 0 || sum->unknown) return;
            engine::SceneObject* shownLabel = labelRef.Get();
            engine::Text* shown = textRef.Get();
            if (shownLabel == nullptr || shown == nullptr || (stillShown && !stillShown())) return;
            shown->SetText(FormatPackageSize(sum->totalKB));
            shownLabel->SetActive(true);
        });
    }
}

}  // namespace orvella
