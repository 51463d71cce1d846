// Procedural figures: the animals, insects, dinosaurs, planets, foods, reference figures and
// background scenes of the demo courses. Every builder is deterministic and returns a Model whose
// root node is named by the asset name the app instantiates.
#pragma once

#include "tools/demo-content/Model.h"

#include <string>

namespace orvella {

// Animals course. kind: "panda", "lion", "elephant", "giraffe", "rabbit", "penguin".
Model BuildAnimal(const std::string& kind, const std::string& rootName);
// Insects course. kind: "butterfly", "dragonfly", "cicada", "mayfly", "ladybug".
Model BuildInsect(const std::string& kind, const std::string& rootName);
// Dinosaurs course. kind: "trex", "triceratops", "brachiosaurus", "stegosaurus", "ankylosaurus".
Model BuildDinosaur(const std::string& kind, const std::string& rootName);
// Plants course. kind: "sunflower", "cactus", "appletree".
Model BuildPlant(const std::string& kind, const std::string& rootName);
// Solar system. kind: "sun", "mercury", "venus", "earth", "moon", "mars", "jupiter", "saturn",
// "uranus", "neptune", "comet". Bodies have unit radius; the table's Scale sizes them.
Model BuildBody(const std::string& kind, const std::string& rootName, bool withSatellites = true);
// Foods. kind: "bamboo", "meat", "fish", "carrot", "grass", "leaves", "banana".
Model BuildFood(const std::string& kind, const std::string& rootName);

// Size reference: a child 1.2 m tall ("a1" wave, "a2" look up, "a3" crouch and look down) or a
// child's hand for the insects ("a1" open palm, "a2" pointing finger).
Model BuildChildFigure();
Model BuildHandFigure();
// The tip of the hand figure's index finger (the one "a2" keeps straight), in the hand's space.
glm::vec3 HandFingertip();

// Background scenes ("BgScenes"): "meadow", "garden", "jungle", "space".
Model BuildScene(const std::string& kind);
// The solar-system course's scene ("space"): the solar-system group, the sun light and the light
// that reveals the Earth's night side.
Model BuildSolarSystemScene();

// The real size of a figure for the size comparison: metres along the one extent that books give
// and that a child compares with the figure beside it. What stands on the ground beside the child
// is measured by its height (the figures are toys, stouter than the real animal: a T. rex as long
// as the real one would stand twice its height); an insect under the hand by its length or
// wingspan.
struct RealSize {
    enum Along { Span = 0, Height = 1, Length = 2 };  // the model's x, y, z
    float metres = 1.0f;
    Along along = Height;
};
RealSize FigureRealSize(const std::string& kind);

}  // namespace orvella
