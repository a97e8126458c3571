// CLineDetect: long horizontal and vertical lines of an edge or binary image.
//
//   connected lists (method 1)  the image is brought to one bit per pixel and handed to the
//                               ruling-line finder of the pre-processing steps (CFrameLine);
//                               its lines are kept by length and angle (radians, y up)
//   Hough (other methods)       a standard Hough transform over the black pixels of the grey
//                               image (1-pixel rho, 1-degree theta), peaks by count, each line
//                               clipped to the image's border
//
// Horizontal lists come sorted by y1, vertical ones by x1.  DetectMaxlenLine and the drawing
// helpers serve callers that want the strongest lines in an angle range or a picture of them.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/image/RawImage.h"

struct CLineInfo {
    int64_t x1 = 0, y1 = 0;
    int64_t x2 = 0, y2 = 0;
    double angle = 0.0;  // radians; see the method that made the record
};

struct CLinePolar {
    float rho = 0.0f;    // distance from the image origin, pixels
    float angle = 0.0f;  // direction of the normal, radians
    int32_t votes = 0;
};

struct CLinePara {
    int32_t index = 0;  // accumulator cell
    int32_t votes = 0;
};

class CLineDetect {
public:
    using Lines = std::vector<CLineInfo>;

    // Empties both lists, runs method 1 (connected lists) or the Hough path, and sorts the lists.
    // The answer is the method's: 0 lines extracted; 1 the image cannot be brought to one bit
    // per pixel; -1 the ruling-line finder failed (the lists hold what it left).
    int DetectLine(const CRawImage& image, bool wantHorizontal, Lines& horizontal, bool wantVertical,
                   Lines& vertical, int method, int minA, int minB);
    int DetectLineByConnList(const CRawImage& image, bool wantHorizontal, Lines& horizontal, bool wantVertical,
                             Lines& vertical, int minHorizontalLength, int minVerticalLength);
    int DetectLineByHough(const CRawImage& image, Lines& horizontal, Lines& vertical, int minA, int minB);
    // Appends the lines of the 8-bit image's black pixels (value 0), strongest first.
    void HoughLine(const CRawImage& image, float rhoStep, float thetaStep, int threshold, float minTheta,
                   float maxTheta, std::vector<CLinePolar>& lines);
    void GetLineResult(const CRawImage& image, const std::vector<CLinePolar>& lines, Lines& horizontal,
                       Lines& vertical);
    bool DetectMaxlenLine(const CRawImage& image, tagRECT rect, float minAngle, float maxAngle, int threshold,
                          Lines& lines, int maxCount);

    static bool hough_cmp(const CLinePara& a, const CLinePara& b) { return a.votes > b.votes; }
    static bool ComparePointX(const CLineInfo& a, const CLineInfo& b) { return a.x1 < b.x1; }
    static bool ComparePointY(const CLineInfo& a, const CLineInfo& b) { return a.y1 < b.y1; }
    // Intersection of line p1p2 with line p3p4, rounded; (-1, -1) for parallel lines.
    static tagPOINT GetCrossPoint(tagPOINT p1, tagPOINT p2, tagPOINT p3, tagPOINT p4);
    // 24-bit images only (else 1, nothing drawn); pixels outside the image are skipped.
    static int DrawSegment(CRawImage& image, tagPOINT p1, tagPOINT p2, unsigned long colour);
    static int DrawLine(CRawImage& image, tagPOINT p1, tagPOINT p2, bool horizontalPair, unsigned long colour);
};
