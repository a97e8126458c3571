// Image operations called with hostile arguments: extreme lengths, points and rectangles,
// angles that are not numbers, sizes no image can have.  Every case is refused or clipped within
// its stated bound (64 MiB of heap and 5 s; see HostileCost.h): no crash, no write outside the
// image, and no success reported for a call that produced nothing (the operations whose result
// is always 1 keep it, their processors answer 0).
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "HostileCost.h"
#include "TestSupport.h"
#include "foundation/image/RawImage.h"
#include "imagelib/Combinate.h"
#include "imagelib/binarise/GrayToBinary.h"
#include "imagelib/components/MorphoProcessor.h"
#include "imagelib/geometry/ProjectiveTransform.h"
#include "imagelib/geometry/Rotator.h"
#include "imagelib/geometry/SkewEstimation.h"
#include "imagelib/geometry/SmallAngleRotator.h"

using testsupport::MakeImage;

namespace {

// Limits for the 64-bit fields of rectangles and points; parameters of type int get INT_MIN and
// INT_MAX instead.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
// NaN compares false with every number, so a range check written as angle < limit does not catch
// it.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A chequerboard of cells 4 wide and 3 high: (0, 0) gives 0, (4, 0) gives 200 + c, (4, 3) gives 0
// again. At 1 bit a nonzero value makes the pixel black.
CRawImage Bars(int bits) {
    return MakeImage(40, 30, bits, [](int x, int y, int c) { return ((x / 4 + y / 3) % 2) ? 200 + c : 0; });
}

}  // namespace

