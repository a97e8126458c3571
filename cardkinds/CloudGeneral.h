// CCloudGeneral: finds, straightens and cuts out cards of known kinds in a photograph.
//
//   CloudGeneral.cpp        members and reset, the dispatcher ProcessAll and the per-kind entries
//                           with their post-processing, PreProcess, grey and binary images, the
//                           two skew estimators, ToBigAngle, the key-word side filter and the
//                           small layout helpers
//   CloudSideLines.cpp      side lines in four bands around a card rectangle, the filters of lines
//                           left by a deskew, crossing points, line helpers and comparators
//   CloudLocators.cpp       the roads of the outside locators (deep-learning crop, eight- and
//                           four-corner locators, object locator)
//   CloudLineSelect.cpp     the line normal form, the text-clear line filter, the four-line
//                           candidates from parallel pairs and their scoring
//   CloudLineChecks.cpp     four-line validity and closure checks, corner mapping back to the
//                           caller's image, grey and binary images of the temporary and business cards
//   CloudSidesRect.cpp      the card rectangle from the one to four sides found around the text
//   CloudTextAngle.cpp      the skew from the slope of the text lines
//   CloudTemporaryID.cpp    the temporary identity card road, found by its field labels or number line
//   CloudPointRoads.cpp     corners of business cards and general cards (no crop)
//   CloudHouseholdReg.cpp   the household-register road, found by its printed title
//   CloudGeneralRoad.cpp    the general card road (kinds without a road of their own)
//   CloudLicenceHelpers.cpp the licences' and business cards' skew from text lines
//   CloudPassport.cpp       the passport road, anchored on the machine-readable zone
//   CloudJapanLicence.cpp   the Japanese driving-licence road and its border finder
//   CloudIDCard.cpp         the identity-card road and the shared opening and ending of the
//                           text-anchored roads
//   CloudBackRect.cpp       the identity card's back side by its key words or its layout
//   CloudSelectLines.cpp    the choice of four side lines and the crop, per card family
//   CloudCardImages.cpp     crops of the temporary identity card and the licence pages
//
// One object serves one request: the caller constructs it, calls one entry and destroys it.
// Every entry takes the requested output size as height first, then width.  Coordinates are
// pixels of the work image unless said otherwise; crops are cut from m_imgSrc, work coordinates
// divided by m_fScale (the general, passport and Japanese-licence roads scale m_imgSrc with the
// work image instead).  The dispatcher calls the roads, and the roads their line selections,
// skew measures and line reader, directly; only the calls up into the image-processing interface
// (text-line grouping, card turn, video-frame corners) go through the seams of
// cardkinds/CloudPorts.h.
#pragma once

#include <string>
#include <vector>

#include "cardkinds/LocatorPorts.h"
#include "detect/LineRecords.h"
#include "detect/layout/AutoLayout.h"
#include "foundation/image/RawImage.h"
#include "imagelib/components/Block.h"
#include "kernel/engines/OcrRegion.h"

class CCloudGeneral {
public:
    using Images = std::vector<CRawImage>;
    using Lines = std::vector<LIINE_INFO>;
    using TextLines = std::vector<libIPLayout::TextLineInfo>;
    // One title character: its reading and its state (0 unmatched, 1 matched).
    using KeyTable = std::vector<std::pair<OCR_RESULT, int>>;

    CCloudGeneral() = default;
    ~CCloudGeneral() = default;
    CCloudGeneral(const CCloudGeneral&) = delete;
    CCloudGeneral& operator=(const CCloudGeneral&) = delete;

    // ---- dispatcher and per-kind entries ----
    int ProcessAll(Images& out, CRawImage& image, int kind, int height, int width);
    int ProcessRURuzu(Images& out, CRawImage& image, int kind, int height, int width);
    int ProcessTemporaryRURuzu(Images& out, CRawImage& image, int kind, int height, int width);
    int ProcessDrivingLicense(Images& out, CRawImage& image, int kind, int height, int width);
    int ProcessVehicleLicense(Images& out, CRawImage& image, int kind, int height, int width);
    int ProcessPassport(Images& out, CRawImage& image, int kind, int height, int width);
    int ProcessJaPanVehicleLicense(Images& out, CRawImage& image, int kind, int height, int width);
    int ProcessGeneral(Images& out, CRawImage& image, int kind, int height, int width);
    void ResetTemporary();
    int RURuzuExcluDst(Images& out, int kind);

