// Fixtures of the recognition-kernel suites (see GrayLibFixture.h).
#include "GrayLibFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "TestSupport.h"
#include "ZoneDictionary.h"
#include "kernel/engines/OcrRegionImage.h"
#include "tools/render/GlyphRender.h"

namespace graylibtest {

using namespace libmaker;

// Supplies dictionary models, saves them as files, and turns glyphs into images and regions for
// the kernel. A test passes DataDir() to WriteLib, starts the kernel on that directory, then hands
// PlaceGlyph's image and box to RegionOf. TinyModel returns a fresh model that the caller may
// alter.
const GrayLibModel& ZoneModel() { return testsupport::ZoneDictionaryModel(); }

// Built on the first call and kept, so later callers share one model.
const GrayLibModel& SansModel() {
    static const GrayLibModel model = [] {
        MakeOptions options;
        options.styles = StyleGrid({20, 30, 44}, {0.0, 0.6}, {0.0, 1.0}, {0.0}, {0.0}, 11);
        options.projected = 64;
        options.prototypes = 3;
        return MakeGrayLibModel({{render::DejaVuSansPath(), 0, Concat(DigitChars(), CapitalChars())}}, options);
    }();
    return model;
}

GrayLibModel TinyModel(const std::vector<TinyClass>& classes) {
    GrayLibModel model;
    model.u = 48;
    model.extraShift = -8;  // v = dot >> 8
    model.weights.assign(size_t(model.u) * model.t, 0);
    // 256 on the diagonal cancels the shift by 8, so each projected value follows one raw feature.
    for (int i = 0; i < model.u; ++i) model.weights[size_t(i) * model.t + i] = 256;
    model.clusterMembers.emplace_back();
    for (const TinyClass& c : classes) {
        model.templates.insert(model.templates.end(), size_t(model.u), int8_t(c.fill));
        model.codes.push_back(c.code);
        model.masks.push_back(c.mask);
        model.biases.push_back(c.bias);
        // The size before the push is the class's own index: 0, 1, 2.
        model.clusterMembers[0].push_back(uint16_t(model.clusterMembers[0].size()));
    }
    model.centres.assign(size_t(model.u), 0);
    // Covers projected 1..255 minus template -128..127. Raw 5 against template 9 gives 133 - 9 =
    // 124, hence |124 - 128| = 4.
    for (int d = -126; d <= 383; ++d) model.distance.push_back(uint16_t(std::abs(d - 128)));
    return model;
}

// ASSERT_TRUE needs a void function and returns only from here, so the caller runs on after a
// failure.
void WriteLib(const GrayLibModel& model, const std::string& dir, const std::string& file) {
    ASSERT_TRUE(SaveGrayLib(model, dir + file)) << dir + file;
}

OCR_REGION RegionOf(const CRawImage& image, const tagRECT& box) { return OcrRegionOf(image, box); }

CRawImage PlaceGlyph(const PackedGlyph& glyph, int margin, tagRECT& box) {
    CRawImage image = testsupport::MakeImage(glyph.width + 2 * margin, glyph.height + 2 * margin, 8, [&](int x, int y, int) {
        const int gx = x - margin, gy = y - margin;
        return (gx >= 0 && gy >= 0 && gx < glyph.width && gy < glyph.height) ? glyph.pixels[size_t(gy) * glyph.width + gx]
                                                                               : 255;
    });
    // Right and bottom are exclusive.
    box = tagRECT{margin, margin, margin + glyph.width, margin + glyph.height};
    return image;
}

std::string DataDir() { return testsupport::TempDir() + "/"; }

}  // namespace graylibtest
