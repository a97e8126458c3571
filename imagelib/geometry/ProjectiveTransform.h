// PerspectiveTransform: a 3 x 3 projective matrix of single-precision floats built from four point
// correspondences; CPerspectiveTransform: a processor that resamples a quadrilateral of its source
// into an upright output through such a matrix, bilinearly, for 8- and 24-bit images.
//
// A point (x, y) maps to (x', y') with w = a13 x + a23 y + a33, x' = (a11 x + a21 y + a31) / w,
// y' = (a12 x + a22 y + a32) / w.  The scale of a matrix is free; only ratios matter.
//
// A quadrilateral with three of its points on one line (coincident points included) has no
// projective map: the builders then give the zero matrix, which maps nothing, and the processor
// refuses it.
#pragma once

#include "foundation/image/Geometry.h"
#include "imagelib/ImageProcessor.h"

class PerspectiveTransform {
public:
    PerspectiveTransform() = default;
    // Arguments by columns of the coefficient list: a11, a21, a31, a12, a22, a32, a13, a23, a33.
    PerspectiveTransform(float a11, float a21, float a31, float a12, float a22, float a32, float a13, float a23,
                         float a33)
        : a11(a11), a12(a12), a13(a13), a21(a21), a22(a22), a23(a23), a31(a31), a32(a32), a33(a33) {}

    // Maps the unit square's corners (0,0), (1,0), (1,1), (0,1) to the four points in this order.
    static PerspectiveTransform squareToQuadrilateral(float x0, float y0, float x1, float y1, float x2, float y2,
                                                      float x3, float y3);
    // The adjoint of squareToQuadrilateral of the same points: the inverse up to scale.
    static PerspectiveTransform quadrilateralToSquare(float x0, float y0, float x1, float y1, float x2, float y2,
                                                      float x3, float y3);
    // Maps point i of the first quadrilateral to point i of the second.
    static PerspectiveTransform quadrilateralToQuadrilateral(float x0, float y0, float x1, float y1, float x2,
                                                             float y2, float x3, float y3, float x0p, float y0p,
                                                             float x1p, float y1p, float x2p, float y2p,
                                                             float x3p, float y3p);

    PerspectiveTransform buildAdjoint() const;
    // The product that applies other first, then this.
    PerspectiveTransform times(const PerspectiveTransform& other) const;

    // Finite coefficients and a non-zero determinant: the matrix maps the plane onto itself.
    bool IsInvertible() const;

    // Unset coefficients are zero: a matrix that maps nothing.
    float a11 = 0, a12 = 0, a13 = 0, a21 = 0, a22 = 0, a23 = 0, a31 = 0, a32 = 0, a33 = 0;
};

class CPerspectiveTransform : public CImageProcessor {
public:
    explicit CPerspectiveTransform(CRawImage* source) : CImageProcessor(source) {}
    ~CPerspectiveTransform() override = default;

    // Output size, and the matrix that shows p0 at the output's top-left, p1 top-right,
    // p2 bottom-left and p3 bottom-right (corners (0, 0), (width - 1, 0), (0, height - 1),
    // (width - 1, height - 1)).
    void SetParams(int width, int height, tagPOINT p0, tagPOINT p1, tagPOINT p2, tagPOINT p3);
    // Output size, and the matrix that maps the output positions p4 .. p7 to the source points
    // p0 .. p3.
    void SetParamsEx(int width, int height, tagPOINT p0, tagPOINT p1, tagPOINT p2, tagPOINT p3, tagPOINT p4,
                     tagPOINT p5, tagPOINT p6, tagPOINT p7);

    // Resamples into dst (cleared, output size, the source's depth, 300 dpi).  Positions whose
    // truncation falls outside the source or on its last row or column are white; blends use
    // weights in 1/255ths (a uniform 255 comes out as 253), clamped to 0..255.  Returns 1; 0 with
    // dst untouched for a null or empty source or a matrix that maps nothing; 0 with dst
    // initialised for a depth other than 8 and 24.
    int ProcessTo(CRawImage* dst) override;
    // In place; always 1.
    int Process() override;

    // Does nothing.
    void Transform(int, int, double, double) {}

    int m_nWidth = 0;
    int m_nHeight = 0;
    tagPOINT m_points[4];
    PerspectiveTransform m_transform;
};
