// learn_zone: writes the zone dictionaries ("KAVEL_ocrb.lib", "KAVEL_pspt.lib") that learn from
// the glyphs the zone road cut out of camera-like images (harvest_zones), labelled by their print.
//
//   learn_zone [--learn-projection | --learn-within] [--share=S] OUTDIR LEARN.samples HELDOUT.samples
//
// The dictionaries keep what the rendered-alone ones hold (libmaker's zone set: the projection
// learned from the clean OCR-B renderings, three prototypes a character of them), so that a scan's
// crisp glyph and every distance the zone road measures keep their sense; each character then
// takes as many prototypes of the learning glyphs, in that projection, as the held-out glyphs ask
// (ChoosePrototypes: growth where fewer held-out glyphs are read as another character and none
// more as it or wrongly within the road's unsure bound, at most kMostPrototypes).  The
// dictionaries are made from both parts of the harvest with those counts.  It prints the
// measure: held-out glyphs not read surely and read wrong, before and after, and per character,
// and the held-out confusion table (the most frequent pairs, printed -> read) before and after.
// The run is deterministic.
//
// --learn-projection writes the dictionaries with the projection learned from the renderings and
// the harvest (LearnZone) in place of the renderings' alone, and prints the confusion table of
// both.  Its gain is set where the road's bounds keep their sense (scaleAtSureBound): as many
// held-out glyphs read within the road's unsure bound as with the renderings' projection (14869
// and 14867 of 14931), and so within a few at the road's other bounds (beyond 375: 209 and 239;
// beyond 400: 140 and 146; beyond 500: 26 and 24), with fewer read wrong within each (87 and 92
// within the unsure bound).  It is not the sample data's: it reads the capture model's glyphs
// better (120 held-out glyphs read wrong where the renderings' projection reads 125; 2343 zones
// of the check set exact where 2279, 9 agreeing but wrong where 15), but reads the page
// photographs worse (505 of 600 where 513, 19 agreeing but wrong where 11) and
// misreads single glyphs of real print that the renderings' projection reads right, at any gain
// (a half-cut M read Y at 395 where the renderings' projection reads V at 408, past the bound
// at which a letter is boxed again; a P cut short read D; an L read Z), glyphs no held-out glyph
// is like: the capture model's print is the renderings' own.
//
// --learn-within learns the projection with the harvest in its within-class scatter alone (about
// the renderings' class means, whose spread stays the renderings': LearnZone's harvestWithinOnly).
// It is not the sample data's either: crisp glyphs of the development photographs read wrong again
// (a P read N or D, an I read T or Z, an L read I, a 5 read S, a 9 read Q), at a share of 0.05 to
// 0.5 alike (a quarter, its gain set at the held-out glyphs' median distance: 2340 zones of the
// check set exact where 2278, but 87 and 85 of 90 in the development photographs where 88 and 88;
// set at the unsure bound: 86 and 84).
// --share=S gives the harvest's share of the scatters (0.25 where not given).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
constexpr size_t kConfusionsShown = 20;

// The glyphs of a sample file added as the harvest's group, the zone's characters in their
// dictionary order.
void AddHarvest(FeatureSet& set, const std::vector<learn::HarvestedGlyph>& glyphs) {
    std::vector<int> index(128, -1);
    for (const CharEntry& entry : ZoneChars()) index[entry.code] = set.CharIndex(entry);
    for (const learn::HarvestedGlyph& g : glyphs)
        if (g.code < 128 && index[g.code] >= 0)
            set.AddGlyph(index[g.code], g.pixels.data(), g.width, g.height, kHarvestGroup);
}

// The choice's measure on the held-out glyphs, in all and per character.
void Report(const FeatureSet& train, const char* name, const learn::PrototypeChoice& chosen) {
    std::printf("with %s: rendered prototypes alone: %d not read surely, %d wrong (%d within the sure bound); with "
                "the harvested ones chosen: %d not read surely, %d wrong (%d); %d read within the sure bound\n",
                name, chosen.firstUnsure, chosen.firstWrong, chosen.firstWrongSure, chosen.unsure, chosen.wrong,
                chosen.wrongSure, chosen.withinBound);
    for (size_t c = 0; c < chosen.prototypes.size() && c < train.chars.size(); ++c)
        std::printf("  %c: %d harvested prototypes, %d of %d held out not read surely\n", char(train.chars[c].code),
                    chosen.prototypes[c], chosen.unsureOf[c], chosen.heldOutOf[c]);
}

