// Border route: dispatch by card kind, the general road (passport page, four-line candidates,
// fallback search, zone direction), the text rectangle, the big-card brightness test, the
// device-3 line cleaning and the black-border line filter of the frame-filter mode.
//
// Every operation here may change the line lists in place; the entry's later steps see that.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "crop/AutoCrop.h"
#include "crop/CropGeometry.h"
#include "crop/border/BorderJudge.h"
#include "detect/QXLineDetector.h"

using border::IntegralSum;
using border::MidX;
using border::MidY;
using cropgeom::RectH;
using cropgeom::RectW;
using libIPLayout::TextLineInfo;

// Finds where a card or page lies in a frame, given its grey and binary images and the line
// segments in them. The general road first gathers evidence: an integral image for brightness, and
// a text layout that yields the text rectangle and its direction. That evidence decides which
// lines are dropped or joined and which search runs, and the first search that succeeds ends the
// road. The brightness test must come before the searches because it fills the integral image
// handed to them. Flags such as m_bProdSpecial and m_bProdResult record the outcome in the object.
bool CAutoCrop::ProdGetDstRect(CRawImage& grey, CRawImage& binary, Lines& hor, Lines& ver, tagRECT& rect) {
    if (grey.IsEmpty() || binary.IsEmpty() || (hor.empty() && ver.empty())) return false;
    // The special kinds need both sizes to be at least 51: with sizes 50 and 80 even kind 2 takes
    // the general road. A kind above 3 that passes this test gets false without a search.
    if (m_nProdCardType < 1 || m_nProdSize2 < 51 || m_nProdSize1 < 51)
        return ProdSelectRectEx(grey, binary, hor, ver, rect);
    m_bProdJudgeDirect = false;
    m_bProdSpecial = true;
    switch (m_nProdCardType) {
        case 1: return ProdSelectMilitaryRect(grey, binary, hor, ver, rect);
        case 2: return ProdSelectPoliceRect(grey, binary, hor, ver, rect);
        case 3: return ProdSelectHouseholdRegisterRect(grey, rect);
        default: return false;
    }
}

bool CAutoCrop::ProdSelectRectEx(CRawImage& grey, CRawImage& binary, Lines& hor, Lines& ver, tagRECT& rect) {
    ProdReSetLines(hor, ver);
    const int W = m_nWidth, H = m_nHeight;
    // The integral image and the analyser are released when the road ends, on every path.
    border::IntegralImage integral(grey.m_nWidth, grey.m_nHeight);
    unsigned** I = integral.Rows();
    // Starts as true because ProdCheckIsBigCard writes it only when its brightness limits are met.
    // An image under 2 pixels wide or high leaves it so.
    bool big = true;
    // Besides judging brightness this call fills I, so it has to stay ahead of ProdGetBestRectEx
    // and ProdSelectRect, which are handed the same table.
    ProdCheckIsBigCard(grey, binary, I, big);

    libIPLayout::CAutoLayout layout;
    tagRECT textRect{};
    bool horizontal = true;
    const bool textValid = ProdGetRect(binary, layout, textRect, horizontal);

    // Lines are dropped only while the text covers less than 35 percent of the frame. For a frame
    // of 1000 by 800 the limit is 280000, so a text of 500 by 400 passes. The unsigned product
    // wraps instead of overflowing a signed int.
    if (m_nDeviceAttr1 == 3 && textValid && !big &&
        0.35 * static_cast<int32_t>(static_cast<uint32_t>(W) * static_cast<uint32_t>(H)) >
            static_cast<double>(RectW(textRect)) * RectH(textRect))
        RemoveLineInRC(grey, hor, ver, textRect);

    bool found = false;
    // Integer form of a 70 percent test: in a binary image 1000 wide the text must span 700.
    // textValid is not asked here, so a rectangle that missed the last size limits of ProdGetRect
    // can still lead to the passport attempt.
    if (big && 10 * RectW(textRect) >= 7 * binary.m_nWidth) {
        const int r = ProdGetPassPortRC(binary, layout, hor, ver, H, W, horizontal, rect);
        // Result 2 also sets m_nProdDirect and clears m_bProdResult, while 1 leaves both alone.
        // Any other value falls through to the general searches.
        if (r == 2) {
            m_bProdResult = false;
            m_nProdDirect = 2;
            m_bProdSpecial = true;
            found = true;
        } else if (r == 1) {
            m_bProdSpecial = true;
            found = true;
        }
    }
    if (!found) {
        if (m_nDeviceAttr1 == 3 && textValid) RemoveAndMergeFR(grey, hor, ver, textRect);
        // Device 3 builds no four-line candidates. For it found stays false and the road goes
        // straight to ProdSelectRect with the cleaned lines.
        if (m_nDeviceAttr1 != 3) {
            std::vector<FOUR_LIINES> candidates;
            found = ProdSelectByLinesEx(hor, ver, candidates) &&
                    ProdGetBestRectEx(rect, grey, candidates, I, layout);
        }
        if (!found && !ProdSelectRect(grey, binary, I, hor, ver, layout, textRect, horizontal, textValid, rect))
            return false;
    }
    if (m_bProdJudgeDirect && textValid) ProdCheck3MRZ(rect);
    return true;
}

