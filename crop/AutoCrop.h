// CAutoCrop: the automatic cropping engine.  Given a page or a photograph and a card kind it
// finds one or two cards of that kind and leaves, per card, a rectangle, a direction code and a
// skew angle in m_vecCropRect, m_vecDirect and m_vecAngle, which the caller reads directly.
//
// Families (one file each):
//   AutoCrop.cpp         construction, the two entry points with their kind tables, small helpers
//   AutoCropDrivers.cpp  the per-kind drivers
//   CardKindCrop.cpp     business-card, organisation-certificate and Taiwan-ID refinement
//   TextDirection.cpp    text direction judges, number-line search, text angle
//   TextRegion.cpp       text region, frame-line adjustment, region of a half, line merging helpers
//   SingleOrDouble.cpp   one card or two on a page
//   ResizeRegion.cpp     card rectangle completion by aspect ratio and candidate lines
//   AccurateCrop.cpp     ID-card rectangle from the number line or the border lines
//   BackRegion.cpp       ID-card back: label pair or title, card placed around it, sides snapped
//   PostProcess.cpp      result tidying, frame-line merging and filtering, one card's region
//   LicenceCrop.cpp      vehicle- and driving-licence rectangle, seal direction, back page
//   PassportCrop.cpp     passport page from the machine-readable line or the border lines
//
// Direction codes: 0 not determined, 1 upright, 2 turned a quarter right, 3 upside down, 4 turned
// a quarter left.  Angles are radians, positive when the text rises to the right.
//
// Rectangle arithmetic: widths and heights are 32-bit ints (right - left, bottom - top);
// divisions truncate toward zero and products are formed before their division.  The ratio
// arithmetic of the completion functions is double precision, each result truncated to an int.
//
// Nothing here reports errors or throws for bad input; an image without text or lines leaves the
// result lists empty.  One object serves one caller at a time; every entry-point call overwrites
// the results of the previous one.
#pragma once

#include <set>
#include <vector>

#include "detect/LineRecords.h"
#include "detect/layout/AutoLayout.h"
#include "foundation/image/RawImage.h"

class CAutoCrop {
public:
    using Rects = std::vector<tagRECT>;
    using Lines = std::vector<LIINE_INFO>;
    using TextLines = std::vector<libIPLayout::TextLineInfo>;

    CAutoCrop() = default;
    CAutoCrop(const CAutoCrop&) = delete;
    CAutoCrop& operator=(const CAutoCrop&) = delete;

    // ---- entry points: true when a card was found (kind 0 of AutoCrop: always true) ----
    bool AutoCrop(CRawImage& image, int kind);
    bool AutoPhotoCrop(CRawImage& image, int kind);

    // ---- per-kind drivers ----
    bool AutoCropRURuzu(CRawImage& image);
    bool AutoCropTaiWanRURuzu(CRawImage& image);
    bool AutoCropHealthCard(CRawImage& image);
    bool AutoCropDrivingLicense(CRawImage& image);
    bool AutoCropVehicleLicense(CRawImage& image);
    bool AutoCropPassport(CRawImage& image);
    bool AutoCropOrganization(CRawImage& image);
    bool AutoPhotoCropBSCard(CRawImage& image);

