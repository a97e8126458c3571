#include "foundation/image/RawImage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "foundation/image/PixelBlocks.h"

using testsupport::Black;
using testsupport::MakeImage;

TEST(DibInit, RowBytesTable) {
    struct Case { int width; int bits; int rowBytes; };
    const Case cases[] = {{1, 1, 4}, {32, 1, 4}, {33, 1, 8}, {5, 8, 8}, {4, 8, 4}, {5, 24, 16}, {4, 24, 12}};
    for (const Case& c : cases) {
        CDib image;
        ASSERT_EQ(image.Init(c.width, 3, c.bits, 200), 1);
        EXPECT_EQ(image.m_nRowBytes, c.rowBytes) << c.width << " at " << c.bits;
        EXPECT_EQ(image.m_ppRows[2], image.m_pBits + 2 * c.rowBytes);
        EXPECT_EQ(image.m_nXDpi, 200);
        EXPECT_EQ(image.m_nYDpi, 200);
    }
}

TEST(DibInit, SameGeometryClearsAndKeepsResolution) {
    CDib image;
    ASSERT_EQ(image.Init(10, 4, 8, 150), 1);
    image.m_nLightType = 4;
    image.m_ppRows[1][3] = 77;
    EXPECT_EQ(image.Init(10, 4, 8, 600), 1);
    EXPECT_EQ(image.m_ppRows[1][3], 0);
    EXPECT_EQ(image.m_nXDpi, 150);
    EXPECT_EQ(image.m_nLightType, 4);
}

// Frames of several megapixels and crops of regions of them (half a megabyte and more): their
// pixel blocks are kept when freed and handed to the next image of the same size, which must
// still start cleared (Init) and hold only its own pixels (a copy); several alive at once never
// share a block; the kept blocks can be released.
TEST(DibInit, LargeImagesStartClearedWhateverWasFreedBefore) {
    struct Size {
        int width, height, bits;
    };
    // 5.8 MB at 24 bits (on large pages); 0.77 MB of grey (a crop's, on small pages).
    for (const Size& size : {Size{1600, 1200, 24}, Size{1024, 768, 8}}) {
        const int w = size.width, h = size.height, bits = size.bits;
        for (int round = 0; round < 3; ++round) {
            {
                CDib dirty[3];
                for (CDib& d : dirty) {
                    ASSERT_EQ(d.Init(w, h, bits, 300), 1);
                    std::memset(d.m_pBits, 0xA5, static_cast<size_t>(d.m_nRowBytes) * h);
                }
                EXPECT_NE(dirty[0].m_pBits, dirty[1].m_pBits);
                EXPECT_NE(dirty[1].m_pBits, dirty[2].m_pBits);
            }
            if (round == 1) foundation::ReleaseKeptPixelBlocks();  // the library's release
            CDib fresh[2];
            for (CDib& f : fresh) {
                ASSERT_EQ(f.Init(w, h, bits, 300), 1);
                const size_t bytes = static_cast<size_t>(f.m_nRowBytes) * h;
                EXPECT_EQ(std::count(f.m_pBits, f.m_pBits + bytes, 0), static_cast<std::ptrdiff_t>(bytes)) << w << " " << round;
            }
            EXPECT_NE(fresh[0].m_pBits, fresh[1].m_pBits);
            fresh[0].m_ppRows[h - 1][w * bits / 8 - 1] = 9;
            CDib copy(fresh[0]);
            EXPECT_TRUE(testsupport::SamePixels(copy, fresh[0]));
            EXPECT_EQ(copy.m_ppRows[h - 1][w * bits / 8 - 1], 9);
        }
    }
}

