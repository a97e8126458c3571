/*
 * Corrects the recognised characters of a licence's name and class fields in place, working on the
 * first unit's recogInfo. For a name, ProcessName runs the name check, then mergeOversegment,
 * which measures the characters, picks groups by one of two roads and reads each group again, then
 * postprocessName, which judges what is left by grey level. ProcessClass is independent of these
 * and filters by alphabet and then by valid pairs. Characters and kernel choices are parallel
 * lists, so a step that removes or joins characters has to change both; the name steps also
 * rebuild the rectangles.
 */
#include "kernel/dictionaries/DrivingLicenseProcessor.h"

#include <algorithm>
#include <string>

#include "kernel/dictionaries/Address.h"
#include "kernel/flow/LocateChar.h"
#include "kernel/dictionaries/MRZ_O_0_Processor.h"
#include "kernel/postprocess/NameCH.h"

namespace libRURuzuKernal {

namespace {

using Chars = std::vector<_OCR_RESULT>;

constexpr wchar_t kStroke = 0x4E00;  // 一
const std::wstring kClassAlphabet = L"ABCDEF12345";

// The unit a field's steps work on; null when the field is out of range or has no unit.
CRecogUnit* FirstUnit(std::vector<COutPutResult>& fields, int index) {
    if (index < 0 || static_cast<size_t>(index) >= fields.size() || fields[index].vecFieldUnit.empty()) return nullptr;
    return &fields[index].vecFieldUnit.front();
}

int64_t Width(const _OCR_RESULT& r) { return r.rcChar.right - r.rcChar.left; }
int64_t Height(const _OCR_RESULT& r) { return r.rcChar.bottom - r.rcChar.top; }

// (1 - d0 / dk) x 100 truncated when dk is above d0, else 0.
int Margin(const _OCR_RESULT& r, int k) {
    const double d0 = r.wDistance[0], dk = r.wDistance[k];
    // Distances 75 and 100 give 25. Equal distances, or a dk below d0, give 0, so a dk of 0 is
    // never divided by.
    return dk > d0 ? static_cast<int>((1.0 - d0 / dk) * 100.0) : 0;
}

// Sign -1 takes a rectangle from image to unit-image coordinates when by is the unit's offset, and
// 1 takes it back. The rectangle is a copy, so the caller's stays unchanged.
tagRECT Shifted(tagRECT r, const tagPOINT& by, int sign) {
    r.left += sign * by.x;
    r.right += sign * by.x;
    r.top += sign * by.y;
    r.bottom += sign * by.y;
    return r;
}

// The unit's character rectangles rebuilt from its characters: each less the unit image's
// origin, coordinates below 0 set to 0.
void RebuildRects(CRecogInfo& info) {
    std::vector<tagRECT>& rects = info.locateInfo.vecRect;
    rects.clear();
    for (const _OCR_RESULT& r : info.vecResult) {
        // With the offset at x = 100, a left edge of 95 becomes -5 and is then set to 0.
        tagRECT box = Shifted(r.rcChar, info.ptOffset, -1);
        box.left = std::max<int64_t>(box.left, 0);
        box.top = std::max<int64_t>(box.top, 0);
        box.right = std::max<int64_t>(box.right, 0);
        box.bottom = std::max<int64_t>(box.bottom, 0);
        rects.push_back(box);
    }
}

// Keeps the characters at the positions listed (ascending), with their kernel choices when those
// run parallel to them.
void KeepChars(CRecogInfo& info, const std::vector<size_t>& kept) {
    // Lists of different length cannot be matched by index, so the kernel choices are then left
    // whole instead of being cut with the characters.
    const bool kernels = info.vecKernalIndex.size() == info.vecResult.size();
    Chars chars;
    std::vector<KERNALINDEX> choices;
    for (size_t i : kept) {
        chars.push_back(info.vecResult[i]);
        if (kernels) choices.push_back(info.vecKernalIndex[i]);
    }
    info.vecResult.swap(chars);
    if (kernels) info.vecKernalIndex.swap(choices);
}

// The measures of a name's characters.
struct NameMeasures {
    std::vector<int64_t> width, height, gap;
    std::vector<int> margin;
    int64_t meanWidth = 0;  // c
    int64_t meanGap = 0;    // f
    std::vector<bool> reliable;
    int reliableCount = 0;      // R
    int64_t reliableWidth = 0;  // W
    int64_t reliableGaps = 0;   // T

