// CloudVAT: the four corners of an invoice in a photograph or scan, from its ruled table frame.
//
//   CloudVAT.cpp       the driver Process (pre-scaling to a long side of 2000 pixels, grey and
//                      binary images, text layout, line segments, direction, frame, mapping back),
//                      the frame corners, the page models of kinds 1 and 4 with the perspective
//                      solve, and the small point helpers
//   CloudVATSides.cpp  the search for the frame's sides among the segments and text lines
//   CloudVATRoads.cpp  an older road by segment positions and a road by parallel pairs with its
//                      helpers (members without a caller)
//
// Coordinates are pixels of the work image until Process maps them back to the caller's image.
// Corner arrays int[4][2] hold top-left, top-right, bottom-left, bottom-right in image
// orientation; Process hands them out in the page's own orientation by the direction code m_nDirection
// (0 upright, 1 a quarter turn clockwise makes it upright, 2 a half turn, 3 a quarter turn
// anticlockwise).  One object serves one Process call.
#pragma once

#include <vector>

#include "detect/LineRecords.h"
#include "detect/layout/AutoLayout.h"
#include "foundation/image/RawImage.h"

// A pair of frame-side candidates: line1 the upper (left) one, line2 the lower (right) one.
struct PARALLEL_2LINES {
    LIINE_INFO line1;
    LIINE_INFO line2;
    int nScore = 0;
};

class CloudVAT {
public:
    using Lines = std::vector<LIINE_INFO>;
    using TextLines = std::vector<libIPLayout::TextLineInfo>;

    CloudVAT() = default;
    CloudVAT(const CloudVAT&) = delete;
    CloudVAT& operator=(const CloudVAT&) = delete;

    // kind on success with the page's corners (top-left, top-right, bottom-left, bottom-right of
    // the page) in the caller's image; -1 empty image or long side below 401, -2 bit depth, -3 too
    // few text lines, -4 too few segments, -5 no frame (sides missing or not crossing).
    int Process(CRawImage& image, int kind, int& x0, int& y0, int& x1, int& y1, int& x2, int& y2, int& x3,
                int& y3);
    int PreImg(CRawImage& grey, CRawImage& binary);
    int AutoLayout(CRawImage binary, libIPLayout::CAutoLayout& layout, tagRECT& textRegion);
    int SelectProcess(libIPLayout::CAutoLayout& layout, Lines& horizontal, Lines& vertical, tagRECT textRegion,
                      int& x0, int& y0, int& x1, int& y1, int& x2, int& y2, int& x3, int& y3);
    // Writes the four frame corners; false when a pair of sides does not cross (its corner is then
    // (-1, -1)).
    bool GetCorners(LIINE_INFO left, LIINE_INFO right, LIINE_INFO top, LIINE_INFO bottom, int corners[4][2]);
    int Get4CornersVat(int corners[4][2]);
    int Get4CornersJDC(int corners[4][2]);
    static int qxgetPerspectiveTransformEx(double src[4][2], double dst[4][2], double matrix[3][3]);
    static int gauss(double** rows, double* rhs, int n);
    int PreScale(bool& scaled, float& factor);
    int DetectLines(CRawImage grey, Lines& horizontal, Lines& vertical);
    static void transformPoint(float x, float y, float& outX, float& outY, double matrix[3][3]);
    tagPOINT GetCrossPoint(tagPOINT a1, tagPOINT a2, tagPOINT b1, tagPOINT b2);
    int qxgetDistance(tagPOINT a, tagPOINT b);

    // ---- frame-side search (CloudVATSides.cpp) ----
    void ReSetLines(Lines& horizontal, Lines& vertical);
    static bool sort_x(const LIINE_INFO& a, const LIINE_INFO& b) {
        return a.ptStart.x + a.ptEnd.x < b.ptStart.x + b.ptEnd.x;
    }
    static bool sort_y(const LIINE_INFO& a, const LIINE_INFO& b) {
        return a.ptStart.y + a.ptEnd.y < b.ptStart.y + b.ptEnd.y;
    }
    int GetVerTextLine(libIPLayout::CAutoLayout& layout, TextLines& out);
    bool FindLeftLineHor(Lines& horizontal, Lines& vertical, LIINE_INFO& side);
    bool FindRightLineHor(Lines& horizontal, Lines& vertical, LIINE_INFO& side);
    bool FindTopLineVer(Lines& horizontal, Lines& vertical, LIINE_INFO& side);
    bool FindBotLineVer(Lines& horizontal, Lines& vertical, LIINE_INFO& side);
    bool FindTopBotLineHor(Lines& horizontal, Lines& vertical, LIINE_INFO left, LIINE_INFO right, LIINE_INFO& top,
                           LIINE_INFO& bottom);
    bool FindLeftRightLineVer(Lines& horizontal, Lines& vertical, LIINE_INFO& left, LIINE_INFO& right,
                              LIINE_INFO top, LIINE_INFO bottom);
    bool ReFindLeftLineHor(TextLines& textLines, Lines& horizontal, Lines& vertical, LIINE_INFO& left,
                           LIINE_INFO right, tagRECT textRegion);
    bool ReFindRightLineHor(TextLines& textLines, Lines& horizontal, Lines& vertical, LIINE_INFO left,
                            LIINE_INFO& right, tagRECT textRegion);
    bool ReFindTopLineVer(TextLines& textLines, Lines& horizontal, Lines& vertical, LIINE_INFO& top,
                          LIINE_INFO bottom, tagRECT textRegion);
    bool ReFindBotLineVer(TextLines& textLines, Lines& horizontal, Lines& vertical, LIINE_INFO top,
                          LIINE_INFO& bottom, tagRECT textRegion);
    int qxgetDistancePoint2Line(tagPOINT& a, tagPOINT& b, tagPOINT& p);
    // G(a, b): the mean of each line's midpoint distance from the other line.
    static int LinesApart(const LIINE_INFO& a, const LIINE_INFO& b);
    // The space between the ranges [a1, a2] and [b1, b2]; zero or negative when they overlap.
    static int64_t RangeGap(int64_t a1, int64_t a2, int64_t b1, int64_t b2) {
        return (a2 > b2 ? a2 : b2) - (a1 < b1 ? a1 : b1) - (a2 - a1) - (b2 - b1);
    }

