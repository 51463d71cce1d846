/*
 * Converts numbered pinyin to accented pinyin with a table of initials and finals. Load fills
 * _spellDc, and both kinds of entry share its one key space, told apart by Type.
 * GetChineseSpellString splits a name into syllables, GetChineseSpell cuts each one from its end
 * (tone digit, final, initial, medial), and every piece is looked up through GetSpellInfoByLetter.
 * Until Load has run, lookups find almost nothing and syllables come out with empty parts.
 */
#include "src/content/PinyinTable.h"

#include "src/content/TableText.h"
#include "src/content/detail/ContentLog.h"

namespace orvella {

namespace {

// Searching goes on behind the inserted text, so a replacement is never matched again. from must
// not be empty: an empty pattern matches everywhere and the loop would not end.
std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
    return s;
}

std::string RemoveChars(std::string_view s, std::string_view chars) {
    std::string out;
    for (char c : s) {
        if (chars.find(c) == std::string_view::npos) out.push_back(c);
    }
    return out;
}

}  // namespace

void PinyinTable::Load(std::string_view text) {
    _spellDc.Clear();
    std::vector<std::string_view> lines = SplitKeepEmpty(text, '\n');
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string line = RemoveChars(lines[i], "\r");
        if (line.empty()) continue;
        // SplitKeepEmpty answers at least one part even for empty text, so [0] is valid here and
        // for parts below. The views point into line, which lives until the end of this pass.
        std::string_view col0 = SplitKeepEmpty(line, ',')[0];
        std::vector<std::string_view> parts = SplitKeepEmpty(col0, '|');
        if (parts[0].empty()) continue;
        auto info = std::make_shared<SpellInfo>();
        if (parts.size() == 1) {
            info->Type = SpellInfo::TYPE_INITIAL;
            info->Letter = std::string(parts[0]);
        } else {
            info->Type = SpellInfo::TYPE_FINAL;
            for (std::string_view p : parts) info->Letters.emplace_back(p);
            info->Letters[0] = ReplaceAll(info->Letters[0], "v", "ü");
            info->Letter = info->Letters[0];
        }
        std::string key = info->Letter;
        // On a duplicate the first entry stays and this one is dropped. i counts from 0, so i + 1
        // is the line number an editor shows.
        if (!_spellDc.Add(key, info)) {
            CONTENT_LOG_WARN("SpellData line {}: duplicate entry '{}'", i + 1, key);
        }
    }
}

std::shared_ptr<SpellInfo> PinyinTable::GetSpellInfoByLetter(std::string_view letter) const {
    std::string s(letter);
    if (!s.empty() && s.back() == '1') s = RemoveChars(s, "1");
    if (!s.empty() && s.back() == 'd') s = "d";
    if (s == "ue") {
        // Built anew for each call and not stored in _spellDc, so it is missing from Count and
        // Entries.
        auto ue = std::make_shared<SpellInfo>();
        ue->Letter = "ue";
        ue->Type = SpellInfo::TYPE_FINAL;
        ue->Letters = {"ue", "uē", "ué", "uě", "uè"};
        return ue;
    }
    // This runs after the "ue" test, so "ve" does not match there and is looked up as "üe".
    s = RemoveChars(ReplaceAll(s, "v", "ü"), "1234");
    return _spellDc.Get(s);
}

std::vector<std::string> PinyinTable::GetChineseSpell(std::string_view syllable) const {
    std::string s;
    for (char c : syllable) s.push_back((c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c);
    // The tone digit ends the syllable; 5 (neutral tone) and a missing digit read as tone 0.
    if (s.empty() || s.back() < '0' || s.back() > '5') s.push_back('0');
    // s ends in a digit from 0 to 5 here, so t indexes Letters directly: 0 is the toneless form, 1
    // to 4 the marked ones.
    size_t t = size_t(s.back() - '0');
    if (t == 5) t = 0;
    const size_t n = s.size();
    const std::string_view letters = std::string_view(s).substr(0, n - 1);

    auto toned = [t](const SpellInfo& info) -> std::string {
        // An entry with fewer forms than the tone asks for reads as empty text instead of indexing
        // past the end.
        return t < info.Letters.size() ? info.Letters[t] : std::string();
    };
    // The type test matters because initials are in the same table: a lone consonant at the end of
    // a syllable must not pass for a final.
    auto finalOf = [this](std::string_view candidate) -> std::shared_ptr<SpellInfo> {
        auto info = GetSpellInfoByLetter(candidate);
        return info && info->Type == SpellInfo::TYPE_FINAL ? info : nullptr;
    };

    if (n <= 2 && !letters.empty()) {
        if (auto info = finalOf(letters.substr(letters.size() - 1))) return {toned(*info)};
    }

    // The final just before the digit: the last two letters, then the last one, then three.
    std::string tonedFinal;
    size_t finalLen = 0;
    // Two letters go before three so that a medial is split off: with "an" in the table, "xian1"
    // gives "an" and leaves the i, even if "ian" is listed too. Three letters are reached for
    // "xiong2", where neither "ng" nor "g" is a final but "ong" is.
    for (size_t len : {size_t(2), size_t(1), size_t(3)}) {
        if (len > letters.size()) continue;
        if (auto info = finalOf(letters.substr(letters.size() - len))) {
            tonedFinal = toned(*info);
            finalLen = len;
            break;
        }
    }
    if (finalLen == 0) {
        CONTENT_LOG_WARN("{} 查不到该字母的韵母！！！", syllable);
    } else if (n == finalLen + 1) {
        return {tonedFinal};
    }

    std::string initial;
    size_t initialLen = 1;
    auto initialOf = [this](std::string_view candidate) {
        auto info = GetSpellInfoByLetter(candidate);
        return info && info->Type == SpellInfo::TYPE_INITIAL;
    };
    // Two letters are tried first, or "zhong1" would match the initial "z" and its h would be
    // taken for a medial.
    if (letters.size() >= 2 && initialOf(letters.substr(0, 2))) {
        initial = std::string(letters.substr(0, 2));
        initialLen = 2;
    } else if (!letters.empty() && initialOf(letters.substr(0, 1))) {
        initial = std::string(letters.substr(0, 1));
    } else {
        CONTENT_LOG_WARN("{} 查不到该字母的声母！！！", syllable);
    }

    // One letter between initial and final is a medial (the i of xiong), kept as written.
    if (n == finalLen + initialLen + 2 && initialLen < letters.size()) {
        // For "xiong2" n is 6, the final takes 3 and the initial 1, and 3 + 1 + 2 = 6 leaves one
        // letter, the i at index 1. For "mao1" n is 4 but the sum is 5, so there is no medial.
        return {initial, std::string(1, letters[initialLen]), tonedFinal};
    }
    return {initial, tonedFinal};
}

std::string PinyinTable::GetChineseSpellString(std::string_view spell) const {
    std::string out;
    for (std::string_view syllable : SplitKeepEmpty(spell, '|')) {
        if (syllable.empty()) continue;
        std::string joined;
        for (const std::string& part : GetChineseSpell(syllable)) joined += part;
        if (!out.empty()) out.push_back(' ');
        out += joined;
    }
    return out;
}

}  // namespace orvella