namespace {

// The analyser's lines with at least two boxes, in order; their sizes are added to the averages.
std::vector<const TextLineInfo*> TakeTextLines(const libIPLayout::CAutoLayout& layout, int& averHeight,
                                               int& averWidth) {
    // The pointers refer into layout.m_vecLines, so they hold only until that vector changes or
    // the layout is destroyed.
    std::vector<const TextLineInfo*> taken;
    for (const TextLineInfo& line : layout.m_vecLines) {
        if (line.vecCharRect.size() < 2) continue;
        averHeight += RectH(line.rcLine);
        averWidth += RectW(line.rcLine);
        taken.push_back(&line);
    }
    return taken;
}

bool AnalyseWhole(CRawImage& image, libIPLayout::CAutoLayout& layout) {
    layout.SetLayoutAtttib(true, true);
    // The analysed region leaves out a one-pixel frame. A width of 3 still gives the range 1 to 2,
    // but a width of 2 would give an empty one.
    if (image.m_nWidth <= 2 || image.m_nHeight <= 2) return false;
    if (layout.Analyze(image, tagRECT{1, 1, image.m_nWidth - 1, image.m_nHeight - 1}, 300) != 0)
        layout.m_vecLines.clear();  // a failed analysis counts as a page without text
    return true;
}

// A line of three boxes of very unequal size is no text line.
bool UnevenThree(const TextLineInfo& line) {
    int maxH = 0, minH = INT32_MAX, maxW = 0, minW = INT32_MAX;
    int64_t maxA = 0, minA = INT64_MAX;
    for (const tagRECT& b : line.vecCharRect) {
        const int w = RectW(b), h = RectH(b);
        maxH = std::max(maxH, h), minH = std::min(minH, h);
        maxW = std::max(maxW, w), minW = std::min(minW, w);
        // Multiplied as unsigned because signed overflow is undefined, while an unsigned product
        // wraps.
        const int64_t a = static_cast<int32_t>(static_cast<uint32_t>(w) * static_cast<uint32_t>(h));
        maxA = std::max(maxA, a), minA = std::min(minA, a);
    }
    // Both a side and the area must differ strongly. With equal widths of 10, heights 20, 20, 12
    // fail the height test (14 > 12) but not the area test (100 > 120 is false), so the line
    // stays. With 9 instead of 12 the areas give 100 > 90 and the line is uneven.
    return (0.7 * maxH > minH || 0.4 * maxW > minW) && 0.5 * static_cast<double>(maxA) > static_cast<double>(minA);
}

}  // namespace

