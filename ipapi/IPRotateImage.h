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
// The judgements (IPRotateImageJudge.cpp) read every character through CIPRecog twice: in the
// grey image at its rectangle and in the grey image turned by a half turn at the mirrored
// rectangle; the more confident reading votes.  Characters that read the same, or as another
// character, after a half turn ("016789<>OoSsUuNnIiZzHXxLTPpDd{}()EWMwm\\/"; the 2017 road
// without "<" and ">") never vote.  A result is confident when its margin 1 - d0 / d1 exceeds
// 0.2 (single precision; a reading without a second distance is never confident).  Readings the
// kernel failed are dropped, never paired.  The line road's vote is the kernel's upside-down
// vote (kernel/preprocess/OrientationVote.h).
//   line road   text lines first (a line of 5 or more pairs decides alone when one side has at
//               least 4 votes and 5 times the other's), then the weights of all characters
//   2017 road   the 40 squarest characters with a caller's sub type and an early stop
//   ID back     the line road on the caller's characters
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
    // Rescales the image in place by a factor chosen from its pixel count (0.25 above 15 million
    // pixels up to 1.5 below 800,000; unchanged from 800,000 to 1,509,999).  0 without pixels.
    int ResizeImg(CRawImage& image);

    // ---- Judgements (result bit 0: turned a quarter turn clockwise; bit 1: upside down) --------
    // Turns the image upright in place: -1 without pixels.  Type 1 only turns a vertical layout
    // a quarter turn, type 2 only a half turn, any other type both.
    int AutoRotate(CRawImage& image, int type);
    int Process(CRawImage& image);
    // Type 0 or no pixels: 0.  Type 1 always turns a quarter turn, type 3 when the layout is
    // vertical; the image is never turned by a half turn.
    int JudgeDirect(CRawImage& image, int type);
    // Mode 3 turns a quarter turn first; 0 without pixels.  The line road, and the 2017 road
    // with the recognition sub type.
    int JudgeDirectBc(CRawImage& image, int mode);
    int JudgeDirect2017(CRawImage& image, int mode, int subType);
    // The line road on the caller's characters: 2 upside down, 0 upright, flag 0 or no pixels.
    int JudgeDirectExForRURuzuBack(CRawImage& image, int flag, RectList chars);

    // Cores on the work images; 1 when upside down.  Auto180Judge honours and clears
    // m_bUseAllChars; Auto180Rotate turns image by a half turn when it is upside down.
    int Auto180Judge(CRawImage& image, CRawImage& grey, CRawImage& greyTurned, CRawImage& binary);
    int Auto180Rotate(CRawImage& image, CRawImage& grey, CRawImage& greyTurned, CRawImage& binary);
    int Auto180Judge2017(CRawImage& image, CRawImage& grey, CRawImage& greyTurned, CRawImage& binary, int subType);
    int Auto180JudgeExForRURuzuBack(CRawImage& image, CRawImage& grey, CRawImage& greyTurned, CRawImage& binary,
                                    RectList chars);

    // Line pass: 1 when decided.  Character pass: 1, and it only ever sets the flag.
    int Evaluate180OrientationByTextLines(CRawImage& grey, CRawImage& greyTurned, LineList& lines, bool& upsideDown);
    int Evaluate180OrientationByCCN(CRawImage& grey, CRawImage& greyTurned, RectList& chars, bool& upsideDown);
    // Sorts chars squarest first; 0 when it cannot judge (no pixels, fewer than 4 characters).
    int Evaluate180Orientation2017(CRawImage& grey, CRawImage& greyTurned, RectList& chars, bool& upsideDown,
                                   int subType);
    // Reads every character upright and at its mirrored place turned; appends the pairs kept.
    int RecognizeSingleLine(CRawImage& grey, CRawImage& greyTurned, RectList& chars, std::vector<OCR_RESULT>& upright,
                            std::vector<OCR_RESULT>& turned);
    // Reads one pair with the sub type: true when both readings succeeded outside the 2017 set.
    bool RecognizeSingleChar2017(CRawImage& grey, CRawImage& greyTurned, tagRECT& rect, OCR_RESULT& upright,
                                 OCR_RESULT& turned, int subType);
    int EvaluateOrientationBySingleLine(std::vector<OCR_RESULT>& upright, std::vector<OCR_RESULT>& turned,
                                        bool& upsideDown);
    int CaculateOrientationWeight(std::vector<OCR_RESULT>& upright, std::vector<OCR_RESULT>& turned, int& uprightWeight,
                                  int& turnedWeight);
    // The 2017 vote of one pair: 1 when it passed the distance tests.
    int CaculateOrientationWeight2017(OCR_RESULT& upright, OCR_RESULT& turned, int& uprightWeight, int& turnedWeight);
    static bool IsEngDigChar(unsigned short code);
    static bool IsChineseChar(unsigned short code);
    void GetRecogUpDownRect(RectList& upright, RectList& turned);

    static bool sort_x(const tagRECT& a, const tagRECT& b);
    static bool sort_knnc(const RectList& a, const RectList& b);
    static bool sort_ccn2017(const tagRECT& a, const tagRECT& b);

    LineList m_vecTextLines;
    RectList m_vecUpRect;
    RectList m_vecDownRect;
    bool m_bUseAllChars = false;
    bool m_bAngleBracketVote = true;

private:
    // The line road from the characters on: merge, text lines, the line pass (when asked) and,
    // when that does not decide, the character pass; the lines are kept.  True when upside down.
    bool LineRoad(CRawImage& grey, CRawImage& greyTurned, CRawImage& binary, RectList& chars, bool linePass);
};
