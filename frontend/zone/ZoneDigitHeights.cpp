// Zone O's and 0's told apart by their height (see ZoneDigitHeights.h).
#include "frontend/zone/ZoneDigitHeights.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/math/Median.h"
#include "frontend/zone/ZoneGlyphShapes.h"
#include "frontend/zone/ZoneParameters.h"
#include "frontend/zone/ZoneReadings.h"
#include "kernel/dictionaries/MRZCheckDigit.h"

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


// The candidate of r (its first five) of the other kind than its first, a letter for a digit or a
// digit for anything else, offered within a fifth of its distance; 0 where none is.
wchar_t OtherKindWithin(const _OCR_RESULT& r) {
    const wchar_t c = static_cast<wchar_t>(r.wCandidate[0]);
    for (int k = 1; k < 5; ++k) {
        const wchar_t other = static_cast<wchar_t>(r.wCandidate[k]);
        if ((IsDigit(c) ? IsLetter(other) : IsDigit(other)) && WithinAFifth(r.wDistance[0], r.wDistance[k])) return other;
    }
    return 0;
}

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
            if (OtherKindWithin(*r) != 0) continue;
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

bool RisesAsAZero(double rise, double scatter) { return rise >= kZeroRise && rise - kORise >= 3 * scatter; }

namespace {

// Whether r was read surely as its code: within kZoneRoad.unsureGlyph, no candidate of the other
// kind (a letter for a digit, a digit for a letter) within a fifth of its distance.
bool ReadSurelyAsItsKind(const _OCR_RESULT& r) {
    return r.wDistance[0] <= kZoneRoad.unsureGlyph && OtherKindWithin(r) == 0;
}

}  // namespace

bool RoundRisesTellAZero(const RoundRises& rises, double rise, double scatter, double sameBlurLetters) {
    if (rises.zeros.size() < kLeastRoundGlyphs) return false;
    const double zero = foundation::Median(rises.zeros);
    // The round letters under the glyph's own blur, where measured: the level an O stands at there.
    if (!std::isnan(sameBlurLetters) && (zero - sameBlurLetters < kRoundRisesApart || 2 * rise < sameBlurLetters + zero))
        return false;
    if (rises.letters.size() < kLeastRoundGlyphs) return rise >= zero - std::min(2 * scatter, kHalfZeroOverO);
    const double letter = foundation::Median(rises.letters);
    return zero - letter >= kRoundRisesApart && 2 * rise >= letter + zero;
}

NearTell NeighboursTellAZero(const RoundRises& near, double rise) {
    if (near.zeros.size() < kLeastRoundGlyphs) return NearTell::Cannot;
    const double zero = foundation::Median(near.zeros);
    // How far the glyphs of each kind lie from their kind's level: the measure's own spread there.
    std::vector<double> off;
    for (const double z : near.zeros) off.push_back(std::fabs(z - zero));
    if (near.letters.size() < kLeastRoundGlyphs)
        return rise >= zero - std::min(2 * foundation::Median(off), kHalfZeroOverO) ? NearTell::Zero : NearTell::Not;
    const double letter = foundation::Median(near.letters);
    for (const double o : near.letters) off.push_back(std::fabs(o - letter));
    const double spread = foundation::Median(off);
    if (zero - letter < std::max(kRoundRisesApart, kNearLevelsApart * spread)) return NearTell::Cannot;
    return rise - (letter + zero) / 2 >= kNearMargin * spread ? NearTell::Zero : NearTell::Not;
}

PlaceKind KindOfPlace(const std::vector<std::wstring>& texts, size_t line, size_t position) {
    const size_t n = texts.size(), length = n ? texts[0].size() : 0;
    if (!((n == 3 && length == 30) || (n == 2 && (length == 44 || length == 36)))) return PlaceKind::Mixed;
    for (const std::wstring& text : texts)
        if (text.size() != length) return PlaceKind::Mixed;
    if (libRURuzuKernal::mrz::PrintsLettersAndDigits(texts, line, position)) return PlaceKind::Mixed;
    return libRURuzuKernal::mrz::CheckDigitsCover(texts, line, position) ? PlaceKind::Digits : PlaceKind::Letters;
}