    // ---- older road and helpers without a caller (CloudVATRoads.cpp) ----
    // Positions in the sorted lists, -1 for none.  d: the frame width the top and bottom lines
    // may exceed by at most 100.
    int qxfindLeftVerline(Lines& horizontal, Lines& vertical);
    int qxfindRightVerline(Lines& horizontal, Lines& vertical);
    int qxfindTopHorline(Lines& horizontal, Lines& vertical, int d);
    int qxfindBottomHorline(Lines& horizontal, Lines& vertical, int d);
    // Corners top-left, top-right, bottom-right, bottom-left from the four positions; false when
    // neither the four lines nor a like pair of opposite lines give them.
    bool qxfindFramelineCornersEx(Lines& horizontal, Lines& vertical, int left, int right, int top, int bottom,
                                  int corners[4][2]);
    // The road by segment positions: with direction 0, the frame perspective-corrected to
    // 1280 x 720 into out (1); otherwise 0.
    int SelectLinesEx(CRawImage& out, libIPLayout::CAutoLayout& layout, Lines& horizontal, Lines& vertical,
                      tagRECT textRegion);
    // True when some segment's x-range (byX) or y-range lies at most 30 from the rectangle's.
    bool CheckExistLine(tagRECT rect, Lines& segments, bool byX);
    // Keeps the text lines lying within 30 pixels of a segment across the text direction.
    void FiltText(TextLines& lines, Lines& horizontal, Lines& vertical);
    // For a pair of found lines 15/32 of their distance apart, the extent of the one whose length
    // is within 10 % of it becomes the region's extent along the pair.
    void GetSecondParaLine(PARALLEL_2LINES& pair, tagRECT& region);
    // The first pair of the road by parallel pairs: after FiltText, the text lines nearest the
    // text region's two edges across the text (centres within a fifth of the region's size);
    // the longest segment across the text within 50 of the first one's inner edge becomes line1
    // (the region's near edge moves to its centre), the longest within 50 of the second one's
    // inner edge line2 (the far edge moves to its first end).  -4 with fewer than two segments
    // across the text; else 0, with found1 and found2 telling which lines were found.
    int GetFirstParaLine(TextLines& textLines, Lines& horizontal, Lines& vertical, tagRECT& region,
                         PARALLEL_2LINES& pair, bool& found1, bool& found2);
    // The rest of the road: a margin of 0.08 and an expected gap of 2/3 of the pair's distance
    // (of the region's size across the text without both lines); the region's edges across the
    // text widen by the margin and move to the best segment centred within margin + 1 of them
    // (length - 10 x distance); the best pair of the other direction's segments between 0.9 and
    // 1.2 gaps apart (lengths - 5 x offset of its centre from the region's - 10 x deviation from
    // the gap) closes the frame.  With four sides that cross, the page perspective-corrected to
    // 1280 x 720 (upright) into out, 1; otherwise the region cut out and turned upright, 0; -1
    // when nothing could be cut out.
    int ExpFirstParaLine(CRawImage& out, Lines& horizontal, Lines& vertical, tagRECT region,
                         const PARALLEL_2LINES& pair, bool found1, bool found2);
    // The road by parallel pairs on the work image: the text lines across the text, the first
    // pair, then the rest into out.  Always 0.
    int SelectLines(CRawImage& out, libIPLayout::CAutoLayout& layout, Lines& horizontal, Lines& vertical,
                    tagRECT textRegion);
    static bool sort_LineScore(const LIINE_INFO& a, const LIINE_INFO& b) { return a.nExtra1 > b.nExtra1; }
    static bool sort_Para_Score(const PARALLEL_2LINES& a, const PARALLEL_2LINES& b) { return a.nScore > b.nScore; }

    // ---- members ----
    CRawImage m_imgWork;
    int m_nWorkHeight = 0;
    int m_nWorkWidth = 0;
    bool m_bHorText = true;
    int m_nDirection = 0;
    int m_nInvoiceType = 0;

private:
    // Which image-orientation corner (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right) is
    // the page's own k-th corner under the direction code.
    static int PageCornerOf(int direction, int k);
    // The page corners of a kind with a page model; -1 when the solve fails.
    int PageCorners(int kind, int corners[4][2]);
};
