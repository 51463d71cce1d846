// First use of a model screen's texts on a fresh font — advances, layout and rasterising every
// glyph into the atlas — with the built-in fallback face behind the CJK face (Arg 1) and without
// it (Arg 0), at the pinyin line's and the paragraph's sizes. The fallback costs one unscaled
// outline load per new character (to see whether it is inked) and rasterises the third-tone
// letters from the second face; later uses hit the caches either way. Counters: atlas pages
// (1024 × 1024 Alpha8, 1 MiB each) and glyphs with pixels.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/assets/Resources.h"
#include "engine/ui/Font.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextLayout.h"

namespace {

// The penguin's name and pinyin, its introduction and story, and every toned vowel.
constexpr const char* TEXT =
    "企鹅 qǐ é\n"
    "企鹅是不会飞的鸟，它们是游泳高手，走起路来一摇一摆。企鹅的翅膀像船桨，在水里游得飞快。"
    "大多数企鹅生活在地球的南半球。企鹅有厚厚的脂肪和密密的羽毛，一点也不怕冷。"
    "冰面上，小企鹅摇摇摆摆地走着。扑通一声，它跳进了大海，在水里游得像一支小箭。\n"
    "āáǎà ēéěè īíǐì ōóǒò ūúǔù ǖǘǚǜ ü ê ếề";

void BM_ColdModelScreenText(benchmark::State& state) {
    const bool withFallback = state.range(0) != 0;
    const std::string path = engine::Resources::FindFile("fonts/default");
    engine::TextLayoutSettings settings;
    settings.extents = {900, 1000};
    int pages = 0;
    int inked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto font = engine::Font::LoadFromFile(path);
        if (!font) {
            state.SkipWithError("the bundled CJK font (fonts/default) is missing");
            return;
        }
        if (withFallback) {
            font->AddBuiltInFallback();
        }
        state.ResumeTiming();
        inked = 0;
        for (const float size : {28.0f, 40.0f}) {
            engine::TextStyle style;
            style.size = size;
            const auto laid =
                engine::LayoutText(engine::ParseRichText(TEXT, style, false), settings, *font);
            for (const engine::LaidGlyph& g : laid.glyphs) {
                inked += font->Glyph(g.code, static_cast<int>(size)).slot.page >= 0 ? 1 : 0;
            }
        }
        pages = static_cast<int>(font->Atlas().Pages().size());
        state.PauseTiming();
        font.reset();
        state.ResumeTiming();
    }
    state.counters["atlas_pages"] = pages;
    state.counters["inked_glyphs"] = inked;
}
BENCHMARK(BM_ColdModelScreenText)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