    // ---- shared steps ----
    int PreProcess(bool& resized, float& scale);
    void GetGrayBinImg(CRawImage& grey, CRawImage& binary);
    void GetGrayBinImgDV(CRawImage& grey, CRawImage& binary);
    bool GetAngleRURuzu(CRawImage& grey, CRawImage& binary);
    bool GetAngleDVCard(const CRawImage& grey, const CRawImage& binary);
    bool ToBigAngle(CRawImage source, CRawImage& out, int height, int width);
    int GetDLCropRect(int W, int H, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, tagRECT& rect);
    bool CheckIsSingle(tagRECT box, TextLines lines, bool& vertical);
    bool VsIsValidNNC(const tagRECT& a, const tagRECT& b, bool horizontal);
    // Replaces an 8-bit image by its negative when the negative shows more text.
    bool IsBlackImage(CRawImage& grey);

    // The opening steps of the roads anchored on printed text: how a road makes its grey and
    // binary images, the direction judge's type, and which skew estimator it asks.
    struct TextRoadSteps {
        void (CCloudGeneral::*images)(CRawImage& grey, CRawImage& binary);
        int directType;
        bool licenceAngle;  // GetAngleDVCard, else GetAngleRURuzu
    };
    // Refuses a picture below 51 pixels either way (-1); resets the request members, pre-scales
    // (-2 on failure), makes the images, turns the source and both images by the judged direction
    // and the measured skew, and makes the grey image the work image.  0 when the road goes on.
    int OpenTextRoad(Images& out, CRawImage& image, int height, int width, const TextRoadSteps& steps,
                     CRawImage& grey, CRawImage& binary);

    // ---- side lines and filters ----
    int DetectLineRURuzu(tagRECT rc, CRawImage& image, float scale, Lines& top, Lines& bottom, Lines& left,
                         Lines& right);
    int DetectLineTemporaryRURuzu(tagRECT rc, CRawImage& image, float scale, Lines& top, Lines& bottom,
                                  Lines& left, Lines& right);
    bool DetectSideLineSimple(CRawImage& image, tagRECT band, Lines& out, float scale, int direction, int mode);
    void FiltRoteLine(CRawImage& image, Lines& left, Lines& right, Lines& top, Lines& bottom);
    void FiltBigAngleLine(Lines& left, Lines& right, Lines& top, Lines& bottom);
    tagPOINT GetCrossPoint(tagPOINT p1, tagPOINT p2, tagPOINT p3, tagPOINT p4);
    bool CheckBotLineValid(LIINE_INFO a, LIINE_INFO b);
    void reCheck4LAngle(Lines& lines, bool horizontal);
    int qxgetDistance(const tagPOINT& p, const tagPOINT& q);
    static bool sort_rcx(const tagRECT& a, const tagRECT& b) { return a.left < b.left; }
    static bool sort_singlescore(const LIINE_INFO& a, const LIINE_INFO& b) { return a.nExtra1 > b.nExtra1; }
    static bool sort_x(const LIINE_INFO& a, const LIINE_INFO& b) {
        return a.ptStart.x + a.ptEnd.x < b.ptStart.x + b.ptEnd.x;
    }
    static bool sort_y(const LIINE_INFO& a, const LIINE_INFO& b) {
        return a.ptStart.y + a.ptEnd.y < b.ptStart.y + b.ptEnd.y;
    }

