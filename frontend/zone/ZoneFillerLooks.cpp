// Zone fillers read K told by the zone's own fillers (see ZoneFillerLooks.h).
#include "frontend/zone/ZoneFillerLooks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "foundation/math/Median.h"
#include "frontend/zone/ZoneInk.h"
#include "frontend/zone/ZoneParameters.h"
#include "frontend/zone/ZoneReadings.h"
#include "kernel/dictionaries/MRZCheckDigit.h"
#include "kernel/template/RecogResult.h"

namespace frontend {

namespace {

constexpr size_t kLookCells = static_cast<size_t>(kLookColumns) * kLookRows;
// The fewest fillers read surely that show a zone's filler look.
constexpr size_t kLeastSureFillers = 3;

double Dot(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
    return sum;
}

// v scaled to unit length; empty where it has none.
std::vector<double> Unit(std::vector<double> v) {
    const double length = std::sqrt(Dot(v, v));
    if (!(length > 1e-9)) return {};
    for (double& a : v) a /= length;
    return v;
}

// Whether r was read surely: within the road's unsure bound, no other character offered within a
// fifth of its distance.
bool ReadSurely(const _OCR_RESULT& r) {
    if (r.wDistance[0] > kZoneRoad.unsureGlyph) return false;
    for (int k = 1; k < 5; ++k)
        if (r.wCandidate[k] != 0 && r.wCandidate[k] != r.wCandidate[0] && WithinAFifth(r.wDistance[0], r.wDistance[k]))
            return false;
    return true;
}

struct Glyph {
    size_t line, position;
    _OCR_RESULT* reading;
};

}  // namespace

std::vector<double> GlyphLook(const CRawImage& image, double cx, double cy, double width, double height) {
    if (image.IsEmpty() || image.m_nBitCount != 8) return {};
    const double x0 = cx - width / 2, y0 = cy - height / 2;
    if (!(width >= kLookColumns && height >= kLookRows) || !(x0 >= 0 && y0 >= 0) || x0 + width > image.m_nWidth ||
        y0 + height > image.m_nHeight)
        return {};
    std::vector<double> look(kLookCells);
    for (int j = 0; j < kLookRows; ++j) {
        const int ya = static_cast<int>(y0 + height * j / kLookRows);
        const int yb = std::min(image.m_nHeight, std::max(ya + 1, static_cast<int>(y0 + height * (j + 1) / kLookRows)));
        for (int i = 0; i < kLookColumns; ++i) {
            const int xa = static_cast<int>(x0 + width * i / kLookColumns);
            const int xb = std::min(image.m_nWidth, std::max(xa + 1, static_cast<int>(x0 + width * (i + 1) / kLookColumns)));
            double sum = 0;
            for (int y = ya; y < yb; ++y)
                for (int x = xa; x < xb; ++x) sum += image.m_ppRows[y][x];
            look[static_cast<size_t>(j) * kLookColumns + i] = sum / ((yb - ya) * (xb - xa));
        }
    }
    // The plane a + b x + c y that fits best: about the grid's centre its three terms are
    // orthogonal, so each is fitted alone.
    double mean = 0, slopeX = 0, slopeY = 0, xx = 0, yy = 0;
    for (int j = 0; j < kLookRows; ++j)
        for (int i = 0; i < kLookColumns; ++i) {
            const double v = look[static_cast<size_t>(j) * kLookColumns + i];
            const double x = i - (kLookColumns - 1) / 2.0, y = j - (kLookRows - 1) / 2.0;
            mean += v;
            slopeX += v * x;
            slopeY += v * y;
            xx += x * x;
            yy += y * y;
        }
    mean /= static_cast<double>(kLookCells);
    slopeX /= xx;
    slopeY /= yy;
    for (int j = 0; j < kLookRows; ++j)
        for (int i = 0; i < kLookColumns; ++i)
            look[static_cast<size_t>(j) * kLookColumns + i] -=
                mean + slopeX * (i - (kLookColumns - 1) / 2.0) + slopeY * (j - (kLookRows - 1) / 2.0);
    return Unit(std::move(look));
}

double StemBeyond(const std::vector<double>& look, const std::vector<double>& model) {
    if (look.size() != kLookCells || model.size() != kLookCells) return std::nan("");
    const double scale = Dot(look, model);
    double stem = 0;
    for (int j = 0; j < kLookRows; ++j)
        for (int i = 0; i < kLookColumns * 2 / 5; ++i) {
            const size_t at = static_cast<size_t>(j) * kLookColumns + i;
            // Ink is dark: the look lying under the model is ink the model does not hold.
            stem += std::max(0.0, scale * model[at] - look[at]);
        }
    return stem;
}

namespace {

// A glyph's ink look: the ink of the frame `width` by `height` pixels about (cx, cy), averaged
// over each cell of the look's grid (the image's outside holding none), less its mean, scaled to
// unit length.  Ink is measured against the paper beside each pixel, so a glare or a shade's edge
// across the glyph, which the plane taken off GlyphLook leaves, weighs nothing.  Empty where the
// frame is under a pixel a cell, lies wholly outside the image or holds one level.
std::vector<double> InkLook(const InkImage& image, double cx, double cy, double width, double height) {
    const double x0 = cx - width / 2, y0 = cy - height / 2;
    if (!(width >= kLookColumns && height >= kLookRows) || !(x0 + width > 0 && y0 + height > 0) ||
        !(x0 < image.width && y0 < image.height))
        return {};
    std::vector<double> look(kLookCells);
    double mean = 0;
    for (int j = 0; j < kLookRows; ++j) {
        const int ya = static_cast<int>(std::floor(y0 + height * j / kLookRows));
        const int yb = std::max(ya + 1, static_cast<int>(std::floor(y0 + height * (j + 1) / kLookRows)));
        for (int i = 0; i < kLookColumns; ++i) {
            const int xa = static_cast<int>(std::floor(x0 + width * i / kLookColumns));
            const int xb = std::max(xa + 1, static_cast<int>(std::floor(x0 + width * (i + 1) / kLookColumns)));
            double sum = 0;
            for (int y = std::max(0, ya); y < std::min(image.height, yb); ++y)
                for (int x = std::max(0, xa); x < std::min(image.width, xb); ++x)
                    sum += image.ink[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)];
            const double cell = sum / ((yb - ya) * (xb - xa));
            look[static_cast<size_t>(j) * kLookColumns + i] = cell;
            mean += cell;
        }
    }
    mean /= static_cast<double>(kLookCells);
    for (double& a : look) a -= mean;
    return Unit(std::move(look));
}

// What a zone's glyphs read surely show: each glyph's frame (the zone's pitch, less a twentieth,
// by its glyphs' height and 15 % more), the looks of those read surely by character, the look of
// its fillers, and of each sure filler against the look of the rest, the most stem any holds and
// the least like the rest any stands.  And the same of their ink looks, framed about each line's
// middle (the middle of its sure glyphs' boxes): a glyph's box may reach over a mark or a glare's
// edge beside it, its line's middle does not.
struct ZoneLooks {
    const CRawImage* image = nullptr;
    double width = 0, height = 0;
    std::map<uint16_t, std::vector<std::vector<double>>> sure;
    std::vector<double> fillerLook;
    double mostStem = -1, leastLike = 2;
    InkImage ink;
    std::vector<double> lineMiddle;  // NaN for a line of no sure glyph
    std::map<uint16_t, std::vector<double>> inkModels;
    double leastInkLike = 2;

