// PlanetShowState: what the model screen asks of the planet size show, whose panel lives in a
// module above this one and is attached by type name. While a show runs its bodies and camera
// are in flight, so the screen ignores the planet and relation buttons until it ends.
//
// Main thread only.
#pragma once

namespace orvella {

class PlanetShowState {
public:
    virtual ~PlanetShowState() = default;

    // A show runs: from its start until the last step of its sequence, or until it is stopped.
    virtual bool IsShowRunning() const = 0;
};

}  // namespace orvella