    // ---- outside-locator roads ----
    int ProcessAllDL(cardkinds::DLCropLocator& crop, Images& out, CRawImage& image, int mode, int height, int width);
    int ProcessRURuzuDL(cardkinds::DLCropLocator& crop, Images& out, CRawImage& image, int kind, int height, int width);
    int ProcessAllEightCornersDL(cardkinds::EightCornerLocator& locator, Images& out, CRawImage& image, int mode,
                                 int height, int width, int mainType, int subType);
    int ProcessRURuzuEightCornersDL(cardkinds::EightCornerLocator& locator, Images& out, CRawImage& image, int kind,
                                    int height, int width, int mainType, int subType);
    int ProcessAllFourCornersDL(cardkinds::FourCornerLocator& locator, Images& out, CRawImage& image, int mode,
                                int height, int width, int mainType, int subType);
    int ProcessRURuzuFourCornersDL(cardkinds::FourCornerLocator& locator, Images& out, CRawImage& image, int kind,
                                   int height, int width, int mainType, int subType);
    int ProcessAllObjDetect(cardkinds::ObjectLocator& locator, Images& out, CRawImage& image, int kind, int height,
                            int width);
    int ProcessRURuzuObjdet(cardkinds::ObjectLocator& locator, Images& out, CRawImage& image, int kind, int height,
                            int width);
    int ProcessAllObjDetectPhone(cardkinds::ObjectLocator& locator, CRawImage& image, int kind, int unused1,
                                 int unused2);
    int ProcessRURuzuObjdetPhone(cardkinds::ObjectLocator& locator, CRawImage& image, int kind, int unused1,
                                 int unused2);

    // ---- business-card and general-card corners ----
    int BCProcess(CRawImage& image, int kind, bool& flag, float& angle, int& x1, int& y1, int& x2, int& y2, int& x3,
                  int& y3, int& x4, int& y4);
    int HCPProcess(CRawImage& image, int kind, int& x1, int& y1, int& x2, int& y2, int& x3, int& y3, int& x4,
                   int& y4);
    int PointProcessBusinessCard(FOUR_POINTS& corners, CRawImage& image, int kind, bool& flag, float& angle,
                                 int height, int width);
    int PointProcessGeneral(FOUR_POINTS& corners, CRawImage& image, int kind, int height, int width);

    // ---- household register ----
    int ProcessHU_KOU_BEN(Images& out, CRawImage& image, int kind, int height, int width);
    int ProcessHKBFast(Images& out, CRawImage& image, int kind, int height, int width);
    int GetHKBRectFast(CRawImage grey, CRawImage binary, bool& unused, std::vector<tagRECT>& rects);
    bool GetHKBCardNameRect(TextLines lines, CRawImage& grey, CRawImage& binary, tagRECT region, tagRECT& page);
    int GetHKBDstRcFast(Images& out, CRawImage& grey, std::vector<tagRECT> rects, int kind);
    int GetDstImgHKB(Images& out, CRawImage& grey, std::vector<tagRECT>& rects, int kind);
    bool SelectLineHKB(tagRECT rc, Lines& left, Lines& right, Lines& top, Lines& bottom, Images& out, bool keyed);

