// CConfirmRURuzuCorners: confirms the four corners of a card around a rough card rectangle.
//
//   ConfirmRURuzuCorners.cpp  state, search rectangles, aspect table, comparators, the image
//                             helpers IsBlackImageEx and fullImage
//   CornerGeometry.cpp        crossing points, point and four-line closure checks, distances,
//                             the 3 x 3 homography (own Gaussian elimination) and point mapping
//   VsSideLines.cpp           the still-image road: grey image, side-line detection, scoring,
//                             parallel pairs, the best set of four lines, the text-layout check
//   VsCardChecks.cpp          the still road's checks by card kind (identity card side check
//                             through mapped bands, business card, other cards)
//   RTSelectLines.cpp         the video road's four-line choice: normalising, thinning (around
//                             the previous frame's corners when known), pairing, validating,
//                             scoring with the text gate, point-in-quadrilateral helpers
//   RTFindCorners.cpp         the video road: side lines, text gates, the stability test
//                             between frames, the small-card test, the Edge Drawing refinement
//   RTProcesses.cpp           the video road's processes by card kind: warping, side and title
//                             checks, upside-down tests
//
// Coordinates are pixels of the current road's work image; rectangles keep left and top
// inclusive.  Corners are stored top-left, top-right, bottom-left, bottom-right as seen in the
// image; m_nDirect (-1 not judged, 0 upright, 1 a quarter counter-clockwise, 2 upside down, 3 a
// quarter clockwise) tells the caller how to re-order them.  The statics carry the still road's
// detection failure count and the video road's history from one object to the next; tests restore
// them with ResetStatics.
#pragma once

#include <climits>
#include <utility>
#include <vector>

#include "detect/LineRecords.h"
#include "detect/QXLineDetector.h"
#include "corners/WorkImages.h"
#include "detect/layout/AutoLayout.h"
#include "foundation/image/RawImage.h"

// A rectangle as fractions of the image's width (left, right) and height (top, bottom).
struct ROI_Select_Region_ratio {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// Which corner of a card a point stands for.
enum RegionLocationType : int { REGION_LEFT_TOP = 0, REGION_RIGHT_TOP = 1, REGION_LEFT_BOTTOM = 2, REGION_RIGHT_BOTTOM = 3 };

class CConfirmRURuzuCorners {
public:
    using Lines = std::vector<LIINE_INFO>;
    using TextRows = std::vector<std::vector<tagRECT>>;

    CConfirmRURuzuCorners();
    ~CConfirmRURuzuCorners();

    // ---- shared state and helpers ----
    bool GetFourCorners(std::vector<tagPOINT>& corners);
    void VsGetMaxMinRegions(CRawImage& image, tagRECT card);
    void VsGetWHRatio(int kind);
    void SetCardRatio(int width, int height);
    void SetBusCardRatio(float ratio) { m_fBusCardRatio = ratio; }
    float GetBusCardRatio() const { return m_fBusCardRatio; }
    bool IsBlackImageEx(CRawImage& image);
    bool fullImage(CRawImage& binary, libIPLayout::CAutoLayout& layout, tagRECT region, bool useRegion);

    static bool sort_ccn(const std::vector<tagRECT>& a, const std::vector<tagRECT>& b) { return a.size() > b.size(); }
    static bool sort_score(const FOUR_LIINES& a, const FOUR_LIINES& b) { return a.fScore > b.fScore; }
    static bool reSort_line_score(LIINE_INFO a, LIINE_INFO b) { return LineScore(a) > LineScore(b); }
    static bool sort_x(const LIINE_INFO& a, const LIINE_INFO& b) {
        return a.ptStart.x + a.ptEnd.x < b.ptStart.x + b.ptEnd.x;
    }
    static bool sort_y(const LIINE_INFO& a, const LIINE_INFO& b) {
        return a.ptStart.y + a.ptEnd.y < b.ptStart.y + b.ptEnd.y;
    }
    static bool sort_xx(const tagRECT& a, const tagRECT& b) { return a.left < b.left; }
    static bool sort_yy(const tagRECT& a, const tagRECT& b) { return a.top < b.top; }