    // ---- business-card, organisation-certificate and Taiwan-ID refinement ----
    void AccurateCropOrganization(CRawImage& image, Rects& rects, tagRECT region, Lines& hor, Lines& ver, bool unused,
                                  int topBottomMode, int leftRightMode);
    void AccuratePhotoCropBSCard(CRawImage& image, Rects& rects, tagRECT region, Lines& hor, Lines& ver,
                                 bool horizontal, bool unused, int topBottomMode, int leftRightMode);
    void ResizeRegionByGradient(CRawImage& grey, Lines& hor, Lines& ver, bool horizontal);
    // out = a with each side possibly replaced by e's.
    void ResizeByTextLine(Rects& rects, tagRECT a, tagRECT e, tagRECT& out);
    bool CalTaiWanIDRegion(const TextLines& lines, tagRECT& rect);
    // Kind 1 with lines: the Taiwan region; otherwise false.
    bool FindRegion(TextLines& lines, tagRECT& rect, int kind);
    void ResizeBSCardSide(Lines& hor, Lines& ver, bool horizontal, tagRECT& rect);
    bool CalLineRegion(Lines& hor, Lines& ver, tagRECT& rect);
    void CalBSRegion(Rects& rects, tagRECT a, tagRECT e, tagRECT& out);
    // b continues a as the next box of a text line.
    bool IsValidNNC(tagRECT a, tagRECT b, bool horizontal);
    // Red pixels (red above 128, exceeding green and blue by more than 20) of a 24-bit image in
    // rect (right and bottom one past); 0 for other depths.
    void ExtractRedColor(CRawImage& image, tagRECT rect, int& count);
    bool BeIntersection(tagRECT a, tagRECT b);

    // ---- small helpers (no state touched) ----
    int mid(int a, int b, int c);
    static bool sort_score(const FOUR_LIINES& a, const FOUR_LIINES& b);
    static bool sort_x(const tagRECT& a, const tagRECT& b);
    static bool sort_y(const tagRECT& a, const tagRECT& b);
    static bool sort_text_top(const libIPLayout::TextLineInfo& a, const libIPLayout::TextLineInfo& b);
    static bool sort_text_left(const libIPLayout::TextLineInfo& a, const libIPLayout::TextLineInfo& b);
    static bool sort_text_line_height(const libIPLayout::TextLineInfo& a, const libIPLayout::TextLineInfo& b);
    static bool sort_text_line_width(const libIPLayout::TextLineInfo& a, const libIPLayout::TextLineInfo& b);
    static bool sort_text_line_width_reverse(const libIPLayout::TextLineInfo& a,
                                             const libIPLayout::TextLineInfo& b);
    // Intersection of a and b into out; false (out untouched) when they do not meet.  Touching
    // edges meet with a zero width or height.
    bool CalOverLapRegion(tagRECT a, tagRECT b, tagRECT& out);
    // LSD frame lines of a grey image at scale, into hor and ver.
    void DetectLine(CRawImage& grey, Lines& hor, Lines& ver, double scale);
    // trunc(sqrtf(squared end-point distance)).
    int GetLineLength(LIINE_INFO& line);

    // ---- text direction and text angle ----
    // Both judges read a binary image, fill rects with the kept text lines' rectangles and write
    // m_vecTextLine, m_fAngle, the line-size averages (added to their current values) and
    // m_vecIDNumber; the direction is written into horizontal.
    void JudgeTextDirection_RURuzu(CRawImage& image, Rects& rects, bool& horizontal, bool flag);
    void JudgeTextDirection(CRawImage& image, Rects& rects, bool& horizontal, bool relax);
    // Sorts boxes, finds the longest chain of like boxes and, for a chain of 5 or more, writes its
    // slope angle (radians) into angle (else 0).  Returns the chain's length.
    int CalTextAngle(Rects& boxes, bool horizontal, float& angle);
    // Mean of angles; 0 when either list is empty.
    float CalAngle(std::vector<int>& counts, std::vector<float>& angles);
    // The judges' number-line tests of one text line, which may set m_vecIDNumber.  best is the
    // 18-character search's best distance so far (100 at the start of a judge); that step
    // answers false when the line is a candidate whose blocks are too small to be characters.
    bool SearchIDNumberLine(CRawImage& image, libIPLayout::TextLineInfo& line, int& best);
    void TestTenCharNumber(libIPLayout::TextLineInfo& line);
    void TestMrzLine(CRawImage& image, libIPLayout::TextLineInfo& line);

