// Writes a Model as a glTF 2.0 binary (.glb). The JSON chunk is built with sorted keys and the
// binary chunk in node order, so identical models give identical bytes.
#pragma once

#include "tools/demo-content/Model.h"

#include <cstdint>
#include <vector>

namespace orvella {

std::vector<std::uint8_t> WriteGlb(const Model& model);

}  // namespace orvella
