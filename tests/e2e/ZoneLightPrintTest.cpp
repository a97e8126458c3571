// Light print as a phone photographs it, read by the main command's road: the capture model's
// thin strokes under a phone's sharpening and JPEG blocks.
#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SampleDataZoneTest.h"

#include "ImageFixtures.h"
#include "TestSupport.h"
#include "read_road.h"
#include "tools/capture/CaptureModel.h"

namespace {

using ZoneLightPrint = SampleDataZoneTest;

// Each capture of light print (the seeds of the learning range given, under a phone's sharpening
// and JPEG blocks), written as its JPEG and read by the main command's road, reads as printed.
void ExpectLightCapturesReadAsPrinted(const std::vector<uint64_t>& seeds) {
    for (const uint64_t seed : seeds) {
        capture::CaptureOptions options;
        options.only = {"light", "sharpen", "jpeg"};
        const capture::Capture shot = capture::MakeCapture(capture::kLearnSeeds.first + seed, options);
        ASSERT_FALSE(shot.jpeg.empty()) << seed;
        const std::string path = testsupport::TempDir() + "/zone-light-" + std::to_string(seed) + ".jpg";
        ASSERT_TRUE(fixtures::WriteFile(path, shot.jpeg)) << path;
        wchar_t zone[512];
        ReadZoneOf(testsupport::Wide(path).c_str(), zone, 512);
        std::string printed;
        for (const std::string& line : shot.lines) printed += line;
        EXPECT_EQ(std::string(zone, zone + std::wcslen(zone)), printed) << seed << " " << shot.kind;
    }
}

// A thin stroke is spread by the lens into a wider, paler one, and the sharpening rings it with
// paper brighter than the page's: such a glyph matches the clean renderings' strokes poorly, and a
// Q of the names is read unsurely as an O or an I.  Read again with its ink drawn at full weight
// from half the strongest on, its strokes stand about as wide as they printed, and it is the Q
// again.
TEST_F(ZoneLightPrint, ThinStrokesSharpenedAndCompressedReadAsPrinted) {
    ExpectLightCapturesReadAsPrinted({7000024u, 7000049u, 7000117u});
}

// A light Q whose tail cuts its counter into a thin band ringed by a stroke a pixel thick: the
// glyph's preparation takes the band for an embossed stroke's highlight and fills the counter, and
// the Q is read I, H or O, far from every glyph, however its ink is drawn.  Read again with its
// holes left, it is the Q.  A TD3 whose Q is read I, a TD3 and a TD1 whose Q is read H, a TD2
// whose Q is read O.
TEST_F(ZoneLightPrint, QWhoseCounterTheFillTookForAHighlightReadAsPrinted) {
    ExpectLightCapturesReadAsPrinted({8100034u, 8100088u, 8100219u, 8100090u});
}

}  // namespace