    // ---- text-line region ----
    void CalTextLineRegion(Rects& rects, tagRECT& region, bool horizontal, bool overlapTest);
    void CalVLTextLineRegion(Lines& hor, Lines& ver, Rects& rects, tagRECT& region, bool horizontal,
                             bool overlapTest);
    // out = the box of the thick-enough rectangles centred inside rect, clipped to rect; out is
    // written only when there is such a box.
    void CalRegionPos(Rects& rects, tagRECT rect, bool horizontal, tagRECT& out);
    bool FindTaiWanTextLine_x(TextLines& lines, int y);
    void GetAppointLineInfo(TextLines& lines, std::set<int>& indexes, int& left, int& right, int& top,
                            int& bottom);
    double CalLineAllBlockAverWidth(libIPLayout::TextLineInfo& line);
    double CalLineAllBlockAverHeight(libIPLayout::TextLineInfo& line);
    double CalLineAllBlockAverSpace(libIPLayout::TextLineInfo& line);
    void MergeLineAllBlock(TextLines& lines, std::set<int>& indexes);
    void MergeSingleLine(TextLines& lines, std::vector<int>& group, std::set<int>& selection);
    bool MergeHorLine(TextLines& lines);

    // ---- one card or two (stacked: true when two cards lie one above the other) ----
    bool IsSingleEx(Rects& rects, tagRECT region, bool horizontal, bool& stacked);
    bool IsSingle(Rects& rects, tagRECT& region, bool horizontal, bool& stacked);
    bool IsCrossCorner(Rects& rects, tagRECT region, bool& stacked);
    bool IsRegionValid(Rects& rects, tagRECT& region, bool stacked);

    // ---- card rectangle completion (flags: the side rests on a found border line) ----
    void ResizeRegion(bool leftFound, bool topFound, bool rightFound, bool bottomFound, bool single,
                      bool horizontal, double ratio, tagRECT text, tagRECT& rect);
    void ResizeRegionByCandidateLine(Lines& hor, Lines& ver, bool horizontal, double ratio, tagRECT text,
                                     tagRECT& rect);
    void ResizeRegionByRatio(bool leftFound, bool topFound, bool rightFound, bool bottomFound, bool horizontal,
                             double ratio, tagRECT text, tagRECT& rect);
    void ResizeRegionByHealthID(bool horizontal, tagRECT& rect);
    bool CalIDRegionElem(int& maxHeight, int& maxWidth, int& meanWidth, int& meanHeight);