// A kept block serves a smaller image too (up to a quarter of its size): the image starts
// cleared, and the block, freed again, goes back whole, so that a frame of its first size gets
// all of it (a block kept as the smaller size would be written past its end).
TEST(DibInit, KeptBlocksServeSmallerImagesAndComeBackWhole) {
    foundation::ReleaseKeptPixelBlocks();
    constexpr int kLarge = 3000, kSmall = 1600;  // 27 MB and 7.7 MB at 24 bits, 4:3
    const auto fill = [](CDib& d) {
        std::memset(d.m_pBits, 0xA5, static_cast<size_t>(d.m_nRowBytes) * static_cast<size_t>(d.m_nHeight));
    };
    const auto cleared = [](const CDib& d) {
        const size_t bytes = static_cast<size_t>(d.m_nRowBytes) * static_cast<size_t>(d.m_nHeight);
        return std::count(d.m_pBits, d.m_pBits + bytes, 0) == static_cast<std::ptrdiff_t>(bytes);
    };
    const unsigned char* largeBlock = nullptr;
    {
        CDib large;
        ASSERT_EQ(large.Init(kLarge, kLarge * 3 / 4, 24, 300), 1);
        fill(large);
        largeBlock = large.m_pBits;
    }
    {
        CDib small;
        ASSERT_EQ(small.Init(kSmall, kSmall * 3 / 4, 24, 300), 1);
        EXPECT_EQ(small.m_pBits, largeBlock);
        EXPECT_TRUE(cleared(small));
        fill(small);
    }
    CDib again;
    ASSERT_EQ(again.Init(kLarge, kLarge * 3 / 4, 24, 300), 1);
    EXPECT_EQ(again.m_pBits, largeBlock);
    EXPECT_TRUE(cleared(again));
    fill(again);
    foundation::ReleaseKeptPixelBlocks();
}

// The pixel bytes images hold and the freed blocks kept are counted as they come and go: a copy
// holds its own block, a move hands it over, a large freed block is kept until the release.
TEST(DibInit, PixelBytesAreCountedWhileHeldAndWhileKept) {
    foundation::ReleaseKeptPixelBlocks();
    const size_t before = foundation::PixelBytesInUse();
    constexpr size_t kSmall = 40 * 30, kLarge = 1024 * 768;  // 8 bits, rows a multiple of 4
    {
        CDib small, large;
        ASSERT_EQ(small.Init(40, 30, 8, 300), 1);
        ASSERT_EQ(large.Init(1024, 768, 8, 300), 1);
        EXPECT_EQ(foundation::PixelBytesInUse(), before + kSmall + kLarge);
        CDib copy(large);
        EXPECT_EQ(foundation::PixelBytesInUse(), before + kSmall + 2 * kLarge);
        CDib moved(std::move(copy));
        EXPECT_EQ(foundation::PixelBytesInUse(), before + kSmall + 2 * kLarge);
        moved.Unload();
        EXPECT_EQ(foundation::PixelBytesInUse(), before + kSmall + kLarge);
        EXPECT_EQ(foundation::KeptPixelBytes(), kLarge);
    }
    EXPECT_EQ(foundation::PixelBytesInUse(), before);
    EXPECT_EQ(foundation::KeptPixelBytes(), 2 * kLarge);
    CDib again;
    ASSERT_EQ(again.Init(1024, 768, 8, 300), 1);  // a kept block serves it
    EXPECT_EQ(foundation::PixelBytesInUse(), before + kLarge);
    EXPECT_EQ(foundation::KeptPixelBytes(), kLarge);
    foundation::ReleaseKeptPixelBlocks();
    EXPECT_EQ(foundation::KeptPixelBytes(), 0u);
}

TEST(DibInit, RefusedDepthsAndGeometriesLeaveNoPixels) {
    CDib image;
    EXPECT_EQ(image.Init(10, 10, 32, 300), 0);
    // A refused Init leaves an empty image, not the refused sides without pixels.
    EXPECT_EQ(image.m_nWidth, 0);
    EXPECT_EQ(image.m_nHeight, 0);
    EXPECT_EQ(image.m_nBitCount, 0);
    EXPECT_TRUE(image.IsEmpty());
    // The same-geometry shortcut needs pixels to clear: it must not report success here.
    EXPECT_EQ(image.Init(10, 10, 32, 300), 0);
    EXPECT_EQ(image.Init(0, 10, 8, 300), 0);
    EXPECT_EQ(image.Init(-5, 10, 8, 300), 0);
    EXPECT_EQ(image.Init(1 << 30, 1 << 30, 24, 300), 0);
    EXPECT_TRUE(image.IsEmpty());
}

