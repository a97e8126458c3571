// The line-to-rectangle finder through the C interface on synthesised black-and-white images.
#include <filesystem>
#include <string>

#include "FrontEndFixture.h"
#include "cardivex/cardivex.h"
#include "foundation/text/CommanfuncRURuzu.h"
#include "frontend/LineToRect.h"

using fetest::FrontEnd;

namespace {

// A white 200 x 100 grey image with a black block over rows top..bottom, columns 50..150.
CRawImage Block(int top, int bottom) {
    CRawImage image;
    image.Init(200, 100, 8, 300);
    // Both bounds are inclusive: Block(40, 60) is 21 rows high and 101 columns wide.
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 200; ++c) image.m_ppRows[r][c] = (r >= top && r <= bottom && c >= 50 && c <= 150) ? 0 : 255;
    return image;
}

// The C interface takes file paths, so this fixture adds helpers that put images and results in
// the test's directory.
class LineToRect : public FrontEnd {
protected:
    // The name is fixed, so a second call in the same test overwrites the earlier input.
    std::wstring SaveImage(const CRawImage& image) {
        CRawImage copy;
        copy.Copy(&image);
        const std::string path = dir + "/in.png";
        EXPECT_EQ(copy.Save(CCommanfuncRURuzu::s2ws(path).c_str(), 2), 1);
        return CCommanfuncRURuzu::s2ws(path);
    }
    // Builds the path without creating the file, which lets the tests check whether the finder
    // wrote it.
    std::wstring Out(const char* name) const { return CCommanfuncRURuzu::s2ws(dir + "/" + name); }
};

}  // namespace

TEST_F(LineToRect, GrowsTheRectangleAroundTheSegment) {
    libRURuzuKernal::CLineToRect finder;
    const CRawImage image = Block(40, 60);
    // The segment runs from right to left inside the block. The coordinates are overwritten with
    // left, top, right and bottom, three pixels outside the block: 50 - 3 = 47, 40 - 3 = 37, 150 +
    // 3 = 153 and 60 + 3 = 63.
    int x1 = 140, y1 = 50, x2 = 60, y2 = 50;
    tagRECT rect;
    ASSERT_EQ(finder.GetRectPosFromLine(image, x1, y1, x2, y2, 0, rect), 0);
    EXPECT_EQ(x1, 47);
    EXPECT_EQ(y1, 37);
    EXPECT_EQ(x2, 153);
    EXPECT_EQ(y2, 63);
    // The rectangle's rows lie three further out again: 37 - 3 = 34 and 63 + 3 = 66.
    EXPECT_EQ(rect.top, 34);
    EXPECT_EQ(rect.bottom, 66);

    // A segment beyond the width or with a negative coordinate is refused with a zero rectangle.
    for (int bad : {200, -1}) {
        SCOPED_TRACE(bad);
        // Set anew on each pass because the successful call above replaced the values. With 200
        // columns, 200 is the first x outside the image.
        x1 = bad, y1 = 50, x2 = 60, y2 = 50;
        EXPECT_EQ(finder.GetRectPosFromLine(image, x1, y1, x2, y2, 0, rect), 1);
        EXPECT_EQ(rect.right, 0);
    }
    // A range whose start lies past its end counts nothing. The next call covers the whole of row
    // 50 and meets the block's 101 black columns.
    EXPECT_EQ(libRURuzuKernal::CLineToRect::CalculateBlackPoint(image, 60, 59, 50, true), 0);
    EXPECT_EQ(libRURuzuKernal::CLineToRect::CalculateBlackPoint(image, 0, 199, 50, true), 101);
}

TEST_F(LineToRect, WritesOnlyRectanglesOfElevenRowsOrMore) {
    // A block touching the top: found top 0; rows 0..4 give a 10-row rectangle, rows 0..5 give 11.
    for (const auto& [bottom, answer] : {std::pair<int, int>{4, 1}, {5, 0}}) {
        SCOPED_TRACE(bottom);
        const std::wstring in = SaveImage(Block(0, bottom));
        const std::wstring out = Out(("out" + std::to_string(bottom) + ".jpg").c_str());
        // Row 2 lies inside both blocks, so the cases differ just in the bottom edge: 4 + 3 + 3 =
        // 10 is refused and 5 + 3 + 3 = 11 is written, with the top held at 0.
        int l = 60, t = 2, r = 140, b = 2;
        EXPECT_EQ(GetRectPos(in.c_str(), &l, &t, &r, &b, 0, out.c_str()), answer);
        EXPECT_EQ(t, 0);
        EXPECT_EQ(std::filesystem::exists(std::filesystem::path(out)), answer == 0);
    }
    int l = 1, t = 1, r = 2, b = 1;
    // An input that cannot be read gives the same answer, 1, as a rectangle that is too low.
    EXPECT_EQ(GetRectPos(Out("missing.png").c_str(), &l, &t, &r, &b, 0, Out("never.jpg").c_str()), 1);
    EXPECT_EQ(GetRectPos(Out("missing.png").c_str(), nullptr, &t, &r, &b, 0, Out("never.jpg").c_str()), 1);
}

TEST_F(LineToRect, VehicleNumberFindsLightCharactersOnDarkPlates) {
    // Inverted: a white block on black.
    CRawImage image = Block(40, 60);
    // Subtracting from 255 swaps black and white in place, keeping the block's position.
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 200; ++c) image.m_ppRows[r][c] = static_cast<unsigned char>(255 - image.m_ppRows[r][c]);
    const std::wstring in = SaveImage(image);
    int l = 60, t = 50, r = 140, b = 50;
    EXPECT_EQ(GetRectPosVehicleNum(in.c_str(), &l, &t, &r, &b, 0, Out("plate.jpg").c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(dir + "/plate.jpg"));
    // The same edges as for the dark block, 37 and 63, with two pixels of tolerance.
    EXPECT_NEAR(t, 37, 2);
    EXPECT_NEAR(b, 63, 2);
}
