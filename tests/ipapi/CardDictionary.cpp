/*
 * Builds one grey recogniser model from the glyphs of three fonts and saves that same model under
 * two file names. WriteCardDictionaryTo gets the model from CardDictionaryModel and takes an empty
 * class list for failure, so without the fonts it returns false before writing.
 */
#include "CardDictionary.h"

#include "RenderedCard.h"
#include "tools/render/GlyphRender.h"

namespace iprecogtest {

libmaker::GrayLibModel CardDictionaryModel() {
    using namespace libmaker;
    if (render::OcrBFontPath().empty() || render::DejaVuSansPath().empty() || render::NotoSansCjkPath().empty())
        return GrayLibModel();
    MakeOptions options;
    options.styles = StyleGrid({22, 30, 40}, {0.0, 0.5}, {0.0, 1.0}, {0.0}, {0.0}, 5);
    options.projected = 64;
    options.prototypes = 2;
    // Filter type 257 reads the classes of mask bit 0 or 8.
    auto readable = [](std::vector<CharEntry> chars) {
        // The bit is added to the mask each entry already has, so its digit, letter, symbol or
        // Chinese mark stays.
        for (CharEntry& c : chars) c.mask |= 0x100;
        return chars;
    };
    std::vector<CharEntry> chinese;
    for (char32_t c : testsupport::CardChineseChars()) chinese.push_back({c, kMaskChinese});
    // The angle brackets read each other after a half turn (the 2017 road's vote).
    const std::vector<CharEntry> latin = Concat(Concat(Concat(DigitChars(), CapitalChars()), SmallChars()),
                                                {{U'<', kMaskSymbol}, {U'>', kMaskSymbol}});
    return MakeGrayLibModel({{render::DejaVuSansPath(), 0, readable(latin)},
                             {render::OcrBFontPath(), 0, readable(ZoneChars())},
                             {render::NotoSansCjkPath(), render::kNotoSansCjkScFace, readable(chinese)}},
                            options);
}

bool WriteCardDictionaryTo(const std::string& folder) {
    const libmaker::GrayLibModel model = CardDictionaryModel();
    if (model.codes.empty()) return false;
    // The second save runs only after the first succeeds, so false can leave the first file in the
    // folder.
    return libmaker::SaveGrayLib(model, folder + "pntQXPENPDA.lib") && libmaker::SaveGrayLib(model, folder + "pntQXPENPDABC.lib");
}

}  // namespace iprecogtest