    // A glyph's ink looks, its frame moved up to two pixels across and one up or down.
    std::vector<std::vector<double>> InkLooksAbout(const Glyph& g) const {
        std::vector<std::vector<double>> looks;
        if (g.line >= lineMiddle.size() || std::isnan(lineMiddle[g.line])) return looks;
        const tagRECT& box = g.reading->rcChar;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                std::vector<double> look = InkLook(ink, static_cast<double>(box.left + box.right) / 2 + dx,
                                                   lineMiddle[g.line] + dy, width, height);
                if (!look.empty()) looks.push_back(std::move(look));
            }
        return looks;
    }

    std::vector<double> LookOf(const _OCR_RESULT& r, int dx = 0, int dy = 0) const {
        return GlyphLook(*image, static_cast<double>(r.rcChar.left + r.rcChar.right) / 2 + dx,
                         static_cast<double>(r.rcChar.top + r.rcChar.bottom) / 2 + dy, width, height);
    }
    // How like `model` a glyph's look stands, its frame moved up to two pixels across and one
    // down: its box may sit a little off its glyph.
    double Likeness(const _OCR_RESULT& r, const std::vector<double>& model) const {
        double best = -2;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const std::vector<double> look = LookOf(r, dx, dy);
                if (!look.empty()) best = std::max(best, Dot(look, model));
            }
        return best;
    }
};

// The best likeness of any of `looks` to `model`; -2 with none.
double BestLikeness(const std::vector<std::vector<double>>& looks, const std::vector<double>& model) {
    double best = -2;
    for (const std::vector<double>& look : looks) best = std::max(best, Dot(look, model));
    return best;
}

// The unit mean of looks; empty where they have none.
std::vector<double> MeanLook(const std::vector<std::vector<double>>& looks) {
    std::vector<double> sum(kLookCells, 0);
    for (const std::vector<double>& look : looks)
        for (size_t i = 0; i < kLookCells; ++i) sum[i] += look[i];
    return Unit(std::move(sum));
}