    // The score of a line (the int after its length).
    static int& LineScore(LIINE_INFO& line) { return line.nExtra1; }
    static int LineScore(const LIINE_INFO& line) { return line.nExtra1; }

    // Restores the process-wide statics to their load-time zeros.
    static void ResetStatics();

    // ---- geometry ----
    std::pair<int, int> GetCrossPoint(tagPOINT p1, tagPOINT p2, tagPOINT p3, tagPOINT p4);
    bool CheckPointValid(tagPOINT& point);
    bool CheckClosedRect(FOUR_LIINES set, FOUR_POINTS& corners);
    int qxgetDistancePoint2Line(tagPOINT& a, tagPOINT& b, tagPOINT& p);
    int qxgetDistance(const tagPOINT& a, const tagPOINT& b);
    static int gauss(double** matrix, double* rhs, int n);
    static int qxgetPerspectiveTransformEx(const double src[4][2], const double dst[4][2], double M[3][3]);
    static void transformPoint(float u, float v, float& x, float& y, const double M[3][3]);
    static void RevetransformPoint(float x, float y, float& u, float& v, const double M[3][3]);

    // ---- still road: side lines and the four-line choice ----
    int VsFindCorners(CRawImage& image, tagRECT card, bool direction, int kind, int sideMode);
    int VsGetGrayImg(CRawImage& image, CRawImage& grey, int kind);
    bool VsDetectSideLine(CRawImage& grey, tagRECT card, int kind, Lines& left, Lines& top, Lines& right,
                          Lines& bottom);
    void VsFilterByLength(Lines& left, Lines& top, Lines& right, Lines& bottom);
    bool VsAutoLayout(CRawImage image, std::vector<tagRECT>& components, TextRows& lines);
    bool VsSelectEdge(tagRECT card, Lines& left, Lines& top, Lines& right, Lines& bottom,
                      std::vector<FOUR_POINTS>& candidates, int kind);
    bool VsSelectLines(tagRECT card, Lines& left, Lines& top, Lines& right, Lines& bottom);
    bool VsSelectScoreLine(tagRECT card, Lines& lines, int side);
    void VsFilterLinesByScore(Lines& lines);
    void VsSelectByParallelLines(tagRECT card, Lines& left, Lines& top, Lines& right, Lines& bottom,
                                 std::vector<FOUR_LIINES>& sets);
    bool VsSelectBestLines(int unused, tagRECT card, std::vector<FOUR_LIINES>& sets);
    bool VsCheck4LinesValid(FOUR_LIINES& set, tagRECT card);
    bool VsLines2Points(FOUR_LIINES set, FOUR_POINTS& corners);
    bool VsLines2Points(std::vector<FOUR_LIINES> sets, std::vector<FOUR_POINTS>& corners);
    void VsFilterLines(Lines& left, Lines& top, Lines& right, Lines& bottom);
    void VsFilter(Lines& lines, tagRECT rect, int orientation);
    bool VsCheckHorValid(CRawImage& image, std::vector<tagRECT>& components, TextRows& rows);
    bool CalWordLinePos(CRawImage& image, std::vector<tagRECT>& components, TextRows& rows);

