// CloudPTRURuzu: one identity card, or its front and back side by side, in a photograph, each
// turned into an upright card image of the requested size.
//
// The photograph is scaled by its pixel count for the automatic cropper, which gives the card
// rectangles, their direction codes and angles, the number line and whether a back side is
// present (rectangles mapped back to the photograph).  For each card the frame-line detector
// looks for side lines between an inner and an outer rectangle around it; the best line per side
// (long and near the rectangle's edge) is checked against the number line, the four lines are
// crossed into corners, the photograph is enlarged when a corner lies outside it, and the corner
// quadrilateral is mapped onto the output size.  When this fails the card rectangle is cropped,
// turned upright and scaled toward 1008 x 638.  The card sides' key words confirm the result.
//
// Direction codes 0..3 name the turn that makes a card upright: 0 none, 1 a quarter turn
// anticlockwise, 2 a half turn, 3 a quarter turn clockwise.  The photograph given to Process is
// changed in place.
#pragma once

#include <memory>
#include <vector>

#include "crop/AutoCrop.h"
#include "detect/LineRecords.h"
#include "detect/QXLineDetector.h"
#include "foundation/image/RawImage.h"

enum RURuzuSide { RURuzuFront = 0, RURuzuBack = 1 };

struct RURuzuInfo {
    tagRECT rcCard{0, 0, 0, 0};
    float fAngle = 0.0f;
    int nDirection = 0;
    bool bTextFlag = false;
    RURuzuSide side = RURuzuFront;
};

class CloudPTRURuzu {
public:
    using Lines = std::vector<LIINE_INFO>;

    CloudPTRURuzu();
    explicit CloudPTRURuzu(CRawImage* image);
    ~CloudPTRURuzu();
    CloudPTRURuzu(const CloudPTRURuzu&) = delete;
    CloudPTRURuzu& operator=(const CloudPTRURuzu&) = delete;

    // 1 when a card image was made and its key words confirm an identity card; 0 otherwise.
    int Process(int kind, CRawImage* image, int height, int width);
    int GetPTResult(std::vector<CRawImage>& out);
    // 0 a card image made; -1 scaling or cropping failed; -5 not one or two cards; -13 none made.
    int FindCorners();
    int GetAutoCropResult(CRawImage& scaled);
    int CardDirectTran(int code, bool flag);
    int ObverseSideFindCorners(CRawImage* image);
    // 0 the image holds the corrected card; -6 no grey image, -3 limits refused, -2 no side
    // lines, -7 a side without an acceptable line, -4 corners not confirmed, -12 transform failed.
    int ObverseSideFindCornersProcess(CRawImage* image);
    int SetMinMaxROIRegion(const tagRECT& rect, RURuzuSide side, int direction);
    int SelectFourEdgeLine(Lines& left, Lines& top, Lines& right, Lines& bottom);
    bool SelectSingleLine(Lines& lines, RURuzuInfo info, int side);
    static bool reSort_line_score(const LIINE_INFO& a, const LIINE_INFO& b) { return a.nExtra1 > b.nExtra1; }
    bool FilterSingleLine(const LIINE_INFO& left, const LIINE_INFO& top, const LIINE_INFO& right,
                          const LIINE_INFO& bottom);
    // 0; -1 image without pixels; -4 two of the lines do not cross; -128 enlarging refused or failed.
    int ConfirmCorners(CRawImage* image, std::vector<tagPOINT>& corners, bool& enlarged, const LIINE_INFO& left,
                       const LIINE_INFO& top, const LIINE_INFO& right, const LIINE_INFO& bottom);
    bool isExpandImg(tagRECT& margin, tagPOINT topLeft, tagPOINT topRight, tagPOINT bottomLeft,
                     tagPOINT bottomRight);
    bool ExpandImg(CRawImage& image, const tagRECT& margin);
    bool ImgCropAndRotate(CRawImage* image);
    // ---- steps of the road ----
    // Takes the photograph (not owned) and its size.
    void Init(CRawImage* image);
    // m_fScale by the photograph's pixel count, and the photograph resampled by it into scaled
    // (a copy when the factor is 1); -1 when resampling fails.
    int ImageScale(CRawImage& scaled);
    // The side mode from the cropper's card count and back flag; -5 for other than one or two.
    int GetCardSide();
    // The card road for the back side: the same as the front's.
    int BackSidePTFindCorners(CRawImage* image);
    // A grey copy of the photograph: 8-bit copied, 24-bit by filter 0, other depths from 1 bit.
    void ImageGray(CRawImage& grey);
    static bool RcIsEmpty(const tagRECT& rect);
    // The crossing of the side line (left or right) with the top or bottom line; false when
    // they are parallel (the point is then (-1, -1)).
    bool GetCrossPoint(const LIINE_INFO& side, const LIINE_INFO& across, tagPOINT& point);
    // Adds the rectangle's left and top to every point.
    void ReCalCrossPointPos(const tagRECT& rect, std::vector<tagPOINT>& points);
    // The fallback's scaling toward 1008 x 638 by whole factors; false when nothing could be done.
    bool ImgResize(CRawImage* image);
    // The frame-line detector's scale for a grey photograph: 0.8 below 1000001 pixels, else the
    // short side in thousands rounded down to a tenth (above 1: 0.8; 0: 0.1).
    static double DetectorScale(int width, int height);

    // ---- members ----
    CRawImage* m_pSrc = nullptr;
    CRawImage m_imgWork;
    int m_nSrcWidth = 0;
    int m_nSrcHeight = 0;
    bool m_bBackFound = false;
    int m_nSideMode = 0;
    int m_nOutWidth = 0;
    int m_nOutHeight = 0;
    std::vector<CRawImage> m_vecResult;
    tagRECT m_rcInner{0, 0, 0, 0};
    tagRECT m_rcOuter{0, 0, 0, 0};
    RURuzuInfo m_cardInfo;
    std::unique_ptr<CAutoCrop> m_pAutoCrop;
    CQXLineDetector m_lineDetector;
    std::vector<tagRECT> m_vecCropRect;
    std::vector<int> m_vecCropDirect;
    std::vector<float> m_vecCropAngle;
    tagRECT m_rcNumber{0, 0, 0, 0};
    int m_nCropCount = 0;
    bool m_bTextFlag = false;
    float m_fScale = 1.0f;
};
