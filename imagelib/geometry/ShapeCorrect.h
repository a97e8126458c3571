// CShapeCorrect: maps the quadrilateral given by four corners onto its bounding rectangle by
// interpolating along the quadrilateral's edges, with a correction towards the edges' meeting
// points (vanishing points), and nearest-neighbour sampling; 8- and 24-bit images.  When neither
// correction can be used, the bounding rectangle is cropped instead.
//
// The meeting points come from IntersectionD; calculRotateAng and calculRotateAngD give the angle
// of a line in degrees.
#pragma once

#include "foundation/image/RawImage.h"

// A point of two doubles.
struct tagDPOINT {
    double x = 0;
    double y = 0;
};

class CShapeCorrect {
public:
    explicit CShapeCorrect(CRawImage* source) : m_pSource(source) {}
    ~CShapeCorrect() = default;

    // Stores the mode (handed on, not read) and the corners; 1.
    int SetParams(int mode, tagPOINT topLeft, tagPOINT topRight, tagPOINT bottomLeft, tagPOINT bottomRight);

    // 1 after a correction, the crop's result after the fallback crop, 0 with dst emptied for a
    // source that is not 8- or 24-bit or corners out of order (both top corners must lie above
    // both bottom ones, both left corners left of both right ones).  Every answer 0 leaves dst
    // empty (a fallback crop of a box wholly outside the image among them): a result has every
    // pixel written.
    int ProcessTo(CRawImage& dst);
    // In place: the source becomes what ProcessTo makes of it; where ProcessTo answers 0 the
    // source stays as it was.  Always 1.
    int Process();

    // The meeting point used for the correction: 0 for lines less than a degree apart, both
    // within minDelta of vertical or of horizontal, a line through two coincident points, or a
    // slope of 0.5 or less in magnitude; otherwise the point of line a-b above or below c (of
    // line c-d at a.x when a-b is vertical), when its y lies strictly between -2^30 and 2^30 - 1.
    static int IntersectionD(tagDPOINT& out, tagDPOINT a, tagDPOINT b, tagDPOINT c, tagDPOINT d, int minDelta);
    // The intersection of line a-b with line c-d in integers, or (-1, -1).
    static tagPOINT Intersection(tagPOINT a, tagPOINT b, tagPOINT c, tagPOINT d, int minDelta);

    CRawImage* m_pSource = nullptr;
    int m_nMode = 0;
    tagPOINT m_points[4];  // top-left, top-right, bottom-right, bottom-left

private:
    int CropBoundingBox(CRawImage& dst) const;
};

// atan((q.y - p.y) / (q.x - p.x)) in degrees, in single precision.
float calculRotateAng(tagPOINT p, tagPOINT q);
// The same in double precision.
double calculRotateAngD(tagDPOINT p, tagDPOINT q);