    // ---- line normal form, filtering and four-line selection (CloudLineSelect.cpp) ----
    // Lists are the detector's, normalised by ResetLinePoint: a line's angle field holds its
    // deviation (0..90) from its axis, horizontal lines run x1 <= x2, vertical lines y1 <= y2.
    // The first list argument is always the vertical list.  Candidate fields as this family
    // names them: lines[0..3] left, right, top, bottom; fRatioDiff the ratio deviation; nLineSum
    // the clipped line length; nPerimeter; points the corners (bWide the landscape byte);
    // ValidFlag and TextInside below.
    static int& ValidFlag(FOUR_LIINES& set) { return set.nExtra5; }
    static int& TextInside(FOUR_LIINES& set) { return set.nMaxOffset; }
    void ResetLinePoint(Lines& vertical, Lines& horizontal);
    void FilterLines(tagRECT text, Lines& vertical, Lines& horizontal);
    void AddLines(Lines& vertical, Lines& horizontal);
    bool CalcAllLineRect(Lines& vertical, Lines& horizontal, tagRECT& rect);
    void FilterLinesByLength(Lines& vertical, Lines& horizontal);
    void GetOutOfRect(tagRECT& rect, std::vector<tagRECT> rects);
    void GetProximateRectForDV(tagRECT& text, std::vector<tagRECT>& kept, std::vector<tagRECT>& boxes,
                               std::vector<tagRECT>& more);
    bool AutoLayout(CRawImage image, libIPLayout::CAutoLayout& layout, std::vector<tagRECT>& boxes, tagRECT& text,
                    tagRECT& longest, tagRECT& quartiles);
    bool SelectLinesNew(Lines& vertical, Lines& horizontal, std::vector<FOUR_POINTS>& corners,
                        std::vector<tagRECT> boxes, bool span, int minCover, int minInside);
    bool SelectLines(tagRECT text, Lines& vertical, Lines& horizontal, std::vector<FOUR_POINTS>& corners,
                     std::vector<tagRECT> boxes);
    void SelectByParallelLinesEx(Lines& vertical, Lines& horizontal, std::vector<FOUR_LIINES>& candidates);
    void SelectByParallelLines(tagRECT text, Lines& vertical, Lines& horizontal, std::vector<FOUR_LIINES>& candidates);
    bool SelectBestLinesNew(std::vector<FOUR_LIINES>& candidates, std::vector<FOUR_POINTS>& corners,
                            std::vector<tagRECT> boxes, bool span, int minCover, int minInside);
    bool SelectBestLines(std::vector<FOUR_LIINES>& candidates, std::vector<FOUR_POINTS>& corners,
                         std::vector<tagRECT> boxes);
    bool SlantSelectLines(Lines& vertical, Lines& horizontal, std::vector<FOUR_POINTS>& corners);
    bool SlantSelectBestLines(std::vector<FOUR_LIINES>& candidates, std::vector<FOUR_POINTS>& corners);
    void SelectByOnePar(tagRECT text, Lines& vertical, Lines& horizontal, std::vector<FOUR_LIINES>& candidates);
    void SelectLineProcessForDV(tagRECT text, std::vector<tagRECT>& boxes, Lines& vertical, Lines& horizontal,
                                std::vector<FOUR_POINTS>& corners);
    static bool sort_score(const FOUR_LIINES& a, const FOUR_LIINES& b) { return a.fScore > b.fScore; }

    // ---- four-line validity and closure checks (CloudLineChecks.cpp) ----
    bool CheckClosedRect(FOUR_LIINES set, FOUR_POINTS& corners);
    bool SlantCheckClosedRect(FOUR_LIINES set, FOUR_POINTS& corners);
    bool CheckAngle(FOUR_POINTS corners);
    bool IsImgRectSmall(FOUR_POINTS& corners);
    int qxgetDistancePoint2Line(tagPOINT& a, tagPOINT& b, tagPOINT& p);
    bool Check4LinesValid(FOUR_LIINES& set);
    bool Check4LinesValidNew(FOUR_LIINES& set, std::vector<tagPOINT>& centres, bool span, int minCover,
                             int minInside);
    bool Check4LinesValidNewForDV(FOUR_LIINES& set, bool span, int minCover, float ratio);
    bool SlantCheck4LinesValid(FOUR_LIINES& set);
    bool CheckPointValid(tagPOINT& point);
    int GetLine2LineAngle(tagPOINT a1, tagPOINT a2, tagPOINT b1, tagPOINT b2);
    void GetCGRatio();
    int PointGetDirectPoints(FOUR_POINTS& out, float scale, FOUR_POINTS& in);
    void GetGrayBinImgTemporaryID(CRawImage& grey, CRawImage& binary);
    void GetGrayBinImgBC(CRawImage& grey, CRawImage& binary);

    // ---- card rectangle from the sides found (CloudSidesRect.cpp) ----
    bool SelectLinesEx(tagRECT text, Lines& vertical, Lines& horizontal, std::vector<FOUR_POINTS>& corners);
    bool checkCropSize(tagRECT rect);

