// Machine-readable zones found in a photograph at any angle, and cut out of it straightened.
//
// A photograph shows the document at any size, turned by any angle in its plane and seen at a
// slant; the zone templates read an upright zone printed at about the pitch of a scan.  The search
// here works on a grey copy brought to a working size fitted to the frame (about a megapixel,
// whatever the file's size: a large photograph reduced, a small one enlarged), a colour pixel's
// grey being its brightest channel (the zone is printed black; coloured print over it is paper):
//   - the thin rules of a form's background (ruled paper) are erased from the copy where it shows
//     them (EraseRules, ZoneRoad.h), as they would join the glyphs they cross into long marks;
//   - dark marks are told from the paper against the mean of their neighbourhood (uneven light and
//     glare leave them dark against what surrounds them), and their connected components taken;
//   - the text's direction is the commonest direction from a mark to its nearest mark of about its
//     size (along a line, characters stand closer than lines do);
//   - along that direction the marks are chained into lines (each next mark close after the last,
//     at about its height; pieces that a stamp or glare broke apart joined where they lie on one
//     line's run, and cut off again where they reach beyond the neighbouring lines' ends), and a
//     zone is two or three long lines of alike, evenly spaced marks, parallel, of about one
//     length, one under the other at the zone's line spacing (two lines alone, a visa's, up to
//     4.6 line heights apart); the lines of a zone broken together over a wide gap (a glare spot
//     over its middle) joined where their pieces beside each other begin and end alike;
//   - a zone of two lines too short for a two-line layout (a card's zone one of whose lines ran
//     together in a reduced copy) is searched for again round it at twice the copy's resolution;
//   - a zone of two full lines (a mark at every place) too short for the longer layout may be a
//     part of a zone whose other characters a glare band faded into the paper: the places past
//     its ends are looked at in the photograph's own pixels, each holding ink where its darkest
//     grey lies under the paper round it by more than the paper between the lines varies, and
//     where the places that do on both lines, counted with the part's, make one layout's length,
//     the zone is reached over that length besides (PhotoZone::reached);
//   - where no zone of a layout is found at a pitch the copy resolves (a zone photographed small
//     in a large frame), the whole photograph is searched again at twice the resolution, and
//     again, down to its own pixels or a copy of some four megapixels; lines of words (a
//     newspaper's, printed larger beside a small page), which show no two fillers side by side
//     where the photograph's pixels tell them, and blanks between words where they do not, are no
//     zone resolved, and the zones the copies resolve stand as they found them;
//   - a frame lit flat (its whole working copy within a few tens of grey levels: a flat light
//     lifts the ink towards the paper) whose copies show no zone of a layout is searched again
//     with each copy stretched to its own span of greys, its ink then standing under its paper by
//     its share of the frame's contrast.
// A zone found is described by its corners in the photograph (its own top first: the half-turn
// that a direction alone leaves open is guessed from the filler runs, which lie at the ends of
// the lines) and its pitch fitted over the lines' whole length, and cut out of the photograph at
// full resolution by a perspective transform, its characters brought to a fixed pitch: reduced by
// each cut pixel's mean over what it covers, enlarged by cubic interpolation.  Every size of one
// photograph so gives the same cut, as far as its pixels hold the zone.
#pragma once

#include <vector>

#include "foundation/image/RawImage.h"