// The zone's ink looks (ZoneLooks), its grey's frame and sure looks found: nothing where fewer
// than kLeastSureFillers fillers give an ink look.
void InkLooksOf(const std::vector<Glyph>& glyphs, ZoneLooks& out) {
    out.ink = InkOf(*out.image, std::max<int64_t>(2, static_cast<int64_t>(out.width / 0.95 / 3)));
    std::map<size_t, std::vector<double>> middles;
    for (const Glyph& g : glyphs)
        if (ReadSurely(*g.reading))
            middles[g.line].push_back(static_cast<double>(g.reading->rcChar.top + g.reading->rcChar.bottom) / 2);
    out.lineMiddle.assign(glyphs.empty() ? 0 : glyphs.back().line + 1, std::nan(""));
    for (const auto& [line, centres] : middles) out.lineMiddle[line] = foundation::Median(centres);
    std::map<uint16_t, std::vector<std::vector<double>>> sure;
    for (const Glyph& g : glyphs) {
        if (!ReadSurely(*g.reading) || std::isnan(out.lineMiddle[g.line])) continue;
        const tagRECT& box = g.reading->rcChar;
        std::vector<double> look =
            InkLook(out.ink, static_cast<double>(box.left + box.right) / 2, out.lineMiddle[g.line], out.width, out.height);
        if (!look.empty()) sure[g.reading->wCandidate[0]].push_back(std::move(look));
    }
    const std::vector<std::vector<double>>& fillers = sure['<'];
    if (fillers.size() < kLeastSureFillers) return;
    for (const auto& [c, looks] : sure) {
        std::vector<double> model = MeanLook(looks);
        if (!model.empty()) out.inkModels[c] = std::move(model);
    }
    if (out.inkModels.count('<') == 0) return;
    for (size_t f = 0; f < fillers.size(); ++f) {
        std::vector<std::vector<double>> rest = fillers;
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(f));
        const std::vector<double> restLook = MeanLook(rest);
        if (!restLook.empty()) out.leastInkLike = std::min(out.leastInkLike, Dot(fillers[f], restLook));
    }
}

// The zone's looks, false where its glyphs frame nothing or fewer than kLeastSureFillers fillers
// were read surely.
bool ZoneLooksOf(const CRawImage& image, const std::vector<Glyph>& glyphs, ZoneLooks& out) {
    std::vector<double> heights, steps;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const tagRECT& box = glyphs[i].reading->rcChar;
        heights.push_back(static_cast<double>(box.bottom - box.top));
        if (i > 0 && glyphs[i - 1].line == glyphs[i].line) {
            const tagRECT& before = glyphs[i - 1].reading->rcChar;
            steps.push_back(static_cast<double>(box.left + box.right - before.left - before.right) / 2);
        }
    }
    if (heights.empty() || steps.empty()) return false;
    out.image = &image;
    out.width = foundation::Median(steps) * 0.95;
    out.height = foundation::Median(heights) * 1.15;
    for (const Glyph& g : glyphs)
        if (ReadSurely(*g.reading)) {
            std::vector<double> look = out.LookOf(*g.reading);
            if (!look.empty()) out.sure[g.reading->wCandidate[0]].push_back(std::move(look));
        }
    const std::vector<std::vector<double>>& fillers = out.sure['<'];
    if (fillers.size() < kLeastSureFillers) return false;
    out.fillerLook = MeanLook(fillers);
    if (out.fillerLook.empty()) return false;
    for (size_t f = 0; f < fillers.size(); ++f) {
        std::vector<std::vector<double>> rest = fillers;
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(f));
        const std::vector<double> restLook = MeanLook(rest);
        if (restLook.empty()) continue;
        out.mostStem = std::max(out.mostStem, StemBeyond(fillers[f], restLook));
        out.leastLike = std::min(out.leastLike, Dot(fillers[f], restLook));
    }
    return true;
}

// Whether a glyph read `read` (no K) looks a filler: as like the zone's fillers as the least of
// its sure fillers, and liker them than the zone's sure glyphs of the character read.
bool LooksAFiller(const ZoneLooks& looks, const _OCR_RESULT& r, uint16_t read) {
    const double like = looks.Likeness(r, looks.fillerLook);
    if (like < looks.leastLike) return false;
    const auto own = looks.sure.find(read);
    if (own == looks.sure.end()) return true;
    const std::vector<double> ownLook = MeanLook(own->second);
    return ownLook.empty() || like > looks.Likeness(r, ownLook);
}

// Whether a glyph's ink looks a filler: as like the zone's fillers' ink look as the least of its
// sure fillers is like the others', and liker it than the ink look of the zone's sure glyphs of any
// other character (the one read among them).
bool InkLooksAFiller(const ZoneLooks& looks, const Glyph& g) {
    const auto fillers = looks.inkModels.find('<');
    if (fillers == looks.inkModels.end()) return false;
    const std::vector<std::vector<double>> shifted = looks.InkLooksAbout(g);
    const double like = BestLikeness(shifted, fillers->second);
    if (shifted.empty() || like < looks.leastInkLike) return false;
    for (const auto& [c, model] : looks.inkModels)
        if (c != '<' && BestLikeness(shifted, model) >= like) return false;
    return true;
}

