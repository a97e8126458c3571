// CDetectMRZ: finds and reads a two-line machine-readable zone in a raw image without any card
// template.  Process straightens the image (skew between 0.017 and 0.3 radians), turns it upright,
// cuts off dark borders, binarises it, cuts text lines out of its connected components, keeps the
// lines whose height and character boxes fit a zone and, when exactly two remain, reads their
// characters with the grey recogniser of the zone face (main type 1, sub type 6, "KAVEL_pspt.lib").
// O and 0 are settled by their place in the zone (ZeroForO).
//
// The steps each take their own copy of the image.  Rectangles are left/top inclusive,
// right/bottom exclusive.  Characters are read with the recognition kernel (Kernal* functions)
// from the engine directory the front end sets (CRecogUnitProcess::lpDir).
#pragma once

#include <string>
#include <vector>

#include "foundation/image/RawImage.h"
#include "kernel/template/RecogResult.h"

namespace libRURuzuKernal {

class CDetectMRZ {
public:
    // Zone kernel of the reading: main type 1, sub type 6, filter type 0, filling method 1.
    static constexpr int kKernalMainType = 1;
    static constexpr int kKernalSubType = 6;

    // rows: height row pointers, each holding at least the padded row length of a width x
    // bitCount image (rows padded to 4 bytes); bitCount 1, 8 or 24.  1 read: the text and a
    // terminating zero written, length set to the text length; -1 the buffer cannot hold the
    // text and its terminator (length <= text length; nothing written, length set to the text
    // length); 0 no two-line zone (also for unusable arguments).
    int Process(unsigned char** rows, int width, int height, int bitCount, wchar_t* buffer, int& length);

    // The skew of the image's central area, binarised: radians.  Returns 1, or 0 for an empty
    // image (angle 0).
    int CalculateSkewDetectMRZ(CRawImage image, float& angle);
    // The rectangle inside the dark border (rows and columns at least three quarters black; the
    // first and the last row, which the binarisation leaves white, count as the row beside them).
    int CalculateBlackBorderDetectMRZ(CRawImage image, tagRECT& rect);
    // Keeps the lines whose height and character boxes fit a zone; boxes gets each kept line's
    // boxes (relative to the line, by left edge).  A kept line is cut a quarter of its height
    // higher and lower than its band (within the image) and handed back so.
    int ScreenWordLineDetectMRZ(CRawImage image, std::vector<tagRECT>& lines,
                                std::vector<std::vector<tagRECT>>& boxes);
    // Reads every box of every line ("\r\n" between lines): -1 when the lists differ in length,
    // else 0 and text replaced.
    int RecogMRZDetectMRZ(CRawImage image, std::vector<tagRECT>& lines, std::vector<std::vector<tagRECT>>& boxes,
                          std::wstring& text);
    static bool sort_X(const tagRECT& a, const tagRECT& b) { return a.left < b.left; }

    // The binarisation every step shares: 24 bits become grey (method 0), grey becomes 1-bit
    // (method 6); a 1-bit image stays.
    static void Binarise(CRawImage& image);
    // The same binarisation without touching the image: grey gets the grey of a 24-bit image (and
    // is emptied otherwise), binary the 1-bit image.
    static void GreyAndBinary(CRawImage& image, CRawImage& grey, CRawImage& binary);
    // The letter O and the digit 0 by their place in a zone of two lines of 44 or 36: "O" becomes
    // "0" where line 2 must hold a digit (check digits, dates), "0" becomes "O" where a letter
    // must stand (all of line 1, nationality, sex); document numbers and optional data keep what
    // was read.  Other texts stay as they are.
    static void ZeroForO(std::wstring& text);
    // The first candidate that is a digit, "<" or a capital A to Z, else the first candidate.
    static wchar_t ZoneCandidate(const _OCR_RESULT& result);
};

}  // namespace libRURuzuKernal
