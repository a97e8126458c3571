// A rendered page photographed: laid on a textured desk in a frame of the given size, turned in
// the plane by any angle, seen at a slant (one side shorter), lit unevenly with a glare spot on
// the page's upper half, defocused, noised and passed through JPEG.  Self-contained (no test
// framework); the same options give the same photograph.
#pragma once

#include "foundation/image/RawImage.h"

namespace testsupport {

struct PagePhotoOptions {
    int frameWidth = 1280;
    int frameHeight = 960;
    double cover = 0.5;        // the page's share of the frame (lowered where the turned page does not fit)
    double angleDegrees = 0;   // the page's turn, anticlockwise on the photograph; any angle
    double keystone = 0;       // how much shorter the page's far side (its top) is, a share of its width
    double light = 0.7;        // the darkest side's brightness, a share of the brightest's
    double glare = 0;          // the glare spot's strength, 0 .. 1 (0: none)
    double glareX = 0.6;       // the spot's centre, shares of the page's width and height (the
    double glareY = 0.25;      // upper half unless moved, e.g. over the zone at the foot)
    double glareRadius = 0.12; // the spot's radius (its Gaussian's sigma), a share of the page's smaller side
    double glareBand = 0;      // a glare band's strength, 0 .. 1 (0: none): a bright streak (a lamp's
                               // reflection) crossing the page's lower third obliquely
    double glareBandX = 0.55;  // where the band crosses the page's lower third, a share of its width
    double glareBandWidth = 0.06;  // the band's half-width (its Gaussian's sigma), a share of the page's height
    bool hand = false;         // a hand holding the page: a thumb over its left edge, the palm beside it
    double blur = 0;           // defocus, Gaussian sigma in frame pixels
    double noise = 3;          // sensor noise, sigma in grey levels
    int jpegQuality = 85;      // 0: no JPEG pass
    int desk = 90;             // the desk's grey
    // The print the page lies on (an 8-bit sheet of the frame's size, e.g. PrintedPaper.h's),
    // seen round the page in place of the desk; null: the desk.
    const CRawImage* deskPrint = nullptr;
};

// The 8-bit photograph of the 8-bit page; empty when the page is empty or not 8-bit.
CRawImage PagePhoto(const CRawImage& page, const PagePhotoOptions& options);

// A page over half of a frame of 960x720, turned 5 degrees and seen at a slant (keystone 0.05).
PagePhotoOptions TurnedHalfFramePhoto();

// A close photograph at a low contrast: the page over three quarters of a frame a quarter larger
// than it, turned 4 degrees and seen at a slant (keystone 0.03) on a dark desk (grey 60), its
// darkest side `light` of the brightest, defocused by `blur`, noised (3) and passed through JPEG
// of `jpegQuality`.
PagePhotoOptions LowContrastPhoto(const CRawImage& page, double light, double blur, int jpegQuality);

}  // namespace testsupport