    // ---- still road: checks by card kind ----
    int VsRURuzuProcess(CRawImage image, std::vector<FOUR_POINTS>& candidates, int sideMode);
    bool VsExclusive(CRawImage image, const double M[3][3], int sideMode, int& side, int& face);
    bool VsFront(CRawImage image, const double M[3][3], int& side);
    bool VsBack(CRawImage image, const double M[3][3], int& side);
    void GetFront0Rect(tagRECT& band, const double M[3][3]);
    void GetFront180Rect(tagRECT& band, const double M[3][3]);
    void GetBack0Rect(tagRECT& band, const double M[3][3]);
    void GetBack180Rect(tagRECT& band, const double M[3][3]);
    bool CheckRcValid(CRawImage image, tagRECT band, const double M[3][3], int mode, bool upright);
    void VsMergeCCN(std::vector<tagRECT>& rects);
    int VsCalTextAngle(std::vector<tagRECT>& rects, tagRECT band, const double M[3][3], bool horizontal,
                       bool& badText);
    bool VsIsValidNNC(const tagRECT& previous, const tagRECT& next, bool horizontal);
    int VsBCProcess(CRawImage grey, tagRECT card, std::vector<FOUR_POINTS>& candidates, bool direction);
    int VsBCNewDirectY(CRawImage image);
    int confirmCardDirectBc(CRawImage& grey, libIPLayout::CAutoLayout& layout,
                            std::vector<libIPLayout::TextLineInfo>& lines);
    int VsOthersProcess(CRawImage region, std::vector<tagRECT>& components, TextRows& lines,
                        std::vector<FOUR_POINTS>& candidates, int kind, bool direction);

    // ---- video road: frame search ----
    // The frame's grey and text-gate images are kept in `images` when given (null: in images of
    // the call's own), so that a caller searching frame after frame reuses them.
    void SetWorkImages(RTWorkImages* images) { m_pWorkImages = images; }
    // The scale the video road's line detector reduces a frame by: the scale table's for the
    // frame's longer side.
    float LineScale(const CRawImage& frame);
    int RTFindCorners(CRawImage& image, int kind, int sideMode, bool direction);
    void RTGetPTImg(CRawImage& image) { image = m_imgPT; }
    bool RTAutoLayout(CRawImage image, std::vector<tagRECT>& rects, tagRECT& rect);
    bool RTAutoLayoutBC(CRawImage image, std::vector<tagRECT>& rects, tagRECT& rect);
    bool DetectLinesEDNew(CRawImage image, Lines& horizontal, Lines& vertical);
    void RTGetVecPoints(std::vector<FOUR_POINTS> candidates);
    bool RTIsImgRectSmall(std::vector<FOUR_POINTS>& candidates, int kind);
    int RTCompare(std::vector<FOUR_POINTS> candidates, int kind);
    bool RTCompare2RectSimilar(FOUR_POINTS a, FOUR_POINTS b, int kind);
    void ReSize4Points4BL(std::vector<FOUR_POINTS>& candidates, Lines& horizontal, Lines& vertical);

    // ---- video road: four-line choice ----
    bool RTSelectLines(Lines& vertical, Lines& horizontal, std::vector<FOUR_POINTS>& corners, int kind,
                       std::vector<tagRECT> textRects);
    void ResetLinePoint(Lines& vertical, Lines& horizontal);
    void FilterLinesByLength(Lines& vertical, Lines& horizontal);
    void RTSelectFilterLines(Lines& vertical, Lines& horizontal);
    void RTSelectFilterLinesEx(Lines& vertical, Lines& horizontal);
    void Get4RECT(tagRECT& left, tagRECT& right, tagRECT& top, tagRECT& bottom);
    void GetLinesInRECT(tagRECT band, Lines vertical, Lines horizontal, Lines& verticalOut, Lines& horizontalOut);
    void RTSelectByParallelLines(Lines& vertical, Lines& horizontal, std::vector<FOUR_LIINES>& sets);
    bool RTSelectBestLines(std::vector<FOUR_LIINES>& sets, std::vector<FOUR_POINTS>& corners, int kind,
                           std::vector<tagRECT> textRects);
    // RTSelectByParallelLines and the validity and score of RTSelectBestLines in one pass: kept
    // receives, in the order the sets are formed, the valid sets with their scores; false when
    // no set is formed.
    bool RTScoreParallelSets(Lines& vertical, Lines& horizontal, std::vector<FOUR_LIINES>& kept);
    // One set's validity mark and, when valid with a perimeter, its score: true when kept.
    bool RTScoreSet(FOUR_LIINES& set);
    // RTSelectBestLines from the kept sets on (the sort, the text share and the output).
    bool RTChooseBestSets(std::vector<FOUR_LIINES>& kept, std::vector<FOUR_POINTS>& corners, int kind,
                          const std::vector<tagRECT>& textRects);
    // GetNumOfInRect over centres sorted by y.
    int CountCentresInside(const FOUR_POINTS& quad, const std::vector<tagPOINT>& centres);
    bool RTCheck4LinesValid(FOUR_LIINES& set);
    bool RTCheckAngle(FOUR_POINTS corners);
    void RECT2XYPoint(std::vector<tagRECT> rects, std::vector<tagPOINT>& points);
    bool PtInRect(tagPOINT p, tagPOINT a, tagPOINT b, tagPOINT c, tagPOINT d);
    int GetNumOfInRect(FOUR_LIINES set, std::vector<tagPOINT> points);
    int GetLine2LineAngle(tagPOINT a1, tagPOINT a2, tagPOINT b1, tagPOINT b2);
    void RTGetWHRatio(int kind);

