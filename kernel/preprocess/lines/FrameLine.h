// CFrameLine: the frame-line detector of a 1-bit image region.
//
// It drives two directional detectors (m_HorDetector for horizontal lines, m_VerDetector for
// vertical ones), repairs lines found in pieces, estimates the form's skew from them, cuts the
// lines into segments at their crossings and erases lines from the image.  After DetectFrame a
// caller reads the lines from the two detectors (m_nLineCount, m_pLines) or copies them out with
// GetLines / GetFormLine (horizontal lines first).
//
// ExHorLine / ExVerLine count the black pixels along a nearly horizontal / vertical line
// (steeper than 1 in 5 across the line, outside the image or within two pixels of its edge
// across the line: -1).  Mode 1 counts the line's own pixels; any other mode also counts a
// position whose neighbour across the line is black.
#pragma once

#include <cstdint>

#include "foundation/image/RawImage.h"

namespace libRURuzuKernal {

class CFrameLine {
public:
    static int ExHorLine(CRawImage& image, int x1, int y1, int x2, int y2, int mode);
    static int ExVerLine(CRawImage& image, int x1, int y1, int x2, int y2, int mode);
    static void BlackPixelsInByte();

    static uint8_t lut[256];       // set bits of each byte value, filled on first use
    static const uint8_t lz[8];    // the bits from a position to the byte's end
    static const uint8_t rz[8];    // the bits before a position
};

}  // namespace libRURuzuKernal