namespace {

// How dark a glyph's strokes stand on its paper: the paper (the level a fifth of the box's pixels
// reach from the light end) less its ink (the level a fiftieth reach from the dark end); 0 for a
// box not inside the image.
int StrokeContrast(const CRawImage& image, const tagRECT& box) {
    if (box.left < 0 || box.top < 0 || box.right > image.m_nWidth || box.bottom > image.m_nHeight || box.right <= box.left ||
        box.bottom <= box.top)
        return 0;
    std::vector<int64_t> histogram(256, 0);
    for (int64_t y = box.top; y < box.bottom; ++y)
        for (int64_t x = box.left; x < box.right; ++x) ++histogram[image.m_ppRows[y][x]];
    const int64_t pixels = (box.right - box.left) * (box.bottom - box.top);
    int paper = 255, ink = 0;
    for (int64_t seen = 0; paper > 0 && (seen += histogram[paper]) < pixels / 5;) --paper;
    for (int64_t seen = 0; ink < 255 && (seen += histogram[ink]) < pixels / 50;) ++ink;
    return std::max(0, paper - ink);
}

// A glyph of the zone that shows where its kind stands: a round letter (an O among them) or a 0,
// each read surely as its kind or where the layout prints only its kind; its line, its rise over
// its line's letters and its strokes' contrast (StrokeContrast).
struct Neighbour {
    size_t line;
    double rise;
    int contrast;
    bool zero;
};

// The neighbours of each kind under the same blur as a glyph of line `line` whose strokes stand
// `contrast` on its paper (a blur spreads a stroke's ink and lightens it): those whose contrast
// lies within kSameBlur of it, along its own line, or, where that holds fewer than
// kLeastRoundGlyphs of a kind, along the zone.
RoundRises SameBlurNeighbours(const std::vector<Neighbour>& all, size_t line, int contrast) {
    RoundRises near;
    for (const bool zero : {false, true}) {
        std::vector<double> own, any;
        for (const Neighbour& g : all) {
            if (g.zero != zero || std::abs(g.contrast - contrast) > kSameBlur * contrast) continue;
            any.push_back(g.rise);
            if (g.line == line) own.push_back(g.rise);
        }
        (zero ? near.zeros : near.letters) = own.size() >= kLeastRoundGlyphs ? own : any;
    }
    return near;
}

// The most characters in doubt between a letter and a digit that a zone may hold for one of its
// letters to take a digit by two check digits (SettleDigitsReadAsLetters): each other one, and
// each pair of them, is read the other way too.
constexpr size_t kMostInDoubt = 12;

// Whether other characters of the zone in a number or optional data, each read with one of the
// other kind within a fifth (OtherKindWithin), agree with as many check digits taken, one or two
// of them, with the character at (line, position) taken or as read: two changes whose weights
// cancel (two O's at weights 7 and 3 read 0) leave the checks unable to tell which readings were
// printed, and the third character that then agrees with them may agree by chance.  A zone with
// more than kMostInDoubt such characters tells nothing so.  texts hold the zone with the character
// taken; they are left so.
bool AnotherReadingAgrees(const std::vector<std::vector<_OCR_RESULT*>>& chars, std::vector<std::wstring>& texts,
                          size_t line, size_t position, wchar_t read) {
    struct Doubt {
        size_t line, position;
        wchar_t other;
    };
    std::vector<Doubt> doubts;
    for (size_t l = 0; l < chars.size(); ++l)
        for (size_t p = 0; p < chars[l].size(); ++p) {
            const wchar_t c = static_cast<wchar_t>(chars[l][p]->wCandidate[0]), other = OtherKindWithin(*chars[l][p]);
            if ((l == line && p == position) || !(IsLetter(c) || IsDigit(c)) || other == 0 ||
                KindOfPlace(texts, l, p) != PlaceKind::Mixed)
                continue;
            doubts.push_back({l, p, other});
        }
    if (doubts.size() > kMostInDoubt) return true;
    const int agreeing = libRURuzuKernal::mrz::AgreeingChecks(texts);
    const wchar_t taken = texts[line][position];
    // Whether the zone agrees as often with the doubts at a and b (b == a: a alone) read otherwise.
    const auto agreesWith = [&](size_t a, size_t b) {
        std::swap(texts[doubts[a].line][doubts[a].position], doubts[a].other);
        if (b != a) std::swap(texts[doubts[b].line][doubts[b].position], doubts[b].other);
        bool agrees = libRURuzuKernal::mrz::AgreeingChecks(texts) >= agreeing;
        texts[line][position] = read;
        agrees = agrees || libRURuzuKernal::mrz::AgreeingChecks(texts) >= agreeing;
        texts[line][position] = taken;
        if (b != a) std::swap(texts[doubts[b].line][doubts[b].position], doubts[b].other);
        std::swap(texts[doubts[a].line][doubts[a].position], doubts[a].other);
        return agrees;
    };
    for (size_t a = 0; a < doubts.size(); ++a)
        for (size_t b = a; b < doubts.size(); ++b)
            if (agreesWith(a, b)) return true;
    return false;
}

// Candidate k of r, the character at `position` of line `line` (texts: the zone's lines as they
// stand), taken where `more` more of the zone's check digits then agree and `also()` holds, asked of
// the texts with it taken: the two candidates and their distances swap and the line's text takes
// it.  False, and the texts as they were, otherwise.
template <typename Also>
bool TakeWhereMoreChecksAgree(std::vector<libRURuzuKernal::COutPutResult>& zone, std::vector<std::wstring>& texts,
                              size_t line, size_t position, _OCR_RESULT& r, int k, int more, Also also) {
    const wchar_t read = texts[line][position];
    const int before = libRURuzuKernal::mrz::AgreeingChecks(texts);
    texts[line][position] = static_cast<wchar_t>(r.wCandidate[k]);
    if (before < 0 || libRURuzuKernal::mrz::AgreeingChecks(texts) < before + more || !also()) {
        texts[line][position] = read;
        return false;
    }
    std::swap(r.wCandidate[0], r.wCandidate[k]);
    std::swap(r.wDistance[0], r.wDistance[k]);
    zone[line].strResult[position] = texts[line][position];
    return true;
}

// Whether every other character of the field that the first check digit covering (line, position)
// checks (mrz::CheckedFieldOf; texts: the zone's lines as they stand, chars their readings) was
// read surely: within kZoneRoad.unsureGlyph, with no character the layout prints at its place
// offered within a fifth of its distance (any in a number or optional data; a digit or a filler in
// a date or at a check digit; a letter or a filler in a code or the names).  A field misread at
// another place (an 8 read 0, an M read A) agrees with one more change in it one time in ten by
// chance, and the composite over it one time in ten again.
bool FieldReadSurely(const std::vector<std::vector<_OCR_RESULT*>>& chars, const std::vector<std::wstring>& texts,
                     size_t line, size_t position) {
    const std::vector<std::pair<size_t, size_t>> field = libRURuzuKernal::mrz::CheckedFieldOf(texts, line, position);
    if (field.empty()) return false;
    for (const auto& [l, p] : field) {
        if (l == line && p == position) continue;
        if (l >= chars.size() || p >= chars[l].size()) return false;
        const _OCR_RESULT& r = *chars[l][p];
        if (r.wDistance[0] > kZoneRoad.unsureGlyph) return false;
        const PlaceKind kind = KindOfPlace(texts, l, p);
        for (int k = 1; k < 5; ++k) {
            const wchar_t c = static_cast<wchar_t>(r.wCandidate[k]);
            const bool printed =
                c == L'<' || (kind != PlaceKind::Letters && IsDigit(c)) || (kind != PlaceKind::Digits && IsLetter(c));
            if (printed && c != static_cast<wchar_t>(r.wCandidate[0]) && WithinAFifth(r.wDistance[0], r.wDistance[k]))
                return false;
        }
    }
    return true;
}

// The 0's of a zone's lines (chars, their texts as read in texts) read with an O among the first
// five candidates within a fifth of the 0's distance, in a number or optional data, that take the
// O where it makes two more of the zone's check digits agree (one more where one alone covers the
// place) and notZero(line, position, reading, alone) says so, asked with the O taken
// (SettleOandZero); texts follow the changes.
std::vector<std::pair<size_t, size_t>> TakeOsOfFailingFields(
    std::vector<libRURuzuKernal::COutPutResult>& zone, const std::vector<std::vector<_OCR_RESULT*>>& chars,
    std::vector<std::wstring>& texts, const std::function<bool(size_t, size_t, const _OCR_RESULT&, bool)>& notZero) {
    std::vector<std::pair<size_t, size_t>> changed;
    for (size_t l = 0; l < chars.size(); ++l)
        for (size_t p = 0; p < chars[l].size(); ++p) {
            _OCR_RESULT& r = *chars[l][p];
            if (r.wCandidate[0] != L'0' || texts[l][p] != L'0' || KindOfPlace(texts, l, p) != PlaceKind::Mixed) continue;
            int k = 1;
            while (k < 5 && r.wCandidate[k] != L'O') ++k;
            if (k == 5 || !WithinAFifth(r.wDistance[0], r.wDistance[k])) continue;
            const bool alone = libRURuzuKernal::mrz::ChecksCovering(texts, l, p) == 1;
            if (TakeWhereMoreChecksAgree(zone, texts, l, p, r, k, alone ? 1 : 2, [&] { return notZero(l, p, r, alone); }))
                changed.emplace_back(l, p);
        }
    return changed;
}

}  // namespace