    // ---- video road: processes by card kind ----
    int RTRURuzuProcessEx(const CRawImage& grey, std::vector<FOUR_POINTS>& candidates, int sideMode);
    bool RTExclusive(CRawImage card, int sideMode, int& rotation, int& side);
    bool RTFront(CRawImage& card, CRawImage& turned, int& rotation);
    bool RTBack(CRawImage& card, CRawImage& turned, int& rotation);
    int RTCloudGeneralProcess(const CRawImage& grey, std::vector<FOUR_POINTS>& candidates, int kind);
    int RTBLProcess(const CRawImage& grey, std::vector<FOUR_POINTS>& candidates, int kind);
    int RTBCProcess(const CRawImage& grey, std::vector<FOUR_POINTS>& candidates, int kind);
    int RTOthersProcess(const CRawImage& grey, const CRawImage& input, std::vector<FOUR_POINTS>& candidates, int kind,
                        bool direction);
    int RTDrivingProcess(const CRawImage& grey, std::vector<FOUR_POINTS>& candidates);
    bool RTDrivingExclusive(CRawImage card, int& rotation);
    int RTRURuzuProcess(const CRawImage& grey, std::vector<FOUR_POINTS>& candidates, int sideMode);
    void RTGet4Corners(int rotation, FOUR_POINTS corners);

