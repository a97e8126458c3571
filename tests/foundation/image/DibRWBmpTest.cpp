// BMP files and buffers through CDib::Load.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "TestSupport.h"
#include "foundation/image/RawImage.h"

using fixtures::Bytes;
using fixtures::MakeBmp;
using testsupport::Black;

namespace {

// The factors are odd and differ, so a swapped row, column or channel shows up as a wrong value.
// The sum wraps to one byte: x 12, y 4, c 2 gives 444 + 44 + 142 = 630, kept as 118.
int Pattern(int x, int y, int c) { return (x * 37 + y * 11 + c * 71) & 0xFF; }
// The unused third parameter gives this the same signature as Pattern, so either can be passed to
// MakeBmp. Row 0 is set at x 0, 3, 6 and row 1 at x 1, 4, 7, so neighbouring rows differ.
int Bit(int x, int y, int) { return (x + 2 * y) % 3 == 0; }

// Loads the bytes as a file (written under the test's folder) or as a buffer.
int LoadBmp(CDib& image, const Bytes& bytes, bool asFile, const char* name = "picture.bmp") {
    if (!asFile) return image.Load(bytes.data(), static_cast<int>(bytes.size()), 1);
    const std::string path = testsupport::TempDir() + "/" + name;
    fixtures::WriteFile(path, bytes);
    return image.Load(path.c_str());
}

}  // namespace

TEST(DibBmp, DepthsLoadFromFileAndBuffer) {
    // A width of 13 is no multiple of 8 or 4, so rows at 1, 8 and 24 bits all need padding.
    const int width = 13, height = 5;
    for (const bool asFile : {true, false}) {
        for (const int bits : {1, 8, 24, 32}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, " << (asFile ? "file" : "buffer"));
            const Bytes bytes = MakeBmp(width, height, bits, bits == 1 ? Bit : Pattern, 0, 0, bits == 8);
            CDib image;
            // ASSERT rather than EXPECT: after a failed load the row pointers read below could not
            // be relied on.
            ASSERT_EQ(LoadBmp(image, bytes, asFile), 0);
            ASSERT_EQ(image.m_nWidth, width);
            ASSERT_EQ(image.m_nHeight, height);
            // A 32-bit file is stored as 24 bits, its fourth byte dropped, which is why both
            // depths share the three-byte stride below.
            ASSERT_EQ(image.m_nBitCount, bits == 32 ? 24 : bits);
            EXPECT_EQ(image.m_nImageType, 1);
            for (int y = 0; y < height; ++y) {
                const unsigned char* row = image.m_ppRows[y];
                for (int x = 0; x < width; ++x) {
                    if (bits == 1) {
                        // The usual palette puts black at entry 0: a clear file bit is a black pixel.
                        ASSERT_EQ(Black(image, x, y), !Bit(x, y, 0)) << x << "," << y;
                    } else if (bits == 8) {
                        // Palette indices are grey levels, whatever the palette holds.
                        ASSERT_EQ(row[x], Pattern(x, y, 0));
                    } else {
                        for (int c = 0; c < 3; ++c) ASSERT_EQ(row[3 * x + c], Pattern(x, y, c));
                    }
                }
                if (bits == 1) {
                    // Pixels 8 to 12 take the top five bits of the second byte, so the mask 0x07
                    // covers the three left over. Bytes 2 and 3 only fill the row to four bytes.
                    EXPECT_EQ(row[1] & 0x07, 0) << "padding bits stay clear";
                    EXPECT_EQ(row[2] | row[3], 0);
                }
            }
        }
    }
}

TEST(DibBmp, ResolutionFromPixelsPerMetre) {
    struct Case { int x, y, dpiX, dpiY, fromFile; };
    // Dots per inch are pixels per metre times 0.0254, rounded: 11811 gives 299.9994, so 300, and
    // 3780 gives 96.012, so 96.
    const Case cases[] = {
        {11811, 11811, 300, 300, 1}, {3780, 3780, 96, 96, 1}, {3780, 11811, 96, 300, 1},
        {0, 0, 300, 300, 0},      // no resolution: the container's rule gives 300
        {0, 3780, 300, 300, 1},   // x of 0 fails the rule; both become 300
        {-100, -100, 300, 300, 1},
    };
    for (const Case& c : cases) {
        CDib image;
        ASSERT_EQ(LoadBmp(image, MakeBmp(4, 2, 24, Pattern, c.x, c.y), true), 0);
        EXPECT_EQ(image.m_nXDpi, c.dpiX) << c.x;
        EXPECT_EQ(image.m_nYDpi, c.dpiY) << c.y;
        // The flag can be 1 although the 300 did not come from the header, as with 0 and 3780; it
        // is 0 only in the case where both fields are 0.
        EXPECT_EQ(image.m_bResolutionFromFile, c.fromFile) << c.x;
    }
}

