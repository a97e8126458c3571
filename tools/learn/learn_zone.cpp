// learn_zone: writes the zone dictionaries ("KAVEL_ocrb.lib", "KAVEL_pspt.lib") that learn from
// the glyphs the zone road cut out of camera-like images (harvest_zones), labelled by their print.
//
//   learn_zone OUTDIR LEARN.samples HELDOUT.samples
//
// The dictionaries keep what the rendered-alone ones hold (libmaker's zone set: the projection
// learned from the clean OCR-B renderings, three prototypes a character of them), so that a scan's
// crisp glyph and every distance the zone road measures keep their sense; each character then
// takes as many prototypes of the learning glyphs, in that projection, as the held-out glyphs ask
// (ChoosePrototypes: growth where fewer held-out glyphs are read as another character and none
// more as it or wrongly within the road's unsure bound, at most kMostPrototypes).  The
// dictionaries are made from both parts of the harvest with those counts.  It prints the
// measure: held-out glyphs not read surely and read wrong, before and after, and per character.
// The run is deterministic.
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/zone/ZoneParameters.h"
#include "tools/learn/ZoneHarvest.h"
#include "tools/learn/ZoneLearning.h"
#include "tools/libmaker/GrayLibMaker.h"
#include "tools/render/GlyphRender.h"

using namespace libmaker;

namespace {

// Harvested prototypes a character takes at most: 37 characters of 3 rendered and at most 10
// harvested stay within one cluster of the coarse search, so the recogniser compares every class.
constexpr int kMostPrototypes = 10;
constexpr int kClassesPerCluster = 256;
constexpr int kHarvestGroup = 1;

// The glyphs of a sample file added as the harvest's group, the zone's characters in their
// dictionary order.
void AddHarvest(FeatureSet& set, const std::vector<learn::HarvestedGlyph>& glyphs) {
    std::vector<int> index(128, -1);
    for (const CharEntry& entry : ZoneChars()) index[entry.code] = set.CharIndex(entry);
    for (const learn::HarvestedGlyph& g : glyphs)
        if (g.code < 128 && index[g.code] >= 0)
            set.AddGlyph(index[g.code], g.pixels.data(), g.width, g.height, kHarvestGroup);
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
    FeatureSet train;
    AddRendered(train, {{render::OcrBFontPath(), 0, ZoneChars()}}, options.styles);
    const Projection projection = MakeProjection(train, options);
    AddHarvest(train, learnGlyphs);
    FeatureSet heldOut;
    AddHarvest(heldOut, heldGlyphs);

    learn::GrowthRule rule;
    rule.firstPrototypes = options.prototypes;
    rule.cap = kMostPrototypes;
    rule.sureBound = frontend::kZoneRoad.unsureCharDistance;
    const learn::PrototypeChoice chosen = learn::ChoosePrototypes(train, heldOut, projection, rule);
    std::printf("%zu learning glyphs, %zu held out; rendered prototypes alone: %d not read surely, %d wrong (%d within "
                "the sure bound); with the harvested ones chosen: %d not read surely, %d wrong (%d)\n",
                learnGlyphs.size(), heldOut.raw.size(), chosen.firstUnsure, chosen.firstWrong, chosen.firstWrongSure,
                chosen.unsure, chosen.wrong, chosen.wrongSure);
    for (size_t c = 0; c < chosen.prototypes.size() && c < train.chars.size(); ++c)
        std::printf("  %c: %d harvested prototypes, %d of %d held out not read surely\n", char(train.chars[c].code),
                    chosen.prototypes[c], chosen.unsureOf[c], chosen.heldOutOf[c]);

    AddHarvest(train, heldGlyphs);
    options.laterPrototypesOf = chosen.prototypes;
    const GrayLibModel model = MakeGrayLibModel(train, projection, options);
    int failures = 0;
    for (const char* file : {"KAVEL_ocrb.lib", "KAVEL_pspt.lib"}) {
        const bool ok = SaveGrayLib(model, dir + file);
        std::printf("%s %s%s: %d classes, %d clusters\n", ok ? "wrote" : "FAILED", dir.c_str(), file, model.Classes(),
                    model.Clusters());
        failures += ok ? 0 : 1;
    }
    return failures ? 1 : 0;
}
