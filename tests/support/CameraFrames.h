// Camera frames in a row as a phone's preview hands them over: a document lying on a table,
// filmed in 24-bit colour (blue, green, red) with the blemishes of a real camera.  The table is a
// wood or fabric texture with clutter on it (a printed sheet, a pen, coins, a dark phone), the
// light falls off unevenly with a soft shadow under the document, the optics blur a little and
// the sensor adds noise.  From frame to frame the hand shakes: the whole scene moves by a few
// pixels and turns slightly.  The document is any upright image (a rendered card, a scan), warped
// with perspective (CardPose.h) with slightly rounded corners; where its corners lie is known.
// On request a hand holds the document: a thumb lies over one of its edges (never a corner), the
// palm beyond that edge, both casting a soft shadow; it moves with the document.
// Self-contained (no test framework): the benchmarks draw their frames with it too.
#pragma once

#include <cstdint>
#include <random>

#include "foundation/image/RawImage.h"

namespace testsupport {

enum class TableSurface { Wood, Fabric };

struct CameraScene {
    int width = 1920, height = 1080;
    double documentShare = 0.5;   // the document's width facing the camera over the frame's width
    double maxTilt = 12;          // degrees the document leans away from the camera at most
    double maxTurn = 6;           // degrees it is turned in its plane at most, either way
    TableSurface surface = TableSurface::Wood;
    int clutter = 6;              // objects on the table, kept off the document
    bool printedSheet = true;     // the first object a sheet printed with rows of words (else a pen)
    double noise = 4;             // sensor noise: standard deviation in grey levels
    double blur = 0.9;            // the optics' blur: Gaussian sigma in pixels (0 none)
    double shakePixels = 3;       // the hand's shake: the scene moves at most this far each way
    double shakeDegrees = 0.3;    //   and turns at most this much, from one frame to the next
    double cornerRadius = 0.03;   // the document's rounded corners, a share of its width
    bool hand = false;            // a thumb over one of the document's edges, the palm beyond it
    unsigned seed = 1;
};

struct CameraFrame {
    CRawImage image;       // 24-bit
    double corners[4][2];  // top-left, top-right, bottom-left, bottom-right of the document
};

// One stream: the scene is laid out once (table, clutter, the document's pose); each Next draws
// the following frame.  An 8-bit document is printed with a pale tint; 24-bit is used as it is.
class CameraStream {
public:
    CameraStream(const CRawImage& document, const CameraScene& scene);
    // False when the document is empty or not 8- or 24-bit.
    bool Next(CameraFrame& frame);

private:
    CRawImage m_document;  // 24-bit
    CameraScene m_scene;
    CRawImage m_table;     // 24-bit, larger than a frame by the shake's reach on every side
    int m_margin = 0;
    double m_base[4][2] = {};  // the document's corners before the shake
    double m_shakeX = 0, m_shakeY = 0, m_shakeTurn = 0;
    double m_lightX = 0, m_lightY = 0, m_lightSlope = 0, m_vignette = 0;
    // The hand, in the document's terms: the edge (0 left, 1 right, 2 bottom, 3 top), where along
    // it (0..1), how far the thumb reaches over it and its width (shares of the document's height
    // and width), the thumb's lean from the edge's normal (radians) and the skin's colour.
    int m_handEdge = -1;
    double m_handAlong = 0, m_handReach = 0, m_handWidth = 0, m_handLean = 0;
    double m_skin[3] = {};
    std::mt19937 m_random;
};

// The worst corner's distance from the truth over the document's diagonal (top-left to
// bottom-right); corners in the order top-left, top-right, bottom-left, bottom-right.
double CornerErrorShare(const int (&c)[8], const double (&truth)[4][2]);

}  // namespace testsupport