std::vector<std::pair<size_t, size_t>> SettleDigitsReadAsLetters(std::vector<libRURuzuKernal::COutPutResult>& zone,
                                                                 size_t count) {
    count = std::min(count, zone.size());
    std::vector<std::vector<_OCR_RESULT*>> chars;
    std::vector<std::wstring> texts;
    for (size_t l = 0; l < count; ++l) {
        chars.push_back(ZoneLineReadings(zone[l]));
        texts.emplace_back(zone[l].strResult.c_str());
    }
    std::vector<std::pair<size_t, size_t>> changed;
    for (size_t l = 0; l < count; ++l)
        for (size_t p = 0; p < chars[l].size(); ++p) {
            _OCR_RESULT& r = *chars[l][p];
            const wchar_t read = static_cast<wchar_t>(r.wCandidate[0]);
            if (!IsLetter(read) || texts[l][p] != read || KindOfPlace(texts, l, p) != PlaceKind::Mixed) continue;
            // The recogniser's next choice among the digits, offered within a fifth.
            int k = 1;
            while (k < 5 && !IsDigit(static_cast<wchar_t>(r.wCandidate[k]))) ++k;
            if (k == 5 || !WithinAFifth(r.wDistance[0], r.wDistance[k])) continue;
            if (TakeWhereMoreChecksAgree(zone, texts, l, p, r, k, 2,
                                         [&] { return !AnotherReadingAgrees(chars, texts, l, p, read); }))
                changed.emplace_back(l, p);
        }
    return changed;
}