    // ---- text-line angle (CloudTextAngle.cpp); m_fAngle in radians, positive for text rising
    // to the right ----
    bool GetAngle(CRawImage& grey, CRawImage& binary);
    bool GetTextLines(CRawImage& binary, TextLines& lines);
    bool GetAngleProcess(TextLines lines);
    bool GetAngleRURuzuProcess(TextLines& lines);
    int CalTextAngle(std::vector<tagRECT>& boxes, bool horizontal, float& angle);
    float CalAngle(std::vector<int>& counts, std::vector<float>& angles);
    bool IsValidNNC(const tagRECT& a, const tagRECT& b, bool horizontal);
    static bool sort_rcy(const tagRECT& a, const tagRECT& b) { return a.top < b.top; }

    // ---- temporary identity card road (CloudTemporaryID.cpp; ProcessTemporaryRURuzuFast above) ----
    int GetTemporaryRURuzuRectFast(CRawImage grey, CRawImage binary, std::vector<tagRECT>& rects);
    bool GetTemporaryIDFiledRect(TextLines lines, CRawImage& grey, CRawImage& binary, tagRECT& rect);
    void GetTemporaryIDRect(TextLines& lines);
    bool MatchMapChar(std::vector<OCR_RESULT>& chars, KeyTable& key);
    // Components of a 1-bit image that may be single characters: 9..99 pixels wide and high,
    // width / height strictly between 0.7 and 1.3 either way; ascending by top.
    static std::vector<tagRECT> SquareCharacters(CRawImage& binary);
    void GetMapCharAvg(KeyTable& key, int& width, int& height, int& left, int& top);
    int recogOneTextLine(CRawImage& image, libIPLayout::TextLineInfo& line, std::wstring& text);

    // ---- roads of other card kinds ----
    int ProcessRURuzuFast(Images& out, CRawImage& image, int kind, int height, int width);
    int ProcessTemporaryRURuzuFast(Images& out, CRawImage& image, int kind, int height, int width);
    int ProcessDLCardFast(Images& out, CRawImage& image, int kind, int height, int width);
    int ProcessVLCardFast(Images& out, CRawImage& image, int kind, int height, int width);
    int ProcessPassportEx(Images& out, CRawImage& image, int kind, int height, int width);
    int ReCheckImg(Images& out);
    int ProcessJPDLTY(Images& out, CRawImage& image, int kind, int height, int width);
    int ProcessTY(Images& out, CRawImage& image, int kind, int height, int width);
    int ReCheckImgTY(Images& out, int kind);

    // ---- general card road (CloudGeneralRoad.cpp) ----
    int PtProcess(Images& out, CRawImage source, std::vector<FOUR_POINTS>& corners, float scale);
    void GetProximateRect(tagRECT& text, std::vector<tagRECT>& chars, std::vector<tagRECT>& upright,
                          std::vector<tagRECT>& turned);
    bool predCropPos(CRawImage& layoutImage, CRawImage& readImage, int kind, tagRECT& card);
    bool CheckIsCropedRect(tagRECT text, std::vector<tagRECT>& chars, int kind);
    bool DetectSideLine(CRawImage& grey, Lines& vertical, Lines& horizontal, float scale);
    bool SelectLineProcess(tagRECT text, std::vector<tagRECT>& chars, Lines& vertical, Lines& horizontal,
                           std::vector<FOUR_POINTS>& corners);
    bool CheckRaito();
    void ResizeUseImg(CRawImage& image);
    bool AutoLayout(CRawImage image, std::vector<tagRECT>& rects);
    void FiltRoteLineTY(CRawImage& grey, Lines& horizontal, Lines& vertical);
    bool ProdCheckLine(const CRawImage& grey, LIINE_INFO line, int side);
    int ProcessEx(Images& out, CRawImage& image, int kind, int height, int width);

