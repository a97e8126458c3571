// CQXLineDetector: the card frame-line detector.  LSD segments of a zoomed grey image, sorted
// into horizontal and vertical lines, chained and merged, then searched in bands around an
// expected card rectangle for the card's four sides and corners; and the business-card region
// found among the lines of a whole image.
//
// Families (one file each):
//   QXLineDetector.cpp   geometry helpers: angles, distances, cross points
//   QXFrameLines.cpp     zoom, edge enhancement, LSD frame lines, chaining and merging
//   QXFrameCorners.cpp   ID-card, driving-licence and business-card sides and corners
//   QXBusinessRegion.cpp business-card region from the lines of a whole image
//   QXIDCardSides.cpp    ID-card side lines by LSD with an edge fallback
//   QXRNFASides.cpp      a-contrario side lines of still images and video frames
//
// One object serves one detection at a time: m_dScale and m_rcROI are overwritten by every
// search, and the side angles by every corner search.  Nothing here fails loudly: searches answer
// false or leave their outputs empty.
#pragma once

#include <vector>

#include "detect/LineRecords.h"
#include "foundation/image/RawImage.h"

class CQXLineDetector {
public:
    using Lines = std::vector<LIINE_INFO>;

    // ---- geometry helpers ----
    void CheckLineAngle(Lines& lines);
    int qxgetDistance(const tagPOINT& a, const tagPOINT& b);
    // Intersection of line p1-p2 with line p3-p4; (-1, -1) for parallel lines.
    static tagPOINT qxgetCrossPoint(tagPOINT p1, tagPOINT p2, tagPOINT p3, tagPOINT p4);
    int qxgetDistancePoint2Line(tagPOINT& a, tagPOINT& b, tagPOINT& p);
    double qxgetAngle(tagPOINT a, tagPOINT b);
    int qxgetLineAngle(float& left, float& top, float& right, float& bottom);
    void qxsetMinRegionInfo(int minWidth, int minHeight, double ratio);
    void qxGetFrameLine(Lines& hor, Lines& ver);

    // ---- frame lines ----
    int qxzoomGrayImg(unsigned char** src, int srcW, int srcH, unsigned char** dst, double scaleX,
                      double scaleY, bool bilinear);
    void qxGrayEnhance(unsigned char** rows, int width, int height, int mode);
    int qxdetectLineBasedLsd(unsigned char** rows, int width, int height, Lines& hor, Lines& ver);
    int qxdetectLineBasedLsd4CG(unsigned char** rows, int width, int height, Lines& hor, Lines& ver);
    void qxlsdFrameLine(unsigned char** rows, int width, int height, double scale, Lines& hor, Lines& ver);
    int qxmergeHorLine(Lines& lines);
    int qxmergeVerLine(Lines& lines);
    int qxmergeHorLineXY(Lines& lines);
    int qxmergeVerLineXY(Lines& lines);
    int LinkHorLine(Lines& lines);
    int LinkVerLine(Lines& lines);
    void qxMergeLine(Lines& hor, Lines& ver, bool horizontal);
    void qxMergeLineWithAngle(Lines& hor, Lines& ver, bool horizontal);
    bool qxIsMerge(LIINE_INFO& a, LIINE_INFO& b, bool horizontal);
    float qxMergeTwoLine(LIINE_INFO& a, LIINE_INFO& b, bool horizontal);

    // ---- sides and corners (status, lines: left, top, right, bottom; corners clockwise) ----
    bool qxdetectFrameLine3(unsigned char** rows, int width, int height, tagRECT roi, double scale,
                            int divisor, int* status, LIINE_INFO* lines, int (*corners)[2]);
    bool qxfindFramelineCorners(Lines& hor, Lines& ver, int width, int height, int left, int right,
                                int top, int bottom, int divisor, int (*corners)[2]);
    int qxfindFourLine(Lines& hor, Lines& ver, int, int, int* out);
    bool qxdetectFrameLineDrivingLicense(unsigned char** rows, int width, int height, tagRECT roi,
                                         double scale, int divisor, int* status, LIINE_INFO* lines,
                                         int (*corners)[2]);
    bool qxdrivingLicenseFindLineCorners(Lines& hor, Lines& ver, int width, int height, int left,
                                         int right, int top, int bottom, int divisor, int (*corners)[2]);
    bool qxdetectFrameLineBusinessCard(unsigned char** rows, int width, int height, tagRECT roi,
                                       double scale, int divisor, int* status, LIINE_INFO* lines,
                                       int (*corners)[2]);
    void qxBusinessCardMergeLine(Lines& hor, Lines& ver, bool horizontal, int gap);
    bool qxbusinessCardFindLineCorners(Lines& hor, Lines& ver, int width, int height, int left,
                                       int right, int top, int bottom, int divisor, int (*corners)[2]);