TEST(HostileImageOps, AreRefusedOrClippedWithinTheirBounds) {
    // Each entry pairs a name with a lambda that captures nothing and builds its own images, so no
    // case depends on what another one left behind.
    const std::vector<testsupport::HostileCase> cases = {
        {"binVertLineRemoval(INT_MAX)",
         [] {
             CRawImage image = Bars(1), before = image;
             // The result is 1 although nothing is removed, so only the comparison with the copy
             // taken beforehand shows that the pixels survived.
             EXPECT_EQ(CMorphoProcessor(&image).binVertLineRemoval(INT_MAX), 1);
             EXPECT_TRUE(testsupport::SamePixels(image, before));
         }},
        {"vertical-stroke eraser with INT_MAX",
         [] {
             CRawImage image = Bars(1);
             EXPECT_EQ(CSkewEstimation().EraseVerStroke(image, INT_MAX), 1);
         }},
        {"Setpointcolor outside the image",
         [] {
             CRawImage binary = Bars(1), grey = Bars(8);
             const CRawImage binaryBefore = binary, greyBefore = grey;
             // The pairs are (row, column) on an image 40 wide and 30 high, so {30, 0} is the
             // first row below it and {0, 40} the first column to its right.
             for (const auto& [row, column] : std::vector<std::pair<int, int>>{
                      {-1, 0}, {30, 0}, {0, 40}, {INT_MAX, 0}, {0, INT_MIN}, {INT_MIN, INT_MAX}}) {
                 // The answer depends on the depth, 0 for the binary image and 1 for the grey one,
                 // while the pixels must stay the same in both.
                 EXPECT_EQ(binary.Setpointcolor(row, column, true), 0) << row << "," << column;
                 EXPECT_EQ(grey.Setpointcolor(row, column, 0xFFFFFFul), 1) << row << "," << column;
             }
             EXPECT_TRUE(testsupport::SamePixels(binary, binaryBefore));
             EXPECT_TRUE(testsupport::SamePixels(grey, greyBefore));
         }},
        {"CopyRegionFrom with extreme rectangles and offsets",
         [] {
             for (const int bits : {1, 8, 24}) {
                 CRawImage source = Bars(bits), target = MakeImage(40, 30, bits, [](int, int, int) { return 0; });
                 // In order: the full range, the full range inverted, a left edge at the minimum
                 // and a right edge at the maximum. kMax - kMin does not fit in int64_t, so a
                 // width computed before clamping would overflow.
                 for (const tagRECT& rect : {tagRECT{kMin, kMin, kMax, kMax}, tagRECT{kMax, kMax, kMin, kMin},
                                             tagRECT{kMin, 0, 5, 5}, tagRECT{0, 0, kMax, 10}}) {
                     // INT_MIN has no positive counterpart in int, so code that negates an offset
                     // to find the skipped part would overflow on it.
                     const std::vector<std::pair<int, int>> offsets = {{0, 0}, {INT_MIN, INT_MIN}, {INT_MAX, 0}};
                     for (const auto& [x, y] : offsets) {
                         EXPECT_EQ(target.CopyRegionFrom(source, rect, x, y), 0);
                     }
                 }
                 // The widest rectangle at the origin copies the whole source.
                 target.CopyRegionFrom(source, tagRECT{kMin, kMin, kMax, kMax}, 0, 0);
             }
         }},
        {"PastImage and BinPastImage at extreme centres",
         [] {
             for (const int bits : {1, 8, 24}) {
                 CRawImage target = Bars(bits), source = Bars(bits);
                 const CRawImage before = target;
                 // Half the source width is 20, and neither kMin - 20 nor kMax + 20 can be
                 // represented, so the position has to be judged without such a sum.
                 for (const tagPOINT& centre : {tagPOINT{kMax, kMax}, tagPOINT{kMin, kMin}, tagPOINT{kMin, kMax}}) {
                     // A paste that lands wholly outside still answers 1. One target serves all
                     // the centres, and the comparison after the loop covers every call.
                     EXPECT_EQ(target.PastImage(source, centre), 1);
                     if (bits == 1) {
                         EXPECT_EQ(target.BinPastImage(source, centre), 1);
                     }
                 }
                 EXPECT_TRUE(testsupport::SamePixels(target, before));
             }
         }},
        {"Paste at extreme points",
         [] {
             CRawImage target = Bars(8), pasted = Bars(8);
             const CRawImage before = target;
             // The same limits for a paste that takes its source by pointer; the mixed point puts
             // one coordinate at each extreme.
             for (const tagPOINT& at : {tagPOINT{kMax, kMax}, tagPOINT{kMin, kMin}, tagPOINT{kMax, kMin}}) {
                 EXPECT_EQ(target.Paste(&pasted, at), 1);
             }
             EXPECT_TRUE(testsupport::SamePixels(target, before));
         }},
        {"turns by an angle that is not a number",
         [] {
             for (const int bits : {1, 8, 24}) {
                 CRawImage source = Bars(bits), dst;
                 EXPECT_EQ(source.RotateSmallAngle(&dst, kNaN, true), 0) << bits;
                 CRotator rotator(&source);
                 // The setter reports nothing, so the refusal can only be seen in the result of
                 // ProcessTo.
                 rotator.SetAngle(kNaN);
                 EXPECT_EQ(rotator.ProcessTo(&dst), 0) << bits;
                 EXPECT_EQ(source.Rotate(&dst, 0, kNaN), 0) << bits;
                 // Infinity, unlike NaN, is ordered above every finite number, but its sine and
                 // cosine are NaN, so it has to be refused as well.
                 for (const double angle : {kNaN, std::numeric_limits<double>::infinity()}) {
                     EXPECT_EQ(source.RotateEx(&dst, 0, angle, 1, 0, 255), 0) << bits;
                 }
                 EXPECT_EQ(source.RotateSmallAngle(&dst, std::numeric_limits<double>::infinity(), false), 0) << bits;
             }
         }},
        {"perspective transform to sizes no image can have, and degenerate corners",
         [] {
             CRawImage source = Bars(8);
             // Two sides are not positive and two are too large: 100000 * 100000 is 10^10 pixels,
             // far beyond both the range of int and the 64 MiB bound.
             for (const int side : {-1, 0, 100000, INT_MAX}) {
                 CRawImage dst;
                 CPerspectiveTransform transform(&source);
                 // The corners go top left, top right, bottom left, bottom right and name pixels
                 // inside the image, hence 39 and 29 rather than 40 and 30.
                 transform.SetParams(side, side, tagPOINT{0, 0}, tagPOINT{39, 0}, tagPOINT{0, 29}, tagPOINT{39, 29});
                 EXPECT_EQ(transform.ProcessTo(&dst), 0) << side;
                 EXPECT_TRUE(dst.IsEmpty()) << side;
                 // The image-class form always answers 1; the result shows what happened.
                 EXPECT_EQ(source.PerspectiveTransform(&dst, 0, 0, 39, 0, 0, 29, 39, 29, side, side), 1);
                 EXPECT_TRUE(dst.IsEmpty()) << side;
             }
             CRawImage dst;
             CPerspectiveTransform flat(&source);
             // The size is acceptable here. Four equal corners enclose no area, so no projective
             // mapping to a 20 by 20 image can be solved from them.
             flat.SetParams(20, 20, tagPOINT{5, 5}, tagPOINT{5, 5}, tagPOINT{5, 5}, tagPOINT{5, 5});
             EXPECT_EQ(flat.ProcessTo(&dst), 0);
             EXPECT_TRUE(dst.IsEmpty());
         }},
        {"grey-to-binary with no strips or no grey image",
         [] {
             CRawImage grey = Bars(8), colour = Bars(24), empty, dst;
             for (const int strips : {-1, 0, INT_MIN}) {
                 CGrayToBinaryBlock block(&grey);
                 block.SetParam(strips, 6);
                 // A result of 0 does not mean an empty destination here, unlike in the loop
                 // below.
                 EXPECT_EQ(block.ProcessTo(&dst), 0) << strips;  // refused, dst left all white
                 EXPECT_EQ(grey.GrayToBinaryBlock(&dst, strips, 6), 1);  // always 1
             }
             for (CRawImage* source : {&colour, &empty}) {
                 // The strips above left a white image in dst. A refusal does not clear it, so the
                 // emptiness check needs it unloaded first.
                 dst.Unload();
                 CGrayToBinary binariser(source);
                 binariser.SetMethod(6);
                 EXPECT_EQ(binariser.ProcessTo(&dst), 0);
                 EXPECT_TRUE(dst.IsEmpty());
                 EXPECT_EQ(source->GrayToBinary(&dst, 6), 1);  // always 1
             }
         }},
        {"Combinate in a mode that does not exist",
         [] {
             CRawImage a = Bars(8), b = Bars(8), dst;
             // Both inputs are valid and of equal size, which leaves the mode as the only ground
             // for refusal.
             for (const int mode : {2, 100, -1, INT_MIN}) EXPECT_EQ(a.Combinate(&b, &dst, mode), 0) << mode;
             EXPECT_TRUE(dst.IsEmpty());
         }},
        {"Init with sides no image can have",
         [] {
             // The last entry needs 2^30 * 2 = 2^31 bytes, just one more than INT_MAX; {5, 5, 32}
             // has fitting sides but a depth that is refused.
             for (const auto& [w, h, bits] : std::vector<std::tuple<int, int, int>>{
                      {INT_MAX, INT_MAX, 24}, {-1, 5, 8}, {5, 5, 32}, {1 << 30, 2, 8}}) {
                 // Starts from a filled image to show that a refused Init also drops the old
                 // pixels and zeroes both sides, instead of leaving the image as it was.
                 CRawImage image = Bars(8);
                 EXPECT_EQ(image.Init(w, h, bits, 300), 0);
                 EXPECT_TRUE(image.IsEmpty());
                 EXPECT_EQ(image.m_nWidth, 0);
                 EXPECT_EQ(image.m_nHeight, 0);
             }
         }},
    };
    // The table only stores the lambdas; running them and holding them to the bounds is left to
    // this call.
    testsupport::RunHostileCases(cases);
}
