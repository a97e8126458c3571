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

#include <utility>
#include <vector>

#include "detect/LineRecords.h"
#include "detect/QXLineDetector.h"
#include "detect/layout/AutoLayout.h"
#include "foundation/image/RawImage.h"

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
    int VsGetGrayImg(CRawImage image, CRawImage& grey, int kind);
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
    bool RTCheck4LinesValid(FOUR_LIINES& set);
    bool RTCheckAngle(FOUR_POINTS corners);
    void RECT2XYPoint(std::vector<tagRECT> rects, std::vector<tagPOINT>& points);
    bool PtInRect(tagPOINT p, tagPOINT a, tagPOINT b, tagPOINT c, tagPOINT d);
    int GetNumOfInRect(FOUR_LIINES set, std::vector<tagPOINT> points);
    int GetLine2LineAngle(tagPOINT a1, tagPOINT a2, tagPOINT b1, tagPOINT b2);
    void RTGetWHRatio(int kind);

    // ---- video road: processes by card kind ----
    int RTRURuzuProcessEx(CRawImage grey, std::vector<FOUR_POINTS>& candidates, int sideMode);
    bool RTExclusive(CRawImage card, int sideMode, int& rotation, int& side);
    bool RTFront(CRawImage card, CRawImage turned, int& rotation);
    bool RTBack(CRawImage card, CRawImage turned, int& rotation);
    int RTCloudGeneralProcess(CRawImage grey, std::vector<FOUR_POINTS>& candidates, int kind);
    int RTBLProcess(CRawImage grey, std::vector<FOUR_POINTS>& candidates, int kind);
    int RTBCProcess(CRawImage grey, std::vector<FOUR_POINTS>& candidates, int kind);
    int RTOthersProcess(CRawImage grey, CRawImage input, std::vector<FOUR_POINTS>& candidates, int kind,
                        bool direction);
    int RTDrivingProcess(CRawImage grey, std::vector<FOUR_POINTS>& candidates);
    bool RTDrivingExclusive(CRawImage card, int& rotation);
    int RTRURuzuProcess(CRawImage grey, std::vector<FOUR_POINTS>& candidates, int sideMode);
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
    int RTTextDirectionProcess(CRawImage& grey, std::vector<FOUR_POINTS>& candidates, int kind, bool businessCard);
    // Text components of a binary copy kept by the gate's size and shape rule.
    bool TextGate(CRawImage& image, int method, bool businessCard, std::vector<tagRECT>& rects);
};
