// Zone O's and 0's told apart by their height (see ZoneDigitHeights.h).
#include "frontend/zone/ZoneDigitHeights.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "foundation/math/Median.h"
#include "frontend/zone/ZoneGlyphShapes.h"
#include "frontend/zone/ZoneParameters.h"

namespace frontend {

double InkHeight(const CRawImage& image, const tagRECT& box) {
    if (image.IsEmpty() || image.m_nBitCount != 8) return -1;
    const int64_t h = box.bottom - box.top;
    if (h < 8 || box.right - box.left < 2) return -1;
    // The box's columns but an eighth at either side: a blurred neighbour's ink reaches into them.
    const int64_t side = (box.right - box.left) / 8;
    const int64_t x0 = std::max<int64_t>(0, box.left + side), x1 = std::min<int64_t>(image.m_nWidth, box.right - side);
    const int64_t y0 = std::max<int64_t>(0, box.top - h / 4), y1 = std::min<int64_t>(image.m_nHeight, box.bottom + h / 4);
    if (x1 - x0 < 2 || box.top < y0 || box.bottom > y1) return -1;
    // The paper: the level a fifth of the pixels reach from the light end.
    std::vector<int64_t> histogram(256, 0);
    for (int64_t y = y0; y < y1; ++y)
        for (int64_t x = x0; x < x1; ++x) ++histogram[image.m_ppRows[y][x]];
    const int64_t pixels = (x1 - x0) * (y1 - y0);
    int paper = 255;
    for (int64_t seen = 0; paper > 0 && (seen += histogram[paper]) < pixels / 5;) --paper;
    // Each row's ink: its darkest pixel's darkness below the paper.
    std::vector<double> row(static_cast<size_t>(y1 - y0));
    for (int64_t y = y0; y < y1; ++y) {
        int darkest = 0;
        for (int64_t x = x0; x < x1; ++x) darkest = std::max(darkest, paper - image.m_ppRows[y][x]);
        row[static_cast<size_t>(y - y0)] = darkest;
    }
    // Half the stroke's darkness: the darkest row's within the box.
    const double half = *std::max_element(row.begin() + (box.top - y0), row.begin() + (box.bottom - y0)) / 2;
    if (half < 4) return -1;
    // The glyph's top: from the box's top row up while the rows hold ink, or, where that row holds
    // none, down to the first that does within the box's upper third; its foot alike.
    const int64_t n = static_cast<int64_t>(row.size()), third = h / 3;
    auto at = [&row](int64_t y) { return row[static_cast<size_t>(y)]; };
    int64_t t = box.top - y0, b = box.bottom - 1 - y0;
    if (at(t) >= half)
        while (t > 0 && at(t - 1) >= half) --t;
    else
        while (t < box.top - y0 + third && at(t) < half) ++t;
    if (at(b) >= half)
        while (b + 1 < n && at(b + 1) >= half) ++b;
    else
        while (b > box.bottom - 1 - y0 - third && at(b) < half) --b;
    // No ink near the box's ends, or ink up to the search's end: another line's glyph or a rule
    // runs into this one.
    if (at(t) < half || at(b) < half || t == 0 || b + 1 == n) return -1;
    // Where the profile crosses half, between the last row under it and the first at it.
    const double top = static_cast<double>(t) - (at(t) - half) / (at(t) - at(t - 1));
    const double bottom = static_cast<double>(b) + (at(b) - half) / (at(b) - at(b + 1));
    return bottom - top + 1;
}

namespace {

bool IsLetter(wchar_t c) { return c >= L'A' && c <= L'Z'; }

// The glyphs whose strokes cross the middle of the box at its top and its foot: their height is
// the glyph's (an H's or a U's middle holds only a bar or a bowl).
constexpr wchar_t kLevelGlyphs[] = L"BCDEGISTZ235689";
// How far apart the face's glyphs of one kind stand (a share of their height).
constexpr double kFaceSpread = 0.05;
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Whether `distance` lies within the uncertainty margin of `best` (a fifth of the distance).
bool Within(int best, int distance) { return distance > 0 && 5 * (distance - best) < distance; }

// The least squares solution of A x = y (rows of A given); false where it is not determined.
bool Solve(const std::vector<std::vector<double>>& rows, const std::vector<double>& y, std::vector<double>& x) {
    const size_t n = rows.empty() ? 0 : rows[0].size();
    std::vector<std::vector<double>> m(n, std::vector<double>(n + 1, 0.0));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = 0; j < n; ++j) m[i][j] += rows[r][i] * rows[r][j];
            m[i][n] += rows[r][i] * y[r];
        }
    for (size_t i = 0; i < n; ++i) {
        size_t pivot = i;
        for (size_t r = i + 1; r < n; ++r)
            if (std::fabs(m[r][i]) > std::fabs(m[pivot][i])) pivot = r;
        if (std::fabs(m[pivot][i]) < 1e-9) return false;
        std::swap(m[i], m[pivot]);
        for (size_t r = 0; r < n; ++r) {
            if (r == i) continue;
            const double f = m[r][i] / m[i][i];
            for (size_t j = i; j <= n; ++j) m[r][j] -= f * m[i][j];
        }
    }
    x.assign(n, 0.0);
    for (size_t i = 0; i < n; ++i) x[i] = m[i][n] / m[i][i];
    return true;
}

}  // namespace