TEST(DibBmp, FileSignatureIsCheckedBufferSignatureIsNot) {
    struct Case { char first, second; bool fileLoads; };
    const Case cases[] = {{'B', 'M', true}, {'b', 'M', true}, {'B', 'A', true}, {'B', 'm', false}, {'X', 'M', false}};
    for (const Case& c : cases) {
        Bytes bytes = MakeBmp(3, 3, 8, Pattern);
        bytes[0] = static_cast<unsigned char>(c.first);
        bytes[1] = static_cast<unsigned char>(c.second);
        CDib fromFile, fromBuffer;
        EXPECT_EQ(LoadBmp(fromFile, bytes, true), c.fileLoads ? 0 : 1) << c.first << c.second;
        EXPECT_EQ(fromFile.IsEmpty(), !c.fileLoads);
        EXPECT_EQ(LoadBmp(fromBuffer, bytes, false), 0);
    }
}

TEST(DibBmp, UnreadBitCountsAndBadSidesFail) {
    const Bytes good = MakeBmp(8, 4, 24, Pattern);
    // Offsets count from the start of the file: width at 18, height at 22, both four bytes, and
    // bit count at 28, two bytes.
    struct Patch { size_t offset; uint32_t value; unsigned width; };
    const Patch patches[] = {
        {28, 4, 2}, {28, 16, 2}, {28, 0, 2}, {28, 2, 2},   // bit counts the reader does not read
        {18, 0, 4}, {22, 0, 4},                            // empty
        {18, 0xFFFFFFF8u, 4}, {22, 0xFFFFFFFCu, 4},        // negative (a top-down BMP is not read)
        {18, 0x7FFFFFFFu, 4}, {22, 0x7FFFFFFFu, 4},        // sides whose rows cannot exist
        {18, 0x00200000u, 4},
    };
    for (const Patch& p : patches) {
        Bytes bytes = good;
        // Header fields are little-endian, so the low byte goes first: 0xFFFFFFF8, which is -8 as
        // a signed width, is written as F8 FF FF FF.
        for (unsigned i = 0; i < p.width; ++i) bytes[p.offset + i] = static_cast<unsigned char>(p.value >> (8 * i));
        for (const bool asFile : {true, false}) {
            CDib image;
            EXPECT_EQ(LoadBmp(image, bytes, asFile), 1) << "offset " << p.offset << " value " << p.value;
            EXPECT_TRUE(image.IsEmpty());
        }
    }
}

TEST(DibBmp, EveryTruncationFails) {
    for (const int bits : {1, 8, 24, 32}) {
        // At width 9, rows of 1, 8 and 24 bits end in padding, so losing just the final byte costs
        // no pixel there, yet the load must still fail.
        const Bytes full = MakeBmp(9, 3, bits, bits == 1 ? Bit : Pattern);
        for (size_t length = 1; length < full.size(); ++length) {
            const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
            CDib image;
            ASSERT_EQ(image.Load(cut.data(), static_cast<int>(cut.size()), 1), 1) << bits << " bits, " << length;
            ASSERT_TRUE(image.IsEmpty());
        }
        CDib image;
        EXPECT_EQ(LoadBmp(image, Bytes(full.begin(), full.end() - 1), true), 1);
        // The complete file has to load, which shows that the failures above come from the cut
        // alone.
        EXPECT_EQ(LoadBmp(image, full, true), 0);
    }
}

TEST(DibBmp, PathsBeyondThePathBufferAreRefused) {
    // 260 UTF-8 bytes and more do not fit the reader's path buffer: such a path is refused, never
    // cut short (which could open another file).
    std::string dir = testsupport::TempDir() + "/" + std::string(120, 'd');
    // mkdir fails if the folder already exists, so the test needs a temporary folder without it.
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    const Bytes bytes = MakeBmp(4, 2, 24, Pattern);
    // The length is split over a folder and a file name because common file systems limit a single
    // name to 255 bytes.
    const std::string longPath = dir + "/" + std::string(150, 'f') + ".bmp";
    ASSERT_GE(longPath.size(), 260u);
    // The file really exists and is valid, so the refusal below can't be put down to a missing or
    // broken picture.
    fixtures::WriteFile(longPath, bytes);
    CDib image;
    EXPECT_EQ(image.Load(longPath.c_str()), 1);
    CRawImage colour = testsupport::MakeImage(4, 2, 24, Pattern);
    // Saving to a path of the same length succeeds, so the limit belongs to loading.
    EXPECT_EQ(colour.Save((dir + "/" + std::string(150, 'f') + ".png").c_str(), 2), 0);
}