// Where a filler stands among a reading's candidates: its index, -1 where it is not offered.
int FillerOffered(const _OCR_RESULT& r) {
    for (int k = 1; k < 10 && r.wCandidate[k] != 0; ++k)
        if (r.wCandidate[k] == '<') return k;
    return -1;
}

// Whether the filler is offered within a fifth of a reading's distance, among its first five.
bool FillerNear(const _OCR_RESULT& r) {
    const int k = FillerOffered(r);
    return k > 0 && k < 5 && WithinAFifth(r.wDistance[0], r.wDistance[k]);
}

// Whether the recogniser doubts a glyph read as no filler: read beyond the unsure bound, or with
// the filler near.  A glyph read surely with no filler near keeps its reading.
bool Doubted(const _OCR_RESULT& r) {
    return r.wCandidate[0] != '<' && (r.wDistance[0] > kZoneRoad.unsureGlyph || FillerNear(r));
}

}  // namespace

std::vector<std::pair<size_t, size_t>> SettleFillerTies(const CRawImage& image,
                                                        std::vector<libRURuzuKernal::COutPutResult>& zone, size_t count) {
    if (image.IsEmpty() || image.m_nBitCount != 8) return {};
    count = std::min(count, zone.size());
    std::vector<Glyph> glyphs;
    for (size_t l = 0; l < count; ++l) {
        const std::vector<_OCR_RESULT*> chars = ZoneLineReadings(zone[l]);
        for (size_t p = 0; p < chars.size(); ++p) glyphs.push_back({l, p, chars[p]});
    }
    ZoneLooks looks;
    if (!ZoneLooksOf(image, glyphs, looks)) return {};
    // The ink looks, only where a glyph is doubted (below): none else asks them.
    if (std::any_of(glyphs.begin(), glyphs.end(), [](const Glyph& g) { return Doubted(*g.reading); }))
        InkLooksOf(glyphs, looks);
    std::vector<std::wstring> texts;
    for (size_t l = 0; l < count; ++l) texts.emplace_back(zone[l].strResult.c_str());
    std::vector<std::pair<size_t, size_t>> changed;
    const auto take = [&](const Glyph& g) {
        _OCR_RESULT& r = *g.reading;
        const int k = FillerOffered(r);
        if (k > 0) {
            std::swap(r.wCandidate[0], r.wCandidate[k]);
            std::swap(r.wDistance[0], r.wDistance[k]);
        } else {
            // Not offered: the filler comes first at the distance read, the others one down.
            std::copy_backward(r.wCandidate, r.wCandidate + 9, r.wCandidate + 10);
            std::copy_backward(r.wDistance, r.wDistance + 9, r.wDistance + 10);
            r.wCandidate[0] = '<';
        }
        zone[g.line].strResult[g.position] = L'<';
        changed.emplace_back(g.line, g.position);
    };
    // Glyphs under a check digit agreeing as read, taken only together (below).
    std::vector<Glyph> agreeing;
    for (const Glyph& g : glyphs) {
        const _OCR_RESULT& r = *g.reading;
        const uint16_t read = r.wCandidate[0];
        if (read == '<' || texts[g.line][g.position] != static_cast<wchar_t>(read)) continue;
        const bool near = FillerNear(r), doubted = Doubted(r);
        if (read == 'K') {
            // With the filler near, its stem tells: within rounding of the most, since glyphs
            // printed alike and sharp measure alike.  A K the recogniser doubts with no filler
            // near, by its ink look, as any glyph.  A K counts as a filler does in every check
            // digit.
            if (near ? StemBeyond(looks.LookOf(r), looks.fillerLook) <= looks.mostStem + 1e-9
                     : doubted && InkLooksAFiller(looks, g))
                take(g);
            continue;
        }
        if (!(near && LooksAFiller(looks, r, read)) && !(doubted && InkLooksAFiller(looks, g))) continue;
        if (libRURuzuKernal::mrz::AgreeingCheckCovers(texts, g.line, g.position))
            agreeing.push_back(g);
        else
            take(g);
    }
    // Under check digits agreeing as read, the glyphs so measured are taken all together where
    // every such check digit still agrees (two fillers read Z at like weights cancel; one alone
    // would fail it).
    std::vector<std::wstring> after = texts;
    for (const Glyph& g : agreeing) after[g.line][g.position] = L'<';
    if (!agreeing.empty() && libRURuzuKernal::mrz::AgreeingStillAgree(texts, after))
        for (const Glyph& g : agreeing) take(g);
    return changed;
}

}  // namespace frontend
