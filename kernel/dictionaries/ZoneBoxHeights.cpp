// The box heights of a zone's sure characters (see ZoneBoxHeights.h).
#include "kernel/dictionaries/ZoneBoxHeights.h"

#include <algorithm>
#include <cwchar>
#include <utility>

#include "kernel/dictionaries/MRZCheckDigit.h"

namespace libRURuzuKernal {
namespace mrz {

namespace {

wchar_t Code(const _OCR_RESULT& r) { return static_cast<wchar_t>(r.wCandidate[0]); }
int64_t Height(const _OCR_RESULT& r) { return r.rcChar.bottom - r.rcChar.top; }

// The glyphs whose strokes reach the top and the foot of the face's height with a bar or an arc
// (a blur shortens their box little), unlike a K's thin arm ends or an A's apex, which a blur
// fades to a filler's height.
bool ReachesTheFacesHeight(wchar_t c) { return c != 0 && std::wcschr(L"BCDEGIOSTZ0235689", c) != nullptr; }

// The glyphs a blur shortens alike: a K's arms and foot fade as an A's apex does (rendered at a
// pitch of 12 under a blur of 2, both boxes 24 to 25 pixels among glyphs of 30 to 31).
bool Pointed(wchar_t c) { return c == L'A' || c == L'K'; }
bool ShortenedAlike(wchar_t a, wchar_t b) { return a == b || (Pointed(a) && Pointed(b)); }

// The value a share q of `values` (not empty) lies at or under.
double Quantile(std::vector<int64_t> values, double q) {
    const size_t k = static_cast<size_t>(q * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return static_cast<double>(values[k]);
}

}  // namespace

ZoneBoxHeights::ZoneBoxHeights(const std::vector<const Line*>& lines, std::function<bool(const _OCR_RESULT&)> readSurely)
    : readSurely_(std::move(readSurely)) {
    for (const Line* line : lines) {
        if (!line) continue;
        for (const _OCR_RESULT& r : *line) {
            const int64_t height = Height(r);
            const wchar_t c = Code(r);
            if (height <= 0 || !IsZoneChar(c) || !readSurely_(r)) continue;
            sureAt_.push_back({line, static_cast<size_t>(&r - line->data()), c, height});
            if (c == L'<') fillers_.push_back(height);
            else same_[c].push_back(height);
            if (ReachesTheFacesHeight(c)) reaching_.push_back(height);
        }
    }
}

bool ZoneBoxHeights::Unshortened(const Sure& glyph) const {
    std::vector<int64_t> around;
    for (const Sure& s : sureAt_)
        if (s.line == glyph.line && s.place != glyph.place && ReachesTheFacesHeight(s.code) &&
            std::max(s.place, glyph.place) - std::min(s.place, glyph.place) <= kFacePlaces)
            around.push_back(s.height);
    return around.size() >= kLeastSame && glyph.height + 2 >= Quantile(around, 0.5);
}

bool ZoneBoxHeights::MeasuredUnderItsOwnBlur(const Line& line, size_t p) const {
    const _OCR_RESULT& r = line[p];
    const auto near = [p](size_t q) { return std::max(q, p) - std::min(q, p) <= kSameBlurPlaces; };
    // Sure glyphs alike on both sides of it, or one of them unshortened.
    bool before = false, after = false;
    for (const Sure& s : sureAt_) {
        if ((s.line == &line && s.place == p) || !ShortenedAlike(s.code, Code(r)) || !near(s.place)) continue;
        if (Unshortened(s)) return true;
        before = before || s.place <= p;
        after = after || s.place >= p;
    }
    if (before && after) return true;
    // Or the sure fillers beside it in its line, on both sides of it: a K or an A standing kApart
    // under every one of them, any other character standing no higher than they do.
    std::vector<int64_t> beside;
    before = after = false;
    for (const Sure& s : sureAt_) {
        if (s.line != &line || s.place == p || s.code != L'<' || !near(s.place)) continue;
        beside.push_back(s.height);
        before = before || s.place < p;
        after = after || s.place > p;
    }
    if (!before || !after || beside.size() < kLeastSame) return false;
    const double h = static_cast<double>(Height(r));
    return Pointed(Code(r)) ? h <= Quantile(beside, 0) - kApart : h <= Quantile(beside, 1) + 1;
}

bool ZoneBoxHeights::StandsAsAFiller(const Line& line, size_t p) const {
    if (p >= line.size()) return false;
    const _OCR_RESULT& r = line[p];
    const double h = static_cast<double>(Height(r));
    if (h <= 0 || fillers_.size() < kLeastFillers) return false;
    if (!MeasuredUnderItsOwnBlur(line, p)) return false;
    std::vector<int64_t> alike;
    for (const auto& [c, heights] : same_)
        if (ShortenedAlike(c, Code(r))) alike.insert(alike.end(), heights.begin(), heights.end());
    double glyph = 0;
    if (alike.size() >= kLeastSame)
        glyph = Quantile(alike, 0);
    else if (ReachesTheFacesHeight(Code(r)) && reaching_.size() >= kLeastFillers)
        glyph = Quantile(reaching_, 0.25);
    else
        return false;
    const double filler = Quantile(fillers_, 0.75);
    return glyph - filler >= std::max(kApart, glyph / 6) && 2 * h < glyph + filler && h <= glyph - kApart &&
           h <= filler + 1;
}

}  // namespace mrz
}  // namespace libRURuzuKernal