// The held-out confusion table: the most frequent pairs (printed -> read) of either matrix, each
// with its count in both.
void PrintConfusions(const FeatureSet& train, const char* title, const std::vector<std::vector<int>>& before,
                     const std::vector<std::vector<int>>& after) {
    std::vector<learn::Confusion> pairs = learn::TopConfusions(train, before, kConfusionsShown);
    for (const learn::Confusion& c : learn::TopConfusions(train, after, kConfusionsShown)) {
        bool listed = false;
        for (const learn::Confusion& p : pairs) listed = listed || (p.truth == c.truth && p.read == c.read);
        if (!listed) pairs.push_back({c.truth, c.read, 0});
    }
    const auto countIn = [&](const std::vector<std::vector<int>>& confusion, const learn::Confusion& pair) {
        int count = 0;
        for (const learn::Confusion& c : learn::TopConfusions(train, confusion, SIZE_MAX))
            if (c.truth == pair.truth && c.read == pair.read) count = c.count;
        return count;
    };
    std::printf("held-out confusions, %s (printed -> read: before, after)\n", title);
    for (const learn::Confusion& pair : pairs)
        std::printf("  %c -> %c: %d, %d\n", char(pair.truth), char(pair.read), countIn(before, pair), countIn(after, pair));
}

}  // namespace

int main(int argc, char** argv) {
    bool learnProjection = false, withinOnly = false, usage = false;
    double share = 0.25;
    const char* program = argv[0];
    for (; argc > 4 && std::string(argv[1]).rfind("--", 0) == 0; --argc, ++argv) {
        const std::string flag = argv[1];
        if (flag == "--learn-projection") learnProjection = true;
        else if (flag == "--learn-within") learnProjection = withinOnly = true;
        else if (flag.rfind("--share=", 0) == 0) share = std::atof(flag.c_str() + 8), usage = usage || !(share > 0 && share < 1);
        else usage = true;
    }
    if (usage || argc != 4) {
        std::fprintf(stderr, "usage: %s [--learn-projection | --learn-within] [--share=S] OUTDIR LEARN.samples HELDOUT.samples\n",
                     program);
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
    learn::ZoneLearningOptions options;
    options.make = ZoneRenderedOptions();
    options.make.classesPerCluster = kClassesPerCluster;
    options.rule.firstPrototypes = options.make.prototypes;
    options.rule.cap = kMostPrototypes;
    options.rule.sureBound = frontend::kZoneRoad.unsureCharDistance;
    options.learnProjection = learnProjection;
    options.harvestWithinOnly = withinOnly;
    options.harvestShare = share;
    options.scaleAtSureBound = true;
    FeatureSet train;
    AddRendered(train, {{render::OcrBFontPath(), 0, ZoneChars()}}, options.make.styles);
    AddHarvest(train, learnGlyphs);
    FeatureSet heldOut;
    AddHarvest(heldOut, heldGlyphs);
    const learn::LearnedZone learned = learn::LearnZone(train, heldOut, options);
    std::printf("%zu learning glyphs, %zu held out\n", learnGlyphs.size(), heldOut.raw.size());
    Report(train, "the renderings' projection", learned.rendered);
    if (options.learnProjection) {
        Report(train, "the learned projection", learned.learned);
        std::printf("the learned projection's gain scaled by %.4f: as many held-out glyphs read within the sure bound "
                    "as with the renderings' projection, the last of them at %.0f (%.0f with the renderings' projection)\n",
                    learned.scale, learned.learnedQuantile, learned.renderedQuantile);
        PrintConfusions(train, "the renderings' projection and its prototypes, then the learned projection and its",
                        learned.rendered.confusion, learned.learned.confusion);
    } else {
        PrintConfusions(train, "the rendered prototypes alone, then with the harvested ones chosen",
                        learned.rendered.firstConfusion, learned.rendered.confusion);
    }
    const GrayLibModel& model = learned.model;
    int failures = 0;
    for (const char* file : {"KAVEL_ocrb.lib", "KAVEL_pspt.lib"}) {
        const bool ok = SaveGrayLib(model, dir + file);
        std::printf("%s %s%s: %d classes, %d clusters\n", ok ? "wrote" : "FAILED", dir.c_str(), file, model.Classes(),
                    model.Clusters());
        failures += ok ? 0 : 1;
    }
    return failures ? 1 : 0;
}
