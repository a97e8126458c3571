// A document photographed on a desk, as a phone gives it: the document (a scan or a rendered page,
// as colour planes) laid on a textured desk, its far side shortened, turned in the plane and placed
// in the frame, lit unevenly (sometimes with a glare spot or band), defocused, dimmed or flattened
// where asked and given sensor noise.
// Shared by make_photos (photographs of scanned documents) and the page photographs of the capture
// model's tools (tools/capture/PagePhoto.h); JPEG is the caller's (PhotoPlanes.h).
//
// The random draws come through Draws, one at a time in a fixed order: each tool hands its own
// generator (make_photos its std::mt19937, whose files must stay as they were; the page
// photographs the capture model's generator, which gives the same draws whatever the compiler).
#pragma once

#include "tools/photodev/PhotoPlanes.h"

namespace photo {

// A source of random draws.
class Draws {
public:
    virtual ~Draws() = default;
    virtual double Uniform() = 0;            // [0, 1)
    virtual float Normal(float sigma) = 0;   // mean 0, deviation sigma
};

// What a photograph is taken under.  Set by the caller before Photograph: the frame, cover or
// scale, angle, keystone, light, glare, blur and noise (quality is the caller's JPEG's).
// Photograph lowers what does not fit and sets cover, scale and corners to what was taken.
struct Conditions {
    int frameW = 1920, frameH = 1080;
    double cover = 0.5;     // the document's share of the frame
    double scale = 0;       // above 0: the frame's pixels a document pixel (in place of cover)
    double angle = 0;       // degrees in the plane (clockwise on the screen; the quarter turns included)
    double keystone = 0;    // how much shorter the far side is (0.25: a quarter)
    double light = 1;       // the darkest corner's share of the brightest
    double glare = 0;       // the spot's strength (0 none)
    bool glareBand = false; // the glare a band through the spot across the frame (one draw more)
    double blur = 0;        // defocus, the Gaussian's deviation in frame pixels
    // After the blur, before the noise, every grey's distance from toneAbout times tone (a dark
    // room: 0.22 about 0; a flat light: 0.4 about 150).
    double tone = 1, toneAbout = 0;
    double noise = 0;       // standard deviation in grey levels
    int quality = 85;
    // Where the document's top-left, top-right, bottom-right and bottom-left corners fell in the
    // frame (set by Photograph).
    double corners[4][2] = {};
};

// The largest scale at which a document of w x h pixels turned by `angle` degrees fits a frame
// with the margin Photograph keeps (a shortened side only makes it smaller).
double LargestScale(double w, double h, double angle, int frameW, int frameH);

// The photograph of the document under the conditions: the desk, the document (reduced first
// where it shrinks), the light and glare over the frame, the blur, the tone and the noise.  The
// glare spot (a band's point) lies on the upper half of the document as given (the quarter turns
// move it with the document).
Planes Photograph(const Planes& document, Conditions& c, Draws& draws);

}  // namespace photo