    // ---- passport road (PassportCorners.cpp, PassportSideLines.cpp, PassportNoMRZ.cpp) ----
    // The machine-readable zone as text lines: per line its rectangle, then its character blocks.
    using MrzLines = std::vector<std::vector<tagRECT>>;
    int FindCornersCloudOrMBPassport(CRawImage& image, int width, int height);
    bool ImgGrayAndBinary(CRawImage& source, CRawImage& grey, CRawImage& binary);
    bool GetPassportMRZ(MrzLines& mrz, const libIPLayout::CAutoLayout& layout, CRawImage& binary);
    int GetPassportHorOrVer(const MrzLines& mrz);
    int GetPassportDirect(const MrzLines& mrz, const tagRECT& text);
    bool CalPassportRegionBaseMRZ(tagRECT& page, MrzLines& mrz, int dir);
    bool CalMinMaxROIBaseTextRegionMRZ(tagRECT& inner, tagRECT& outer, tagRECT unused, const tagRECT& page,
                                       const MrzLines& mrz, int dir);
    bool GetMRZRect(tagRECT& zone, const MrzLines& mrz);
    int ConfirmPassportCorners(std::vector<tagPOINT>& corners, CRawImage& image, bool& expanded, LIINE_INFO left,
                               LIINE_INFO top, LIINE_INFO right, LIINE_INFO bottom, int dir);
    bool isExpandImg(tagRECT& margins, tagPOINT topLeft, tagPOINT topRight, tagPOINT bottomLeft, tagPOINT bottomRight);
    bool ExpandImg(CRawImage& image, const tagRECT& margins);
    bool CalMRZElem(const MrzLines& mrz, int& maxHeight, int& maxWidth, int& meanWidth, int& meanHeight);
    bool CalPassportAngleBaseMRZ(float& angle, const MrzLines& mrz, int blockWidth, int blockHeight);
    int IsPassportAfterPTTilt(CRawImage& image);
    int PassportNoFindMRZProcess(CRawImage& image, int width, int height);
    bool SelectEdgeLinePassport(Lines& selected, const tagRECT& page, const tagRECT& inner, const Lines& candidates,
                                int side);
    bool FilterPassportEdgeLine(Lines& lines, const MrzLines& mrz, std::vector<libIPLayout::TextLineInfo> text,
                                int dir, int side, tagRECT* page, tagRECT* unused);
    bool IsHaveTextLine(std::vector<libIPLayout::TextLineInfo> text, int a, int b, int kind, int W, int H);
    static bool Sort_line_top(libIPLayout::TextLineInfo a, libIPLayout::TextLineInfo b) {
        return a.rcLine.top < b.rcLine.top;
    }
    static bool Sort_line_left(libIPLayout::TextLineInfo a, libIPLayout::TextLineInfo b) {
        return a.rcLine.left < b.rcLine.left;
    }
    bool IsErasePassportLine(LIINE_INFO line, tagRECT* rect, int a, int b, int side);
    // The angular deviation a side selection writes beside a line's score.
    static int& LineDeviation(LIINE_INFO& line) { return line.nExtra2; }

    // ---- text-line family (TextLineRegion.cpp, TextRectSideLines.cpp, TextLineCorners.cpp,
    //      TextSideHelpers.cpp), region roads (RegionRatioCorners.cpp, TextRegionCorners.cpp) and
    //      border-line linking (BorderLineLinking.cpp) ----
    // Direction, text region and comparators.
    using TextLines = std::vector<libIPLayout::TextLineInfo>;
    // 4 when horizontal text lines dominate, else 5; adds the mean line size to the members.
    int judgetCardHorOrVer(const libIPLayout::CAutoLayout& layout, TextLines& lines);
    void deleteLine(TextLines& lines, int orientation);
    bool judgeBlockOverlap(libIPLayout::TextLineInfo line, int orientation);
    bool confirmTextLineRegion(tagRECT& region, TextLines& lines, int code, bool overlap, int meanHeight,
                               int meanWidth);
    bool confirmTextRegion(const std::vector<tagRECT>& rects, bool horizontal, tagRECT& region, int meanHeight,
                           int meanWidth);
    int confirmCardDirect(CRawImage& image, libIPLayout::CAutoLayout& layout, TextLines& lines);
    int judgetCardDirect(CRawImage& image, int code);
    int judgetCardDirectBc(CRawImage& image, int code);
    static bool CompareLeft(const tagRECT& a, const tagRECT& b) { return a.left < b.left; }
    static bool CompareRight(const tagRECT& a, const tagRECT& b) { return a.right > b.right; }
    static bool CompareTop(const tagRECT& a, const tagRECT& b) { return a.top < b.top; }
    static bool CompareBottom(const tagRECT& a, const tagRECT& b) { return a.bottom > b.bottom; }
    static bool reSort_line_blocks(libIPLayout::TextLineInfo a, libIPLayout::TextLineInfo b) {
        return a.vecCharRect.size() > b.vecCharRect.size();
    }
    static int mid(int a, int b, int c);