    // ---- licence and business-card helpers (CloudLicenceHelpers.cpp) ----
    void PointGetBCAngleVV(CRawImage& grey, CRawImage& binary, FOUR_POINTS& corners, bool& tall, float& angle);
    void GetValidHorTextLine(const CRawImage& image, std::vector<tagRECT> boxes,
                             std::vector<std::vector<tagRECT>>& lines, bool& flag);
    void GetHorText(std::vector<tagRECT> boxes, std::vector<std::vector<tagRECT>>& lines);
    bool JudgeIsValidNNC(const tagRECT& previous, const tagRECT& candidate, bool horizontal);
    static bool sort_text_long(const std::vector<tagRECT>& a, const std::vector<tagRECT>& b) {
        return a.size() > b.size();
    }
    bool CalDVCardAngle(std::vector<std::vector<tagRECT>> lines, bool horizontal, float& angle);
    static bool sort_f_valid(const float& a, const float& b) { return a < b; }
    bool fullImage(CRawImage& image, libIPLayout::CAutoLayout& layout, tagRECT region, bool flag);
    bool IsBlackImageEx(CRawImage& grey);
    bool CalVLTextLineRegion(CRawImage& grey, std::vector<tagRECT>& boxes, tagRECT& region, bool horizontal);
    bool JudgeKeyWordIsValid(CRawImage& binary, tagRECT& rect, int kind, bool flag);
    int JudgeTextDirect(unsigned char* data, int width, int height, int bits, int mode, int& direction);
    int CropVLCardByAutoCrop(unsigned char** rows, int width, int height, int bits, int kind, Images& out);
    bool CheckIsSingleEx();

    // ---- passport road (CloudPassport.cpp) ----
    using MRZList = std::vector<std::vector<tagRECT>>;
    bool GetPassPortRectByMRZ(CRawImage& binary, tagRECT& region, MRZList& mrz);
    // The page turned back by a first guess of 25 degrees either way (grey, binary and source as
    // the direction left them), its text measured again and the page straightened by both; true
    // with the straightened images, the work size, the page region and the zone when the zone is
    // found on them, false with the road's state as it was.
    bool StraightenTurnedPage(const CRawImage& grey, const CRawImage& binary, const CRawImage& source,
                              CRawImage& greyOut, CRawImage& binaryOut, tagRECT& region, MRZList& mrz);
    // Whether the text lines within a page's height of the zone, across its width, hold more
    // characters below it than above it.
    bool TextBelowZone(CRawImage& binary, const MRZList& mrz);
    bool GetPassportMRZ(MRZList& mrz, const libIPLayout::CAutoLayout& layout, CRawImage& binary);
    void GetMRZNEW(MRZList& mrz, libIPLayout::CAutoLayout& layout, CRawImage& binary);
    bool CalPassportRegionByMRZ(tagRECT& region, MRZList& mrz, libIPLayout::CAutoLayout& layout);
    bool CheckIsTopMRZ(bool& textBelow, tagRECT line, libIPLayout::CAutoLayout& layout);
    bool DetectLinePassport(tagRECT& region, int unused, CRawImage& grey, float scale, Lines& left, Lines& right,
                            Lines& top, Lines& bottom);
    bool GetMRZRectAndLine(tagRECT& band, LIINE_INFO& baseline, MRZList mrz);
    bool SelectLinePassPort(tagRECT region, MRZList mrz, Lines& left, Lines& right, Lines& top, Lines& bottom,
                            std::vector<FOUR_POINTS>& corners, bool& found);
    int PtPassPort(Images& out, CRawImage source, std::vector<FOUR_POINTS>& corners);
    bool AutoLayoutEx(CRawImage image, libIPLayout::CAutoLayout& layout);
    bool CalMRZElem(MRZList& mrz, int& maxHeight, int& maxWidth, int& meanWidth, int& meanHeight);
    int qxgetLineAngle(LIINE_INFO& line);

    // ---- Japanese driving-licence road and border lines (CloudJapanLicence.cpp) ----
    int GetJapDriveAngle(CRawImage& grey, CRawImage& binary, float& angle);
    int GetValidCc(CRawImage& binary, std::vector<tagRECT>& out);
    int GetNearRectCount(LIINE_INFO line, const std::vector<tagRECT>& components, int side,
                         std::vector<tagRECT>& out);
    int CalcLineAngle(LIINE_INFO& line);
    int FindJapDriveFourCross(Lines& horizontal, Lines& vertical, CRawImage& binary,
                              std::vector<FOUR_POINTS>& corners);
    int CalcParallelLinesDist(LIINE_INFO& a, LIINE_INFO& b, int tolerance);
    bool SelectLineProcessForJPDL(tagRECT text, std::vector<tagRECT> chars, Lines& vertical, Lines& horizontal,
                                  std::vector<FOUR_POINTS>& corners);
    bool SelectLinesJPDL(Lines& vertical, Lines& horizontal, std::vector<FOUR_POINTS>& corners,
                         std::vector<tagRECT> chars, bool span, int coverage, int textShare);
    bool SelectBestLinesJPDL(std::vector<FOUR_LIINES>& candidates, std::vector<FOUR_POINTS>& corners,
                             std::vector<tagRECT> chars, bool span, int coverage, int textShare);