    // ---- border route (crop/border/): a card's border on a scanner's glass ----
    // Result codes of ProdDetectCardBorder: 1 found, 2 found with the result flag cleared or the
    // card tilted (corners then left untouched), 0 image missing or below 800 x 600, -301 working
    // image, -302 no line, -303 no rectangle, -304 no angle.
    void SetProdCardType(int kind, int size2, int size1);
    int SetDeviceAttribute(int attr1, int attr2, int third);
    // 0 stored; -1 for missing rows or an unusable geometry (the old background is then freed).
    int LoadImageDataBackGround(unsigned char** rows, int width, int height, int bitCount);
    int ProdGetDirectAngle(int& direct, float& angle);
    int ProdDetectCardBorder(CRawImage& image, bool& cornersValid, bool& special, int& x1, int& y1, int& x2,
                             int& y2, int& x3, int& y3, int& x4, int& y4, bool scaleImage, float scale,
                             bool frameFilter);
    bool ProdGet3Image(CRawImage& source, CRawImage& scaled, CRawImage& grey, CRawImage& binary, bool& scaleImage,
                       float& scale);
    void ProdDetectLine(CRawImage& grey, Lines& hor, Lines& ver, double scale);
    bool ProdPreIsBigAngle(const CRawImage& binary, float& ignored);
    void ProdPreGetText(Rects boxes, std::vector<Rects>& groups, bool& horizontal);
    void GetHorText(Rects boxes, std::vector<Rects>& groups);
    void GetVerText(Rects boxes, std::vector<Rects>& groups);
    bool PreIsValidNNC(const tagRECT& a, const tagRECT& b, bool horizontal);
    bool ProdPreGetAngle(std::vector<Rects> groups, bool horizontal, float& angle);
    static bool sort_text_long(const Rects& a, const Rects& b);
    static bool sort_f_valid(float a, float b);
    // Four-line candidates and the best rectangle.
    void ProdReSetLines(Lines& hor, Lines& ver);
    bool ProdSelectByLinesEx(Lines& hor, Lines& ver, std::vector<FOUR_LIINES>& candidates);
    bool Check4LinesValid(FOUR_LIINES& candidate);
    bool CheckClosedRect(FOUR_LIINES& candidate, FOUR_POINTS& corners);
    tagPOINT GetCrossPoint(tagPOINT a, tagPOINT b, tagPOINT c, tagPOINT d);
    bool ProdCheckRcValidEx(tagRECT r);
    bool ProdCheckRcValid(tagRECT r, bool horizontal);
    void ProdGetIntegralImage(CRawImage grey, unsigned** table);
    bool ProdGetBestRectEx(tagRECT& rect, CRawImage& grey, std::vector<FOUR_LIINES>& candidates, unsigned** integral,
                           libIPLayout::CAutoLayout& layout);
    bool PtInRect(tagPOINT p, tagPOINT a, tagPOINT b, tagPOINT c, tagPOINT d);
    void RECT2XYPoint(Rects rects, std::vector<tagPOINT>& points);
    int GetNumOfInRect(FOUR_LIINES candidate, std::vector<tagPOINT> points);
    bool CheckPointValid(tagPOINT& p);
    int qxgetDistance(const tagPOINT& a, const tagPOINT& b);
    static bool sort_by_Ly(const LIINE_INFO& a, const LIINE_INFO& b);
    static bool sort_by_Lx(const LIINE_INFO& a, const LIINE_INFO& b);
    static bool sort_by_LyMax(const LIINE_INFO& a, const LIINE_INFO& b);
    static bool sort_by_Len(const LIINE_INFO& a, const LIINE_INFO& b);
    // Kind dispatch, general road and line cleaning.
    bool ProdGetDstRect(CRawImage& grey, CRawImage& binary, Lines& hor, Lines& ver, tagRECT& rect);
    bool ProdSelectRectEx(CRawImage& grey, CRawImage& binary, Lines& hor, Lines& ver, tagRECT& rect);
    bool ProdGetRect(CRawImage binary, libIPLayout::CAutoLayout& layout, tagRECT& textRect, bool& horizontal);
    void ProdCheckIsBigCard(CRawImage& grey, CRawImage& binary, unsigned** integral, bool& big);
    int RemoveLineInRC(CRawImage& grey, Lines& hor, Lines& ver, tagRECT textRect);
    int RemoveAndMergeFR(CRawImage& grey, Lines& hor, Lines& ver, tagRECT& textRect);
    void ProdFiltRoteLine(CRawImage& lineImage, Lines& hor, Lines& ver);
    bool ProdCheckLineIsBalck(const CRawImage& lineImage, LIINE_INFO line, int side);
    // Fallback rectangle search.
    bool ProdSelectRect(CRawImage& grey, CRawImage& binary, unsigned** integral, Lines& hor, Lines& ver,
                        libIPLayout::CAutoLayout& layout, tagRECT textRect, bool horizontal, bool textValid,
                        tagRECT& rect);
    bool ProdSelectLineFirst(tagRECT textRect, Lines& hor, Lines& ver, Rects& list, bool& horizontal);
    bool ProdCheckIsVehicleLicense(tagRECT textRect, Lines& hor, Lines& ver, tagRECT& rect, bool& horizontal);
    void ProdSelectByLines(Lines& hor, Lines& ver, Rects& list);
    void ProdLastRect(Lines& hor, Lines& ver, tagRECT& rect);
    bool ProdCalcAllLineRect(tagRECT bounds, Lines& a, Lines& b, tagRECT& out);
    // ProdCalcAllLineRect over the whole line image with the sides found (null: none).
    bool BoxOfFoundLines(const LIINE_INFO* top, const LIINE_INFO* bottom, const LIINE_INFO* left,
                         const LIINE_INFO* right, tagRECT& out);
    bool GetRectAfterDropLines(unsigned** integral, CRawImage& grey, Lines& hor, Lines& ver, tagRECT& rect);
    bool ProdGetBestRect(tagRECT& rect, CRawImage& grey, Rects& list, unsigned** integral);
    bool ProdLineInRect(LIINE_INFO line, tagRECT r);
    int qxgetDistancePoint2Line(tagPOINT& a, tagPOINT& b, tagPOINT& p);
    // Passport page and machine-readable zone.
    int ProdGetPassPortRC(CRawImage& binary, libIPLayout::CAutoLayout& layout, Lines& hor, Lines& ver, int H, int W,
                          bool horizontal, tagRECT& rect);
    bool GetPassportMRZ(std::vector<Rects>& groups, const libIPLayout::CAutoLayout& layout, CRawImage& binary);
    int GetMRZNEW(std::vector<Rects>& groups, libIPLayout::CAutoLayout& layout, CRawImage& binary);
    void FiltCCNByValid(Rects& boxes);
    void GetMRZRect(tagRECT& rect, std::vector<Rects> groups);
    bool ProdCheck3MRZ(tagRECT& rect);
    void ProdCheck3Valid(TextLines& lines);
    // Military, police and household-register kinds, direction and angle.
    bool ProdSelectMilitaryRect(CRawImage& grey, CRawImage& binary, Lines& hor, Lines& ver, tagRECT& rect);
    bool ProdGetMilRect(CRawImage binary, libIPLayout::CAutoLayout& layout, tagRECT& textRect);
    bool ProdSelectMilRect(tagRECT textRect, Lines& hor, Lines& ver, tagRECT& rect);
    void ProdJudgeMiliDirect(CRawImage grey, tagRECT& rect);
    bool ProdSelectPoliceRect(CRawImage& grey, CRawImage& binary, Lines& hor, Lines& ver, tagRECT& rect);
    bool ProdSelectHouseholdRegisterRect(CRawImage& image, tagRECT& rect);
    void ProdJudgeDirect(CRawImage grey, tagRECT& rect);
    bool ProdGetCardAngle(CRawImage& grey, CRawImage& binary, tagRECT rect, Lines& hor, Lines& ver);
    bool ProdGetTextLines(CRawImage& image, TextLines& lines);
    bool ProdGetAngleProcess(TextLines lines);
    bool ProdGetAngleByRCLines(tagRECT rect, Lines& hor, Lines& ver);
    int CalAngle(LIINE_INFO& line);

