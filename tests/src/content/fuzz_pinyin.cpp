// Fuzzes the pinyin converter: the input is converted with the built-in table; with a leading
// 'T' it is loaded as the table itself and a fixed set of names is converted with it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Log.h"
#include "src/content/BuiltinText.h"
#include "src/content/PinyinTable.h"

using namespace orvella;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::Log::SetConsoleEnabled(false), true);
    (void)quiet;
    static const PinyinTable builtin = [] {
        PinyinTable t;
        t.Load(LoadBuiltinText("config/SpellData").value_or(""));
        return t;
    }();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (size > 0 && data[0] == 'T') {
        PinyinTable table;
        table.Load(text.substr(1));
        for (const char* name :
             {"xiong2|mao1", "zhang1", "a4", "lve4", "er2", "x", "ue5", "1", ""}) {
            table.GetChineseSpellString(name);
        }
        return 0;
    }
    builtin.GetChineseSpellString(text);
    builtin.GetSpellInfoByLetter(text);
    return 0;
}
