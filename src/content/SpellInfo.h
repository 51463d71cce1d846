#pragma once
// One entry of the pinyin table: an initial (声母) or a final (韵母) with its four tone forms.

#include <string>
#include <vector>

namespace orvella {

struct SpellInfo {
    static constexpr int TYPE_FINAL = 0;
    static constexpr int TYPE_INITIAL = 1;

    std::string Letter;  // the initial, or the final without tone mark ("ü" for v)
    int Type = TYPE_FINAL;
    std::vector<std::string> Letters;  // a final's parts: toneless, then tones 1 to 4; empty for
                                       // an initial
};

}  // namespace orvella
