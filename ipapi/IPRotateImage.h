// CIPRotateImage: the orientation judge.  It decides whether a card image is upright or turned
// by a half turn by reading its characters twice, once as given and once in the image turned
// by a half turn, and keeps the evidence of that reading.
//
// The character and text-line operations (IPRotateImageChars.cpp) also serve on their own: the
// layout judge uses CalculateCCNEx, MergeCharVertical and GenerateTextLines, the card-kind
// locators GenerateTextLinesNew, the corner checks MergeCharVertical and GenerateTextLines.
// Rectangles are tagRECT in pixels, right and bottom exclusive (as the component analyser gives
// them); below w = right - left, h = bottom - top, and W, H are the image's width and height.
//
//   InitImage            grey, grey turned by a half turn, and binary (1 = black) work images
//   CalculateCCN         character-like components of a 1-bit image (appended, label order):
//                        10 <= w h <= 15000, w >= 10 or h >= 10, top >= H / 50, 3 w <= W and
//                        3 h <= H, w < 3 h and h <= 5 w
//   CalculateCCNEx       character-like components clear of a 2 % margin on every side,
//                        2 w <= W, 2 h <= H, 2 h > w, h / w < 4, w h < 15001; they widen the
//                        box, and every other component is erased from the image in place
//   MergeCharVertical    drops empty rectangles and merges those that share a column and a row
//                        (touching is not overlapping), repeating until nothing merges
//   CalWordLinePos       line bands from the rows' profile of character triangles (smoothed
//                        by a 3-row median of the truncated values)
//   CalCurTextLine       chains the characters of one band left to right into lines (heights
//                        and centres within a fifth of the last height, gap below 1.2 of it);
//                        lines of one character are dropped
//   GenerateTextLines    bands then chaining, longest line first
//   GenerateTextLinesNew one line per band from the characters centred inside it
//   FiltCharRc           keeps the characters of the longest lines of 3 or more (up to just
//                        over 100 characters)
//
// The judgements (IPRotateImageJudge.cpp) read characters through CIPRecog.
#pragma once

#include <vector>

#include "foundation/image/RawImage.h"
#include "kernel/engines/OcrRegion.h"

class CIPRotateImage {
public:
    using RectList = std::vector<tagRECT>;
    using LineList = std::vector<RectList>;

    CIPRotateImage() = default;
    ~CIPRotateImage() = default;

    // ---- Work images, characters and text lines ------------------------------------------------
    // 1-bit: binary = source, grey its grey form; 8-bit: grey = source, binary by method 6;
    // 24-bit: grey by filter 0, then as 8-bit.  The turned grey image is grey turned a half turn.
    // Other depths leave the outputs as they were.  Always 0.
    int InitImage(const CRawImage& source, CRawImage& grey, CRawImage& greyTurned, CRawImage& binary);
    int CalculateCCN(CRawImage& binary, RectList& chars);
    int CalculateCCNEx(CRawImage& binary, RectList& chars, tagRECT& box);
    // Removes the black pixels of the component whose bounding rectangle is rect, except those
    // inside the bounding box of another component's piece within rect.
    void EraseBlackRect(CRawImage& binary, tagRECT rect);
    int MergeCharVertical(RectList& chars);
    // Element index becomes its union with element other, which is erased: 0 when
    // index > other, index < 0 or other is not below the count; else 1.
    int MergeChar(RectList& chars, int index, int other);
    void FiltCharRc(RectList& chars, CRawImage& binary);
    int GenerateTextLines(CRawImage& binary, RectList& chars, LineList& lines);
    int GenerateTextLinesNew(CRawImage& binary, RectList& chars, LineList& lines);
    int CalWordLinePos(const CRawImage& image, const RectList& chars, RectList& bands);
    int CalWordLinePos(const double* profile, int rows, int width, RectList& bands);
    // 0 when no character overlaps the band, else 1.
    int CalCurTextLine(tagRECT band, const RectList& chars, LineList& lines);
    // Whether next continues the line that last ends.
    bool IsValidNNC(const tagRECT& last, const tagRECT& next) const;
    static int mid(int a, int b, int c);

    static bool sort_x(const tagRECT& a, const tagRECT& b);
    static bool sort_knnc(const RectList& a, const RectList& b);
    static bool sort_ccn2017(const tagRECT& a, const tagRECT& b);

    LineList m_vecTextLines;
    RectList m_vecUpRect;
    RectList m_vecDownRect;
    bool m_bUseAllChars = false;
    bool m_bAngleBracketVote = true;
};