TEST(DibCopy, AssignmentAndCopy) {
    CRawImage source = MakeImage(7, 5, 24, [](int x, int y, int c) { return x * 30 + y * 7 + c; }, 240);
    source.m_nLightType = 2;
    CRawImage copy;
    copy = source;
    EXPECT_TRUE(testsupport::SamePixels(copy, source));
    EXPECT_EQ(copy.m_nXDpi, 240);
    EXPECT_EQ(copy.m_nLightType, 2);
    EXPECT_NE(copy.m_pBits, source.m_pBits);

    CRawImage second;
    EXPECT_EQ(second.Copy(&source), 1);
    EXPECT_TRUE(testsupport::SamePixels(second, source));

    // Assigning an empty image empties the target but keeps resolution and light type.
    CRawImage empty;
    second.m_nXDpi = 96;
    second = empty;
    EXPECT_TRUE(second.IsEmpty());
    EXPECT_EQ(second.m_nWidth, 0);
    EXPECT_EQ(second.m_nXDpi, 96);
    EXPECT_EQ(second.m_nLightType, 2);
    EXPECT_EQ(copy.Copy(&empty), 0);
    EXPECT_TRUE(copy.IsEmpty());
}

TEST(DibCopy, MoveHandsThePixelsOverAndLeavesAnEmptyUsableSource) {
    const auto value = [](int x, int y, int c) { return x * 30 + y * 7 + c; };
    CRawImage source = MakeImage(7, 5, 24, value, 240);
    source.m_nLightType = 2;
    const unsigned char* pixels = source.m_pBits;
    const CRawImage expected = source;

    CRawImage moved(std::move(source));
    EXPECT_EQ(moved.m_pBits, pixels) << "no copy";
    EXPECT_TRUE(testsupport::SamePixels(moved, expected));
    EXPECT_EQ(moved.m_nXDpi, 240);
    EXPECT_EQ(moved.m_nLightType, 2);
    EXPECT_TRUE(source.IsEmpty());
    EXPECT_EQ(source.m_nWidth, 0);
    EXPECT_EQ(source.m_nBitCount, 0);
    // The emptied source takes new pixels and loads like any image.
    ASSERT_EQ(source.Init(3, 2, 8, 300), 1);
    EXPECT_EQ(source.m_ppRows[1][2], 0);
    EXPECT_EQ(source.Load("/nonexistent/picture.png"), 1);

    // Assignment over an image that has pixels of its own; an empty source empties the target.
    CRawImage target = MakeImage(2, 2, 8, value);
    target = std::move(moved);
    EXPECT_EQ(target.m_pBits, pixels);
    EXPECT_TRUE(testsupport::SamePixels(target, expected));
    EXPECT_TRUE(moved.IsEmpty());
    target = std::move(moved);
    EXPECT_TRUE(target.IsEmpty());
    EXPECT_EQ(target.m_nXDpi, 240);

    CDib frame;
    ASSERT_EQ(frame.InitYUY2(6, 2, 16), 1);
    frame.m_ppRows[1][11] = 9;
    CDib taken(std::move(frame));
    EXPECT_EQ(taken.m_nImageType, 2);
    EXPECT_EQ(taken.m_nRowBytes, 12);
    EXPECT_EQ(taken.m_ppRows[1][11], 9);
    EXPECT_TRUE(frame.IsEmpty());
}

