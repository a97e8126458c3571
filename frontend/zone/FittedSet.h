// A copy of an image set at a resolution fitted to the document it shows.  The readings work on
// every pixel of the set they are handed (copies, binarisations region by region, the zone
// search's views), while the zone templates and the card templates read characters at about
// the pitch of a scan: a photograph taken at 12 megapixels shows the same document as one of 2
// at several times the pixels, and reading it as it stands costs several times as much for no
// better reading.  The document's scale is told by its machine-readable zone, as the photograph
// zone search finds it (its characters' pitch); a set is reduced by the whole factor that keeps
// that pitch at least kFittedZonePitch pixels, by block means (every pixel counts).
#pragma once

#include <cstdint>
#include <vector>

#include "frontend/ImageSet.h"
#include "frontend/zone/PhotoZone.h"

namespace frontend {

// The pitch, in pixels, a zone's characters keep in a fitted copy (a scan at 300 dpi prints
// them 30 pixels apart).
constexpr double kFittedZonePitch = 30;

// The whole factor that reduces a photograph whose zone is `zone` to its fitted resolution: 1
// (read as it stands) unless its characters stand at least twice kFittedZonePitch apart.
double FittedReduction(const PhotoZone& zone);

// The factor at which a photograph `image` is searched for a zone of another layout than `zone`,
// the one the photograph zone search found in it: FittedReduction, or, for an image of
// kFittedMinPixels or more, short of a whole factor a fraction
// (in 256ths, rounded down) that brings the characters found to about kFittedZonePitch where they
// stand at least kFittedFractionFrom times as far apart (a reduction by less saves too little of
// the search to pay for itself).  The zone found is read at its own fitted resolution and cut out
// at the templates' pitch; the search for another layout looks through the whole set in every
// view and mostly finds nothing, at a cost that grows with every pixel it is handed.
constexpr double kFittedFractionFrom = 1.25;
double FittedFraction(const PhotoZone& zone, const CRawImage& image);

// The factor for an image whose zones (FindPhotoZones, the most marks first) are `zones`:
// FittedReduction of the first; 1 for an image of fewer than kFittedMinPixels (WorthFitting: no
// zone at twice the pitch fits across it often enough to be worth the search).  An image in which
// no zone is found (one under blur or glare, or one without a zone) does not tell the document's
// scale: it is reduced by FrameReduction, so that reading it does not cost with every pixel of the
// file what a reading of its whole spends on it.
constexpr long long kFittedMinPixels = 4000000;
bool WorthFitting(const CRawImage& image);
double FittedReduction(const CRawImage& image, const std::vector<PhotoZone>& zones);

// The whole factor that keeps a frame of width x height at least kFittedFramePixels: a frame of
// that size (a phone's video frame) that a document fills shows its zone at about the pitch of a
// scan, and one the document fills less, fewer pixels of it than the file holds are no better read.
constexpr long long kFittedFramePixels = 2000000;
int FrameReduction(int width, int height);

// The set (read, not changed) reduced by factor (over 1; a fraction in 256ths): each colour image's
// block means at its resolution divided by factor (a fraction's cells weigh each pixel by how much
// of it they cover), the entries' records kept, work images left empty (the reading makes them
// from the colour images); empty when an image cannot be reduced.
ImageSet ReducedSet(ImageSet& set, double factor);

// The means of image (8 or 24 bits) over cells of scale/256 of its pixels a side (scale over 256),
// each pixel weighed by how much of it a cell covers, into out: the image at its resolution times
// 256/scale.  False (out empty) for another depth or an image that reduces to nothing.
bool ReduceByFraction(const CRawImage& image, int scale, CRawImage& out);

// ReducedSet kept under the serial that names the set and the factor: asked again for the same
// serial and factor, the kept reduction is copied rather than made again; the classification and
// the card's and the zone's readings of one load each read one.
class ReducedSetMemo {
public:
    ImageSet Of(ImageSet& set, double factor, uint64_t serial);
    void Forget() { m_set.clear(); }

private:
    uint64_t m_serial = 0;
    double m_factor = 0;
    ImageSet m_set;
};

}  // namespace frontend
