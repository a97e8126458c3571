// CloudVAT: the driver, the frame corners, the page models and the perspective solve.
//
// The image is brought to a long side of 2000 pixels (left as it is from 1819 to 2222 pixels),
// where the side search's pixel thresholds apply; colour and 1-bit images are made grey before
// they are scaled, so the outputs are divided by the factor only when the image really was
// scaled.  Kinds 1 and 4 carry a page model: the frame's corners on the model page (for each
// direction, top-left, top-right, bottom-right, bottom-left in image orientation) and the page's
// size; the detected frame corners fix the perspective that carries the model page's corners
// into the image.
#include "cardkinds/CloudVAT.h"

#include <algorithm>
#include <cmath>

#include "corners/ConfirmRURuzuCorners.h"
#include "corners/CornerMath.h"
#include "corners/DetectDirectNew.h"
#include "detect/ImageScale.h"
#include "detect/QXLineDetector.h"

namespace {

// Frame coordinates are indexed by direction, corner and then x or y. Each direction has its own
// table because turning the page changes both the frame's place on it and, for quarter turns,
// which side is the width.
struct PageModel {
    int width, height;           // directions 0 and 2; exchanged for 1 and 3
    double frame[4][4][2];       // by direction: TL, TR, BR, BL of the frame on the model page
};

// Direction 2 is the upright page after a half turn: the frame's y range of 300 to 1250 on a
// height of 1400 becomes 1400 - 1250 = 150 to 1400 - 300 = 1100. Changing one direction's table
// means changing the others to match.
const PageModel kVatPage = {2390,
                            1400,
                            {{{200, 300}, {2200, 300}, {2200, 1250}, {200, 1250}},
                             {{300, 200}, {1250, 200}, {1250, 2200}, {300, 2200}},
                             {{200, 150}, {2200, 150}, {2200, 1100}, {200, 1100}},
                             {{150, 200}, {1100, 200}, {1100, 2200}, {150, 2200}}}};
// The same relation holds here: y from 350 to 1700 on a height of 1830 gives 130 to 1480 for the
// half turn.
const PageModel kJdcPage = {2500,
                            1830,
                            {{{200, 350}, {2300, 350}, {2300, 1700}, {200, 1700}},
                             {{350, 200}, {1700, 200}, {1700, 2300}, {350, 2300}},
                             {{200, 130}, {2300, 130}, {2300, 1480}, {200, 1480}},
                             {{130, 200}, {1480, 200}, {1480, 2300}, {130, 2300}}}};

// Outputs (x0, y0) .. (x3, y3) take the image-orientation corners in this order by direction.
constexpr int kPageOrder[4][4] = {{0, 1, 2, 3}, {2, 0, 3, 1}, {3, 2, 1, 0}, {1, 3, 0, 2}};

}  // namespace

// Runs the stages in a fixed order, each with its own negative code. Layout comes before the
// direction and side search because it sets m_bHorText, which both read.
int CloudVAT::Process(CRawImage& image, int kind, int& x0, int& y0, int& x1, int& y1, int& x2, int& y2, int& x3,
                      int& y3) {
    if (image.IsEmpty()) return -1;
    int* outs[8] = {&x0, &y0, &x1, &y1, &x2, &y2, &x3, &y3};
    // Zeroed early so that a failure in a later stage leaves zeros in the outputs; an empty image
    // returns before this and leaves them untouched.
    for (int* v : outs) *v = 0;
    m_imgWork = image;
    m_nInvoiceType = kind;
    m_nDirection = 0;
    m_bHorText = true;

    bool scaled = false;
    float factor = 1.0f;
    if (PreScale(scaled, factor) < 0) return -1;

    CRawImage grey, binary;
    if (PreImg(grey, binary) < 0) return -2;
    libIPLayout::CAutoLayout layout;
    tagRECT region{};
    if (AutoLayout(binary, layout, region) < 0) return -3;
    Lines horizontal, vertical;
    if (DetectLines(grey, horizontal, vertical) < 0) return -4;

    CDetectDirectNew judge;
    // Must be set before SelectProcess, which uses it both to choose the page model's frame table
    // and to order the outputs.
    m_nDirection = judge.JudgeDirect2017(grey, binary, m_bHorText ? 2 : 3, false, 7);
    if (SelectProcess(layout, horizontal, vertical, region, x0, y0, x1, y1, x2, y2, x3, y3) == 0) return -5;
    // The half pixel maps pixel centres rather than pixel edges: with a long side of 4000 the
    // factor is 0.5, and a work coordinate of 100 becomes 100.5 / 0.5 = 201.
    if (scaled && double(factor) > 1e-6)
        for (int* v : outs) *v = corners::TruncToInt((double(*v) + 0.5) / double(factor));
    return kind;
}