TEST(DibCopy, GrowingVectorsMoveTheirImagesAndMovedImagesStillLoadAndSave) {
    // A vector of images (or of records holding them) that grows moves its elements: the pixel
    // blocks stay where they were, none is copied.
    std::vector<CRawImage> images;
    std::vector<const unsigned char*> blocks;
    for (int i = 0; i < 9; ++i) {
        images.push_back(MakeImage(5 + i, 4, 8, [i](int x, int y, int) { return x + y + i; }));
        blocks.push_back(images.back().m_pBits);
    }
    for (size_t i = 0; i < images.size(); ++i) EXPECT_EQ(images[i].m_pBits, blocks[i]) << i;

    // An image made by a move writes and reads files like any other.
    const std::string path = testsupport::TempDir() + "/moved-image.png";
    CRawImage moved(std::move(images[3]));
    ASSERT_EQ(moved.Save(path.c_str(), 2), 1);
    CRawImage loaded(std::move(images[4]));
    ASSERT_EQ(loaded.Load(path.c_str()), 0);
    EXPECT_EQ(loaded.m_nWidth, 8);
    EXPECT_EQ(loaded.m_nBitCount, 8);
    EXPECT_EQ(loaded.m_ppRows[2][5], 5 + 2 + 3);
    std::remove(path.c_str());
}

TEST(DibCopy, Yuy2CopyKeepsType) {
    CDib frame;
    ASSERT_EQ(frame.InitYUY2(6, 2, 16), 1);
    frame.m_ppRows[1][11] = 9;
    CDib copy;
    ASSERT_EQ(copy.Copy(&frame), 1);
    EXPECT_EQ(copy.m_nImageType, 2);
    EXPECT_EQ(copy.m_nRowBytes, 12);
    EXPECT_EQ(copy.m_ppRows[1][11], 9);
    // The next reallocating Init returns the image to type 1.
    ASSERT_EQ(copy.Init(6, 2, 8, 300), 1);
    EXPECT_EQ(copy.m_nImageType, 1);
}

TEST(DibRegion, CopyRegionFromClipsBothImages) {
    CRawImage source = MakeImage(4, 4, 8, [](int x, int y, int) { return 10 * y + x + 1; });
    CRawImage dest = MakeImage(5, 5, 8, [](int, int, int) { return 200; });
    // The rectangle reaches outside the source on every side: only the overlap is copied.
    EXPECT_EQ(dest.CopyRegionFrom(source, tagRECT{-2, -2, 6, 6}, 0, 0), 0);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            const int expected = (x >= 2 && y >= 2) ? 10 * (y - 2) + (x - 2) + 1 : 200;
            EXPECT_EQ(dest.m_ppRows[y][x], expected) << x << "," << y;
        }
    }
    // Wholly outside the destination.
    EXPECT_EQ(dest.CopyRegionFrom(source, tagRECT{0, 0, 2, 2}, 9, 0), 0);
}

TEST(DibRegion, CopyRegionFromOrsBinaryPixels) {
    CRawImage white = MakeImage(16, 4, 1, [](int, int, int) { return 0; });
    CRawImage dest = MakeImage(16, 4, 1, [](int x, int y, int) { return (x + y) % 3 == 0; });
    CRawImage before = dest;
    dest.CopyRegionFrom(white, tagRECT{0, 0, 16, 4}, 0, 0);
    EXPECT_TRUE(testsupport::SamePixels(dest, before));
    CRawImage dot = MakeImage(3, 3, 1, [](int x, int y, int) { return x == 1 && y == 1; });
    dest.CopyRegionFrom(dot, tagRECT{0, 0, 3, 3}, 9, 1);
    EXPECT_TRUE(Black(dest, 10, 2));
}

