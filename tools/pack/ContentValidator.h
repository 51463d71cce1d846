#pragma once
// Checks an authored content tree against the content contract (docs/content.md, "What
// orvella-pack validates"): the tables parse, and every model, function, test question and AR
// entry has the bundles and assets the app loads for it.

#include "tools/pack/ContentTree.h"
#include "tools/pack/PackProblems.h"

namespace orvella::pack {

void ValidateContentTree(const ContentTree& tree, PackProblems& problems);

}  // namespace orvella::pack
