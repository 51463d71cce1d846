// The size on a download mark: a package not on the device shows how large it is before a tap
// downloads it, as a small label "size/Text" by the mark (hidden in the template). The size is
// the server's (PackageSizes), so the label stays hidden until it is known, and for a package
// whose size cannot be had. A card whose tap brings several packages (a test and its course)
// shows their sum, and only once every size is known: a partial figure would mislead.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
}  // namespace engine

namespace orvella {

// Shows the size of the package in `dirPath` ("course/animal", "ar/animalcards") on `mark`.
// Lists reuse cards: `stillShown` answers, when the size arrives, whether the card still shows
// that package (none: always); a card that moved on keeps its label hidden.
void ShowPackageSize(engine::SceneObject& mark, const std::string& dirPath,
                     std::function<bool()> stillShown = {});
// The same for the sum of several packages' sizes.
void ShowPackageSize(engine::SceneObject& mark, const std::vector<std::string>& dirPaths,
                     std::function<bool()> stillShown = {});

}  // namespace orvella
