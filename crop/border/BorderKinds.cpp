// Border route: the military ID (a pair of vertical frame lines at the expected card width
// outside its text), the police ID (the general road, then its own turn rule), the household
// register (the whole page), the direction judge for every other card and the skew-angle step.
//
// s2 is the expected card width m_nProdSize2 in working pixels.  Direction answers are options of
// RotateEx: 0 none, 1 a quarter turn clockwise, 2 a half turn, 3 a quarter turn anticlockwise.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "crop/AutoCrop.h"
#include "crop/CropGeometry.h"
#include "crop/border/BorderJudge.h"

using border::MidX;
using border::MidY;
using cropgeom::RectH;
using cropgeom::RectW;
using libIPLayout::TextLineInfo;

namespace {
// Finds a card's rectangle by kind, its turn m_nProdDirect and then the remaining skew m_fAngle in
// radians. The rectangle comes first because the direction judges look at the grey image cropped
// to it. The turn must be settled before the skew step, which turns the binary by it before
// reading text lines. Skew is taken from the text where that gives a small angle, else from frame
// lines close to the rectangle's sides.
constexpr double kPi = 3.141592653589793;
}

bool CAutoCrop::ProdSelectMilitaryRect(CRawImage& grey, CRawImage& binary, Lines& hor, Lines& ver, tagRECT& rect) {
    ProdReSetLines(hor, ver);
    libIPLayout::CAutoLayout layout;
    tagRECT textRect{};
    if (!ProdGetMilRect(binary, layout, textRect)) return false;
    // Text wider than the widest accepted card cannot lie between its sides: with s2 = 400, a text
    // box wider than 440 is refused.
    if (RectW(textRect) > 1.1 * m_nProdSize2) return false;
    if (!ProdSelectMilRect(textRect, hor, ver, rect)) return false;
    ProdJudgeMiliDirect(grey, rect);
    return true;
}

bool CAutoCrop::ProdGetMilRect(CRawImage binary, libIPLayout::CAutoLayout& layout, tagRECT& textRect) {
    if (binary.IsEmpty() || binary.m_nWidth <= 2 || binary.m_nHeight <= 2) return false;
    layout.SetLayoutAtttib(true, true);
    if (layout.Analyze(binary, tagRECT{1, 1, binary.m_nWidth - 1, binary.m_nHeight - 1}, 300) != 0) return false;
    Rects taken;
    for (const TextLineInfo& line : layout.m_vecLines) {
        if (line.vecCharRect.size() < 2) continue;
        // These totals grow with every kept line, even when the count test below then fails.
        m_nAverLineHeight += RectH(line.rcLine);
        m_nAverLineWidth += RectW(line.rcLine);
        taken.push_back(line.rcLine);
    }
    if (taken.size() < 4) return false;
    textRect = taken.front();
    for (const tagRECT& r : taken) {
        textRect.left = std::min(textRect.left, r.left), textRect.top = std::min(textRect.top, r.top);
        textRect.right = std::max(textRect.right, r.right), textRect.bottom = std::max(textRect.bottom, r.bottom);
    }
    return true;
}

