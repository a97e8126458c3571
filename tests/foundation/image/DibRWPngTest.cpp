// PNG files through CDib::Load and CDib::Save, and the path-taking reader read_png_file2.
#include <cstring>

#include <gtest/gtest.h>
#include <png.h>

#include "ImageFixtures.h"
#include "TestSupport.h"
#include "foundation/image/Dib.h"
#include "foundation/image/codecs/CodecSupport.h"
#include "foundation/image/codecs/PngCodec.h"

using fixtures::Bytes;
using fixtures::MakePng;
using fixtures::PngSpec;
using testsupport::Black;

namespace {

int Sample(int x, int y, int c) { return (x * 53 + y * 97 + c * 31) & 0xFFFF; }

int LoadPng(CDib& image, const Bytes& bytes, const char* name = "picture.png") {
    const std::string path = testsupport::TempDir() + "/" + name;
    fixtures::WriteFile(path, bytes);
    return image.Load(path.c_str());
}

// The value of a chunk's first big-endian 32-bit field, or -1 when the chunk is absent.
long long ChunkField(const Bytes& png, const char* type, size_t field = 0) {
    for (size_t i = 8; i + 8 <= png.size();) {
        const uint32_t length = cardivex::codecs::ReadBE32(&png[i]);
        if (std::memcmp(&png[i + 4], type, 4) == 0) {
            const unsigned char* p = &png[i + 8 + 4 * field];
            return field == 4 ? p[0] : static_cast<long long>(cardivex::codecs::ReadBE32(p));
        }
        i += 12 + length;
    }
    return -1;
}

}  // namespace

