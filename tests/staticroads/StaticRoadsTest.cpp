// A program that links the static library and calls a card-kind road directly, without the
// recognition front end or the image-processing interface's global object ever being used: the
// road reaches the real services below the interface on first use.
#include <gtest/gtest.h>

#include <cmath>

#include "SyntheticCard.h"
#include "TestSupport.h"
#include "cardkinds/CloudGeneral.h"

namespace {

// A plain light card with a row of dark marks, photographed at a slight angle on a darker desk.
const double kCorners[4][2] = {{260, 120}, {1010, 128}, {255, 595}, {1005, 602}};

CRawImage Frame() {
    const CRawImage card = testsupport::MakeImage(856, 540, 8, [](int x, int y, int) {
        const bool mark = y >= 450 && y < 480 && x >= 300 && x < 300 + 18 * 28 && (x - 300) % 28 < 20;
        return mark ? 10 : 230;
    });
    return testsupport::WarpCardPhoto(card, 1280, 720, 8, kCorners, 40);
}

}  // namespace

// The large-angle straightening of the card-kind roads finds the card's corners through the
// video-frame corner search and cuts the card out at the asked size.
TEST(StaticRoads, LargeAngleStraighteningFindsTheCard) {
    CCloudGeneral road;
    CRawImage out;
    ASSERT_TRUE(road.ToBigAngle(Frame(), out, 540, 856));
    EXPECT_EQ(out.m_nWidth, 856);
    EXPECT_EQ(out.m_nHeight, 540);
    // The marks stay where the card printed them; the desk is gone.
    EXPECT_LT(out.m_ppRows[465][310], 100);
    EXPECT_GT(out.m_ppRows[100][100], 150);
    EXPECT_GT(out.m_ppRows[520][840], 150);
}