// The factor is filled in even when no scaling takes place, for example 1.0 / 0.95 of the size, so
// callers must look at scaled before dividing by it.
int CloudVAT::PreScale(bool& scaled, float& factor) {
    const int L = std::max(m_imgWork.m_nWidth, m_imgWork.m_nHeight);
    if (L < 401) return -1;
    factor = float(2000.0 / L);
    scaled = double(factor) <= 0.9 || double(factor) > 1.1;
    if (scaled) {
        // Only grey and colour images can be resampled: a colour image is made grey first, and a
        // 1-bit one too (left 1-bit it would stay unscaled while its corners were divided).
        if (m_imgWork.m_nBitCount == 24) m_imgWork.TrueColorToGray(nullptr, 0);
        if (m_imgWork.m_nBitCount == 1) m_imgWork.BinToGray(nullptr);
        CImageScale::ResizeImage(m_imgWork, factor);
    }
    // Taken after the resize, because the corner limits in PageCorners are in work-image pixels.
    m_nWorkHeight = m_imgWork.m_nHeight;
    m_nWorkWidth = m_imgWork.m_nWidth;
    return 0;
}

// Gives every later stage a grey and a binary image whatever the input depth. The 1-bit and 24-bit
// cases serve images that PreScale left unscaled, since it makes scaled ones grey.
int CloudVAT::PreImg(CRawImage& grey, CRawImage& binary) {
    if (m_imgWork.IsEmpty()) return -2;
    switch (m_imgWork.m_nBitCount) {
        case 1:
            binary = m_imgWork;
            binary.BinToGray(&grey);
            return 0;
        case 8:
            grey = m_imgWork;
            grey.GrayToBinary(&binary, 6);
            return 0;
        case 24:
            m_imgWork.TrueColorToGray(&grey, 0);
            grey.GrayToBinary(&binary, 6);
            return 0;
        default: return -2;
    }
}

// Finds the text region as the union of the boxes of lines with at least 6 characters, and decides
// the text direction by a vote among those lines.
int CloudVAT::AutoLayout(CRawImage binary, libIPLayout::CAutoLayout& layout, tagRECT& textRegion) {
    textRegion = tagRECT{0, 0, 0, 0};
    layout.SetLayoutAtttib(true, true);
    layout.Analyze(binary, tagRECT{1, 1, binary.m_nWidth - 1, binary.m_nHeight - 1}, 300);
    int kept = 0, wide = 0, tall = 0;
    for (const libIPLayout::TextLineInfo& line : layout.m_vecLines) {
        if (line.vecCharRect.size() < 6) continue;
        const tagRECT& r = line.rcLine;
        textRegion = kept == 0 ? r : UnionRect(textRegion, r);
        ++kept;
        (r.bottom - r.top <= r.right - r.left ? wide : tall)++;
    }
    // At least six kept lines are needed, so that the vote and the region do not rest on a few
    // stray ones.
    if (kept <= 5) return -3;
    // A tie counts as horizontal text, as does a square line box in the vote above.
    m_bHorText = tall <= wide;
    return 0;
}

int CloudVAT::DetectLines(CRawImage grey, Lines& horizontal, Lines& vertical) {
    CQXLineDetector detector;
    detector.qxDetectLinesBaseEDNew(grey, 0.6, 15, 20, horizontal, vertical);
    // A frame needs two sides in each direction, so fewer than two segments in either list cannot
    // give one.
    return horizontal.size() < 2 || vertical.size() < 2 ? -4 : 0;
}