    // ---- ID-card rectangle refinement (true: the number-line route was taken) ----
    bool AccurateCrop(CRawImage& image, Rects& rects, tagRECT text, Lines& hor, Lines& ver, bool horizontal,
                      bool single, int topBottomMode, int leftRightMode);
    void ResizeRegionByID(bool horizontal, tagRECT& rect, int& direct, float& angle);
    void ResizeRegionByLine(Lines& hor, Lines& ver, tagRECT& rect);
    void CalIDAngle(bool horizontal, int meanWidth, int meanHeight, float& angle);
    void ResizeRegionByJiduma(bool horizontal, tagRECT& rect, int& direct, float& angle);

    // ---- ID-card back region ----
    bool FindCardBackRegion(CRawImage& image, tagRECT text, bool horizontal, tagRECT& back, int& direct);
    // Label-pair form (first, second label) and title form.
    void CardBackResizeRegion(tagRECT first, tagRECT second, bool horizontal, int& direct, tagRECT& rect);
    void CardBackResizeRegion(tagRECT title, bool horizontal, int& direct, tagRECT& rect);
    int AccurateCropBackCard(CRawImage& image, tagRECT back, Lines& hor, Lines& ver, int direct, int topBottomMode,
                             int leftRightMode);
    int CalGradientImage(CRawImage& source, CRawImage& destination, tagRECT rect);

