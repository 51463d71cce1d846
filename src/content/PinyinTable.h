#pragma once
// Turns pinyin with tone numbers ("xiong2|mao1", as the model tables write a Chinese name) into
// pinyin with tone marks ("xióng māo"), using the table of initials and finals of the built-in
// resource "config/SpellData".
//
// Table text: lines split at LF with CR removed; the first line is a header; empty lines are
// skipped; only column 0 (up to the first ",") is used, split at "|": one part is an initial, two
// or more a final followed by its forms in tones 1 to 4. "v" in a final's first part reads "ü".

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "src/content/OrderedMap.h"
#include "src/content/SpellInfo.h"

namespace orvella {

class PinyinTable {
public:
    // Replaces the table with the entries of text (an empty text leaves it empty).
    void Load(std::string_view text);
    void Clear() { _spellDc.Clear(); }
    size_t Count() const { return _spellDc.Count(); }
    const OrderedMap<SpellInfo>& Entries() const { return _spellDc; }

    // The entry for an initial or final as it appears in a syllable (tone digits removed, "v"
    // read as "ü"; "ue" answers the final ue, which the table does not hold); none when absent.
    std::shared_ptr<SpellInfo> GetSpellInfoByLetter(std::string_view letter) const;

    // One numbered syllable ("xiong2") → its parts: initial, an optional medial letter, and the
    // toned final ({"x", "i", "óng"}). Tone 0 or 5 (and a syllable without a digit) is the
    // toneless form. A final or initial missing from the table is logged and reads empty.
    std::vector<std::string> GetChineseSpell(std::string_view syllable) const;

    // "xiong2|mao1" → "xióng māo".
    std::string GetChineseSpellString(std::string_view spell) const;

private:
    OrderedMap<SpellInfo> _spellDc;
};

}  // namespace orvella