// Lets the lines vote on the text direction, keeps those that agree in m_vecTextLine and joins
// their boxes into textRect. A false result can come before or after textRect and horizontal are
// written, so false does not mean they are unchanged.
bool CAutoCrop::ProdGetRect(CRawImage binary, libIPLayout::CAutoLayout& layout, tagRECT& textRect, bool& horizontal) {
    if (binary.IsEmpty()) return false;
    m_vecTextLine.clear();
    const int w = binary.m_nWidth, h = binary.m_nHeight;
    if (!AnalyseWhole(binary, layout)) return false;
    const std::vector<const TextLineInfo*> taken = TakeTextLines(layout, m_nAverLineHeight, m_nAverLineWidth);
    if (taken.size() < 4) return false;

    int horCount = 0, verCount = 0;
    for (const TextLineInfo* l : taken) {
        // Lines of two or three boxes have no vote. A square line counts as horizontal, and so
        // does a tie, including 0 against 0.
        if (l->vecCharRect.size() < 4) continue;
        (RectW(l->rcLine) < RectH(l->rcLine) ? verCount : horCount)++;
    }
    horizontal = horCount >= verCount;

    for (const TextLineInfo* l : taken) {
        const int lw = RectW(l->rcLine), lh = RectH(l->rcLine);
        if ((horizontal && lh > lw) || (!horizontal && lw > lh)) continue;
        if (l->vecCharRect.size() < 3) continue;
        if (l->vecCharRect.size() == 3 && UnevenThree(*l)) continue;
        m_vecTextLine.push_back(*l);
    }
    if (m_vecTextLine.empty()) return false;

    // Starts inside out, so that the first line replaces all four sides.
    tagRECT r{w - 1, h - 1, 0, 0};
    for (const TextLineInfo& l : m_vecTextLine) {
        r.left = std::min(r.left, l.rcLine.left);
        r.top = std::min(r.top, l.rcLine.top);
        r.right = std::max(r.right, l.rcLine.right);
        r.bottom = std::max(r.bottom, l.rcLine.bottom);
    }
    textRect = tagRECT{std::max<int64_t>(r.left, 0), std::max<int64_t>(r.top, 0), std::min<int64_t>(r.right, w - 1),
                       std::min<int64_t>(r.bottom, h - 1)};
    if (!(textRect.left < textRect.right && textRect.top < textRect.bottom)) return false;
    const int rw = RectW(textRect), rh = RectH(textRect);
    // In a 1000 by 600 image the text must reach 200 by 120. Device 3 accepts 166 by 100 for
    // horizontal text, and 100 by 180 for vertical text, which is narrow but tall.
    if (m_nDeviceAttr1 != 3) return rw >= w / 5 && rh >= h / 5;
    if (horizontal) return rw >= w / 6 && rh >= h / 6;
    return rw >= w / 10 && 10 * rh >= 3 * h;
}

void CAutoCrop::ProdCheckIsBigCard(CRawImage& grey, CRawImage&, unsigned** I, bool& big) {
    ProdGetIntegralImage(grey, I);
    const int W = grey.m_nWidth, H = grey.m_nHeight;
    if (W < 2 || H < 2) return;
    const auto row = [H](double f) { return static_cast<int>(f * H); };
    const auto col = [W](double f) { return static_cast<int>(f * W); };
    // Mean value of a strip, less 2. At 1000 by 1000 an upper strip covers rows 100 to 360 and
    // columns 100 to 150, so its sum is divided by 13000. The sizes below must therefore match the
    // fractions passed in.
    const auto strip = [&](double r0, double r1, double c0, double c1, double size) {
        return static_cast<double>(static_cast<float>(IntegralSum(I, row(r0), row(r1), col(c0), col(c1)))) / size - 2;
    };
    const double upperSize = 0.26 * H * 0.05 * W, lowerSize = 0.26 * H * 0.1 * W;
    const double upperLeft = strip(0.1, 0.36, 0.1, 0.15, upperSize);
    const double upperRight = strip(0.1, 0.36, 0.85, 0.9, upperSize);
    const double lowerRight = strip(0.64, 0.9, 0.8, 0.9, lowerSize);
    const double lowerLeft = strip(0.64, 0.9, 0.1, 0.2, lowerSize);
    // One dark upper strip is enough to clear big. The next test can set it again: with both upper
    // strips dark, lower values of 100 and 115 (ratio 1.15) restore it, while 100 and 125 do not.
    if (upperLeft < 65 || upperRight < 65) big = false;
    if (upperLeft < 65 && upperRight < 65 && lowerLeft > 85 && lowerRight > 85 &&
        std::max(lowerLeft, lowerRight) / std::min(lowerLeft, lowerRight) < 1.2) {
        m_bProdResult = false;
        big = true;
    }
}

// Judges a line by its middle and along one axis only: a horizontal line beside the text but level
// with it goes too. A middle exactly on an edge of textRect is kept.
int CAutoCrop::RemoveLineInRC(CRawImage&, Lines& hor, Lines& ver, tagRECT textRect) {
    hor.erase(std::remove_if(hor.begin(), hor.end(),
                             [&](const LIINE_INFO& l) { return MidY(l) > textRect.top && MidY(l) < textRect.bottom; }),
              hor.end());
    ver.erase(std::remove_if(ver.begin(), ver.end(),
                             [&](const LIINE_INFO& l) { return MidX(l) > textRect.left && MidX(l) < textRect.right; }),
              ver.end());
    return 1;
}