    // ---- post-processing and line helpers ----
    // first, second: the first and second result came from the number-line route.
    void PostProcessByRegion(bool first, bool second);
    void MergeLine(Lines& hor, Lines& ver);
    void CalSingleRegion(CRawImage& image, Rects& rects, tagRECT& region, bool horizontal);
    void RemoveInRegionLine(Rects& rects, Lines& hor, Lines& ver, bool horizontal, tagRECT region);

    // ---- vehicle- and driving-licence refinement ----
    void AccurateCropVehicleLicense(CRawImage& image, Rects& rects, tagRECT& text, Lines& hor, Lines& ver,
                                    bool horizontal, int topBottomMode, int leftRightMode);
    void AccurateCropDrivingLicense(CRawImage& image, Rects& rects, tagRECT& text, Lines& hor, Lines& ver,
                                    bool horizontal, int topBottomMode, int leftRightMode);
    // Sorts rects by left; may set card.left to text.left.
    void ResizeLeft(Rects& rects, float ratio, tagRECT& text, tagRECT& card);
    // 0 undetermined, else the direction code from where the red seal lies (24-bit images only).
    int CalDVLDirect(CRawImage& image, tagRECT card, bool horizontal);
    bool AutoCalVLCardBackRect(CRawImage& image, Rects& rects, tagRECT& rect);

    // ---- passport refinement ----
    void AccurateCropPassport(CRawImage& image, Rects& rects, tagRECT& text, Lines& hor, Lines& ver,
                              bool horizontal, int topBottomMode, int leftRightMode);
    // side: 0 all four, 1 top, 2 right, 3 bottom, 4 left.
    void ResizeSide(Rects& rects, tagRECT text, tagRECT& rect, bool unused, int side);

    // ---- results ----
    std::vector<tagRECT> m_vecCropRect;
    std::vector<int> m_vecDirect;
    std::vector<float> m_vecAngle;

    // ---- text-layout route state ----
    int m_nTextPos = 0;
    int m_nAverLineHeight = 0;
    int m_nAverLineWidth = 0;
    int m_nRefCardWidth = 300;
    int m_nRefCardHeight = 200;

    // ---- border route state ----
    int m_nProdDirect = 0;
    bool m_bProdJudgeDirect = true;
    FOUR_POINTS m_ptProdCorner{};
    bool m_bProdCornerValid = false;

    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<tagRECT> m_vecIDNumber;  // [0] the number line, then its character blocks
    bool m_bHorizontal = true;
    int m_nCropType = 0;
    float m_fAngle = 0.0f;
    float m_fProdScale = 1.0f;
    TextLines m_vecTextLine;
    int m_nProdImageWidth = 0;
    CRawImage m_imgWork;
    CRawImage m_imgBackGround;
    int m_nDeviceAttr1 = -1;
    int m_nDeviceAttr2 = -1;
    bool m_bCardBack = false;
    int m_nProdCardType = 0;
    int m_nProdSize1 = 0;
    int m_nProdSize2 = 0;
    bool m_bProdSpecial = false;
    bool m_bProdResult = true;
    bool m_bProdSizesScaled = false;  // the two sizes were scaled in this detection