bool ZoneHeights::Fits(size_t line) const { return ok && line < letters.size() && !std::isnan(letters[line]); }

double ZoneHeights::LettersAt(size_t line, double x) const { return letters[line] + slopes[line] * (x - centre); }

namespace {

struct Glyph {
    size_t line;
    double x, height;
    bool digit;
};

// One fit of the glyphs of n lines: each line's letters' level, their slope along the lines (one
// for every line, or each line's own), one gap of the digits, by least squares about `centre`;
// the glyphs far off it left out and the fit made again.  `level` is the glyphs' mean height.
ZoneHeights FitGlyphs(std::vector<Glyph> glyphs, size_t n, double centre, double level, bool ownSlopes) {
    ZoneHeights fit;
    fit.centre = centre;
    for (int round = 0; round < 4; ++round) {
        std::vector<size_t> perLine(n, 0);
        size_t digits = 0;
        for (const Glyph& g : glyphs) ++perLine[g.line], digits += g.digit;
        if (digits < 3 || glyphs.size() - digits < 3) return ZoneHeights{};
        std::vector<size_t> column(n, 0);
        size_t columns = 0;
        for (size_t l = 0; l < n; ++l) column[l] = perLine[l] ? columns++ : n;
        const size_t slopes = ownSlopes ? columns : 1;
        std::vector<std::vector<double>> rows;
        std::vector<double> y;
        for (const Glyph& g : glyphs) {
            std::vector<double> row(columns + slopes + 1, 0.0);
            row[column[g.line]] = 1;
            row[columns + (ownSlopes ? column[g.line] : 0)] = g.x - centre;
            row[columns + slopes] = g.digit ? 1 : 0;
            rows.push_back(std::move(row));
            y.push_back(g.height);
        }
        std::vector<double> x;
        if (!Solve(rows, y, x)) return ZoneHeights{};
        fit.letters.assign(n, std::nan(""));
        fit.slopes.assign(n, 0.0);
        for (size_t l = 0; l < n; ++l)
            if (column[l] < n) fit.letters[l] = x[column[l]], fit.slopes[l] = x[columns + (ownSlopes ? column[l] : 0)];
        fit.gap = x[columns + slopes];
        std::vector<double> residuals;
        for (size_t i = 0; i < glyphs.size(); ++i) {
            double predicted = 0;
            for (size_t j = 0; j < x.size(); ++j) predicted += rows[i][j] * x[j];
            residuals.push_back(std::fabs(glyphs[i].height - predicted));
        }
        fit.scatter = foundation::Median(residuals);
        // Glyphs measured far off the fit (a box that took in a speck, a glyph a glare cut) are
        // left out, and the fit made again; not those off by less than the face's own heights
        // part the glyphs of one kind (OCR-B's round S stands 4 % taller than its flat E).
        const double bound = std::max(3 * fit.scatter, kFaceSpread * level);
        std::vector<Glyph> kept;
        for (size_t i = 0; i < glyphs.size(); ++i)
            if (residuals[i] <= bound) kept.push_back(glyphs[i]);
        fit.ok = true;
        if (kept.size() == glyphs.size()) break;
        glyphs = std::move(kept);
    }
    return fit;
}

}  // namespace

ZoneHeights FitZoneHeights(const CRawImage& image, const std::vector<std::vector<_OCR_RESULT*>>& lines) {
    std::vector<Glyph> glyphs;
    double left = HUGE_VAL, right = -HUGE_VAL;
    for (size_t l = 0; l < lines.size(); ++l)
        for (const _OCR_RESULT* r : lines[l]) {
            const wchar_t c = static_cast<wchar_t>(r->wCandidate[0]);
            if (!(IsLetter(c) || IsDigit(c)) || c == L'O' || c == L'0' || c == L'A' || c == L'1' || c == L'4') continue;
            if (r->wDistance[0] > kZoneRoad.unsureGlyph) continue;
            // Read as near one of the other kind (S or 5, B or 8): its kind is in doubt.
            bool doubt = false;
            for (int k = 1; k < 5 && !doubt; ++k) {
                const wchar_t other = static_cast<wchar_t>(r->wCandidate[k]);
                doubt = (IsDigit(c) ? IsLetter(other) : IsDigit(other)) && Within(r->wDistance[0], r->wDistance[k]);
            }
            if (doubt) continue;
            const double height = InkHeight(image, r->rcChar);
            if (height <= 0) continue;
            const double x = static_cast<double>(r->rcChar.left + r->rcChar.right) / 2;
            left = std::min(left, x);
            right = std::max(right, x);
            glyphs.push_back({l, x, height, IsDigit(c)});
        }
    if (glyphs.empty()) return ZoneHeights{};
    double level = 0;
    for (const Glyph& g : glyphs) level += g.height;
    level /= static_cast<double>(glyphs.size());
    const double centre = (left + right) / 2;
    // One slope for every line, unless each line's own fits the glyphs markedly closer
    // (kOwnSlopesScatter): a line whose letters stand at one end and its digits at the other
    // confuses its own slope with the digits' step, so a slope of its own is taken only where the
    // lines plainly lean apart (a photographed card's second line, 4 % off at its end with one
    // slope).
    const ZoneHeights one = FitGlyphs(glyphs, lines.size(), centre, level, false);
    const ZoneHeights own = FitGlyphs(glyphs, lines.size(), centre, level, true);
    return own.ok && (!one.ok || own.scatter <= kOwnSlopesScatter * one.scatter) ? own : one;
}