int CAutoCrop::RemoveAndMergeFR(CRawImage& grey, Lines& hor, Lines& ver, tagRECT& textRect) {
    const int W = grey.m_nWidth;
    for (LIINE_INFO& l : hor) l.nAngle = LineAngleOf(l.ptStart, l.ptEnd);
    for (LIINE_INFO& l : ver) l.nAngle = LineAngleOf(l.ptStart, l.ptEnd);

    Lines left, right;
    for (const LIINE_INFO& l : ver) {
        // A vertical line whose middle lies within the text, edges included, enters neither list.
        if (MidX(l) < textRect.left) left.push_back(l);
        else if (MidX(l) > textRect.right) right.push_back(l);
    }
    const auto dropOuter = [](Lines& list, auto outer) {
        for (size_t i = 0; i < list.size();) {
            // The size check keeps the last line of a side even when it hugs the frame. At a width
            // of 1000 the outer zones are x below 20 and above 980.
            if (list.size() > 1 && outer(MidX(list[i]))) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            else ++i;
        }
    };
    dropOuter(left, [W](int x) { return x < W / 50; });
    dropOuter(right, [W](int x) { return x > W * 98 / 100; });
    // With no line left on either side, ver keeps its old content instead of becoming empty.
    if (!left.empty() || !right.empty()) {
        ver = left;
        ver.insert(ver.end(), right.begin(), right.end());
    }

    const auto signedAngle = [](int a) { return a >= 271 ? a - 360 : a; };
    hor.erase(std::remove_if(hor.begin(), hor.end(),
                             [&](const LIINE_INFO& l) {
                                 // Folds directions near 0 and just past 180 together: 358 becomes
                                 // -2 and 183 becomes 3, so both pass the 5 degree limit.
                                 int a = signedAngle(l.nAngle);
                                 if (a > 180) a -= 180;
                                 return std::abs(a) > 5;
                             }),
              hor.end());

    CQXLineDetector geometry;
    for (size_t i = 0; i < hor.size(); ++i) {
        for (size_t j = i + 1; j < hor.size();) {
            LIINE_INFO& A = hor[i];
            const LIINE_INFO& B = hor[j];
            const int64_t reach = (A.nLength + B.nLength) >> 1;
            const bool apart = (A.ptEnd.x < B.ptStart.x && reach < B.ptStart.x - A.ptEnd.x) ||
                               (B.ptEnd.x < A.ptStart.x && reach < A.ptStart.x - B.ptEnd.x);
            tagPOINT b1 = B.ptStart, b2 = B.ptEnd;
            tagPOINT bm{(B.ptStart.x + B.ptEnd.x) >> 1, (B.ptStart.y + B.ptEnd.y) >> 1};
            // Start, end and middle of B are measured against the line through A and summed. Three
            // distances of 4 give 12 and allow a merge, three of 5 give 15 and do not.
            const int distance = geometry.qxgetDistancePoint2Line(A.ptStart, A.ptEnd, b1) +
                                 geometry.qxgetDistancePoint2Line(A.ptStart, A.ptEnd, b2) +
                                 geometry.qxgetDistancePoint2Line(A.ptStart, A.ptEnd, bm);
            if (apart || distance > 14 || std::abs(signedAngle(A.nAngle) - signedAngle(B.nAngle)) >= 5) {
                ++j;
                continue;
            }
            // A grows to the outermost ends while its angle stays as computed at the start. B
            // refers into hor, so it must not be used after the erase, and j stays put because the
            // next line moves into its place.
            if (B.ptStart.x < A.ptStart.x) A.ptStart = B.ptStart;
            if (B.ptEnd.x > A.ptEnd.x) A.ptEnd = B.ptEnd;
            const int32_t dx = int32_t(A.ptEnd.x - A.ptStart.x), dy = int32_t(A.ptEnd.y - A.ptStart.y);
            A.nLength = static_cast<int32_t>(static_cast<uint32_t>(dx) * uint32_t(dx) + uint32_t(dy) * uint32_t(dy));
            hor.erase(hor.begin() + static_cast<std::ptrdiff_t>(j));
        }
    }

    for (size_t i = 0; i < hor.size();) {
        const LIINE_INFO& l = hor[i];
        const int64_t off = std::llabs(l.ptStart.y - textRect.top);
        const bool inner = i != 0 && i + 1 != hor.size();
        // Within 40 rows of the text top, a line under 30 percent of the width goes unless it is
        // first or last in the current list. Within 10 rows position and length do not matter.
        const bool shortNearTop = inner && int64_t(SegmentLength(l.ptStart, l.ptEnd)) * 10 < 3 * int64_t(W) && off < 40;
        if (shortNearTop || off < 10) hor.erase(hor.begin() + static_cast<std::ptrdiff_t>(i));
        else ++i;
    }
    return 1;
}

