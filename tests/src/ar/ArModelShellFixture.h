// The AR model screen on the app shell with the animal cards' content on the device: entry "2"
// (type 1) with three models in "ar/animalcards/" — "1" a panda of table size 2, "2" a dinosaur
// that follows the camera on its card (not in the column), "3" an elephant — each a glTF ball
// with an idle loop "daiji" and three 0.5 s animations, 0.3 s name and intro clips, and a target
// list of three cards. The camera films either one card or an empty table, as the test says,
// and the real tracker finds and loses the card.
#pragma once

#include <atomic>
#include <string>

#include "ContentShellFixture.h"
#include "src/ar/ARModelPanel.h"

namespace orvella::testing {

class ArModelShellFixture : public ContentShellFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The AR screen of entry "2" once open (a failure and none otherwise).
    ARModelPanel* Open();
    // Puts card `name` in front of the camera, or none; answers when the tracker saw it happen.
    bool ShowCard(const std::string& name);
    bool HideCard();

    // The type SetUp gives entry "2": 1 printed cards, 2 colouring pages (magic painting). Set
    // before SetUp runs.
    int entryType = 1;
    // The card the camera films ("" for the empty table), read on the camera's thread.
    std::atomic<int> cardInView{-1};
    ARModelPanel* panel = nullptr;
};

}  // namespace orvella::testing