// Finds the two sides at the ends of the text lines first, then uses them to find the other two,
// and turns the four crossings into output corners. The outputs stay zero unless it returns 1.
int CloudVAT::SelectProcess(libIPLayout::CAutoLayout& layout, Lines& horizontal, Lines& vertical, tagRECT textRegion,
                            int& x0, int& y0, int& x1, int& y1, int& x2, int& y2, int& x3, int& y3) {
    int* outs[8] = {&x0, &y0, &x1, &y1, &x2, &y2, &x3, &y3};
    for (int* v : outs) *v = 0;
    ReSetLines(horizontal, vertical);
    // The comparators add both end coordinates, which orders segments by midpoint even when they
    // slant: x from 100 to 120 (sum 220) comes before 90 to 140 (sum 230).
    std::sort(vertical.begin(), vertical.end(), sort_x);
    std::sort(horizontal.begin(), horizontal.end(), sort_y);

    LIINE_INFO left, right, top, bottom;
    if (m_bHorText) {
        const bool hasLeft = FindLeftLineHor(horizontal, vertical, left);
        const bool hasRight = FindRightLineHor(horizontal, vertical, right);
        // One side found is enough to search for its partner with the help of the text lines; with
        // neither found there is nothing to start from.
        if (hasLeft != hasRight) {
            TextLines across;
            GetVerTextLine(layout, across);
            const bool again = hasLeft ? ReFindRightLineHor(across, horizontal, vertical, left, right, textRegion)
                                       : ReFindLeftLineHor(across, horizontal, vertical, left, right, textRegion);
            if (!again) return 0;
        } else if (!hasLeft) {
            return 0;
        }
        if (!FindTopBotLineHor(horizontal, vertical, left, right, top, bottom)) return 0;
    } else {
        // Vertical text exchanges the roles: top and bottom are found first, and left and right
        // follow from them.
        const bool hasTop = FindTopLineVer(horizontal, vertical, top);
        const bool hasBottom = FindBotLineVer(horizontal, vertical, bottom);
        if (hasTop != hasBottom) {
            TextLines across;
            GetVerTextLine(layout, across);
            const bool again = hasTop ? ReFindBotLineVer(across, horizontal, vertical, top, bottom, textRegion)
                                      : ReFindTopLineVer(across, horizontal, vertical, top, bottom, textRegion);
            if (!again) return 0;
        } else if (!hasTop) {
            return 0;
        }
        if (!FindLeftRightLineVer(horizontal, vertical, left, right, top, bottom)) return 0;
    }

    int c[4][2];
    // Sides that do not cross give no frame.
    if (!GetCorners(left, right, top, bottom, c)) return 0;
    // For these kinds the page corners replace the frame corners in c. If the solve fails, c is
    // unchanged and the frame corners go out instead; other kinds always get the frame corners.
    if (m_nInvoiceType == 4) Get4CornersJDC(c);
    if (m_nInvoiceType == 1) Get4CornersVat(c);
    // The reordering comes last because c is in image orientation until here. With direction 1 the
    // page's top-left is the image's bottom-left (index 2), which a clockwise quarter turn brings
    // to the top left.
    for (int k = 0; k < 4; ++k) {
        *outs[2 * k] = c[PageCornerOf(m_nDirection, k)][0];
        *outs[2 * k + 1] = c[PageCornerOf(m_nDirection, k)][1];
    }
    return 1;
}

// A direction outside 0 to 3 is treated as upright, the same fallback as in PageCorners.
int CloudVAT::PageCornerOf(int direction, int k) {
    return kPageOrder[direction >= 0 && direction <= 3 ? direction : 0][k];
}

bool CloudVAT::GetCorners(LIINE_INFO left, LIINE_INFO right, LIINE_INFO top, LIINE_INFO bottom, int corners[4][2]) {
    // The order of these pairs fixes the corner order top-left, top-right, bottom-left,
    // bottom-right that the callers index by.
    const LIINE_INFO* sides[4][2] = {{&left, &top}, {&right, &top}, {&left, &bottom}, {&right, &bottom}};
    bool all = true;
    for (int i = 0; i < 4; ++i) {
        int x = -1, y = -1;
        if (!corners::CrossLines(sides[i][0]->ptStart, sides[i][0]->ptEnd, sides[i][1]->ptStart, sides[i][1]->ptEnd,
                                 x, y)) {
            x = y = -1;
            all = false;
        }
        corners[i][0] = x;
        corners[i][1] = y;
    }
    return all;
}