    // ---- text-line family: side lines around a text rectangle ----
    bool SelectLineForRURuzu(Lines& lines, tagRECT text, int side);
    bool IsCardBackEx(TextRows rows, tagRECT region, bool turned);
    bool SetEdgeLineInfo(LIINE_INFO& line, int side, const tagRECT& rect);
    bool ReCalCrossPointPos(tagPOINT& a, tagPOINT& b, tagPOINT& c, tagPOINT& d, const tagRECT& rect);
    void CalTextLineHeight(std::vector<tagRECT> rects, int& maxHeight, int& minHeight, int& meanHeight,
                           std::vector<int>& kept, bool filter, float factor);

    // ---- text-line road (status 4 front, 5 back) ----
    int FindCorners(CRawImage& image, tagRECT rect, int sideMode, bool upsideDown);
    int FindIDRegion(CRawImage& binary, tagRECT rect, std::vector<tagRECT>& number, TextRows& rows,
                     std::vector<tagRECT>& blocks);
    void CalIDPos(CRawImage& image, std::vector<tagRECT>& blocks, std::vector<tagRECT>& number, int middleY,
                  TextRows& rows);
    int CalWordLinePos(double* profile, int n, int width, std::vector<tagRECT>& bands);
    int FindFrontCorners(CRawImage& grey, CRawImage& unused, tagRECT rect, bool upsideDown,
                         std::vector<tagRECT> number, TextRows& rows);
    int FindBackCorners(CRawImage& grey, CRawImage& unused, tagRECT rect, bool unusedFlag,
                        std::vector<tagRECT> blocks);
    void CalCardDirect(std::vector<tagRECT>& number, tagRECT rect);
    void CalCardRegionByID(std::vector<tagRECT>& number, int W, int H, tagRECT& region);
    void GetLineCornersEX(std::vector<tagRECT>& number, TextRows& rows, tagRECT region, Lines& left, Lines& top,
                          Lines& right, Lines& bottom, int* unused, tagPOINT* corners, int* flags,
                          CRawImage* unusedImage);
    void FindTextLineSide(TextRows& rows, std::vector<tagRECT>& number, tagRECT region, tagRECT& text);
    bool JudgeCardBackDirect(CRawImage image, tagRECT rect, std::vector<tagRECT> blocks);
    void GetBackLineCornersEx(Lines& left, Lines& top, Lines& right, Lines& bottom, tagRECT imageRect,
                              tagRECT cardRect, int* unused, tagPOINT* corners, int* flags);
    bool SelectLineForRURuzu_Back(Lines& lines, tagRECT imageRect, tagRECT cardRect, int side);
    bool IsCardBack(TextRows& rows, tagRECT rect, bool turned);
    bool IsCardBack(TextRows& rows, int direction);
    // The four corners of the best side lines in the card's order (see GetLineCornersEX).
    bool CornersOfSides(const Lines& left, const Lines& top, const Lines& right, const Lines& bottom,
                        tagPOINT* corners, int* flags);
    // The key-word side check of the text-line road on this call's four corners.
    int SideCheck(CRawImage& grey, tagRECT* numberRect, const tagPOINT* corners, int side);
    // The card back's two label rows: 0 upright, 2 turned, -1 not found (see IsCardBack).
    int LabelRowsTurn(const TextRows& rows, tagRECT rect, bool turned, bool lowerMustPair);