std::vector<std::pair<size_t, size_t>> SettleOandZero(const CRawImage& image,
                                                      std::vector<libRURuzuKernal::COutPutResult>& zone, size_t count) {
    count = std::min(count, zone.size());
    std::vector<std::vector<_OCR_RESULT*>> chars;
    for (size_t l = 0; l < count; ++l) chars.push_back(ZoneLineReadings(zone[l]));
    const ZoneHeights fit = FitZoneHeights(image, chars);
    if (!fit.ok) return {};
    // How far a glyph rises over its line's letters (NaN where it is not measured).
    const auto riseOf = [&](size_t line, const _OCR_RESULT& r) {
        if (!fit.Fits(line)) return std::nan("");
        const double height = InkHeight(image, r.rcChar);
        const double letters = fit.LettersAt(line, static_cast<double>(r.rcChar.left + r.rcChar.right) / 2);
        if (height <= 0 || !(letters > 0)) return std::nan("");
        return height / letters - 1;
    };
    // The zone's own round letters and 0's that show where their kind stands.
    std::vector<std::wstring> texts;
    for (size_t l = 0; l < count; ++l) texts.emplace_back(zone[l].strResult.c_str());
    std::vector<Neighbour> neighbours;
    RoundRises zoneRises;  // every round letter and 0 of the zone, for a glyph its neighbours cannot tell
    for (size_t l = 0; l < count; ++l)
        for (size_t p = 0; p < chars[l].size(); ++p) {
            const _OCR_RESULT& r = *chars[l][p];
            const wchar_t c = static_cast<wchar_t>(r.wCandidate[0]);
            if (r.wDistance[0] > kZoneRoad.unsureGlyph || !(c == L'0' || (c != 0 && std::wcschr(kRoundLetters, c)))) continue;
            const double rise = riseOf(l, r);
            if (std::isnan(rise)) continue;
            // A round letter read with a digit offered near may be a digit, taller: it lifts the
            // letters' level, and takes fewer O's for 0's.  An O read so is in question itself.
            if (c != L'O' || ReadSurelyAsItsKind(r)) (c == L'0' ? zoneRises.zeros : zoneRises.letters).push_back(rise);
            const PlaceKind only = c == L'0' ? PlaceKind::Digits : PlaceKind::Letters;
            if (ReadSurelyAsItsKind(r) || KindOfPlace(texts, l, p) == only)
                neighbours.push_back({l, rise, StrokeContrast(image, r.rcChar), c == L'0'});
        }
    double mean = 0;
    size_t fitted = 0;
    for (size_t l = 0; l < count; ++l)
        if (fit.Fits(l)) mean += fit.letters[l], ++fitted;
    const double scatter = fitted && mean > 0 ? fit.scatter * static_cast<double>(fitted) / mean : HUGE_VAL;
    // First the 0's of fields that fail as read, which two check digits settle, then the O's.
    // Where the neighbours cannot tell (a face printing its O's and 0's alike, too few 0's near),
    // the two check digits do, where nothing else of the field is in doubt.  One check digit alone
    // (a visa's number, a card's optional data) settles a glyph only where both say so.
    const auto zeros = TakeOsOfFailingFields(zone, chars, texts, [&](size_t line, size_t at, const _OCR_RESULT& r, bool alone) {
        const double rise = riseOf(line, r);
        if (std::isnan(rise)) return false;
        const NearTell tell =
            NeighboursTellAZero(SameBlurNeighbours(neighbours, line, StrokeContrast(image, r.rcChar)), rise);
        if (alone) return tell == NearTell::Not && FieldReadSurely(chars, texts, line, at);
        return tell == NearTell::Not || (tell == NearTell::Cannot && FieldReadSurely(chars, texts, line, at));
    });
    std::vector<std::pair<size_t, size_t>> changed = SettleMixedFieldTies(zone, count, L'O', L'0', [&](size_t line, const _OCR_RESULT& r) {
        const double rise = riseOf(line, r);
        if (std::isnan(rise)) return false;
        const RoundRises near = SameBlurNeighbours(neighbours, line, StrokeContrast(image, r.rcChar));
        if (NeighboursTellAZero(near, rise) == NearTell::Zero) return true;
        // Else the zone's glyphs, where its digits stand taller than its letters as the face's do,
        // and the round letters under the glyph's own blur, where measured, do not stand as high.
        const double taller = fit.gap / fit.LettersAt(line, static_cast<double>(r.rcChar.left + r.rcChar.right) / 2);
        const double nearLetters = near.letters.empty() ? std::nan("") : foundation::Median(near.letters);
        return taller >= kDigitsTallerFrom && taller <= kDigitsTallerTo && RisesAsAZero(rise, scatter) &&
               RoundRisesTellAZero(zoneRises, rise, scatter, nearLetters);
    });
    changed.insert(changed.begin(), zeros.begin(), zeros.end());
    return changed;
}

}  // namespace frontend