// Chooses left and right from vertical lines outside the text, and top from a long line near the
// frame's upper edge. Both lists are left reordered for the caller.
bool CAutoCrop::ProdSelectMilRect(tagRECT textRect, Lines& hor, Lines& ver, tagRECT& rect) {
    if (ver.empty()) return false;
    const double s2 = m_nProdSize2;
    std::sort(ver.begin(), ver.end(), sort_by_Lx);
    std::sort(hor.begin(), hor.end(), sort_by_Ly);
    const auto outside = [&textRect](int m) { return m <= textRect.left || m >= textRect.right; };
    const auto widthFits = [s2](const tagRECT& r) {
        const int w = RectW(r);
        return w >= 0.9 * s2 && w <= 1.1 * s2;
    };
    const LIINE_INFO *a = nullptr, *b = nullptr;
    int64_t bestValue = -100000;
    size_t pairCount = 0;
    for (size_t i = 0; i < ver.size(); ++i)
        for (size_t j = i + 1; j < ver.size(); ++j) {
            const int mi = MidX(ver[i]), mj = MidX(ver[j]);
            const double gap = mj - mi;
            if (!outside(mi) || !outside(mj) || gap < 0.9 * s2 || gap > 1.1 * s2) continue;
            ++pairCount;
            // Length counts for a pair and each pixel off the expected width costs two. With s2 =
            // 400, lengths 300 and 280 at gap 390 score 580 - 20 = 560, beating 290 and 280 at gap
            // 420, which score 570 - 40 = 530.
            const int64_t value = int64_t(ver[i].nLength) + ver[j].nLength -
                                  2 * static_cast<int64_t>(std::fabs(mj - s2 - mi));
            if (value > bestValue) bestValue = value, a = &ver[i], b = &ver[j];
        }
    // Without a pair, the first line after the length sort serves as one side and the other is
    // placed m_nProdSize2 away. Clipping at the frame can make the result too narrow: s2 = 400, a
    // left side at 700 and a frame 1000 wide leave about 300, below the 360 needed.
    if (pairCount == 0) {
        std::sort(ver.begin(), ver.end(), sort_by_Len);
        const int m = MidX(ver.front());
        if (m > textRect.left && m < textRect.right) return false;
        if (m < textRect.left) {
            rect.left = m;
            rect.right = std::min<int64_t>(m + m_nProdSize2, m_nWidth);
        } else if (m > textRect.right) {
            rect.right = m;
            rect.left = m - m_nProdSize2 < 2 ? 1 : m - m_nProdSize2;
        } else {
            return false;
        }
        if (!widthFits(rect)) return false;
    } else {
        // The outermost ends of leaning lines are used, which can widen the rectangle beyond the
        // gap between mid-points, so the width is tested again at the end.
        rect.left = std::min(a->ptStart.x, a->ptEnd.x);
        rect.right = std::max(b->ptStart.x, b->ptEnd.x);
    }
    rect.top = 1;
    // The early stop depends on the sort of hor above; when no line qualifies, top stays at 1.
    for (const LIINE_INFO& l : hor) {
        const int m = MidY(l);
        if (m > 0.15 * m_nHeight) break;
        if (m < 0.15 * m_nHeight && l.nLength > 0.5 * s2) {
            rect.top = m;
            break;
        }
    }
    rect.bottom = m_nHeight - 1;
    return widthFits(rect);
}

void CAutoCrop::ProdJudgeMiliDirect(CRawImage grey, tagRECT& rect) {
    CRawImage crop;
    grey.Crop(&crop, rect);
    // Mode 3 is passed whatever the rectangle's shape, so a quarter turn one way or the other is
    // the expected answer.
    m_nProdDirect = border::Judge().JudgeDirectBc(crop, 3);
}

bool CAutoCrop::ProdSelectPoliceRect(CRawImage& grey, CRawImage& binary, Lines& hor, Lines& ver, tagRECT& rect) {
    if (grey.IsEmpty() || binary.IsEmpty() || !ProdSelectRectEx(grey, binary, hor, ver, rect)) return false;
    CRawImage crop;
    grey.Crop(&crop, rect);
    const bool landscape = RectW(rect) > RectH(rect);
    if (landscape) crop.Rotate(nullptr, 1, 0.0);
    const int a = border::Judge().JudgeDirect2017(crop, 2, 7);
    // A landscape crop was already turned clockwise once, so that turn is added to the answer: 0
    // becomes 1, and 2 becomes 3.
    m_nProdDirect = landscape ? a + 1 : a;
    return true;
}

bool CAutoCrop::ProdSelectHouseholdRegisterRect(CRawImage& image, tagRECT& rect) {
    // The flag is set even when an empty image makes the call fail.
    m_bProdJudgeDirect = true;
    if (image.IsEmpty()) return false;
    rect = tagRECT{1, 1, image.m_nWidth - 1, image.m_nHeight - 1};
    return true;
}

