// A synthetic 1-bit form for the line suites: ruling lines of known position, angle, width and
// dash pattern over text rendered with FreeType, with the ink of the lines and of the text kept
// apart so that a test can measure what an eraser removed and what it kept.
//
// Self-contained (no test framework) so that benchmarks can draw the same forms.
#pragma once

#include <string>
#include <vector>

#include "foundation/image/RawImage.h"
#include "kernel/preprocess/lines/LineRecords.h"

namespace testsupport {

// One ruling line: its centre runs from (x1, y1) to (x2, y2); width pixels across; with dashOn
// above 0 it is drawn in dashes of dashOn pixels separated by dashOff pixels.
struct RuledLine {
    bool horizontal = true;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int width = 2;
    int dashOn = 0, dashOff = 0;
};

// A text line whose ink box starts at (x, y): DejaVu Sans at pixelSize.
struct RuledText {
    int x = 0, y = 0;
    std::string text;
    int pixelSize = 30;
};

struct RuledForm {
    CRawImage bin;       // 1-bit: lines and text
    CRawImage lineInk;   // 1-bit: the lines alone
    CRawImage textInk;   // 1-bit: the text alone
    std::vector<RuledLine> lines;
};

// Draws the form on a white page (false when the font is missing).
bool MakeRuledForm(int width, int height, const std::vector<RuledLine>& lines,
                   const std::vector<RuledText>& texts, RuledForm& out);

// Draws one line into a 1-bit image.
void DrawRuledLine(CRawImage& bin, const RuledLine& line);

// Black pixels of a that are black in b too (both 1-bit, same size), and black pixels of a.
int CountBlackBoth(const CRawImage& a, const CRawImage& b);
int CountBlack(const CRawImage& a);

// How well detected lines of one direction match the drawn ones: a drawn line is found when a
// detected line covering its middle half lies within `tolerance` of its centre at both ends of
// their common stretch; detected lines matching nothing are spurious.
struct LineMatch {
    int truth = 0;
    int found = 0;
    int spurious = 0;
    double worstError = 0;  // largest distance across the line over the found lines
};
LineMatch MatchLines(const std::vector<RuledLine>& drawn, const libRURuzuKernal::FormLineStruct* lines, int count,
                     bool horizontal, double tolerance);

// A 2480 x 3508 (A4 at 300 dpi) form: a table of 30 rows and 4 columns with text in its cells.
bool MakeScannedForm(RuledForm& out);

}  // namespace testsupport
