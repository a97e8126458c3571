// Rendered document pages with a machine-readable zone, for the zone finder's tests and its
// accuracy and speed measurements: a passport data page (two lines of 44) or an identity card
// (two lines of 36, or three of 30) with random ICAO-valid zone contents in OCR-B, a portrait box
// and field text in DejaVu Sans above the zone, then turned by a small angle, noised and passed
// through JPEG.  The same seed gives the same page.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "foundation/image/RawImage.h"
#include "foundation/image/Geometry.h"

namespace testsupport {

struct MrzPageOptions {
    int width = 1600;
    int height = 1200;
    double maxAngleDegrees = 3.0;  // the page turns by a uniform angle in +- this
    double angleDegrees = 0.0;     // used instead when maxAngleDegrees is 0
    double noise = 6.0;            // Gaussian noise sigma in grey levels (0: none)
    double blur = 0.0;             // Gaussian blur sigma in pixels before the noise (0: none)
    double blurDown = 0.0;         // a larger sigma down the page than across (motion blur)
    // A focus gradient: the blur's sigma rising (or falling) from `blur` at the zone's first column
    // to this at its last, held at either end beyond them (negative: the one blur everywhere).
    double blurAtZoneEnd = -1.0;
    int jpegQuality = 70;          // 0: no JPEG pass
    bool otherText = true;         // portrait box and field text above the zone
    int colour = 0;                // 1: a 24-bit page (tinted paper), 0: 8-bit grey
    // Line art of a security print in colour over the zone's last line (colour pages only): this
    // many thin arcs, each running along the line's lower half at a shallow angle, printed in rgb.
    int lineArtArcs = 0;
    unsigned char lineArtRgb[3] = {150, 100, 200};
    double lineArtWidth = 1.5;    // pixels
    double lineArtLength = 0.25;  // each arc's length, a share of the zone's width
    // A stamp in colour above the zone (colour pages only): a ring of stampRadius zone line
    // heights with two bars inside, its lowest point stampDrop line heights below the zone's top
    // (over the first line's upper part), its centre at stampAt of the zone's width.
    bool stamp = false;
    unsigned char stampRgb[3] = {200, 30, 40};
    double stampRadius = 2.0;
    double stampDrop = 0.3;
    double stampAt = 0.7;
    // Ruled lines of a form's background across the whole page, zone included (before the turn):
    // one row of grey ruledGrey every ruledPitch rows, 0 none.
    int ruledPitch = 0;
    unsigned char ruledGrey = 120;
    // A shade's edge along a zone line: the page `shadeLevels` grey levels darker under a level
    // line through zone line `shadeLine`'s glyphs, `shadeAt` of their height down from their top
    // (before the turn, the blur and the noise; 0 levels: none).
    double shadeLevels = 0;
    int shadeLine = 0;
    double shadeAt = 0.5;
    // Speckles behind the zone (a laminate's or security print's texture): this many grey dots a
    // thousand pixels of the zone's band, each one to two pixels across, between 90 and 200 grey.
    int speckles = 0;
    // Embossed or engraved glyphs: each zone stroke drawn as a dark outline this many pixels wide
    // round a light inside (the highlight); 0: solid strokes.
    int hollowOutline = 0;
    int hollowGrow = 1;                // the strokes are first thickened by this many pixels a side
    unsigned char hollowInside = 205;  // the inside's grey
    // The zone's glyph outlines grown (positive: bold print whose neighbours run together) or
    // shrunk (negative: worn print whose thin strokes break) by this many pixels; the pitch stays.
    double zoneBoldness = 0.0;
    // The zone where a document of a given size prints it: the page is pageWidthMm across, the
    // first character's left edge zoneLeftMm from its left edge, each line's centre line
    // lineCentresMm above its bottom edge (line 1 first), characters 2.54 mm apart.  Without
    // (pageWidthMm 0) the zone is centred across 88 % of the page near its bottom.
    double pageWidthMm = 0.0;
    double zoneLeftMm = 0.0;
    std::vector<double> lineCentresMm;
    // A row of other print in the zone's face and size (a caption, a number printed along the
    // page) a line spacing above the zone's first line (otherRowBelow false) or below its last,
    // its first glyph otherRowAt character places right of the zone's first (negative: left of
    // it).  A blank in its text is a character's gap, so "A  B" prints two pieces.  Empty: none.
    std::string otherRow;
    bool otherRowBelow = false;
    int otherRowAt = 0;
    // The row this many character places (the face's advance) above the first line or below the
    // last, centre line to centre line, in place of the zone's own line spacing (0: that spacing).
    double otherRowPlaces = 0;
    // More rows of other print in the zone's face and size, each one the row's spacing
    // (otherRowPlaces, or the zone's own) further out than the last: over the zone's first line
    // (the nearest first; above otherRow where that stands over it too) and under its last.
    std::vector<std::string> rowsOver, rowsUnder;
};

struct MrzPage {
    CRawImage image;                 // 8-bit grey or 24-bit
    int kind = 3;                    // 3 passport, 2 two lines of 36, 1 three lines of 30
    std::vector<std::string> lines;  // the zone's truth
    double angleDegrees = 0.0;       // the turn applied (positive clockwise)
    tagRECT zone{0, 0, 0, 0};        // the zone's ink before the turn
};

// A zone of the kind with random names in its first line (kinds 3 and 2) and right check digits.
std::vector<std::string> RandomZoneLines(std::mt19937& random, int kind);

// A page showing lines (the zone) at the bottom; empty image when the OCR-B face is missing.
MrzPage MakeMrzPage(std::mt19937& random, int kind, const std::vector<std::string>& lines,
                    const MrzPageOptions& options = MrzPageOptions());
// The same with random zone contents.
MrzPage MakeMrzPage(std::mt19937& random, int kind, const MrzPageOptions& options = MrzPageOptions());

// A page whose zone shows `lines` with the strokes by which they differ from `bare` (as many
// lines of the same lengths) kept at `strength` (0 to 1) of their contrast, as a glyph with a
// stroke printed faint shows: an E over an F is an E with a faint foot bar.  The pages of both
// are drawn from the same seed (the same page, turn and noise; no JPEG pass) and mixed pixel by
// pixel; the page's lines are `lines`.  Empty image when either cannot be drawn.
MrzPage MakeFadedStrokesPage(unsigned seed, int kind, const std::vector<std::string>& lines,
                             const std::vector<std::string>& bare, double strength, MrzPageOptions options);

// A white page of `pairs` pairs of lines shaped as a zone's two lines of 44, for the road's
// bounds: OCR-B letters and digits in runs parted by fillers, of no zone's form (no document
// code, no check digit meant to agree), in `columns` columns, each pair three line spacings below
// the one before (no two pairs make one zone).  Drawn clean (no turn, noise or JPEG).  Empty image
// when the OCR-B face is missing.
CRawImage MakeZoneLikePairsPage(std::mt19937& random, int width, int height, int pairs, int columns);

// A zone drawn clean under pairs of zone-like lines (as MakeZoneLikePairsPage draws them, of the
// zone's length), as a page of dense print or a table printed above its zone shows: the pairs in
// `columns` columns, one every `period` pixels down each (0: five line spacings), the zone in the
// first column a period under the last row of pairs, its characters and the pairs' `pitch` pixels
// apart, its lines a spacing of 1.15 the glyphs' pixel size apart as the pairs' are.  The page is
// `width` wide and at least `height` tall (taller where the pairs and the zone need it).  Empty
// image when the OCR-B face is missing.
struct ZoneUnderPairsOptions {
    int width = 2480;
    int height = 0;
    int pairs = 5;
    int columns = 1;
    double pitch = 25;
    int period = 225;
    // The zone in the first pair's place instead (the first row of the first column), the pairs
    // after it: a zone above a table of such pairs, or in the first row of a grid of them.
    bool zoneAbove = false;
    // The zone's birth date printed so (six characters, its unknown parts as fillers: 83<<<<,
    // 74<<12), its check digits computed over it (SetBirthDate); empty: a date of digits.
    std::string birth;
    // The zone a visa's of the kind's lines (2 or 3: two lines of 36 or 44): its document code V,
    // its second line's optional data after the expiry date's check digit all fillers (a visa's
    // line 2 holds no composite check digit).
    bool visa = false;
};
MrzPage MakeZoneUnderPairsPage(std::mt19937& random, int kind, const ZoneUnderPairsOptions& options);

// A level page of 880x620 drawn clean (no turn, noise or JPEG), as the photograph fixtures put it
// in a scene.
MrzPageOptions CleanPageOptions();

// A zone's lines alone, as the road's cut shows them: each line rendered in OCR-B at pixelSize
// (an em; the capitals stand 0.72 of it), the lines one under another a line's rendering apart
// with half an em of paper round them, blurred by sigma (0: sharp) and given Gaussian noise of
// `noise` grey levels drawn from seed (0: none), paper about 228 and ink about 51.  boxes holds each
// line's characters' ink boxes in the image (a filler's too).  Empty image when the OCR-B face is
// missing.
struct ZoneLinesImage {
    CRawImage image;  // 8-bit grey
    std::vector<std::vector<tagRECT>> boxes;
};
ZoneLinesImage RenderZoneLines(const std::vector<std::string>& lines, int pixelSize, double sigma = 0,
                               double noise = 0, unsigned seed = 1);
// A visa's page drawn clean (CleanPageOptions, 120 mm across, the zone 14 mm in): its two lines
// of 36 printed `heights` of their characters' height (2.6 mm) apart, the lower one's centre
// line 7.5 mm above the page's foot; `speckles` as MrzPageOptions::speckles.
MrzPage MakeVisaPage(std::mt19937& random, double heights, int speckles = 0);
// The row of a visa page's line centre (line 0 or 1) on its page, as MakeVisaPage prints it.
double VisaLineCentre(const MrzPage& page, double heights, int line);

// A separable Gaussian blur of an 8-bit image in place (edges repeated), sigmaX across, sigmaY
// down.
void GaussianBlur(CRawImage& image, double sigmaX, double sigmaY);

// The zone text as the zone finder writes it: lines joined by "\r\n".
std::wstring ZoneText(const std::vector<std::string>& lines);

// Turns the solid strokes of a rendered line (8-bit grey, dark ink), thickened by `grow` pixels a
// side (the darkest pixel within grow), into outlines `outline` pixels wide round an inside of grey
// `inside`, as embossed or engraved glyphs show: an ink pixel (darker than mid-grey) whose every
// neighbour within `outline` (a square) is ink too lies inside a stroke.
void HollowStrokes(CRawImage& line, int grow, int outline, unsigned char inside);

}  // namespace testsupport