    // Needs at least one character, since the widths are divided by n; mergeOversegment passes
    // three or more.
    explicit NameMeasures(const Chars& chars) {
        const size_t n = chars.size();
        int64_t widths = 0, gaps = 0;
        for (size_t i = 0; i < n; ++i) {
            width.push_back(Width(chars[i]));
            height.push_back(Height(chars[i]));
            gap.push_back(i + 1 < n ? chars[i + 1].rcChar.left - chars[i].rcChar.right : 1000);
            margin.push_back(Margin(chars[i], 1));
            // A negative width or gap counts as 0 in the sum, but its character still counts in
            // the divisor.
            widths += std::max<int64_t>(width[i], 0);
            // The mean gap is taken over the n - 1 gaps between neighbours: the 1000 that stands
            // for the last character's missing gap is no gap.
            if (i + 1 < n) gaps += std::max<int64_t>(gap[i], 0);
        }
        meanWidth = widths / static_cast<int64_t>(n);
        meanGap = gaps / std::max<int64_t>(static_cast<int64_t>(n) - 1, 1);
        int64_t reliableWidths = 0, positiveWidths = 0;
        for (size_t i = 0; i < n; ++i) {
            // Taking GapOf here keeps the 1000 of the last character out of both the reliability
            // test and the gap sum.
            const int64_t ownGap = GapOf(i);
            // A reliable character is at least as wide as the mean, has at least the mean gap
            // after it and beats its second candidate by more than 20. Thus with means 30 and 4, a
            // width of 34, a gap of 5 and a margin of 25 pass.
            const bool ok = width[i] >= meanWidth && ownGap >= meanGap && margin[i] > 20;
            reliable.push_back(ok);
            if (!ok) continue;
            ++reliableCount;
            reliableGaps += ownGap;
            if (width[i] > 0) reliableWidths += width[i], ++positiveWidths;
        }
        reliableWidth = positiveWidths ? reliableWidths / positiveWidths : 0;
    }
    // The last character uses the gap of the one before it.
    int64_t GapOf(size_t i) const { return i + 1 < gap.size() || i == 0 ? gap[i] : gap[i - 1]; }
};

// The groups of the aspect road: [first, last] index pairs of two or more characters.
std::vector<std::pair<size_t, size_t>> AspectGroups(const Chars& chars, const NameMeasures& m) {
    // The pairs come out ascending and without overlap, because z jumps to the end of each group
    // found; mergeOversegment relies on this order when it copies the characters between groups.
    std::vector<std::pair<size_t, size_t>> groups;
    const size_t n = chars.size();
    for (size_t z = 0; z + 1 < n; ++z) {
        const int64_t w = m.width[z], g = m.gap[z];
        bool narrow = false;
        // A character that touches or overlaps the next one may start a group at any width. With a
        // gap of 1 or 2 it must be narrower than the mean, and with a wider gap also narrower than
        // 31.
        bool start = g < 1;
        if (!start && (g == 1 || g == 2) && w < m.meanWidth) start = narrow = true;
        if (!start && g >= 3 && w < 31 && w < m.meanWidth) start = narrow = true;
        // Only a start by touching can be cancelled here, as the narrow starts already require a
        // width below the mean.
        if (start && m.margin[z] >= 41 && w >= 31 && w >= m.meanWidth) start = false;
        // Width above a height of at least 31 means a width of 32 or more, so this cancels only
        // starts made through a gap of 1 or 2.
        if (start && narrow && m.margin[z] > 20 && m.height[z] >= 31 && w > m.height[z]) start = false;
        if (!start) continue;
        size_t end = z;
        for (size_t a = z + 1; a < n; ++a) {
            const int64_t top = std::min(chars[z].rcChar.top, chars[a].rcChar.top);
            const int64_t bottom = std::max(chars[z].rcChar.bottom, chars[a].rcChar.bottom);
            // Joined width over joined height, the height taken from the first and the newest
            // character. At a height of 40, a joined width of 50 gives 1.25 and is accepted, while
            // 57 gives 1.425 and ends the search at the previous character. The floor of 1 avoids
            // a division by zero.
            const double ratio = static_cast<double>(chars[a].rcChar.right - chars[z].rcChar.left) /
                                 static_cast<double>(std::max<int64_t>(bottom - top, 1));
            if (ratio > 1.4) break;
            end = a;
            // The newest character is already in the group; a gap above 2 behind it only stops
            // further growth.
            if (m.gap[a] > 2 || a + 1 == n) break;
        }
        if (end > z) {
            groups.emplace_back(z, end);
            z = end;
        }
    }
    return groups;
}

// The groups of the width road.
std::vector<std::pair<size_t, size_t>> WidthGroups(const Chars& chars, const NameMeasures& m) {
    std::vector<std::pair<size_t, size_t>> groups;
    const size_t n = chars.size();
    const int64_t W = m.reliableWidth, T = m.reliableGaps;
    const int64_t M = (T + m.meanGap) / 2;
    for (size_t k = 0; k + 1 < n; ++k) {
        if (!(m.width[k] < m.meanWidth && m.gap[k] < M)) continue;
        size_t end = k;
        for (size_t a = k + 1; a < n; ++a) {
            const bool last = a + 1 == n;
            // D is how far the joined width lies from the reliable width W. With W = 40 the
            // tolerance is 6: a joined width of 38 can complete the group, and 47 is too wide, so
            // that character is left out.
            const int64_t D = (chars[a].rcChar.right - chars[k].rcChar.left) - W;
            const int64_t E = last ? 0 : m.gap[a] - T;
            if (D >= -W / 6 && D <= W / 6 && E >= -T / 3 && E <= T / 3) {
                end = a;
                break;
            }
            if (D > W / 6) break;
            // Still too narrow, or the gap behind does not fit: the character is taken
            // provisionally and the search goes on. A group may therefore end here without ever
            // having met the target width.
            end = a;
            if (m.gap[a] > M || last) break;
        }
        if (end > k) {
            groups.emplace_back(k, end);
            k = end;
        }
    }
    return groups;
}

// Reads the union of a group again; false when no reader answers.
bool ReadGroup(const CRecogInfo& info, size_t first, size_t last, _OCR_RESULT& merged, KERNALINDEX& kernel) {
    tagRECT box = info.vecResult[first].rcChar;
    for (size_t i = first + 1; i <= last; ++i) {
        const tagRECT& r = info.vecResult[i].rcChar;
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    // The reader gets a copy whose rectangle at first is replaced by the union, so the caller's
    // characters and rectangles stay intact whether the reading succeeds or not.
    CRecogInfo copy = info;
    std::vector<tagRECT>& rects = copy.locateInfo.vecRect;
    // The rectangle list may be shorter than the character list; without the resize the next write
    // could fall outside it.
    if (rects.size() <= first) rects.resize(first + 1);
    rects[first] = Shifted(box, info.ptOffset, -1);
    kernel = KERNALINDEX{};
    kernel.nKernal = -1;
    merged = _OCR_RESULT{};
    merged.rcChar = rects[first];
    if (CLocateChar().GetCharKernal(copy, static_cast<int>(first), kernel, merged) != 0) return false;
    // The rectangle went in as unit-image coordinates; the character list holds image coordinates,
    // so the offset is added back.
    merged.rcChar = Shifted(merged.rcChar, info.ptOffset, 1);
    return true;
}

// Drops every 一 that is taller than the characters kept before it or lies off the centre line
// of the last kept character (of the next character while none is kept).  A 一 with neither to
// compare with stays.
void StrokeFilter(CRecogInfo& info) {
    const Chars& chars = info.vecResult;
    std::vector<size_t> kept;
    int64_t heights = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        const _OCR_RESULT& r = chars[i];
        if (r.wCandidate[0] == kStroke) {
            const _OCR_RESULT* reference = !kept.empty() ? &chars[kept.back()] : i + 1 < chars.size() ? &chars[i + 1] : nullptr;
            if (reference) {
                const int64_t centre = (reference->rcChar.top + reference->rcChar.bottom) / 2;
                // Compares with the mean height of the kept characters without dividing: three
                // kept with heights totalling 120 let a height of 40 pass (120), while 41 gives
                // 123 and counts as too tall.
                const bool tall = !kept.empty() && Height(r) * static_cast<int64_t>(kept.size()) > heights;
                // The stroke must come within 2 of the centre line. For a reference from 10 to 50
                // the centre is 30, so a stroke starting at 33 or ending at 27 is dropped.
                if (tall || r.rcChar.top > centre + 2 || r.rcChar.bottom < centre - 2) continue;
            }
        }
        kept.push_back(i);
        // A stroke that is kept counts too: it lowers the mean height and becomes the reference
        // for the next one.
        heights += Height(r);
    }
    KeepChars(info, kept);
}

// Mean grey level and variance of a rectangle of an 8-bit image (clipped to it); false when
// nothing of it lies inside.
bool GreyStatistics(const CRawImage& image, const tagRECT& rect, double& mean, double& variance) {
    // On false, mean and variance are not written; postprocessName depends on this, as its zeros
    // then stand.
    if (image.IsEmpty() || image.m_nBitCount != 8) return false;
    const int64_t left = std::max<int64_t>(rect.left, 0), top = std::max<int64_t>(rect.top, 0);
    const int64_t right = std::min<int64_t>(rect.right, image.m_nWidth);
    const int64_t bottom = std::min<int64_t>(rect.bottom, image.m_nHeight);
    if (left >= right || top >= bottom) return false;
    double sum = 0, squares = 0;
    for (int64_t y = top; y < bottom; ++y) {
        const unsigned char* row = image.m_ppRows[y];
        for (int64_t x = left; x < right; ++x) {
            sum += row[x];
            squares += static_cast<double>(row[x]) * row[x];
        }
    }
    const double count = static_cast<double>((right - left) * (bottom - top));
    mean = sum / count;
    // Mean of the squares less the square of the mean; rounding can push an even area slightly
    // below 0, hence the floor.
    variance = std::max(0.0, squares / count - mean * mean);
    return true;
}

}  // namespace

void CDrivingLicenseProcessor::ProcessName(CRURuzuTemplate& tpl, std::vector<COutPutResult>& fields, int index) {
    if (index < 0 || static_cast<size_t>(index) >= fields.size()) return;
    CNameCH().CheckName(fields[index], false);
    // Joining comes before dropping, so that postprocessName takes its averages and its count of
    // the first two characters over joined characters and not over pieces.
    mergeOversegment(tpl, fields, index);
    postprocessName(tpl, fields, index);
}

void CDrivingLicenseProcessor::mergeOversegment(CRURuzuTemplate&, std::vector<COutPutResult>& fields, int index) {
    CRecogUnit* unit = FirstUnit(fields, index);
    if (!unit || unit->recogInfo.vecResult.size() < 3) return;
    CRecogInfo& info = unit->recogInfo;
    const Chars& chars = info.vecResult;
    const NameMeasures measures(chars);
    // With at most one reliable character, the reliable width and gaps would rest on a single
    // sample or none, so the shape of the joined box decides instead.
    const auto groups = measures.reliableCount <= 1 ? AspectGroups(chars, measures) : WidthGroups(chars, measures);

    const bool kernels = info.vecKernalIndex.size() == chars.size();
    Chars rebuilt;
    std::vector<KERNALINDEX> choices;
    // next is the first character not yet copied or merged. For five characters and the group 1 to
    // 2, character 0 is copied, the merged one added, next becomes 3, and the final call copies 3
    // and 4.
    size_t next = 0;
    auto copyUpTo = [&](size_t end) {
        for (; next < end; ++next) {
            rebuilt.push_back(chars[next]);
            if (kernels) choices.push_back(info.vecKernalIndex[next]);
        }
    };
    for (const auto& group : groups) {
        _OCR_RESULT merged;
        KERNALINDEX kernel;
        // next does not move on a failed reading, so a later copyUpTo picks the pieces up in
        // order.
        if (!ReadGroup(info, group.first, group.second, merged, kernel)) continue;  // kept as pieces
        copyUpTo(group.first);
        rebuilt.push_back(merged);
        if (kernels) choices.push_back(kernel);
        next = group.second + 1;
    }
    copyUpTo(chars.size());
    // chars refers to this same list, so all copying from it has to be finished before the swap.
    info.vecResult.swap(rebuilt);
    if (kernels) info.vecKernalIndex.swap(choices);
    // Merging may have left fewer than three characters, so the size is tested again.
    if (info.vecResult.size() >= 3) StrokeFilter(info);
    RebuildRects(info);
}

void CDrivingLicenseProcessor::postprocessName(CRURuzuTemplate&, std::vector<COutPutResult>& fields, int index) {
    CRecogUnit* unit = FirstUnit(fields, index);
    if (!unit || unit->recogInfo.vecResult.size() < 3) return;
    CRecogInfo& info = unit->recogInfo;
    const size_t n = info.vecResult.size();
    std::vector<double> means(n, 0.0), variances(n, 0.0);
    double meanSum = 0, varianceSum = 0;
    for (size_t i = 0; i < n; ++i) {
        GreyStatistics(info.imgWork2, Shifted(info.vecResult[i].rcChar, info.ptOffset, -1), means[i], variances[i]);
        meanSum += means[i];
        varianceSum += variances[i];
    }
    // G is truncated to a whole grey level, so an average below 1 becomes 0 and ends the method
    // before the divisions by G and V.
    const int G = static_cast<int>(meanSum / static_cast<double>(n));
    const double V = varianceSum / static_cast<double>(n);
    if (G <= 0 || V <= 0) return;  // no grey image to judge by
    std::vector<size_t> kept;
    for (size_t i = 0; i < n; ++i) {
        const _OCR_RESULT& r = info.vecResult[i];
        // Faint means lighter than the average by more than 5 percent: with G = 200 a mean of 211
        // is faint. With V = 1000 a variance of 540 is flat. A third distance of 0 never counts as
        // uncertain.
        const bool faint = (means[i] - G) / G > 0.05;
        const bool flat = variances[i] / V < 0.55;
        const bool uncertain = r.wDistance[2] != 0 && Margin(r, 2) < 10;
        // All three signs are needed together, and the first two characters stay whatever their
        // values.
        if (i >= 2 && faint && flat && uncertain) continue;
        kept.push_back(i);
    }
    KeepChars(info, kept);
    RebuildRects(info);
}

void CDrivingLicenseProcessor::ProcessClass(CRURuzuTemplate&, std::vector<COutPutResult>& fields, int index) {
    CRecogUnit* unit = FirstUnit(fields, index);
    if (!unit) return;
    CRecogInfo& info = unit->recogInfo;
    auto inAlphabet = [](uint16_t c) { return c != 0 && kClassAlphabet.find(static_cast<wchar_t>(c)) != std::wstring::npos; };

    std::vector<size_t> kept;
    for (size_t i = 0; i < info.vecResult.size(); ++i) {
        _OCR_RESULT& r = info.vecResult[i];
        // The loop ends once the first code is in the alphabet. Candidates 8, B, 3 become B, B, 3:
        // the code is copied, not exchanged, and the distances stay.
        for (int k = 1; k <= 4 && !inAlphabet(r.wCandidate[0]); ++k)
            if (inAlphabet(r.wCandidate[k])) r.wCandidate[0] = r.wCandidate[k];
        if (inAlphabet(r.wCandidate[0])) kept.push_back(i);
    }
    // Filtering before pairing closes the gaps left by foreign characters, so a letter and a digit
    // with a dropped character between them can still form a pair.
    KeepChars(info, kept);

    // The valid classes: A1-A3, B1-B2, C1-C5 as pairs, D, E and F alone.
    auto pairs = [](wchar_t letter, wchar_t digit) {
        return (letter == L'A' && digit >= L'1' && digit <= L'3') || (letter == L'B' && digit >= L'1' && digit <= L'2') ||
               (letter == L'C' && digit >= L'1' && digit <= L'5');
    };
    kept.clear();
    const Chars& chars = info.vecResult;
    for (size_t i = 0; i < chars.size(); ++i) {
        const wchar_t c = static_cast<wchar_t>(chars[i].wCandidate[0]);
        // The pair is tested first and its digit skipped with ++i. "AB1D2E" gives "B1DE": A has no
        // digit behind it, and the 2 after D belongs to no pair.
        if (i + 1 < chars.size() && pairs(c, static_cast<wchar_t>(chars[i + 1].wCandidate[0]))) {
            kept.push_back(i);
            kept.push_back(++i);
        } else if (c == L'D' || c == L'E' || c == L'F') {
            kept.push_back(i);
        }
    }
    KeepChars(info, kept);
}

void CDrivingLicenseProcessor::resizeGrayImage(const CRawImage& src, CRawImage& dst) {
    CMRZ_O_0_Processor::resizeGrayImage(src, dst);
}

}  // namespace libRURuzuKernal
