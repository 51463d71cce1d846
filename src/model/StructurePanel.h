// StructurePanel: the picture of the current model's inner structure on a card in the middle
// of the model screen, with the spoken line "sounds/game/structure". The picture (a texture
// named by the model Id in the course's "atlas/structure/<Id>") is loaded once per model and
// shown again without loading while the model stays. Its "close" button only hides the card
// (the screen's structure state lasts until CloseAllFunctions); under remote control there is
// no close button and the up, down and back keys close it.
//
// On "CenterPanel/StructurePanel"; driven by method name (ShowStructure "<Id>", Close).
//
// Main thread only.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class RawImage;
}

namespace orvella {

class StructurePanel : public engine::Component {
    ORVELLA_COMPONENT(StructurePanel)

public:
    StructurePanel();
    StructurePanel(const StructurePanel& other);

    void ShowStructure(const std::string& id);
    void Close();

    const std::string& LoadedId() const { return _curId; }
    int Loads() const { return _loads; }

protected:
    void OnDestroy() override;

private:
    void registerMethods();
    void setUp();

    bool _bSetUp = false;
    engine::Ref<engine::RawImage> _rawImg;
    std::string _curId;
    std::string _curAbName;
    std::string _wantedId;  // the picture being loaded; a later request wins
    int _loads = 0;
};

}  // namespace orvella
