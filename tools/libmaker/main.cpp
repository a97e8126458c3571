// libmaker: writes the built-in grey recognisers' dictionaries into a data directory.
//
//   libmaker OUTDIR [SET ...]
//
// Sets (all when none is named):
//   zone     OCR-B digits, capitals and '<' (machine-readable zones), each cut to its ink box and
//            to a character locator's box: "KAVEL_ocrb.lib" (sub type 23) and "KAVEL_pspt.lib"
//            (sub type 6)
//   numchar  DejaVu Sans and Sans Mono digits and capitals: "KAVEL_Num_Char.lib" (sub type 11)
//   general  DejaVu digits and Latin letters with the 3,755 level-1 GB 2312 characters in
//            Noto Sans CJK SC: "pntQXPENPDA.lib" (sub type 7)
//
// The run is deterministic: fonts, sizes, weights, blurs, noise levels and seeds are fixed here.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/libmaker/GrayLibMaker.h"
#include "tools/render/GlyphRender.h"

using namespace libmaker;

namespace {

struct Recipe {
    std::string name;
    std::vector<std::string> files;
    std::vector<FontSource> fonts;
    MakeOptions options;
};

std::vector<Recipe> Recipes() {
    std::vector<Recipe> recipes;
    Recipe zone{"zone", {"KAVEL_ocrb.lib", "KAVEL_pspt.lib"}, {{render::OcrBFontPath(), 0, ZoneChars()}}, {}};
    zone.options = ZoneRenderedOptions();
    recipes.push_back(zone);

    const auto latin = Concat(DigitChars(), CapitalChars());
    Recipe numchar{"numchar", {"KAVEL_Num_Char.lib"},
                   {{render::DejaVuSansPath(), 0, latin}, {render::DejaVuSansMonoPath(), 0, latin}}, {}};
    numchar.options.styles = StyleGrid({18, 24, 32, 44}, {0.0, 0.7}, {0.0, 1.0}, {0.0, 12.0}, {-1.5, 0.0, 1.5}, 201);
    numchar.options.projected = 64;
    numchar.options.prototypes = 4;
    recipes.push_back(numchar);

    const auto letters = Concat(latin, SmallChars());
    Recipe general{"general", {"pntQXPENPDA.lib"},
                   {{render::DejaVuSansPath(), 0, letters},
                    {render::DejaVuSansMonoPath(), 0, letters},
                    {render::NotoSansCjkPath(), render::kNotoSansCjkScFace, Gb2312Level1Chars()}},
                   {}};
    general.options.styles = StyleGrid({24, 36, 48}, {0.0, 0.6}, {0.0, 1.0}, {0.0}, {0.0}, 301);
    general.options.projected = 96;
    general.options.prototypes = 1;
    recipes.push_back(general);
    return recipes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR [zone|numchar|general ...]\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    if (dir.back() != '/') dir += '/';
    std::vector<std::string> wanted(argv + 2, argv + argc);
    int failures = 0;
    for (const Recipe& recipe : Recipes()) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), recipe.name) == wanted.end()) continue;
        for (const FontSource& font : recipe.fonts)
            if (font.path.empty()) std::fprintf(stderr, "%s: a font is not installed\n", recipe.name.c_str());
        const GrayLibModel model = MakeGrayLibModel(recipe.fonts, recipe.options);
        for (const std::string& file : recipe.files) {
            const bool ok = SaveGrayLib(model, dir + file);
            std::printf("%s %s: %d classes, %d clusters\n", ok ? "wrote" : "FAILED", (dir + file).c_str(),
                        model.Classes(), model.Clusters());
            failures += ok ? 0 : 1;
        }
    }
    return failures ? 1 : 0;
}
