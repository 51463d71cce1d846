/*
 * Checks the turning of numbered pinyin, such as xiong2, into accented text. The first tests use a
 * small table given as text, so each split into initial, middle and final can be followed; the
 * later ones go through ConfigManager, whose InitSpellDataConfig loads the table at once, with no
 * frames to run. A final's Letters are indexed by tone: 0 is the plain form, 1 to 4 the accented
 * ones.
 */
#include <gtest/gtest.h>

#include "src/content/BuiltinText.h"
#include "src/content/ConfigManager.h"
#include "src/content/PinyinTable.h"
#include "src/content/ResourceManager.h"

using namespace orvella;

namespace {

// The small table of the examples: initials m, x, zh; finals ao, ong, ang, a, and üe written ve.
PinyinTable SmallTable() {
    PinyinTable t;
    // Rows with one field are initials; rows with bars are finals followed by their four tones.
    // The header and the blank line make no entry, which leaves 4 initials and 5 finals, the 9
    // counted below.
    t.Load(
        "letter\r\nm\r\nx\r\nzh\r\nl\r\n\r\nao|āo|áo|ǎo|ào\r\nong|ōng|óng|ǒng|òng,note\r\n"
        "ang|āng|áng|ǎng|àng\r\na|ā|á|ǎ|à\r\nve|üē|üé|üě|üè\r\n");
    return t;
}

}  // namespace

TEST(PinyinTable, ReadsInitialsAndFinals) {
    PinyinTable t = SmallTable();
    EXPECT_EQ(t.Count(), 9u);
    auto zh = t.GetSpellInfoByLetter("zh");
    ASSERT_TRUE(zh);
    EXPECT_EQ(zh->Type, SpellInfo::TYPE_INITIAL);
    EXPECT_TRUE(zh->Letters.empty());
    auto ve = t.GetSpellInfoByLetter("ve");
    ASSERT_TRUE(ve);
    // ve is the key, but the text shown is üe.
    EXPECT_EQ(ve->Letter, "üe");
    EXPECT_EQ(ve->Letters.size(), 5u);
    EXPECT_EQ(t.GetSpellInfoByLetter("ong3")->Letter, "ong");   // tone digits removed
    EXPECT_EQ(t.GetSpellInfoByLetter("ue")->Letters[4], "uè");  // built in, not in the table
    EXPECT_FALSE(t.GetSpellInfoByLetter("q"));
}

TEST(PinyinTable, ConvertsTheExampleSyllables) {
    PinyinTable t = SmallTable();
    // x is the initial, ong the final at the end, and the i between them is passed on as it is;
    // tone 2 picks óng.
    EXPECT_EQ(t.GetChineseSpell("xiong2"), (std::vector<std::string>{"x", "i", "óng"}));
    EXPECT_EQ(t.GetChineseSpellString("xiong2|mao1"), "xióng māo");
    EXPECT_EQ(t.GetChineseSpellString("zhang1"), "zhāng");
    EXPECT_EQ(t.GetChineseSpellString("a4"), "à");
    EXPECT_EQ(t.GetChineseSpellString("lve4"), "lüè");
    EXPECT_EQ(t.GetChineseSpellString("ZHANG1"), "zhāng");
    // 0, 5 and no digit at all mean the plain form.
    EXPECT_EQ(t.GetChineseSpellString("mao0"), "mao");
    EXPECT_EQ(t.GetChineseSpellString("mao5"), "mao");
    EXPECT_EQ(t.GetChineseSpellString("mao"), "mao");
    // A final the table lacks: the initial alone.
    EXPECT_EQ(t.GetChineseSpell("zhuai4"), (std::vector<std::string>{"zh", ""}));
    // Empty pieces between bars add neither text nor spaces.
    EXPECT_EQ(t.GetChineseSpellString("|a1||"), "ā");
    EXPECT_EQ(t.GetChineseSpellString(""), "");
}

TEST(PinyinTable, TheBuiltInTableConvertsEveryKindOfSyllable) {
    ResourceManager resources(1);
    ConfigManager config(resources);
    config.InitSpellDataConfig();
    ASSERT_GT(config.SpellTable().Count(), 50u);
    struct Case {
        const char* in;
        const char* want;
    };
    // The list mixes the hard cases: v for ü as in lv4, u standing for ü after x, q and y,
    // syllables with no initial such as ang2 and er4, a middle vowel as in zhuang4, and the
    // toneless zi5.
    for (const Case& c : std::vector<Case>{{"xiong2|mao1", "xióng māo"},
                                           {"da4|xiang4", "dà xiàng"},
                                           {"chang2|jing3|lu4", "cháng jǐng lù"},
                                           {"lao3|hu3", "lǎo hǔ"},
                                           {"shi1|zi5", "shī zi"},
                                           {"hai3|tun2", "hǎi tún"},
                                           {"e4|yu2", "è yú"},
                                           {"wu1|gui1", "wū guī"},
                                           {"qi3|e2", "qǐ é"},
                                           {"lv4|se4", "lǜ sè"},
                                           {"nv3|er2", "nǚ ér"},
                                           {"xue3|bao4", "xuě bào"},
                                           {"lve4", "lüè"},
                                           {"yuan2", "yuán"},
                                           {"zhuang4", "zhuàng"},
                                           {"kong3|long2", "kǒng lóng"},
                                           {"huo3|xing1", "huǒ xīng"},
                                           {"jin1|yu2", "jīn yú"},
                                           {"ying1|wu3", "yīng wǔ"},
                                           {"tai4|yang2", "tài yáng"},
                                           {"guai4", "guài"},
                                           {"liu2", "liú"},
                                           {"shui3|mu3", "shuǐ mǔ"},
                                           {"ou1", "ōu"},
                                           {"jiong3", "jiǒng"},
                                           {"qun2", "qún"},
                                           {"xuan2", "xuán"},
                                           {"ang2", "áng"},
                                           {"er4", "èr"},
                                           {"ri4", "rì"}}) {
        EXPECT_EQ(config.GetChineseSpellString(c.in), c.want) << c.in;
    }
}

TEST(PinyinTable, MissingOrEmptyTableLeavesItEmpty) {
    ResourceManager resources(1);
    ConfigManager config(resources);
    // A loader that returns nothing makes the built-in text absent; the table then stays empty and
    // lookups find nothing.
    SetBuiltinTextLoader([](std::string_view) { return std::optional<std::string>{}; });
    config.InitSpellDataConfig();
    EXPECT_EQ(config.SpellTable().Count(), 0u);
    EXPECT_FALSE(config.GetSpellInfoByLetter("a"));
    // Takes the loader out again, or tests that run later would get no text either. The checks
    // above are EXPECTs, so this line is reached even when one fails.
    SetBuiltinTextLoader({});
}