    // ---- text-line family: text-side corner helpers ----
    void GetLineCorners(std::vector<tagRECT>& number, TextRows& rows, tagRECT card, Lines& left, Lines& top,
                        Lines& right, Lines& bottom, int* modes, tagPOINT* corners, int* flags);
    void GetBackLineCorners(Lines& left, Lines& top, Lines& right, Lines& bottom, TextRows& rows, tagRECT unused,
                            int* modes, tagPOINT* corners, int* flags);
    void GetTextCorners(TextRows& rows, tagRECT card, tagPOINT* points, int* flags);
    bool FindSidePos(TextRows& rows, tagRECT card, std::vector<tagRECT>& side);
    void JudgeTextRegionValid(TextRows& rows, tagRECT card, std::vector<tagRECT>& sideRects);
    void CalTextCornersNum(TextRows& rows, tagRECT card, std::vector<tagPOINT>& textPoints, tagPOINT* points,
                           int* flags);
    void SortCorners(std::vector<tagRECT>& number, tagPOINT* textPoints, int* textFlags, tagPOINT* points,
                     int* flags);
    bool SelectFourCorners(tagPOINT* points, int* flags);
    bool CheckPointValidEX(tagPOINT& point, tagRECT* rect, bool useRect, RegionLocationType location);
    void GetLineRegion(Lines& left, Lines& top, Lines& right, Lines& bottom, tagRECT& bounds);
    void AnalyseConnect(CRawImage& image, tagRECT rect, TextRows& rows);
    void FindBackTextSide(TextRows& rows, tagRECT& text);
    bool DetectSideLine(CRawImage& image, tagRECT rect, Lines& left, Lines& top, Lines& right, Lines& bottom,
                        int* status);
    bool RTDetectSideLine(CRawImage& image, Lines& horizontal, Lines& vertical);
    void GetRURuzuNumbRegion(std::vector<tagRECT>& number, tagRECT& rect);
    bool CalIDRegionElem(std::vector<tagRECT>& rects, int& runnerHeight, int& runnerWidth, int& meanWidth,
                         int& meanHeight);
    // The length-and-straightness choice of the text roads: a line longer than 2/5 of the size that
    // is straighter than the choice replaces it once the choice is longer than half the size;
    // otherwise a longer line does.
    struct LengthChoice {
        int index = -1;
        int bestLength = INT_MIN;
        int bestDeviation = INT_MAX;
        void Offer(int i, int length, int deviation, int size);
    };

    // ---- region-ratio roads ----
    int FindCornersEX(CRawImage& image, int kind, bool unused, ROI_Select_Region_ratio* card,
                      ROI_Select_Region_ratio* inner, ROI_Select_Region_ratio* outer, bool upsideDown);
    int FindCornersBC(CRawImage& image, int kind, bool unused, ROI_Select_Region_ratio* card,
                      ROI_Select_Region_ratio* inner, ROI_Select_Region_ratio* outer, bool unusedFlag);
    bool GetSelectRect(tagRECT& rect, int W, int H, const ROI_Select_Region_ratio* ratio);
    double calCardAngle(libIPLayout::CAutoLayout& layout, int direct);
    void adjustRegionEdge(tagRECT& region, tagRECT text, TextLines lines, int kind);
    bool selectFourEdgeLine(Lines& out, const Lines& candidates, const tagRECT& reference, int unused, int tolerance,
                            int side);
    bool calLineScore(Lines& lines, const tagRECT& reference, int unused, int tolerance, int side, bool filter);
    bool filterFourEdgeLine(Lines& left, Lines& right, Lines& top, Lines& bottom);
    void filterSingleEdgeLine(Lines& out, const Lines& candidates, tagRECT reference, float unused, int side);
    bool judgeSelectLine(const Lines& lines);
    int calLineInterAngle(LIINE_INFO line, int side);
    int confirmCardCorner(std::vector<tagPOINT>& corners, LIINE_INFO left, LIINE_INFO right, LIINE_INFO top,
                          LIINE_INFO bottom, int unused, bool shift);
    // The two region-ratio roads; the business-card road judges direction with its own judge.
    int RatioRoad(CRawImage& image, int kind, ROI_Select_Region_ratio* card, ROI_Select_Region_ratio* inner,
                  ROI_Select_Region_ratio* outer, bool upsideDown, bool businessCard);