TEST(DibPng, LayoutsDecodeToContainerRows) {
    // expected(x, y, c): the image byte of channel c (blue, green, red order for colour) or, at
    // 1 bit, whether the pixel is black.
    struct Case {
        const char* name;
        int colourType, bitDepth;
        bool interlaced;
        int depth;  // 0: the load fails
        std::function<int(int, int, int)> file, expected;
    };
    auto high = [](int v) { return (v >> 8) & 0xFF; };
    const std::vector<Case> cases = {
        {"grey 8", PNG_COLOR_TYPE_GRAY, 8, false, 8, Sample, [](int x, int y, int) { return Sample(x, y, 0) & 0xFF; }},
        {"grey 16", PNG_COLOR_TYPE_GRAY, 16, false, 8, Sample, [&](int x, int y, int) { return high(Sample(x, y, 0)); }},
        {"grey 1", PNG_COLOR_TYPE_GRAY, 1, false, 1, Sample, [](int x, int y, int) { return (Sample(x, y, 0) & 1) == 0; }},
        {"grey 1 interlaced", PNG_COLOR_TYPE_GRAY, 1, true, 1, Sample,
         [](int x, int y, int) { return (Sample(x, y, 0) & 1) == 0; }},
        {"grey 2", PNG_COLOR_TYPE_GRAY, 2, false, 0, Sample, nullptr},
        {"grey alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, 8, Sample,
         [](int x, int y, int) { return Sample(x, y, 0) & 0xFF; }},
        {"grey alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, 8, Sample,
         [&](int x, int y, int) { return high(Sample(x, y, 0)); }},
        {"rgb 8", PNG_COLOR_TYPE_RGB, 8, false, 24, Sample, [](int x, int y, int c) { return Sample(x, y, 2 - c) & 0xFF; }},
        {"rgb 8 interlaced", PNG_COLOR_TYPE_RGB, 8, true, 24, Sample,
         [](int x, int y, int c) { return Sample(x, y, 2 - c) & 0xFF; }},
        {"rgb 16", PNG_COLOR_TYPE_RGB, 16, false, 0, Sample, nullptr},
        {"rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 24, Sample,
         [](int x, int y, int c) { return Sample(x, y, 2 - c) & 0xFF; }},
        {"rgba 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, 24, Sample,
         [&](int x, int y, int c) { return high(Sample(x, y, 2 - c)); }},
    };
    for (const Case& c : cases) {
        PngSpec desc;
        desc.width = 19;
        desc.height = 11;
        desc.colourType = c.colourType;
        desc.bitDepth = c.bitDepth;
        desc.interlaced = c.interlaced;
        CDib image;
        const int result = LoadPng(image, MakePng(desc, c.file));
        if (c.depth == 0) {
            EXPECT_EQ(result, 1) << c.name;
            EXPECT_TRUE(image.IsEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(result, 0) << c.name;
        ASSERT_EQ(image.m_nBitCount, c.depth) << c.name;
        ASSERT_EQ(image.m_nWidth, 19);
        ASSERT_EQ(image.m_nHeight, 11);
        for (int y = 0; y < 11; ++y) {
            for (int x = 0; x < 19; ++x) {
                if (c.depth == 1) {
                    ASSERT_EQ(Black(image, x, y), c.expected(x, y, 0) != 0) << c.name << " " << x << "," << y;
                } else {
                    for (int ch = 0; ch < c.depth / 8; ++ch) {
                        ASSERT_EQ(image.m_ppRows[y][x * c.depth / 8 + ch], c.expected(x, y, ch)) << c.name;
                    }
                }
            }
            if (c.depth == 1) {
                ASSERT_EQ(image.m_ppRows[y][2] & 0x1F, 0) << "padding bits stay clear";
            }
        }
    }
}

TEST(DibPng, PalettesExpandToColour) {
    for (const bool transparency : {false, true}) {
        for (const int bitDepth : {8, 4}) {
            PngSpec desc;
            desc.width = 9;
            desc.height = 5;
            desc.colourType = PNG_COLOR_TYPE_PALETTE;
            desc.bitDepth = bitDepth;
            desc.paletteSize = 12;
            desc.transparency = transparency;
            auto index = [](int x, int y, int) { return (x + 3 * y) % 12; };
            CDib image;
            ASSERT_EQ(LoadPng(image, MakePng(desc, index)), 0);
            ASSERT_EQ(image.m_nBitCount, 24);
            for (int y = 0; y < 5; ++y) {
                for (int x = 0; x < 9; ++x) {
                    unsigned char rgb[3];
                    fixtures::PngPaletteEntry(index(x, y, 0), rgb);
                    for (int c = 0; c < 3; ++c) ASSERT_EQ(image.m_ppRows[y][3 * x + c], rgb[2 - c]);
                }
            }
        }
    }
}

TEST(DibPng, ResolutionFromPhysicalChunk) {
    struct Case { bool chunk; unsigned x, y; int unit; int dpiX, dpiY; };
    const Case cases[] = {
        {true, 11811, 11811, PNG_RESOLUTION_METER, 300, 300},  // 299.9994 rounds to 300
        {true, 3780, 7874, PNG_RESOLUTION_METER, 96, 200},
        {true, 150, 250, PNG_RESOLUTION_UNKNOWN, 150, 250},    // no unit: the values as they stand
        {true, 1000, 1000, PNG_RESOLUTION_METER, 300, 300},    // 25 dpi, outside 75..1200
        {false, 0, 0, 0, 300, 300},
    };
    for (const Case& c : cases) {
        PngSpec desc;
        desc.physical = c.chunk;
        desc.xPerUnit = c.x;
        desc.yPerUnit = c.y;
        desc.unit = c.unit;
        CDib image;
        ASSERT_EQ(LoadPng(image, MakePng(desc, Sample)), 0);
        EXPECT_EQ(image.m_nXDpi, c.dpiX) << c.x;
        EXPECT_EQ(image.m_nYDpi, c.dpiY) << c.y;
        EXPECT_EQ(image.m_bResolutionFromFile, 0);
    }
}

TEST(DibPng, SaveRoundTripsPixelsAndResolution) {
    for (const int bits : {24, 8}) {
        CRawImage source = testsupport::MakeImage(21, 6, bits, [](int x, int y, int c) { return (x * 40 + y * 7 + c) & 0xFF; });
        source.m_nYDpi = 200;
        const std::string path = testsupport::TempDir() + "/saved.png";
        ASSERT_EQ(source.Save(path.c_str(), 2), 1);
        const Bytes file = fixtures::ReadFile(path);
        EXPECT_EQ(ChunkField(file, "pHYs", 0), 11811);
        EXPECT_EQ(ChunkField(file, "pHYs", 1), 7874);
        EXPECT_EQ(ChunkField(file, "pHYs", 2) >> 24, 1) << "unit metre";
        EXPECT_EQ(ChunkField(file, "bKGD", 0) >> 16, bits == 24 ? 255 : 0);
        CDib back;
        ASSERT_EQ(back.Load(path.c_str()), 0);
        EXPECT_TRUE(testsupport::SamePixels(back, source)) << bits;
        EXPECT_EQ(back.m_nXDpi, 300);
        EXPECT_EQ(back.m_nYDpi, 200);
    }
}

TEST(DibPng, PathReaderReadsPaletteIndicesAsGrey) {
    const std::string dir = testsupport::TempDir();
    struct Case { int bitDepth; int result; };
    for (const Case c : {Case{8, 0}, Case{1, 0}, Case{4, 1}}) {
        PngSpec desc;
        desc.width = 10;
        desc.height = 3;
        desc.colourType = PNG_COLOR_TYPE_PALETTE;
        desc.bitDepth = c.bitDepth;
        desc.paletteSize = c.bitDepth == 1 ? 2 : 12;
        auto index = [&](int x, int y, int) { return (x + y) % desc.paletteSize; };
        const std::string path = dir + "/indexed.png";
        fixtures::WriteFile(path, MakePng(desc, index));
        CDib image;
        ASSERT_EQ(read_png_file2(&image, path.c_str()), c.result) << c.bitDepth;
        if (c.result != 0) continue;
        ASSERT_EQ(image.m_nBitCount, c.bitDepth);
        for (int x = 0; x < 10; ++x) {
            if (c.bitDepth == 8) {
                EXPECT_EQ(image.m_ppRows[1][x], index(x, 1, 0));
            } else {
                EXPECT_EQ(Black(image, x, 1), index(x, 1, 0) == 0);
            }
        }
    }
    CDib image;
    EXPECT_EQ(read_png_file2(&image, (dir + "/missing.png").c_str()), 3);
}

TEST(DibPng, EveryTruncationFails) {
    PngSpec desc;
    desc.width = 12;
    desc.height = 7;
    desc.colourType = PNG_COLOR_TYPE_RGB;
    desc.interlaced = true;
    const Bytes full = MakePng(desc, Sample);
    const std::string path = testsupport::TempDir() + "/cut.png";
    for (size_t length = 0; length < full.size(); ++length) {
        fixtures::WriteFile(path, Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length)));
        CDib image;
        ASSERT_EQ(image.Load(path.c_str()), 1) << length;
        ASSERT_TRUE(image.IsEmpty());
    }
}
