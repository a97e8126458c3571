// Zone fillers read K told by the zone's own fillers (see ZoneFillerLooks.h).
#include "frontend/zone/ZoneFillerLooks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>

#include "foundation/math/Median.h"
#include "kernel/dictionaries/MRZCheckDigit.h"
#include "frontend/zone/ZoneParameters.h"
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
        if (r.wCandidate[k] != 0 && r.wCandidate[k] != r.wCandidate[0] && r.wDistance[k] > 0 &&
            5 * (r.wDistance[k] - r.wDistance[0]) < r.wDistance[k])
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

std::vector<std::pair<size_t, size_t>> SettleFillerTies(const CRawImage& image,
                                                              std::vector<libRURuzuKernal::COutPutResult>& zone,
                                                              size_t count) {
    if (image.IsEmpty() || image.m_nBitCount != 8) return {};
    count = std::min(count, zone.size());
    std::vector<Glyph> glyphs;
    std::vector<double> heights, steps;
    for (size_t l = 0; l < count; ++l) {
        std::vector<_OCR_RESULT*> chars;
        for (libRURuzuKernal::CRecogUnit& unit : zone[l].vecFieldUnit)
            for (_OCR_RESULT& r : unit.recogInfo.vecResult) chars.push_back(&r);
        if (chars.size() != zone[l].strResult.size()) continue;
        for (size_t p = 0; p < chars.size(); ++p) {
            const tagRECT& box = chars[p]->rcChar;
            glyphs.push_back({l, p, chars[p]});
            heights.push_back(static_cast<double>(box.bottom - box.top));
            if (p > 0) {
                const tagRECT& before = chars[p - 1]->rcChar;
                steps.push_back(static_cast<double>(box.left + box.right - before.left - before.right) / 2);
            }
        }
    }
    if (heights.empty() || steps.empty()) return {};
    const double width = foundation::Median(steps) * 0.95, height = foundation::Median(heights) * 1.15;
    const auto lookOf = [&](const _OCR_RESULT& r, int dx, int dy) {
        return GlyphLook(image, static_cast<double>(r.rcChar.left + r.rcChar.right) / 2 + dx,
                         static_cast<double>(r.rcChar.top + r.rcChar.bottom) / 2 + dy, width, height);
    };
    // The looks of the zone's glyphs read surely, by character.
    std::map<uint16_t, std::vector<std::vector<double>>> sure;
    for (const Glyph& g : glyphs)
        if (ReadSurely(*g.reading)) {
            std::vector<double> look = lookOf(*g.reading, 0, 0);
            if (!look.empty()) sure[g.reading->wCandidate[0]].push_back(std::move(look));
        }
    const std::vector<std::vector<double>>& fillers = sure['<'];
    if (fillers.size() < kLeastSureFillers) return {};
    std::vector<double> sum(kLookCells, 0);
    for (const std::vector<double>& look : fillers)
        for (size_t i = 0; i < kLookCells; ++i) sum[i] += look[i];
    const std::vector<double> fillerLook = Unit(sum);
    if (fillerLook.empty()) return {};
    // Each sure filler against the look of the rest: the most stem any holds, and the least
    // like the rest any stands.
    double mostStem = -1, leastLike = 2;
    for (const std::vector<double>& look : fillers) {
        std::vector<double> rest = sum;
        for (size_t i = 0; i < kLookCells; ++i) rest[i] -= look[i];
        const std::vector<double> restLook = Unit(std::move(rest));
        if (restLook.empty()) continue;
        mostStem = std::max(mostStem, StemBeyond(look, restLook));
        leastLike = std::min(leastLike, Dot(look, restLook));
    }
    // How like `model` a glyph's look stands, its frame moved up to two pixels across and one
    // down: its box may sit a little off its glyph.
    const auto likeness = [&](const _OCR_RESULT& r, const std::vector<double>& model) {
        double best = -2;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const std::vector<double> look = lookOf(r, dx, dy);
                if (!look.empty()) best = std::max(best, Dot(look, model));
            }
        return best;
    };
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
        _OCR_RESULT& r = *g.reading;
        const uint16_t read = r.wCandidate[0];
        if (read == '<' || texts[g.line][g.position] != static_cast<wchar_t>(read)) continue;
        int k = 1;
        while (k < 5 && r.wCandidate[k] != '<') ++k;
        if (k == 5 || r.wDistance[k] == 0 || 5 * (r.wDistance[k] - r.wDistance[0]) >= r.wDistance[k]) continue;
        if (read == 'K') {
            // Within rounding of the most: glyphs printed alike and sharp measure alike.  A K
            // counts as a filler does in every check digit.
            const double stem = StemBeyond(lookOf(r, 0, 0), fillerLook);
            if (stem <= mostStem + 1e-9) take(g, k);
            continue;
        }
        // As like the zone's fillers as the least of its sure fillers, and liker them than the
        // zone's sure glyphs of the character read.
        const double like = likeness(r, fillerLook);
        if (like < leastLike) continue;
        const auto own = sure.find(read);
        if (own != sure.end()) {
            std::vector<double> ownSum(kLookCells, 0);
            for (const std::vector<double>& look : own->second)
                for (size_t i = 0; i < kLookCells; ++i) ownSum[i] += look[i];
            const std::vector<double> ownLook = Unit(std::move(ownSum));
            if (!ownLook.empty() && !(like > likeness(r, ownLook))) continue;
        }
        if (libRURuzuKernal::mrz::AgreeingCheckCovers(texts, g.line, g.position))
            agreeing.emplace_back(g, k);
        else
            take(g, k);
    }
    // Under check digits agreeing as read, the glyphs so measured are taken all together where
    // every such check digit still agrees (two fillers read Z at like weights cancel; one alone
    // would fail it).
    if (!agreeing.empty()) {
        std::vector<std::wstring> after = texts;
        for (const auto& [g, k] : agreeing) after[g.line][g.position] = L'<';
        const std::vector<bool> before = libRURuzuKernal::mrz::ChecksAgreeing(texts);
        const std::vector<bool> now = libRURuzuKernal::mrz::ChecksAgreeing(after);
        bool keeps = before.size() == now.size();
        for (size_t i = 0; keeps && i < before.size(); ++i) keeps = !before[i] || now[i];
        if (keeps)
            for (const auto& [g, k] : agreeing) take(g, k);
    }
    return changed;
}

}  // namespace frontend
