// learn_zone: writes the zone dictionaries ("KAVEL_ocrb.lib", "KAVEL_pspt.lib") learned from the
// glyphs the zone road cut out of camera-like images (harvest_zones), labelled by their print.
//
//   learn_zone OUTDIR LEARN.samples HELDOUT.samples
//
// The learning part's glyphs, with or without the clean OCR-B renderings the rendered-alone
// dictionaries learn from (libmaker's zone set), are projected onto their discriminant
// directions; each character takes as many prototypes as the held-out part's errors ask
// (ChoosePrototypes, at most kMostPrototypes); the renderings stay in where the held-out part
// reads no worse with them (scans and flat prints are read too).  The dictionaries are then made
// from both parts with those counts.  It prints the measure: held-out glyphs read as another
// character, with and without the renderings, and per character.  The run is deterministic.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/learn/ZoneHarvest.h"
#include "tools/learn/ZoneLearning.h"
#include "tools/libmaker/GrayLibMaker.h"
#include "tools/render/GlyphRender.h"

using namespace libmaker;

namespace {

// Prototypes a character takes at most: 37 characters of at most 12 stay within one cluster of
// the coarse search, so the recogniser compares every class.
constexpr int kMostPrototypes = 12;
constexpr int kClassesPerCluster = 256;

// The zone's characters in their dictionary order, with the glyphs of a sample file added.
void AddHarvest(FeatureSet& set, const std::vector<learn::HarvestedGlyph>& glyphs) {
    std::vector<int> index(128, -1);
    for (const CharEntry& entry : ZoneChars()) index[entry.code] = set.CharIndex(entry);
    for (const learn::HarvestedGlyph& g : glyphs)
        if (g.code < 128 && index[g.code] >= 0) set.AddGlyph(index[g.code], g.pixels.data(), g.width, g.height);
}

FeatureSet Harvested(const std::vector<learn::HarvestedGlyph>& glyphs, bool rendered) {
    FeatureSet set;
    AddHarvest(set, glyphs);
    if (rendered) AddRendered(set, {{render::OcrBFontPath(), 0, ZoneChars()}}, ZoneRenderedOptions().styles);
    return set;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s OUTDIR LEARN.samples HELDOUT.samples\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    if (dir.back() != '/') dir += '/';
    std::vector<learn::HarvestedGlyph> learnGlyphs, heldGlyphs;
    if (!learn::ReadSamples(argv[2], learnGlyphs) || !learn::ReadSamples(argv[3], heldGlyphs) || learnGlyphs.empty() ||
        heldGlyphs.empty()) {
        std::fprintf(stderr, "learn_zone: cannot read the samples\n");
        return 1;
    }
    if (render::OcrBFontPath().empty()) {
        std::fprintf(stderr, "learn_zone: the OCR-B font is not installed\n");
        return 1;
    }
    MakeOptions options = ZoneRenderedOptions();
    options.classesPerCluster = kClassesPerCluster;
    FeatureSet heldOut;
    AddHarvest(heldOut, heldGlyphs);

    // With and without the renderings: the prototypes each asks for and its held-out errors.
    learn::PrototypeChoice choice[2];
    for (int rendered = 0; rendered < 2; ++rendered) {
        const FeatureSet train = Harvested(learnGlyphs, rendered == 1);
        choice[rendered] = learn::ChoosePrototypes(train, heldOut, MakeProjection(train, options), kMostPrototypes);
        std::printf("%s: %zu learning glyphs, %zu held out: %d read as another with one prototype a character, %d "
                    "with the prototypes chosen\n",
                    rendered ? "harvest and renderings" : "harvest alone", train.raw.size(), heldOut.raw.size(),
                    choice[rendered].firstErrors, choice[rendered].errors);
    }
    const bool rendered = choice[1].errors <= choice[0].errors;
    const learn::PrototypeChoice& chosen = choice[rendered ? 1 : 0];
    const std::vector<CharEntry> chars = ZoneChars();
    for (size_t c = 0; c < chosen.prototypes.size() && c < chars.size(); ++c)
        std::printf("  %c: %d prototypes, %d of %d held out read as another\n", char(chars[c].code), chosen.prototypes[c],
                    chosen.errorsOf[c], chosen.heldOutOf[c]);

    // The dictionaries from both parts, with the counts chosen.
    FeatureSet all = Harvested(learnGlyphs, rendered);
    AddHarvest(all, heldGlyphs);
    options.prototypesOf = chosen.prototypes;
    const GrayLibModel model = MakeGrayLibModel(all, options);
    int failures = 0;
    for (const char* file : {"KAVEL_ocrb.lib", "KAVEL_pspt.lib"}) {
        const bool ok = SaveGrayLib(model, dir + file);
        std::printf("%s %s%s: %d classes, %d clusters, %s\n", ok ? "wrote" : "FAILED", dir.c_str(), file, model.Classes(),
                    model.Clusters(), rendered ? "harvest and renderings" : "harvest alone");
        failures += ok ? 0 : 1;
    }
    return failures ? 1 : 0;
}