// Only lines with an end in the outer tenth of the frame are sampled, on the side that faces the
// border: codes 0 to 3 mean top, bottom, left and right. If either list is empty at the start,
// nothing is removed.
void CAutoCrop::ProdFiltRoteLine(CRawImage& lineImage, Lines& hor, Lines& ver) {
    if (hor.empty() || ver.empty()) return;
    const double W = m_nWidth, H = m_nHeight;
    hor.erase(std::remove_if(hor.begin(), hor.end(),
                             [&](const LIINE_INFO& l) {
                                 const double y1 = double(l.ptStart.y), y2 = double(l.ptEnd.y);
                                 return ((y1 < 0.1 * H || y2 < 0.1 * H) && ProdCheckLineIsBalck(lineImage, l, 0)) ||
                                        ((y1 > 0.9 * H || y2 > 0.9 * H) && ProdCheckLineIsBalck(lineImage, l, 1));
                             }),
              hor.end());
    ver.erase(std::remove_if(ver.begin(), ver.end(),
                             [&](const LIINE_INFO& l) {
                                 const double x1 = double(l.ptStart.x), x2 = double(l.ptEnd.x);
                                 return ((x1 < 0.1 * W || x2 < 0.1 * W) && ProdCheckLineIsBalck(lineImage, l, 2)) ||
                                        ((x1 > 0.9 * W || x2 > 0.9 * W) && ProdCheckLineIsBalck(lineImage, l, 3));
                             }),
              ver.end());
}

// Samples every fifth pixel along a parallel 8 pixels outside the line and judges the mean. True
// tells ProdFiltRoteLine to drop the line.
bool CAutoCrop::ProdCheckLineIsBalck(const CRawImage& image, LIINE_INFO line, int side) {
    if (side < 0 || side > 3) return false;
    if (image.IsEmpty() || image.m_nBitCount != 8) return false;
    const bool polarity = (m_nDeviceAttr1 == 2 || m_nDeviceAttr1 == 3) && m_nDeviceAttr2 == 1;
    const int64_t x1 = line.ptStart.x, y1 = line.ptStart.y, x2 = line.ptEnd.x, y2 = line.ptEnd.y;
    int64_t sum = 0, count = 0;
    const auto sample = [&](int64_t x, int64_t y) {
        if (x < 0 || y < 0 || x >= image.m_nWidth || y >= image.m_nHeight) return;
        sum += image.m_ppRows[y][x];
        ++count;
    };
    if (side <= 1) {
        if (std::min(x1, x2) >= std::max(x1, x2)) return true;
        const float k = static_cast<float>(y1 - y2) / static_cast<float>(x1 - x2);
        const float b = static_cast<float>(y1) - k * static_cast<float>(x1);
        for (int64_t x = std::min(x1, x2); x < std::max(x1, x2); x += 5)
            sample(x, static_cast<int64_t>(k * static_cast<float>(x) + b) + (side == 0 ? -8 : 8));
        // No sample fell inside the image, as for a top line at row 3 whose parallel lies at row
        // -5. Such a line is dropped.
        if (count == 0) return true;
        const int64_t mean = sum / count;
        if (!polarity) return mean < 10;
        // In this device mode a mean of 1 to 10 keeps the line. For any other mean, 0 included,
        // the angle decides.
        if (mean >= 1 && mean <= 10) return false;
        return line.nAngle > 90 && line.nAngle < 270;
    }
    // An exactly vertical line has no finite slope, so it is kept before the division below.
    if (x1 == x2) return false;
    // Equal rows would make k zero, and the sampling loop divides by k.
    if (std::min(y1, y2) >= std::max(y1, y2)) return true;
    const float k = static_cast<float>(y1 - y2) / static_cast<float>(x1 - x2);
    const float b = static_cast<float>(y1) - k * static_cast<float>(x1);
    for (int64_t y = std::min(y1, y2); y < std::max(y1, y2); y += 5)
        sample(static_cast<int64_t>((static_cast<float>(y) - b) / k) + (side == 2 ? -8 : 8), y);
    if (count == 0) return true;
    const int64_t mean = sum / count;
    if (!polarity) return mean < 5;
    if (mean >= 1 && mean <= 5) return false;
    const int a = line.nAngle;
    return !((a >= 84 && a <= 96) || a == 180 || (a >= 264 && a <= 276));
}
