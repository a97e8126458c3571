// JPEG files and buffers through CDib::Load and CDib::Save.
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "TestSupport.h"
#include "foundation/image/Dib.h"

using fixtures::Bytes;
using fixtures::JpegSpec;
using fixtures::MakeJpeg;

namespace {

// Flat blocks a whole colour MCU wide (16 pixels) decode within rounding at quality 100.
struct Colour { int r, g, b; };
// The three primaries expose a swapped channel at once: red read in the wrong order gives 255
// where blue should be 0. The fourth block has three different values, so a shift in one channel
// shows too.
const Colour kBlocks[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {200, 120, 40}};

// Picks the block from x alone, so all rows are alike: x = 40 gives 40 / 16 = 2, blue. Past 64
// columns the blocks repeat. Channel c counts red, green, blue, the reverse of the bytes in a
// loaded row.
int BlockColour(int x, int, int c) {
    const Colour& k = kBlocks[(x / 16) % 4];
    return c == 0 ? k.r : c == 1 ? k.g : k.b;
}

// Returns the path by value so that a load can take WriteTemp(...).c_str() directly: the temporary
// string lives until the end of that full expression, which covers the call to Load.
std::string WriteTemp(const Bytes& bytes, const std::string& name) {
    const std::string path = testsupport::TempDir() + "/" + name;
    fixtures::WriteFile(path, bytes);
    return path;
}

int LoadBuffer(CDib& image, const Bytes& bytes, int format = 0) {
    return image.Load(bytes.data(), static_cast<int>(bytes.size()), format);
}

// Goes by whether the file can be opened for reading, so a file that exists but cannot be opened
// counts as absent.
bool FileExists(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

}  // namespace

TEST(DibJpeg, ColourAndGreyDecodeInBlueGreenRedOrder) {
    JpegSpec desc;
    desc.width = 64;
    desc.height = 16;
    desc.quality = 100;
    const Bytes colour = MakeJpeg(desc, BlockColour);
    desc.components = 1;
    // Flat grey steps of 10, 70, 130 and 190. Grey has no colour conversion to round, and a flat 8
    // by 8 block has just a constant term, so the check below can ask for exact values while
    // colour is allowed to be off by 2.
    const Bytes grey = MakeJpeg(desc, [](int x, int, int) { return (x / 16) * 60 + 10; });

    for (const bool asFile : {true, false}) {
        CDib image;
        ASSERT_EQ(asFile ? image.Load(WriteTemp(colour, "c.jpg").c_str()) : LoadBuffer(image, colour), 0);
        ASSERT_EQ(image.m_nBitCount, 24);
        ASSERT_EQ(image.m_nWidth, 64);
        for (int block = 0; block < 4; ++block) {
            // Samples the middle of each block, away from its edges. Block 1 is read at pixel 24,
            // which is byte 72 at three bytes a pixel.
            const unsigned char* p = image.m_ppRows[8] + 3 * (block * 16 + 8);
            EXPECT_NEAR(p[0], kBlocks[block].b, 2) << block;
            EXPECT_NEAR(p[1], kBlocks[block].g, 2) << block;
            EXPECT_NEAR(p[2], kBlocks[block].r, 2) << block;
        }
        CDib greyImage;
        ASSERT_EQ(asFile ? greyImage.Load(WriteTemp(grey, "g.jpg").c_str()) : LoadBuffer(greyImage, grey), 0);
        ASSERT_EQ(greyImage.m_nBitCount, 8);
        for (int block = 0; block < 4; ++block) EXPECT_EQ(greyImage.m_ppRows[2][block * 16 + 5], block * 60 + 10);
    }
}

TEST(DibJpeg, RowPaddingIsZero) {
    // Rows are decoded into pixels that are not cleared first: the padding past a width that is
    // not a multiple of four bytes is zeroed after them.
    for (const int components : {1, 3}) {
        JpegSpec desc;
        desc.width = 13;
        desc.height = 5;
        desc.components = components;
        // Samples run from 200 up to 200 + 12 + 4 + 2 = 218, so none is zero and picture data
        // spilling into the padding would be caught.
        const Bytes file = MakeJpeg(desc, [](int x, int y, int c) { return 200 + x + y + c; });
        for (const bool asFile : {true, false}) {
            CDib image;
            ASSERT_EQ(asFile ? image.Load(WriteTemp(file, "pad.jpg").c_str()) : LoadBuffer(image, file), 0);
            ASSERT_EQ(image.m_nBitCount, 8 * components);
            // Without at least one padding byte the loop below would check nothing and the test
            // would pass for no reason. Thirteen pixels take 13 bytes in grey and 39 in colour,
            // neither a multiple of four.
            ASSERT_GT(image.m_nRowBytes, 13 * components);
            for (int y = 0; y < 5; ++y)
                for (int x = 13 * components; x < image.m_nRowBytes; ++x)
                    ASSERT_EQ(image.m_ppRows[y][x], 0) << components << " " << asFile << " " << x << "," << y;
        }
    }
}

TEST(DibJpeg, DensitiesAsTheyStand) {
    struct Case { bool jfif; int unit, x, y, dpiX, dpiY, fromFile; };
    // The last column is not a sign that the density was used: 72 dpi and a bare 1 x 1 both fall
    // back to 300 with the flag still 1. Among these cases the flag is 0 just for a stored density
    // of zero.
    const Case cases[] = {
        {true, 1, 200, 200, 200, 200, 1},  {true, 1, 1200, 600, 1200, 600, 1}, {true, 1, 72, 72, 300, 300, 1},
        {true, 0, 1, 1, 300, 300, 1},      {true, 2, 118, 118, 118, 118, 1},   // dots per cm, taken as they are
        {true, 1, 0, 0, 300, 300, 0},      {false, 1, 0, 0, 300, 300, 1},     // no JFIF: libjpeg reports 1 x 1
    };
    for (const Case& c : cases) {
        JpegSpec desc;
        desc.jfif = c.jfif;
        desc.densityUnit = c.unit;
        desc.xDensity = c.x;
        desc.yDensity = c.y;
        const Bytes bytes = MakeJpeg(desc, BlockColour);
        for (const bool asFile : {true, false}) {
            CDib image;
            ASSERT_EQ(asFile ? image.Load(WriteTemp(bytes, "d.jpg").c_str()) : LoadBuffer(image, bytes), 0);
            EXPECT_EQ(image.m_nXDpi, c.dpiX) << c.x << " jfif " << c.jfif;
            EXPECT_EQ(image.m_nYDpi, c.dpiY) << c.y;
            EXPECT_EQ(image.m_bResolutionFromFile, c.fromFile) << c.x << " jfif " << c.jfif;
        }
    }
}

TEST(DibJpeg, CmykMixesInkCorners) {
    // Stored CMYK samples are inverted ink amounts: 255 is no ink.
    struct Case { int c, m, y, k; int r, g, b; };
    // The expected colours are those of printed inks, not plain arithmetic: black ink alone gives
    // 35, 31, 32 instead of 0, 0, 0, and cyan gives 0, 172, 239 instead of 0, 255, 255. They are
    // compared exactly, so any change to the mixing shows here.
    const Case cases[] = {
        {255, 255, 255, 255, 255, 255, 255},  // no ink: white
        {255, 255, 255, 0, 35, 31, 32},       // black ink alone
        {0, 255, 255, 255, 0, 172, 239},      // cyan alone
        {255, 255, 0, 255, 255, 241, 0},      // yellow alone
    };
    JpegSpec desc;
    desc.width = 32;
    desc.height = 8;
    desc.components = 4;
    desc.quality = 100;
    const Bytes bytes = MakeJpeg(desc, [&](int x, int, int ch) {
        // Each case fills 8 columns, the width of a JPEG block, which keeps the blocks flat. Width
        // 32 holds exactly the four cases; adding one needs 8 more columns, and a wider image
        // without one would index past the table.
        const Case& k = cases[x / 8];
        return ch == 0 ? k.c : ch == 1 ? k.m : ch == 2 ? k.y : k.k;
    });
    // A buffer decodes the inks exactly as a file does.
    for (const bool asFile : {true, false}) {
        CDib image;
        ASSERT_EQ(asFile ? image.Load(WriteTemp(bytes, "cmyk.jpg").c_str()) : LoadBuffer(image, bytes), 0);
        ASSERT_EQ(image.m_nBitCount, 24);
        for (int i = 0; i < 4; ++i) {
            const unsigned char* p = image.m_ppRows[3] + 3 * (i * 8 + 4);
            EXPECT_EQ(p[2], cases[i].r) << "case " << i << (asFile ? " file" : " buffer");
            EXPECT_EQ(p[1], cases[i].g) << "case " << i;
            EXPECT_EQ(p[0], cases[i].b) << "case " << i;
        }
    }
}

TEST(DibJpeg, FileNamesChooseTheReader) {
    const Bytes jpeg = MakeJpeg(JpegSpec{}, BlockColour);
    // Case does not matter, and a name without an extension is read as JPEG as well.
    for (const char* name : {"scan.JPG", "scan.jpg", "scan.Jpg", "scan.jpeg", "scan"}) {
        CDib image;
        EXPECT_EQ(image.Load(WriteTemp(jpeg, name).c_str()), 0) << name;
    }
    // Named as another format, the same bytes go to that format's reader and fail.
    for (const char* name : {"scan.png", "scan.bmp", "scan.webp", "scan.WEBP"}) {
        CDib image;
        EXPECT_EQ(image.Load(WriteTemp(jpeg, name).c_str()), 1) << name;
    }
    CDib image;
    // A bare TIFF header whose first directory is said to start at offset 8, exactly where the
    // file ends, so there is no directory to read.
    EXPECT_EQ(image.Load(WriteTemp(Bytes{'I', 'I', 42, 0, 8, 0, 0, 0}, "scan.tif").c_str()), 1);
    EXPECT_EQ(image.Load((testsupport::TempDir() + "/missing.jpg").c_str()), 1);
    EXPECT_TRUE(image.IsEmpty());
}

TEST(DibJpeg, TruncatedAndMalformedStreamsFail) {
    JpegSpec desc;
    for (const bool progressive : {false, true}) {
        desc.progressive = progressive;
        const Bytes full = MakeJpeg(desc, [](int x, int y, int c) { return (x * 13 + y * 29 + c * 50) & 0xFF; });
        // Runs up to a cut that lacks just the last byte of the end marker. The stock libjpeg
        // sources meet an early end with a warning and an end marker of their own, which would
        // yield a partly filled picture; the load has to report failure instead and leave the
        // image empty.
        for (size_t length = 1; length < full.size(); ++length) {
            const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
            CDib image;
            ASSERT_EQ(LoadBuffer(image, cut), 1) << "length " << length << (progressive ? " progressive" : "");
            ASSERT_TRUE(image.IsEmpty());
        }
        // One object takes a failed load and then a good one, which shows that a failure leaves it
        // fit for use.
        CDib image;
        EXPECT_EQ(image.Load(WriteTemp(Bytes(full.begin(), full.end() - 40), "cut.jpg").c_str()), 1);
        EXPECT_EQ(LoadBuffer(image, full), 0);
    }
    // Two components (neither grey, colour nor CMYK) are not read.
    JpegSpec two;
    two.components = 2;
    CDib image;
    EXPECT_EQ(LoadBuffer(image, MakeJpeg(two, BlockColour)), 1);
    // The APP0 segment declares 16 bytes, its two length bytes included, but the data stop after
    // the four letters of its name.
    EXPECT_EQ(LoadBuffer(image, Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'}), 1);
}

TEST(DibJpeg, SaveWritesQuality80WithLibraryDefaults) {
    for (const int bits : {24, 8}) {
        // The largest sample is 22 * 5 + 16 * 4 + 2 * 40 = 254, so nothing wraps around a byte.
        // The smooth ramp also keeps the JPEG loss small enough for the average checked at the
        // end.
        const CRawImage source = testsupport::MakeImage(
            23, 17, bits, [](int x, int y, int c) { return x * 5 + y * 4 + c * 40; }, 300);
        const std::string path = testsupport::TempDir() + "/saved.jpg";
        CDib writer;
        writer = source;
        // Save returns 1 on success and 0 on failure, the opposite of Load, which returns 0 on
        // success.
        ASSERT_EQ(writer.Save(path.c_str(), 0), 1);
        // The same picture through libjpeg directly: defaults, quality 80, colours as red, green, blue.
        JpegSpec desc;
        desc.width = 23;
        desc.height = 17;
        desc.components = bits / 8;
        desc.quality = 80;
        desc.densityUnit = 0;
        desc.xDensity = desc.yDensity = 1;
        const Bytes reference = MakeJpeg(desc, [&](int x, int y, int c) {
            // MakeJpeg asks for red first while the rows hold blue first, so channel 0 comes from
            // byte 3 * x + 2.
            return bits == 8 ? source.m_ppRows[y][x] : source.m_ppRows[y][3 * x + 2 - c];
        });
        // Byte for byte equality pins the quality, the tables, the sampling and the density fields
        // together. A change to any compression setting in Save fails here even if the picture
        // looks the same.
        EXPECT_EQ(fixtures::ReadFile(path), reference) << bits;

        CDib back;
        ASSERT_EQ(back.Load(path.c_str()), 0);
        ASSERT_EQ(back.m_nBitCount, bits);
        ASSERT_EQ(back.m_nWidth, 23);
        // The reference has density 1 x 1 without a unit, so this 300 is the fallback of the
        // reader and not the resolution of the source.
        EXPECT_EQ(back.m_nXDpi, 300);
        long difference = 0;
        for (int y = 0; y < 17; ++y) {
            for (int x = 0; x < 23 * bits / 8; ++x) difference += std::abs(back.m_ppRows[y][x] - source.m_ppRows[y][x]);
        }
        // The division is between whole numbers: in colour there are 23 * 17 * 3 = 1173 bytes, so
        // a total difference of up to 3518 passes.
        EXPECT_LT(difference / (23 * 17 * bits / 8), 3) << bits;
    }
}

TEST(DibJpeg, SaveRefusals) {
    const std::string dir = testsupport::TempDir();
    CRawImage binary = testsupport::MakeImage(8, 8, 1, [](int x, int, int) { return x & 1; });
    // One-bit images are refused both as JPEG (0) and as PNG (2). The format number is part of the
    // name, so one pass cannot leave a file that confuses the check of the other.
    for (const int format : {0, 2}) {
        const std::string path = dir + "/binary" + std::to_string(format);
        EXPECT_EQ(binary.Save(path.c_str(), format), 0);
        EXPECT_FALSE(FileExists(path)) << "a refused save creates no file";
    }
    CRawImage colour = testsupport::MakeImage(8, 8, 24, [](int, int, int) { return 9; });
    // A colour image that formats 0 and 2 accept is still refused for formats 1 and 3, so here it
    // is the format that decides and not the pixels.
    EXPECT_EQ(colour.Save((dir + "/colour.bmp").c_str(), 1), 0);
    EXPECT_EQ(colour.Save((dir + "/colour.webp").c_str(), 3), 0);
    EXPECT_EQ(colour.Save((dir + "/no/such/folder.jpg").c_str(), 0), 0);
    EXPECT_EQ(colour.Save((dir + "/no/such/folder.png").c_str(), 2), 0);
    CRawImage empty;
    EXPECT_EQ(empty.Save((dir + "/empty.jpg").c_str(), 0), 0);
}