void CAutoCrop::ProdJudgeDirect(CRawImage grey, tagRECT& rect) {
    CRawImage crop;
    grey.Crop(&crop, rect);
    // A portrait or square rectangle needs a quarter turn to lie flat, hence mode 3; a landscape
    // one is only told upright from upside down.
    m_nProdDirect = border::Judge().JudgeDirect2017(crop, RectH(rect) >= RectW(rect) ? 3 : 2, 7);
}

bool CAutoCrop::ProdGetCardAngle(CRawImage& grey, CRawImage& binary, tagRECT rect, Lines& hor, Lines& ver) {
    m_fAngle = 0.0f;
    // With valid corners the skew stays 0 and counts as found.
    if (m_bProdCornerValid) return true;
    if (grey.IsEmpty() || binary.IsEmpty() || rect.left >= rect.right || rect.top >= rect.bottom) return false;
    CRawImage turned(binary);
    // Only this copy is turned; rect, hor and ver keep the unturned coordinates for the fallback.
    turned.RotateEx(nullptr, static_cast<unsigned long>(m_nProdDirect), 0.0, 0, 1, 0);
    TextLines lines;
    ProdGetTextLines(turned, lines);
    if (ProdGetAngleProcess(lines)) return true;
    return ProdGetAngleByRCLines(rect, hor, ver);
}

bool CAutoCrop::ProdGetTextLines(CRawImage& image, TextLines& lines) {
    lines.clear();
    if (image.m_nWidth <= 1 || image.m_nHeight <= 1) return false;
    libIPLayout::CAutoLayout layout;
    layout.SetLayoutAtttib(true, true);
    // A failed analysis leaves lines empty but the answer is still true.
    if (layout.Analyze(image, tagRECT{0, 0, image.m_nWidth - 1, image.m_nHeight - 1}, 300) == 0)
        for (const TextLineInfo& l : layout.m_vecLines)
            if (l.vecCharRect.size() >= 2) lines.push_back(l);
    return true;
}

bool CAutoCrop::ProdGetAngleProcess(TextLines lines) {
    float sum = 0.0f;
    int kept = 0;
    for (TextLineInfo& l : lines) {
        if (l.vecCharRect.size() < 5) continue;
        float a = 0.0f;
        if (CalTextAngle(l.vecCharRect, true, a) >= 5) sum += a, ++kept;
    }
    if (kept == 0) return false;
    // The mean must lie within ten degrees: 0.05 and 0.07 give 0.06 radians, about 3.4 degrees,
    // and pass, while 0.2 radians is about 11.5 and fails.
    m_fAngle = sum / static_cast<float>(kept);
    const double degrees = m_fAngle * 180 / kPi;
    return degrees >= -10 && degrees <= 10;
}

bool CAutoCrop::ProdGetAngleByRCLines(tagRECT rect, Lines& hor, Lines& ver) {
    if (hor.empty() || ver.empty()) return false;
    m_fAngle = 0.0f;
    const auto nearest = [](const Lines& lines, int64_t side, int (*mid)(const LIINE_INFO&)) {
        const LIINE_INFO* best = nullptr;
        // The comparison is strict, so a line must lie less than 50 pixels from the side.
        int64_t bestGap = 50;
        for (const LIINE_INFO& l : lines) {
            if (l.nAngle > 5) continue;
            const int64_t gap = std::llabs(mid(l) - side);
            if (gap < bestGap) bestGap = gap, best = &l;
        }
        return best;
    };
    const LIINE_INFO* sides[] = {nearest(hor, rect.top, MidY), nearest(hor, rect.bottom, MidY),
                                 nearest(ver, rect.left, MidX), nearest(ver, rect.right, MidX)};
    int n = 0;
    float sum = 0.0f;
    for (const LIINE_INFO* l : sides)
        if (l) sum += static_cast<float>(l->nAngle), ++n;
    // One side alone is not enough evidence. Line angles are in degrees: 2, 3 and 4 average 3,
    // stored as about 0.052 radians.
    if (n < 2) return false;
    m_fAngle = static_cast<float>(sum / n / 180 * kPi);
    return true;
}

int CAutoCrop::CalAngle(LIINE_INFO& line) {
    line.nAngle = LineAngleOf(line.ptStart, line.ptEnd);
    return 1;
}
