// WebP files through CDib::Load.
#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "TestSupport.h"
#include "foundation/image/Dib.h"
#include "foundation/image/codecs/WebpCodec.h"

using fixtures::Bytes;

namespace {
// The steps of 90 set the channels well apart, so a swap of red and blue fails the comparison.
int Colour(int x, int y, int c) { return (x * 23 + y * 41 + c * 90) & 0xFF; }
}  // namespace

TEST(DibWebp, DecodesColourAt96Dpi) {
    const Bytes bytes = fixtures::MakeWebp(17, 9, Colour);
    for (const char* name : {"photo.webp", "PHOTO.WEBP"}) {
        const std::string path = testsupport::TempDir() + "/" + name;
        fixtures::WriteFile(path, bytes);
        CDib image;
        ASSERT_EQ(image.Load(path.c_str()), 0) << name;
        ASSERT_EQ(image.m_nBitCount, 24);
        EXPECT_EQ(image.m_nXDpi, 96);
        EXPECT_EQ(image.m_nYDpi, 96);
        // MakeWebp gets just a size and pixels, yet the flag is expected to be 1, with 96 dpi on
        // both axes.
        EXPECT_EQ(image.m_bResolutionFromFile, 1);
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 17; ++x) {
                // Exact equality holds only if the fixture is encoded without loss.
                for (int c = 0; c < 3; ++c) ASSERT_EQ(image.m_ppRows[y][3 * x + c], Colour(x, y, 2 - c));
            }
        }
    }
    const std::string missing = testsupport::TempDir() + "/missing.webp";
    CDib image;
    EXPECT_EQ(image.Load(missing.c_str()), 1);
    // Called directly, the reader takes a wide path and returns 0 for a missing file, while Load
    // reports the same failure as 1.
    EXPECT_EQ(read_webp_file(&image, L"/no/such/file.webp"), 0);
}

TEST(DibWebp, EveryTruncationFails) {
    const Bytes full = fixtures::MakeWebp(16, 16, Colour);
    const std::string path = testsupport::TempDir() + "/cut.webp";
    // Starts at an empty file and ends one byte short of the whole, so partly decoded pixels are
    // never accepted.
    for (size_t length = 0; length < full.size(); ++length) {
        fixtures::WriteFile(path, Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length)));
        CDib image;
        ASSERT_EQ(image.Load(path.c_str()), 1) << length;
        ASSERT_TRUE(image.IsEmpty());
    }
}