    // Verification mode, set by the image-processing interface (process-wide; tests reset it with
    // ResetVerification).
    static bool m_bIsVerification;
    static void ResetVerification() { m_bIsVerification = false; }

private:
    // G and B of the input by its bit count (8: the input itself, binarised; 24: grey by filter
    // into `converted`, then binarised; else: expanded to grey into `converted`, B a copy);
    // m_nWidth and m_nHeight take B's size.  Answers G, which the drivers only read.
    CRawImage& PrepareImages(CRawImage& input, int filter, int method, CRawImage& converted, CRawImage& binary);
    // The frame lines' region (starting as frame) or, when the text covers most of it, the text
    // region resized by the text lines.
    tagRECT FrameRegion(Rects& rects, const tagRECT& text, Lines& hor, Lines& ver, tagRECT frame);
    // What a driver works on: G, B, the kept text rectangles, the text region (at first the whole
    // judged image) and the frame lines.
    struct DriverWork {
        DriverWork() = default;
        DriverWork(const DriverWork&) = delete;
        DriverWork& operator=(const DriverWork&) = delete;
        CRawImage converted, binary;
        CRawImage* grey = &converted;
        Rects rects;
        tagRECT text;
        Lines hor, ver;
    };
    // Prepares G and B and has the text judged on a copy of B (JudgeTextDirection with relax).
    void JudgeDriverText(CRawImage& image, int filter, int method, bool relax, DriverWork& work);
    // Frame lines of G at zoom 0.3, broken pieces joined.
    void MergedFrameLines(DriverWork& work);
    void RURuzuPass(CRawImage& image, bool firstPass);
    bool CardDriver(CRawImage& image, bool taiwan);
    bool LicenceDriver(CRawImage& image);
    // Border lines chosen as card sides around a rectangle k: horizontal lines within H/d of its
    // top or bottom, vertical lines within W/d of its sides; the rectangle with the chosen sides,
    // and the candidate lines kept for the completion.
    struct SideLines {
        tagRECT rect;
        const LIINE_INFO *top = nullptr, *bottom = nullptr, *left = nullptr, *right = nullptr;
        Lines horCand, verCand;
    };
    void ChooseSideLines(const tagRECT& k, Lines& hor, Lines& ver, int topBottomMode, int leftRightMode, int d,
                         SideLines& out);
    // The organisation-certificate rectangle N of a region R from the border lines around it.
    void RegionCrop(const tagRECT& R, Lines& hor, Lines& ver, int topBottomMode, int leftRightMode, tagRECT& N);
    // Appends one card to the three result lists.
    void AppendResult(const tagRECT& rect, int direct, float angle);
    // The two licence refinements; driving selects the driving-licence variant.
    void LicenceCrop(CRawImage& image, Rects& rects, const tagRECT& text, Lines& hor, Lines& ver, bool horizontal,
                     int topBottomMode, int leftRightMode, bool driving);
    // The start of both entry points: the kind stored, the result lists emptied.
    void BeginCrop(int kind);
    // Widens [lo, hi) of current length span to length want, centred on it, when want > span:
    // the new lo, at least 1, is found first and hi grows by what the new interval still lacks
    // (limited by hiLimit).  Results are truncated.
    void WidenTo(int64_t& lo, int64_t& hi, double want, double span, int64_t (CAutoCrop::*hiLimit)(int64_t) const) const;
    void SetIDNumber(const libIPLayout::TextLineInfo& line);
    // Layout analysis common to both judges; false when the image is too small to analyse.
    bool AnalyseLayout(CRawImage& image, Rects& rects, libIPLayout::CAutoLayout& layout);
    // Mean text angle over the lines with at least 6 blocks.
    void AverageTextAngle(TextLines& lines, bool horizontal);
    // Selection, box and text position of the text region; false when nothing was selected.
    bool FitTextRegion(Rects& rects, tagRECT& region, bool horizontal, bool overlapTest);
    bool ThickEnough(const tagRECT& r, bool horizontal) const;
    // Side limits of the completion functions.
    int64_t LimitLeftTop(int64_t v) const { return v <= 1 ? 1 : v; }
    int64_t LimitRight(int64_t v) const { return v >= m_nWidth ? m_nWidth - 1 : v; }
    int64_t LimitBottom(int64_t v) const { return v >= m_nHeight ? m_nHeight - 1 : v; }
    // Side limits of the back-card rectangles (a low side not positive becomes 0).
    int64_t BackLimitLow(int64_t v) const;
    int64_t BackLimitRight(int64_t v) const { return LimitRight(v); }
    int64_t BackLimitBottom(int64_t v) const { return LimitBottom(v); }
};