    // ---- identity-card road, back rectangle, four-side selection, card images ----
    int GetRURuzuRectFast(CRawImage grey, CRawImage binary, bool& oneCard, std::vector<tagRECT>& rects);
    void GetIDRect(TextLines& lines, CRawImage& binary);
    int GetRURuzuDstRcFast(Images& out, CRawImage& grey, std::vector<tagRECT> rects, int kind);
    int GetDstImgRURuzu(Images& out, CRawImage& grey, std::vector<tagRECT>& rects, int kind);
    void SetMap(KeyTable& table);
    bool GetBackRect8Recog(TextLines& lines, CRawImage& image, tagRECT& back);
    bool GetBackRectFast(TextLines& lines, CRawImage& image, tagRECT& back);
    bool GetBackRect(TextLines& lines, tagRECT& back);
    static bool sort_tx(const libIPLayout::TextLineInfo& a, const libIPLayout::TextLineInfo& b) {
        return a.rcLine.left < b.rcLine.left;
    }
    static bool sort_block_y(const CBlockConnect& a, const CBlockConnect& b) { return a.m_rect.top < b.m_rect.top; }
    static bool sort_block_bottom_y(const CBlockConnect& a, const CBlockConnect& b) {
        return a.m_rect.bottom > b.m_rect.bottom;
    }
    bool GetIDRectAndLine(tagRECT& keyRect, LIINE_INFO& keyLine);
    bool SelectLineRURuzu(tagRECT rc, Lines& left, Lines& right, Lines& top, Lines& bottom, Images& out, bool keyed);
    bool SelectLineTemporaryRURuzu(tagRECT rc, Lines& left, Lines& right, Lines& top, Lines& bottom, Images& out,
                                   bool keyed);
    bool SelectLineDVCard(tagRECT rc, Lines& left, Lines& right, Lines& top, Lines& bottom, Images& out, bool keyed);
    int GetTemporaryRURuzuDstRcFast(Images& out, CRawImage& grey, std::vector<tagRECT> rects, int kind);
    int GetDstImgTemporaryRURuzu(Images& out, CRawImage& grey, std::vector<tagRECT>& rects, int kind);
    int GetDstImgDVCard(Images& out, CRawImage& grey, std::vector<tagRECT>& rects, int kind);
    // The opening steps above with the licences' steps (colour-dropout grey, direction kind 17,
    // the licence skew; also the household register's) or the identity card's (luminance grey,
    // kind 18, the identity-card skew).
    int OpenTextRoad(CRawImage& image, int height, int width, bool licence, CRawImage& grey, CRawImage& binary);
    // ---- licence roads: titles, key-word lines, back page ----
    int GetDLCardRectFast(CRawImage grey, CRawImage binary, bool& singlePage, std::vector<tagRECT>& rects);
    int GetDVCardDstRcFast(Images& out, CRawImage& grey, std::vector<tagRECT> rects, int kind);
    // The stored corner points in member order; false (outputs zero) when no corner was found.
    bool GetDLPoints(tagPOINT& p1, tagPOINT& p2, tagPOINT& p3, tagPOINT& p4);
    bool GetDLCardNameRect(CRawImage& grey, CRawImage& binary, tagRECT region, tagRECT& mainPage,
                           tagRECT& attachedPage, bool singlePage);
    void FilterKeyWordsForDL(KeyTable& table, int count, bool& secondLine);
    void FilterKeyWords(KeyTable& table, int count);
    int GetVLCardRectFast(CRawImage grey, CRawImage binary, bool& singlePage, std::vector<tagRECT>& rects);
    bool GetCardNameRect(TextLines& lines, CRawImage& grey, CRawImage& binary, tagRECT region, tagRECT& front);
    bool GetVLCardBackRectFast(CRawImage& grey, CRawImage& binary, tagRECT& region, tagRECT& front, tagRECT& back,
                               TextLines& lines, bool frontFound);
    bool GetDVCardBackRect(CRawImage& grey, tagRECT front, tagRECT& back);
    bool GetVLCardBackRectFast(TextLines& lines, CRawImage& grey, CRawImage& binary, tagRECT& back);
    // The card side missing beside a known one, placed over the text lines beside it (above or
    // below when stacked, left or right otherwise) with the known side's size: true when at
    // least 4 lines lie beside it, their mean lies outside it and the placed side keeps 0.9 to
    // 1.1 of the known size inside the picture.
    bool PlaceMissingSide(const TextLines& lines, const tagRECT& known, bool stacked, tagRECT& placed);