    // ---- text-region road (status 3) ----
    int FindCornersEX(CRawImage& image, tagRECT rect, int unused, bool unusedFlag);
    int selectLine(Lines& chosen, const tagRECT& text, const Lines& left, const Lines& top, const Lines& right,
                   const Lines& bottom, int tolerance, int direct);
    bool selectLeftOrRightLine(int& index, const Lines& lines, const tagRECT& text, int unusedA, int tolerance,
                               int unusedB);
    bool selectTopOrBottomLine(int& index, const Lines& lines, const LIINE_INFO& left, const LIINE_INFO& right,
                               const tagRECT& text, int direct, int tolerance);
    void adjustTextRegion(tagRECT& text, tagRECT card);
    tagRECT expandROIRegion(const tagRECT& rect, int left, int right, int top, int bottom);
    bool tranCoordinate(tagPOINT& point, tagRECT rect);
    bool setXY_offScale(int n);
    // The y where a line crosses a chosen side line (the corner roads' crossing rule); -1 for
    // parallel lines.
    static int SideCrossY(const LIINE_INFO& side, const LIINE_INFO& line);

    // ---- border-line piece linking (lines in full-size pixels) ----
    int DetectLines4BL(unsigned char** rows, int width, int height, Lines& horizontal, Lines& vertical);
    int LinkHorLine(Lines& lines);
    int LinkVerLine(Lines& lines);
    int MergeHorLine(Lines& lines);
    int MergeVerLine(Lines& lines);

    // ---- data ----
    int m_nDirect = -1;
    int m_nBCTurned = 0;
    std::vector<tagPOINT> m_vecCorners;
    int m_nImgWidth = 0;
    int m_nImgHeight = 0;
    int m_nAvgLineHeight = 0;
    int m_nAvgLineWidth = 0;
    int m_nXYOffScale = 8;
    CQXLineDetector m_lineDetector;
    tagRECT m_rcOuter;
    tagRECT m_rcInner;
    tagRECT m_rcCard;
    tagRECT m_rcImage;
    double m_dCardAngle = 0;
    bool m_bRegionsSet = false;
    bool m_bExpanded = false;
    float m_fWHRatio = 0;
    bool m_bCheckRatio = true;
    int m_nCardRatioW = 0;
    int m_nCardRatioH = 0;
    CRawImage m_imgPT;
    float m_fBusCardRatio = 0.15f;

    static long m_LTX, m_LTY, m_RTX, m_RTY, m_LBX, m_LBY, m_RBX, m_RBY;
    static bool m_bLastExist;
    static int DetectLine_count;
    static bool bGrayMethodToggle;

private:
    using BandGetter = void (CConfirmRURuzuCorners::*)(tagRECT&, const double[3][3]);
    // The upright band of a face (mode 4 front, 5 back), then the upside-down one.
    bool CheckFace(CRawImage& image, const double M[3][3], int mode, BandGetter upright, BandGetter turned, int& side);
    void AppendCorners(const FOUR_POINTS& corners);
    bool MapBand(tagRECT& band, const double M[3][3], double u0, double u1, double v0, double v1);
    // The side check of one face on the card and on its half-turned copy (kind 4 or 5).
    bool RTFace(CRawImage& card, CRawImage& turned, int kind, int& rotation);
    // Kinds 8 and 2: the warped card and its text direction (kind 2 judged on the card inverted
    // when it is printed light on dark, and with the turn flag).
    int RTTextDirectionProcess(const CRawImage& grey, std::vector<FOUR_POINTS>& candidates, int kind, bool businessCard);
    // Text components of a binary copy kept by the gate's size and shape rule.
    static bool TextGate(CRawImage& image, int method, bool businessCard, std::vector<tagRECT>& rects);
    // The same on a grey image binarised into `binary` (the grey image stays as it is).
    static bool TextGateOf(CRawImage& grey, int method, bool businessCard, CRawImage& binary, std::vector<tagRECT>& rects);
    static bool KeepTextRects(CRawImage& binary, bool businessCard, std::vector<tagRECT>& rects);
    RTWorkImages* m_pWorkImages = nullptr;
};