tagPOINT CloudVAT::GetCrossPoint(tagPOINT a1, tagPOINT a2, tagPOINT b1, tagPOINT b2) {
    int x = -1, y = -1;
    if (!corners::CrossLines(a1, a2, b1, b2, x, y)) return tagPOINT{-1, -1};
    return tagPOINT{x, y};
}

int CloudVAT::qxgetDistance(tagPOINT a, tagPOINT b) { return SegmentLength(a, b); }

int CloudVAT::Get4CornersVat(int corners[4][2]) { return PageCorners(1, corners); }
int CloudVAT::Get4CornersJDC(int corners[4][2]) { return PageCorners(4, corners); }

// Extends the detected frame to the whole page. If the kind 1 frame is seen upright at half scale
// with its top-left at (100, 250), the page's left edge falls at 100 - 200 / 2 = 0, its top at 250
// - 300 / 2 = 100 and its right edge at 2390 / 2 = 1195.
int CloudVAT::PageCorners(int kind, int c[4][2]) {
    const PageModel& model = kind == 4 ? kJdcPage : kVatPage;
    const int direction = m_nDirection >= 0 && m_nDirection <= 3 ? m_nDirection : 0;
    // The model is the source and the image the target, so the matrix can be applied directly to
    // the model page's corners.
    double src[4][2], dst[4][2];
    const int detected[4] = {0, 1, 3, 2};  // TL, TR, BR, BL
    for (int i = 0; i < 4; ++i) {
        src[i][0] = model.frame[direction][i][0];
        src[i][1] = model.frame[direction][i][1];
        dst[i][0] = c[detected[i]][0];
        dst[i][1] = c[detected[i]][1];
    }
    double m[3][3];
    // Returns before c is written, so a failed solve keeps the detected corners.
    if (qxgetPerspectiveTransformEx(src, dst, m) != 0) return -1;
    const bool turned = direction == 1 || direction == 3;
    // E is the page's extent in x and D in y as it lies in the image; for kind 1 in direction 1
    // they are 1400 and 2390.
    const float E = float(turned ? model.height : model.width), D = float(turned ? model.width : model.height);
    const float page[4][2] = {{0, 0}, {E, 0}, {0, D}, {E, D}};
    for (int i = 0; i < 4; ++i) {
        float x = 0, y = 0;
        transformPoint(page[i][0], page[i][1], x, y, m);
        c[i][0] = corners::TruncToInt(x);
        c[i][1] = corners::TruncToInt(y);
    }
    // Each corner is limited only towards the image borders it faces, for instance the top-left to
    // x and y of at least 0, since a page may reach past the photograph.
    auto atLeast0 = [](int& v) { v = std::max(v, 0); };
    atLeast0(c[0][0]);
    atLeast0(c[0][1]);
    atLeast0(c[1][1]);
    atLeast0(c[2][0]);
    for (int i : {1, 3})
        if (c[i][0] >= m_nWorkWidth) c[i][0] = m_nWorkWidth - 1;
    for (int i : {2, 3})
        if (c[i][1] >= m_nWorkHeight) c[i][1] = m_nWorkHeight - 1;
    return 0;
}

int CloudVAT::qxgetPerspectiveTransformEx(double src[4][2], double dst[4][2], double matrix[3][3]) {
    return CConfirmRURuzuCorners::qxgetPerspectiveTransformEx(src, dst, matrix);
}

int CloudVAT::gauss(double** rows, double* rhs, int n) { return CConfirmRURuzuCorners::gauss(rows, rhs, n); }

void CloudVAT::transformPoint(float x, float y, float& outX, float& outY, double matrix[3][3]) {
    CConfirmRURuzuCorners::transformPoint(x, y, outX, outY, matrix);
}