    // A text-anchored road: the opening steps, the big-angle fallback of the identity card, the
    // card rectangles from `find` and the crops from `crop`.
    using RectFinder = int (CCloudGeneral::*)(CRawImage, CRawImage, bool&, std::vector<tagRECT>&);
    using RectCropper = int (CCloudGeneral::*)(Images&, CRawImage&, std::vector<tagRECT>, int);
    int RunTextRoad(Images& out, CRawImage& image, int kind, int height, int width, bool licence, RectFinder find,
                    RectCropper crop);
    // The text lines of at least two characters of the binary work image (the layout analyser's
    // order) and their bounding box; false when there is none.
    bool TextLinesOf(CRawImage& binary, TextLines& kept, tagRECT& box);
    // The whole rotated picture when one rectangle covers at least `whole` of the work image,
    // else the crops of `images`; kind, or -5 when nothing was produced.
    int CropRectsOrWhole(Images& out, CRawImage& grey, std::vector<tagRECT>& rects, int kind, float whole,
                         int (CCloudGeneral::*images)(Images&, CRawImage&, std::vector<tagRECT>&, int));
    // Side lines around each rectangle and one selection per rectangle.  With plainFirst, two
    // rectangles and no key line, the first rectangle's plain work-image crop comes first.
    using SideSelection = bool (CCloudGeneral::*)(tagRECT, Lines&, Lines&, Lines&, Lines&, Images&, bool);
    int CropAlongSides(Images& out, CRawImage& grey, std::vector<tagRECT>& rects, int kind, bool plainFirst,
                       bool temporary, SideSelection select);

    // ---- members (every one value-initialised) ----
    std::vector<tagRECT> m_vecIDRects;
    CRawImage m_imgWork;
    CRawImage m_imgSrc;
    int m_nWorkWidth = 0;
    int m_nWorkHeight = 0;
    int m_nDstWidth = 0;
    int m_nDstHeight = 0;
    float m_fDstRatio = 0.0f;
    bool m_bDstRatioValid = false;
    int m_nDirect = 0;
    float m_fAngle = 0.0f;
    bool m_bPassportRotate180 = false;
    bool m_bPtCropped = false;
    float m_fScale = 1.0f;
    int m_nBackBottom = 0;
    bool m_bBigAngle = false;
    bool m_bTopMRZ = false;
    bool m_bAngleRotated = false;
    float m_fCharHeight = 10.0f;
    float m_fCharWidth = 7.0f;
    std::vector<int> m_vecDLCorners;
    tagPOINT m_ptCorners[4]{};

private:
    int DetectBandLines(tagRECT rc, CRawImage& image, float scale, bool temporary, Lines& top, Lines& bottom,
                        Lines& left, Lines& right);
    int ProcessWithWidthCheck(int (CCloudGeneral::*road)(Images&, CRawImage&, int, int, int), Images& out,
                              CRawImage& image, int kind, int height, int width);
    int ProcessPointRoad(FOUR_POINTS& corners, CRawImage& image, int kind, bool businessCard, bool& flag,
                         float& angle, int height, int width);
};