namespace {

std::vector<_OCR_RESULT*> Readings(libRURuzuKernal::COutPutResult& line) {
    std::vector<_OCR_RESULT*> out;
    for (libRURuzuKernal::CRecogUnit& unit : line.vecFieldUnit)
        for (_OCR_RESULT& r : unit.recogInfo.vecResult) out.push_back(&r);
    if (out.size() != line.strResult.size()) out.clear();
    return out;
}

}  // namespace

bool RisesAsAZero(double rise, double scatter) { return rise >= kZeroRise && rise - kORise >= 3 * scatter; }

namespace {

// Whether r was read surely as its code: within kZoneRoad.unsureGlyph, no candidate of the other
// kind (a letter for a digit, a digit for a letter) within a fifth of its distance.
bool ReadSurelyAsItsKind(const _OCR_RESULT& r) {
    const wchar_t c = static_cast<wchar_t>(r.wCandidate[0]);
    if (r.wDistance[0] > kZoneRoad.unsureGlyph) return false;
    for (int k = 1; k < 5; ++k) {
        const wchar_t other = static_cast<wchar_t>(r.wCandidate[k]);
        if ((IsDigit(c) ? IsLetter(other) : IsDigit(other)) && Within(r.wDistance[0], r.wDistance[k])) return false;
    }
    return true;
}

}  // namespace

bool RoundRisesTellAZero(const RoundRises& rises, double rise, double scatter) {
    if (rises.zeros.size() < kLeastRoundGlyphs) return false;
    const double zero = foundation::Median(rises.zeros);
    if (rises.letters.size() < kLeastRoundGlyphs) return rise >= zero - std::min(2 * scatter, kHalfZeroOverO);
    const double letter = foundation::Median(rises.letters);
    return zero - letter >= kRoundRisesApart && 2 * rise >= letter + zero;
}

std::vector<std::pair<size_t, size_t>> SettleOandZero(const CRawImage& image,
                                                      std::vector<libRURuzuKernal::COutPutResult>& zone, size_t count) {
    count = std::min(count, zone.size());
    std::vector<std::vector<_OCR_RESULT*>> chars;
    for (size_t l = 0; l < count; ++l) chars.push_back(Readings(zone[l]));
    const ZoneHeights fit = FitZoneHeights(image, chars);
    if (!fit.ok) return {};
    double mean = 0;
    size_t fitted = 0;
    for (size_t l = 0; l < count; ++l)
        if (fit.Fits(l)) mean += fit.letters[l], ++fitted;
    if (!fitted || !(mean > 0)) return {};
    mean /= static_cast<double>(fitted);
    const double scatter = fit.scatter / mean;
    // How far a glyph rises over its line's letters (NaN where it is not measured).
    const auto riseOf = [&](size_t line, const _OCR_RESULT& r) {
        if (!fit.Fits(line)) return std::nan("");
        const double height = InkHeight(image, r.rcChar);
        const double letters = fit.LettersAt(line, static_cast<double>(r.rcChar.left + r.rcChar.right) / 2);
        if (height <= 0 || !(letters > 0)) return std::nan("");
        return height / letters - 1;
    };
    // The zone's own round letters and its glyphs read 0, under its own blur and pitch.
    RoundRises rises;
    for (size_t l = 0; l < count; ++l)
        for (const _OCR_RESULT* r : chars[l]) {
            const wchar_t c = static_cast<wchar_t>(r->wCandidate[0]);
            const bool letter = c != 0 && std::wcschr(kRoundLetters, c) != nullptr;
            // A round letter read with a digit offered near may be a digit, taller: it lifts the
            // letters' level, and takes fewer O's for 0's.  An O read so is in question itself.
            const bool sure = c == L'O' ? ReadSurelyAsItsKind(*r) : r->wDistance[0] <= kZoneRoad.unsureGlyph;
            if (!sure || !(letter || c == L'0')) continue;
            const double rise = riseOf(l, *r);
            if (!std::isnan(rise)) (letter ? rises.letters : rises.zeros).push_back(rise);
        }
    return SettleMixedFieldTies(zone, count, L'O', L'0', [&](size_t line, const _OCR_RESULT& r) {
        const double rise = riseOf(line, r);
        if (std::isnan(rise)) return false;
        const double taller = fit.gap / fit.LettersAt(line, static_cast<double>(r.rcChar.left + r.rcChar.right) / 2);
        return taller >= kDigitsTallerFrom && taller <= kDigitsTallerTo && RisesAsAZero(rise, scatter) &&
               RoundRisesTellAZero(rises, rise, scatter);
    });
}

}  // namespace frontend