namespace frontend {

struct PhotoZone {
    int lines = 0;          // lines of the zone (2 or 3)
    int characters = 0;     // characters a line, as counted along the longest line
    double height = 0;      // a character's height in the photograph's pixels
    double pitch = 0;       // characters' spacing along the lines, in the photograph's pixels
    double spacing = 0;     // from one line's centre line to the next one's, in the photograph's pixels
    double angle = 0;       // the lines' direction, degrees anticlockwise from the photograph's x axis
    bool upright = true;    // the guess of the half-turn (the corners follow it)
    int marks = 0;          // the marks chained into the zone's lines
    // Whether its line of dates holds no filler where its layout prints the dates and their
    // check digits, as far as the photograph's pixels there tell (true where they do not).
    bool datesPrinted = true;
    // The layouts its lines and length fit (LayoutsFitting), measured once where the zone is made
    // and carried: the search, its order and the road read them from here.
    unsigned layouts = 0;
    // Whether its check digits of the dates and one of its dates hold no filler there at least
    // (true where datesPrinted is): a zone whose other date prints its unknown parts as fillers
    // (a birth date printed 83<<<< or 74<<12, its check digit computed over them).
    bool oneDatePrinted = true;
    // Whether the zone's corners reach over a layout's length where the search found only a part
    // of its lines (PartOfAZone, ZoneCandidates.cpp): read after the zones found whole.
    bool reached = false;
    // The zone with a margin round it: its top-left, top-right, bottom-left and bottom-right in the
    // photograph's pixels (top: the side of its first line).
    double corners[4][2] = {};
};

// The layouts a zone may fit, a bit each: three lines of 30, two of 44, two of 36.
constexpr unsigned kFitsThreeOf30 = 1, kFitsTwoOf44 = 2, kFitsTwoOf36 = 4;

// The layouts that a zone of `lines` lines, `characters` a line as counted, fits: a few characters
// lost or gained at a line's ends leave a layout its own (kZoneRoad.fits44From and the rest: a
// line of 36 counted as 40 or more is taken for one of 44, and one of 44 counted as 40 or 41 could
// be either).
unsigned LayoutsFitting(int lines, int characters);

// The margin a zone's corners keep along its lines beyond the first and the last ink, in pitches.
constexpr double kZoneMarginAlong = 1.2;

// The zones of photo (8 or 24 bits; read, not changed), the most marks first; none for an image
// too small or empty.
std::vector<PhotoZone> FindPhotoZones(const CRawImage& photo);

// The grey of the box of an image (8 or 24 bits) round a zone's corners, and where the box lies: a
// colour pixel's grey is its brightest channel (the zone is printed black; coloured print over it
// is paper).  False for an image of another depth or a zone wholly outside it.
struct ZoneRegion {
    CRawImage grey;
    int left = 0, top = 0;
};
bool GreyZoneRegion(const CRawImage& image, const PhotoZone& zone, ZoneRegion& out);

// The zone (its corners within the region's box) cut out of a region straightened, its characters
// `pitch` pixels apart; false when the cut cannot be made.
bool CutZoneFromRegion(const ZoneRegion& region, const PhotoZone& zone, int pitch, CRawImage& out);

// The zone cut out of image (8 or 24 bits, the photograph or one of its size) straightened and
// grey, its characters `pitch` pixels apart; upsideDown turns the cut by a half-turn.  False when
// the zone lies outside the image or the cut cannot be made.
bool CutPhotoZone(CRawImage& image, const PhotoZone& zone, int pitch, bool upsideDown, CRawImage& out);

// A cut (8 bits, its characters `pitch` pixels apart) levelled in place: the light that a glare
// band added over part of it taken back out and a shadow lifted, as told by the paper's grey
// round each pixel against the paper's own, and the paper made white; characters that the glare
// left faint come back as dark as the rest.  False for an image not 8 bits.
bool LevelPhotoZoneCut(CRawImage& cut, int pitch);

// A cut (8 bits, its characters `pitch` pixels apart) levelled in place where shade darkens part
// of it (the shadows of window blinds, a hand's or a lamp's fall-off): each grey divided by the
// paper's grey round it, so that the paper is white throughout and the ink keeps its share of the
// paper's grey.  False for an image not 8 bits.
bool LevelPhotoZoneCutInShade(CRawImage& cut, int pitch);

// The paper's grey round each pixel of a cut (8 bits, its characters `pitch` pixels apart, row
// after row) as LevelPhotoZoneCutInShade measures it: the brightest near the pixel along the line
// and across it, a phone's sharpening rims left out.
std::vector<int> PaperGreysInShade(const CRawImage& cut, int pitch);

// A cut (8 bits, its characters `pitch` pixels apart) levelled in place by its ink's contrast:
// each pixel placed between the paper's grey and the darkest ink measured round it, so that
// characters a strong glare band or spot left only a few levels below the paper come back black
// on white (the light taken out as LevelPhotoZoneCut does leaves them faint there).  False for an
// image not 8 bits.
bool LevelPhotoZoneCutLocally(CRawImage& cut, int pitch);

}  // namespace frontend