TEST(RawImagePaste, CentredPasteIsClipped) {
    CRawImage dest = MakeImage(4, 4, 8, [](int, int, int) { return 0; });
    CRawImage source = MakeImage(3, 3, 8, [](int x, int y, int) { return 1 + x + 3 * y; });
    EXPECT_EQ(dest.PastImage(source, tagPOINT{0, 0}), 1);
    EXPECT_EQ(dest.m_ppRows[0][0], 5);  // source (1,1)
    EXPECT_EQ(dest.m_ppRows[0][1], 6);  // source (2,1)
    EXPECT_EQ(dest.m_ppRows[1][0], 8);  // source (1,2)
    EXPECT_EQ(dest.m_ppRows[1][1], 9);  // source (2,2)
    EXPECT_EQ(dest.m_ppRows[0][2], 0);
    EXPECT_EQ(dest.m_ppRows[2][0], 0);

    CRawImage colour = MakeImage(4, 4, 24, [](int, int, int) { return 0; });
    EXPECT_EQ(colour.PastImage(source, tagPOINT{1, 1}), 0);
    EXPECT_EQ(dest.PastImage(source, tagPOINT{100, 100}), 1);  // nothing overlaps
}

TEST(RawImagePaste, BinaryPasteCopiesSetAndClearBits) {
    for (int offset : {0, 3, 8, 16}) {
        CRawImage dest = MakeImage(40, 6, 1, [](int, int, int) { return 1; });
        CRawImage source = MakeImage(20, 4, 1, [](int x, int y, int) { return (x * 7 + y) % 3 == 0; });
        const tagPOINT centre{offset + 10, 3};
        ASSERT_EQ(dest.PastImage(source, centre), 1);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 40; ++x) {
                const int sx = x - offset, sy = y - 1;
                const bool inside = sx >= 0 && sx < 20 && sy >= 0 && sy < 4;
                EXPECT_EQ(Black(dest, x, y), inside ? Black(source, sx, sy) : true) << offset << ":" << x << "," << y;
            }
        }
    }
    CRawImage grey = MakeImage(4, 4, 8, [](int, int, int) { return 0; });
    CRawImage bin = MakeImage(4, 4, 1, [](int, int, int) { return 0; });
    EXPECT_EQ(grey.BinPastImage(bin, tagPOINT{1, 1}), 0);
}

TEST(RawImagePixels, GetBincolorClampsAndSetpointcolorWrites) {
    CRawImage bin = MakeImage(10, 6, 1, [](int x, int y, int) { return x == 0 && y == 5; });
    bool black = false;
    EXPECT_EQ(bin.GetBincolor(-5, 1000000, &black), 1);
    EXPECT_TRUE(black);
    EXPECT_EQ(bin.Setpointcolor(2, 3, true), 1);
    EXPECT_TRUE(Black(bin, 3, 2));
    EXPECT_EQ(bin.Setpointcolor(2, 3, false), 1);
    EXPECT_FALSE(Black(bin, 3, 2));
    EXPECT_EQ(bin.GetBincolor(nullptr, 0, 0, &black), 0);

    CRawImage colour = MakeImage(3, 3, 24, [](int, int, int) { return 0; });
    EXPECT_EQ(colour.GetBincolor(0, 0, &black), 0);
    EXPECT_EQ(colour.Setpointcolor(1, 2, true), 0);
    EXPECT_EQ(colour.Setpointcolor(1, 2, 255ul), 1);
    EXPECT_EQ(colour.m_ppRows[1][6], 0);
    EXPECT_EQ(colour.m_ppRows[1][7], 0);
    EXPECT_EQ(colour.m_ppRows[1][8], 255);
    CRawImage grey = MakeImage(3, 3, 8, [](int, int, int) { return 0; });
    grey.Setpointcolor(0, 1, 0x1234ul);
    EXPECT_EQ(grey.m_ppRows[0][1], 0x34);
}

TEST(DibFiles, FailedLoadEmptiesTheImageAndRecordsThePath) {
    CRawImage image = MakeImage(4, 4, 8, [](int, int, int) { return 1; });
    const std::wstring path = L"/nonexistent/folder/card.jpg";
    EXPECT_EQ(image.Load(path.c_str()), 1);
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_EQ(std::wstring(image.m_szPath), path);
    EXPECT_EQ(image.Load(static_cast<const unsigned char*>(nullptr), 0, 0), 1);
    EXPECT_EQ(CDib::GetPageCount(path.c_str()), 0);
    EXPECT_EQ(CDib::ReadImageInfo(path.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
}
