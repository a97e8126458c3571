// A scripted stand-in for the character reader the corner confirmation reaches through its seam,
// and the rendered identity-card faces its checks read.
#pragma once

#include <string>
#include <vector>

#include "corners/ConfirmRURuzuCorners.h"
#include "corners/CornerPorts.h"
#include "detect/QXLineDetector.h"

namespace cornertest {

// A detected segment from (x1, y1) to (x2, y2) with the angle and length a detector reports.
inline LIINE_INFO Line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int angle, int length) {
    LIINE_INFO l;
    l.ptStart = tagPOINT{x1, y1};
    l.ptEnd = tagPOINT{x2, y2};
    l.nAngle = angle;
    l.nLength = length;
    return l;
}

// A character reader that reads the boxes of one kernel run in order from a script (UTF-16
// codes); past the script every box reads as `rest`.  Each RecogKernerInit starts the script
// again.  The box is copied into the result, as the real reader does.
class ScriptedRecog : public corners::RecogPort {
public:
    std::u16string script;
    char16_t rest = u'1';
    int inits = 0, reads = 0;

    int RecogKernerInit(int, int, int, int) override {
        ++inits;
        position = 0;
        return 1;
    }
    int RecogChar(CRawImage&, OCR_RESULT& result, tagRECT box) override {
        ++reads;
        if (box.bottom <= box.top || box.right <= box.left) return 2;
        result.rcChar = box;
        result.wCandidate[0] = position < script.size() ? script[position] : rest;
        ++position;
        return 0;
    }

private:
    size_t position = 0;
};

// Installs the scripted reader for one test and restores the defaults and the statics
// afterwards.  The side lines are the line detectors' own.
struct PortScope {
    ScriptedRecog recog;
    PortScope() {
        CConfirmRURuzuCorners::ResetStatics();
        corners::SetRecogPort(&recog);
    }
    ~PortScope() {
        corners::ResetCornerPorts();
        CConfirmRURuzuCorners::ResetStatics();
    }
};

// An 8-bit image of one grey.
inline CRawImage Grey(int w, int h, unsigned char value) {
    CRawImage image;
    image.Init(w, h, 8, 300);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.m_ppRows[y][x] = value;
    return image;
}

// Paints the rectangle (right and bottom exclusive) of an 8-bit image with one grey.
inline void Paint(CRawImage& image, int left, int top, int right, int bottom, unsigned char value) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) image.m_ppRows[y][x] = value;
}

// A 856 x 540 identity-card face of light paper: the front carries a number line of 21 glyph
// blocks (20 x 30, 6 apart) along its lower band, the back a block of 8 glyph blocks in the
// authority band.
inline CRawImage CardFace(bool front) {
    CRawImage card = Grey(856, 540, 225);
    auto block = [&card](int left, int top, int w, int h) {
        for (int y = top; y < top + h; ++y)
            for (int x = left; x < left + w; ++x) card.m_ppRows[y][x] = 20;
    };
    if (front) {
        for (int i = 0; i < 21; ++i) block(250 + i * 26, 450, 20, 30);
    } else {
        for (int i = 0; i < 4; ++i) {
            block(215 + i * 28, 400, 22, 26);
            block(215 + i * 28, 445, 22, 26);
        }
    }
    return card;
}

}  // namespace cornertest
