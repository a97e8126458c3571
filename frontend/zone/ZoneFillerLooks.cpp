// Zone fillers read K told by the zone's own fillers (see ZoneFillerLooks.h).
#include "frontend/zone/ZoneFillerLooks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "foundation/math/Median.h"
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

// What a zone's glyphs read surely show: each glyph's frame (the zone's pitch, less a twentieth,
// by its glyphs' height and 15 % more), the looks of those read surely by character, the look of
// its fillers, and of each sure filler against the look of the rest, the most stem any holds and
// the least like the rest any stands.
struct ZoneLooks {
    const CRawImage* image = nullptr;
    double width = 0, height = 0;
    std::map<uint16_t, std::vector<std::vector<double>>> sure;
    std::vector<double> fillerLook;
    double mostStem = -1, leastLike = 2;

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

// The unit mean of looks; empty where they have none.
std::vector<double> MeanLook(const std::vector<std::vector<double>>& looks) {
    std::vector<double> sum(kLookCells, 0);
    for (const std::vector<double>& look : looks)
        for (size_t i = 0; i < kLookCells; ++i) sum[i] += look[i];
    return Unit(std::move(sum));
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
    std::vector<std::wstring> texts;
    for (size_t l = 0; l < count; ++l) texts.emplace_back(zone[l].strResult.c_str());
    std::vector<std::pair<size_t, size_t>> changed;
    const auto take = [&](const Glyph& g, int k) {
        _OCR_RESULT& r = *g.reading;
        std::swap(r.wCandidate[0], r.wCandidate[k]);
        std::swap(r.wDistance[0], r.wDistance[k]);
        zone[g.line].strResult[g.position] = L'<';
        changed.emplace_back(g.line, g.position);
    };
    // Glyphs under a check digit agreeing as read, taken only together (below).
    std::vector<std::pair<Glyph, int>> agreeing;
    for (const Glyph& g : glyphs) {
        const _OCR_RESULT& r = *g.reading;
        const uint16_t read = r.wCandidate[0];
        if (read == '<' || texts[g.line][g.position] != static_cast<wchar_t>(read)) continue;
        int k = 1;
        while (k < 5 && r.wCandidate[k] != '<') ++k;
        if (k == 5 || !WithinAFifth(r.wDistance[0], r.wDistance[k])) continue;
        if (read == 'K') {
            // Within rounding of the most: glyphs printed alike and sharp measure alike.  A K
            // counts as a filler does in every check digit.
            if (StemBeyond(looks.LookOf(r), looks.fillerLook) <= looks.mostStem + 1e-9) take(g, k);
        } else if (LooksAFiller(looks, r, read)) {
            if (libRURuzuKernal::mrz::AgreeingCheckCovers(texts, g.line, g.position))
                agreeing.emplace_back(g, k);
            else
                take(g, k);
        }
    }
    // Under check digits agreeing as read, the glyphs so measured are taken all together where
    // every such check digit still agrees (two fillers read Z at like weights cancel; one alone
    // would fail it).
    std::vector<std::wstring> after = texts;
    for (const auto& [g, k] : agreeing) after[g.line][g.position] = L'<';
    if (!agreeing.empty() && libRURuzuKernal::mrz::AgreeingStillAgree(texts, after))
        for (const auto& [g, k] : agreeing) take(g, k);
    return changed;
}

}  // namespace frontend