    // ---- side-line candidates by band (lists and status: left, top, right, bottom) ----
    bool setXY_offScale(int n);
    bool qxSetHandleRegion(tagRECT& band, const tagRECT& region, int width, int height, int divisor, int side);
    bool GetEdgeSelectRegion(tagRECT& band, tagRECT inner, tagRECT outer, RegionEdgeFlag side);
    bool qxDetectCardLineBaseED(unsigned char** rows, int width, int height, tagRECT region, double scale,
                                Lines& left, Lines& top, Lines& right, Lines& bottom, int* status);
    bool qxDetectCardLineBaseED(CRawImage& image, tagRECT unused, tagRECT inner, tagRECT outer, double scale,
                                Lines& left, Lines& top, Lines& right, Lines& bottom, int* status);
    bool qxDetectSingleEdgeBaseED(CRawImage& image, tagRECT band, double scale, int gradientThreshold,
                                  int minLength, Lines& lines, bool horizontal);
    bool qxDetectCardLineBaseLSDFourEdge(CRawImage& image, tagRECT unused, tagRECT inner, tagRECT outer,
                                         double scale, Lines& left, Lines& top, Lines& right, Lines& bottom,
                                         int* status, bool allSides);
    bool qxDetectCardLineBaseLSDSingleEdge(CRawImage& image, tagRECT inner, tagRECT outer, double scale,
                                           Lines& lines, RegionEdgeFlag side);
    bool VsqxDetectCardLineBaseLSDSingleEdge(CRawImage& image, Lines& lines, RegionEdgeFlag side);

    // ---- ID-card side lines: LSD in a band per side, Canny and connected lists for one missing side ----
    bool qxdetectRURuzuLine(unsigned char** rows, int width, int height, tagRECT region, double scale, Lines& left,
                            Lines& top, Lines& right, Lines& bottom, int* status);

    // ---- a-contrario side lines (lists and status: left, top, right, bottom) and video-frame lines ----
    float CalScale(int unused, int width);
    bool qxDetectCardLineBaseRNFALines(CRawImage& image, tagRECT region, Lines& left, Lines& top, Lines& right,
                                       Lines& bottom, int* status);
    bool FilterCardLineAngle(Lines& lines);
    bool qxSelectCardLine(Lines lines, Lines& left, Lines& top, Lines& right, Lines& bottom, tagRECT leftBand,
                          tagRECT topBand, tagRECT rightBand, tagRECT bottomBand);
    bool RTqxDetectCardLineBaseRNFALines(CRawImage& image, Lines& vertical, Lines& horizontal);
    // The same at a scale the caller chose in place of the scale of the width.
    bool RTqxDetectCardLineBaseRNFALines(CRawImage& image, float scale, Lines& vertical, Lines& horizontal);
    bool RTFilterCardLineAngle(Lines& lines, int tolerance, Lines& vertical, Lines& horizontal);
    void AddProcess(const CRawImage& source, CRawImage& result);
    void enhance_gray(CRawImage source, CRawImage& result);
    void enhance_grayEx(unsigned char** rows, int width, int height);

    // ---- whole-image line lists ----
    bool qxDetectLinesBaseEDNew(CRawImage& image, double scale, int gradientThreshold, int minLength, Lines& hor,
                                Lines& ver);
    bool qxDetectLinesBaseED4ID(CRawImage& image, double scale, int gradientThreshold, int minLength, Lines& hor,
                                Lines& ver);
    int qxlsdFrameLineForCG(unsigned char** rows, int width, int height, double scale, Lines& hor, Lines& ver);

    // ---- business-card region ----
    int qxdetectFrameLineBusinessCardEx(CRawImage& image, tagRECT roi, double scale, tagRECT& region);
    void qxBusinessCardMergeLineEx(Lines& hor, Lines& ver, bool horizontal, int minLength);
    void qxGetBusinessCardRegion(Lines& hor, Lines& ver, int tol, tagRECT& region);
    void qxGetRegionBySideInfo(Lines& hor, Lines& ver, SIDE_INFO& left, SIDE_INFO& top, SIDE_INFO& right,
                               SIDE_INFO& bottom, int tol, tagRECT& region);
    void qxBusinessCardPostProcess(Lines& hor, Lines& ver, int left, int top, int right, int bottom,
                                   int tol, tagRECT& region);

    Lines m_vecHorLine;
    Lines m_vecVerLine;
    int m_nMinHeight = 0;
    int m_nMinWidth = 0;
    double m_dRatio = 1.0;
    double m_dScale = 1.0;
    tagRECT m_rcROI;
    double m_dAngleTol = 5.0;
    double m_dLeftAngle = 0.0;
    double m_dTopAngle = 0.0;
    double m_dRightAngle = 0.0;
    double m_dBottomAngle = 0.0;
    int m_nXYOffScale = 8;
};
