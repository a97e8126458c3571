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

// The zone of each capture reads as printed.  A thin stroke is spread by the lens into a wider,
// paler one, and the sharpening rings it with paper brighter than the page's: such a glyph
// matches the clean renderings' strokes poorly, and a Q of the names is read unsurely as an O or
// an I.  Read again with its ink drawn at full weight from half the strongest on, its strokes
// stand about as wide as they printed, and it is the Q again.
TEST_F(ZoneLightPrint, ThinStrokesSharpenedAndCompressedReadAsPrinted) {
    for (const uint64_t seed : {7000024u, 7000049u, 7000117u}) {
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

}  // namespace
