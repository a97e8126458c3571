// Letters of a zone's names read as near ties (see ZoneNameTies.h).
#include "frontend/zone/ZoneNameTies.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/zone/ZoneDigitHeights.h"
#include "frontend/zone/ZoneFootBars.h"
#include "frontend/zone/ZoneInk.h"
#include "frontend/zone/ZoneParameters.h"
#include "frontend/zone/ZoneRoad.h"
#include "kernel/dictionaries/MRZCheckDigit.h"
#include "kernel/engines/HollowStrokes.h"
#include "kernel/flow/FixedPitch.h"
#include "kernel/flow/Recog.h"

namespace frontend {

namespace {

using libRURuzuKernal::CRecogInfo;

bool IsZoneLetter(uint16_t c) { return c >= 'A' && c <= 'Z'; }

// The kernel that read character i of an item (the item's only one when none was recorded); -1
// when there is none or it reads the one-bit image, which the darkened grey does not reach.
int GreyKernel(const CRecogInfo& item, size_t i) {
    int k = i < item.vecKernalIndex.size() ? item.vecKernalIndex[i].nKernal : -1;
    if (k < 0 && item.vecKernal.size() == 1) k = 0;
    if (k < 0 || static_cast<size_t>(k) >= item.vecKernal.size()) return -1;
    return item.vecKernal[static_cast<size_t>(k)].nRecogImgeType == 1 ? -1 : k;
}

// The ties of one unit's item, its characters standing from `at` on in the line's text, settled
// (SettleNameTies); the positions changed are added to changed.  The darkened copy of the item's
// grey is made at its first tie.
void SettleUnitTies(CRecogInfo& item, size_t at, size_t first, int64_t pitch, CStdStr<wchar_t>& text,
                    std::vector<size_t>& changed) {
    if (item.locateInfo.vecRect.size() != item.vecResult.size() || item.imgWork2.IsEmpty()) return;
    std::optional<CRecogInfo> darkened;
    libRURuzuKernal::CRecog recog;
    for (size_t j = 0; j < item.vecResult.size(); ++j) {
        _OCR_RESULT& r = item.vecResult[j];
        const size_t p = at + j;
        if (p < first || !NamesTie(r) || text[p] != static_cast<wchar_t>(r.wCandidate[0])) continue;
        // A glyph boxed narrower than half the pitch (an I) is stretched by the recogniser to the
        // width of the letters it ties with (a Z, a T): darker strokes only make that stretch
        // look more like them.
        const tagRECT& box = item.locateInfo.vecRect[j];
        int kernel = GreyKernel(item, j);
        if (kernel < 0 || 2 * (box.right - box.left) < pitch) continue;
        if (!darkened) {
            // Levelled first where a glyph stands across a shade's edge: darkened, the shaded
            // paper would read as strokes (an R's leg under a P).
            darkened.emplace(item);
            LevelGlyphRows(darkened->imgWork2, item.locateInfo.vecRect, pitch);
            DarkenFaintStrokes(darkened->imgWork2);
        }
        int index = static_cast<int>(j);
        _OCR_RESULT again{};
        if (recog.RecogChar(*darkened, index, kernel, again) != 0 || !SecondLookSettles(r, again)) continue;
        std::swap(r.wCandidate[0], r.wCandidate[1]);
        std::swap(r.wDistance[0], r.wDistance[1]);
        text[p] = static_cast<wchar_t>(r.wCandidate[0]);
        changed.push_back(p);
    }
}

// The pitch of a zone line's boxes in its items' greys: the middle step between neighbouring
// boxes' centres within an item (0 with none).
int64_t BoxPitch(const libRURuzuKernal::COutPutResult& line) {
    std::vector<int64_t> steps;
    for (const libRURuzuKernal::CRecogUnit& unit : line.vecFieldUnit) {
        const std::vector<tagRECT>& boxes = unit.recogInfo.locateInfo.vecRect;
        for (size_t i = 1; i < boxes.size(); ++i)
            steps.push_back((boxes[i].left + boxes[i].right - boxes[i - 1].left - boxes[i - 1].right) / 2);
    }
    if (steps.empty()) return 0;
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2), steps.end());
    return steps[steps.size() / 2];
}

// The texts of the zone lines (the first `count` of lines).
std::vector<std::wstring> ZoneTexts(const std::vector<libRURuzuKernal::COutPutResult>& lines, size_t count) {
    std::vector<std::wstring> texts;
    for (size_t i = 0; i < count && i < lines.size(); ++i) texts.emplace_back(lines[i].strResult.c_str());
    return texts;
}

// How many of the check digits of the zone lines agree; -1 for lines of no layout.
int AgreeingOf(const std::vector<libRURuzuKernal::COutPutResult>& lines, size_t count) {
    return libRURuzuKernal::mrz::AgreeingChecks(ZoneTexts(lines, count));
}

// What a look at a glyph may take: a letter, a filler, or any character the layout prints at its
// place (PrintedThere).
enum class Takes { kLetter, kFiller, kPrinted };

// Whether the layout prints c at position p of line l of the zone's texts (KindOfPlace): a
// number or optional data letters, digits and fillers; a date or a check digit digits and fillers
// (a date's unknown parts); a code, the names or the sex letters and fillers.
bool PrintedThere(const std::vector<std::wstring>& texts, size_t l, size_t p, wchar_t c) {
    const bool digit = c >= L'0' && c <= L'9', letter = IsZoneLetter(c);
    if (!digit && !letter && c != L'<') return false;
    switch (KindOfPlace(texts, l, p)) {
        case PlaceKind::Mixed: return true;
        case PlaceKind::Digits: return !letter;
        case PlaceKind::Letters: return !digit;
    }
    return false;
}

// Whether a check digit covers position p of line l of the zone's lines.
bool CoveredByChecks(const std::vector<libRURuzuKernal::COutPutResult>& lines, size_t count, size_t l, size_t p) {
    return libRURuzuKernal::mrz::CheckDigitsCover(ZoneTexts(lines, count), l, p);
}

// Whether two check digits or more cover position p of line l of the zone's lines (a field's own
// and the composite) and none of them agrees: a character read there however surely may be the
// one misread, and a look at it is taken only where they tell it (a visa's field, which one check
// digit alone covers, agrees by chance one time in ten, and another of its fields may agree as
// misread: the zone would be handed over as checked with a number not printed).
bool UnderFailingChecks(const std::vector<libRURuzuKernal::COutPutResult>& lines, size_t count, size_t l, size_t p) {
    const std::vector<std::wstring> texts = ZoneTexts(lines, count);
    return libRURuzuKernal::mrz::ChecksCovering(texts, l, p) >= 2 && !libRURuzuKernal::mrz::AgreeingCheckCovers(texts, l, p);
}

// The box round a narrow glyph's strokes (StrokeBox) in the grey between its neighbours' boxes,
// at most nine twentieths of the pitch either side of its centre; the box itself where the
// strokes reach no farther.
tagRECT NarrowGlyphStrokes(const CRecogInfo& item, size_t j, int64_t pitch) {
    const std::vector<tagRECT>& boxes = item.locateInfo.vecRect;
    const tagRECT& box = boxes[j];
    const int64_t centre = (box.left + box.right) / 2;
    tagRECT window{centre - pitch * 9 / 20, box.top, centre + pitch * 9 / 20 + 1, box.bottom};
    if (j > 0) window.left = std::max<int64_t>(window.left, boxes[j - 1].right);
    if (j + 1 < boxes.size()) window.right = std::min<int64_t>(window.right, boxes[j + 1].left);
    if (window.left > box.left || window.right < box.right) return box;
    const tagRECT strokes = StrokeBox(item.imgWork2, window, pitch);
    tagRECT out = box;
    out.left = std::min(box.left, strokes.left);
    out.right = std::max(box.right, strokes.right);
    return out;
}

// The narrow letters of one unit's item, its characters standing from `at` on in the line's text,
// read again boxed to their strokes (SettleNarrowLetters).
void SettleUnitNarrowLetters(CRecogInfo& item, size_t at, size_t first, int64_t pitch, CStdStr<wchar_t>& text,
                             std::vector<size_t>& changed) {
    if (item.locateInfo.vecRect.size() != item.vecResult.size() || item.imgWork2.IsEmpty()) return;
    libRURuzuKernal::CRecog recog;
    for (size_t j = 0; j < item.vecResult.size(); ++j) {
        _OCR_RESULT& r = item.vecResult[j];
        const size_t p = at + j;
        const tagRECT box = item.locateInfo.vecRect[j];
        if (p < first || r.wCandidate[0] != 'I' || text[p] != L'I' || 2 * (box.right - box.left) >= pitch) continue;
        const int kernel = GreyKernel(item, j);
        const tagRECT strokes = NarrowGlyphStrokes(item, j, pitch);
        const double reach = static_cast<double>((box.left - strokes.left) + (strokes.right - box.right));
        if (kernel < 0 || reach < kZoneRoad.narrowStrokesReach * static_cast<double>(pitch)) continue;
        item.locateInfo.vecRect[j] = strokes;
        int index = static_cast<int>(j), k = kernel;
        _OCR_RESULT look{};
        const int read = recog.RecogChar(item, index, k, look);
        item.locateInfo.vecRect[j] = box;
        if (read != 0 || !IsZoneLetter(look.wCandidate[0]) || look.wCandidate[0] == 'I' ||
            look.wDistance[0] > kZoneRoad.unsureGlyph)
            continue;
        look.rcChar = r.rcChar;
        r = look;
        text[p] = static_cast<wchar_t>(r.wCandidate[0]);
        changed.push_back(p);
    }
}

}  // namespace

std::vector<size_t> SettleNarrowLetters(libRURuzuKernal::COutPutResult& names, size_t first) {
    std::vector<size_t> changed;
    size_t characters = 0;
    for (const libRURuzuKernal::CRecogUnit& unit : names.vecFieldUnit) characters += unit.recogInfo.vecResult.size();
    if (characters != names.strResult.size()) return changed;
    const int64_t pitch = BoxPitch(names);
    if (pitch < 4) return changed;
    size_t at = 0;
    for (libRURuzuKernal::CRecogUnit& unit : names.vecFieldUnit) {
        SettleUnitNarrowLetters(unit.recogInfo, at, first, pitch, names.strResult, changed);
        at += unit.recogInfo.vecResult.size();
    }
    return changed;
}

namespace {

// The ink of a glyph's box (StrokeBox) summed into its columns' and its rows' strongest: each
// pixel's darkness below the paper beside it.  False where the box cannot be measured (an image
// not of 8 bits, a pitch under 4, a box narrower than 4 pixels or of no rows in the image) or
// holds no ink; x0 and y0 the first column and row measured.
struct BoxInk {
    int64_t x0 = 0, y0 = 0;
    std::vector<int> columns, rows;
    int strongest = 0;
};
bool InkOfBox(const CRawImage& grey, const tagRECT& box, int64_t pitch, BoxInk& out) {
    if (grey.IsEmpty() || grey.m_nBitCount != 8 || pitch < 4) return false;
    const int64_t x0 = std::max<int64_t>(0, box.left), x1 = std::min<int64_t>(grey.m_nWidth, box.right);
    const int64_t y0 = std::max<int64_t>(0, box.top), y1 = std::min<int64_t>(grey.m_nHeight, box.bottom);
    if (x1 - x0 < 4 || y1 <= y0) return false;
    const int64_t reach = std::max<int64_t>(2, pitch / 3);
    out.x0 = x0;
    out.y0 = y0;
    out.columns.assign(static_cast<size_t>(x1 - x0), 0);
    out.rows.assign(static_cast<size_t>(y1 - y0), 0);
    for (int64_t y = y0; y < y1; ++y) {
        for (int64_t x = x0; x < x1; ++x) {
            const int ink = InkAt(grey, x, y, reach);
            int& column = out.columns[static_cast<size_t>(x - x0)];
            column = std::max(column, ink);
            int& across = out.rows[static_cast<size_t>(y - y0)];
            across = std::max(across, ink);
        }
    }
    out.strongest = *std::max_element(out.columns.begin(), out.columns.end());
    return out.strongest > 0;
}

// The first and one past the last of `ink`'s entries from which on, and up to which, an entry holds
// a quarter of `strongest` at least (at least one entry kept).
std::pair<size_t, size_t> HoldingInk(const std::vector<int>& ink, int strongest) {
    size_t first = 0, end = ink.size();
    while (first + 1 < end && 4 * ink[first] < strongest) ++first;
    while (end > first + 1 && 4 * ink[end - 1] < strongest) --end;
    return {first, end};
}

}  // namespace

tagRECT StrokeBox(const CRawImage& grey, const tagRECT& box, int64_t pitch) {
    BoxInk ink;
    if (!InkOfBox(grey, box, pitch, ink)) return box;
    const auto [first, end] = HoldingInk(ink.columns, ink.strongest);
    tagRECT out = box;
    out.left = ink.x0 + static_cast<int64_t>(first);
    out.right = ink.x0 + static_cast<int64_t>(end);
    return out;
}

tagRECT StrokeRows(const CRawImage& grey, const tagRECT& box, int64_t pitch) {
    BoxInk ink;
    if (!InkOfBox(grey, box, pitch, ink)) return box;
    const auto [first, end] = HoldingInk(ink.rows, ink.strongest);
    tagRECT out = box;
    out.top = ink.y0 + static_cast<int64_t>(first);
    out.bottom = ink.y0 + static_cast<int64_t>(end);
    return out;
}

namespace {

// Glyph j of `item`, character p of zone line l (lines, the first `count` of the zone), read again
// in `box` by `kernel` (through `recog`): taken where it reads a character `what` admits other than the first
// reading, a fifth nearer, and the zone's check digits agree as often; one a check digit covers
// only where more of them then agree (a field that agrees as read keeps its characters, and one
// that fails changes only where it then agrees).  `agreeing` is the zone's count of agreeing check
// digits, and follows a change.  The look is read in `readIn` where given (a copy of the item whose
// grey was made otherwise), and taken into the item.
bool TakesLook(libRURuzuKernal::CRecog& recog, std::vector<libRURuzuKernal::COutPutResult>& lines, size_t count, size_t l,
               size_t p, CRecogInfo& item, size_t j, int kernel, const tagRECT& box, Takes what, int& agreeing,
               CRecogInfo* readIn = nullptr) {
    _OCR_RESULT& r = item.vecResult[j];
    // Read in the item itself, its box brought in for the look alone.
    CRecogInfo& source = readIn ? *readIn : item;
    const tagRECT read = source.locateInfo.vecRect[j];
    source.locateInfo.vecRect[j] = box;
    int index = static_cast<int>(j), k = kernel;
    _OCR_RESULT look{};
    const int answer = recog.RecogChar(source, index, k, look);
    source.locateInfo.vecRect[j] = read;
    const wchar_t c = static_cast<wchar_t>(look.wCandidate[0]);
    const bool kind = what == Takes::kFiller   ? c == L'<'
                      : what == Takes::kLetter ? IsZoneLetter(c)
                                               : PrintedThere(ZoneTexts(lines, count), l, p, c);
    if (answer != 0 || !kind || look.wCandidate[0] == r.wCandidate[0] ||
        5 * static_cast<int>(look.wDistance[0]) > 4 * static_cast<int>(r.wDistance[0]))
        return false;
    CStdStr<wchar_t>& text = lines[l].strResult;
    const wchar_t before = text[p];
    text[p] = c;
    const int now = AgreeingOf(lines, count);
    if (now < agreeing || (now == agreeing && CoveredByChecks(lines, count, l, p))) {
        text[p] = before;
        return false;
    }
    agreeing = now;
    look.rcChar = r.rcChar;
    r = look;
    return true;
}

// The ink of an item's grey, each pixel's darkness below the paper beside it (InkOf, within a third
// of the pitch), and its strongest but the strongest 3 % (at least 8); no ink for a grey that is
// empty or not of 8 bits.
struct ItemInk {
    std::vector<float> ink;
    float strongest = 0;
};

ItemInk InkOfItem(const CRecogInfo& item, int64_t pitch) {
    ItemInk out;
    if (item.imgWork2.IsEmpty() || item.imgWork2.m_nBitCount != 8) return out;
    out.ink = InkOf(item.imgWork2, std::max<int64_t>(2, pitch / 3)).ink;
    if (out.ink.empty()) return out;
    std::vector<float> sorted = out.ink;
    const auto at = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() * 97 / 100);
    std::nth_element(sorted.begin(), at, sorted.end());
    out.strongest = std::max(8.0f, *at);
    return out;
}

// A copy of an item whose grey holds only its ink (InkOfItem), the strongest near black on white
// paper.  A glare, a shade's edge or a sharpening's bright rim about the strokes, which the
// recogniser reads as the glyph's own, are left out.  With blackAt under 1, ink of that share of
// the strongest is already near black, and fainter ink darker in proportion: a thin stroke a blur
// left pale (a Q's tail in light print) then weighs as its glyph's other strokes.
CRecogInfo InkOnlyItem(const CRecogInfo& item, const ItemInk& ink, float blackAt) {
    CRecogInfo out = item;
    CRawImage& grey = out.imgWork2;
    const size_t w = static_cast<size_t>(grey.m_nWidth);
    if (ink.ink.size() != w * static_cast<size_t>(grey.m_nHeight) || ink.ink.empty()) return out;
    const int strongest = static_cast<int>(ink.strongest * blackAt);
    for (int64_t y = 0; y < grey.m_nHeight; ++y)
        for (int64_t x = 0; x < grey.m_nWidth; ++x) {
            const int dark = static_cast<int>(ink.ink[static_cast<size_t>(y) * w + static_cast<size_t>(x)]);
            grey.m_ppRows[y][x] = static_cast<unsigned char>(std::max(0, 255 - dark * 230 / strongest));
        }
    return out;
}

// Ink at half the item's strongest drawn black, in the look at full weight.
constexpr float kHalfTheStrongest = 0.5f;

// The characters of one unit's item of zone line l, standing from `at` on in the line's text, read
// unsurely, settled by their looks (SettleUnsureLetters); the places changed are added to changed.
void SettleItemUnsure(std::vector<libRURuzuKernal::COutPutResult>& lines, size_t count, size_t l, size_t at,
                      CRecogInfo& item, int64_t pitch, int& agreeing, std::vector<std::pair<size_t, size_t>>& changed) {
    const CStdStr<wchar_t>& text = lines[l].strResult;
    libRURuzuKernal::CRecog recog;
    // The item's boxes kept to its glyph rows, measured at its first character read unsurely, and
    // its short boxes reaching over them, at its first letter or digit.
    std::optional<std::vector<tagRECT>> tallKept, shortRows;
    // The item read on its ink alone, and on its ink drawn at full weight from half its strongest,
    // each made at the first character read unsurely that reaches it, of the item's ink found once.
    std::optional<ItemInk> ink;
    std::optional<CRecogInfo> inkOnly, fullWeight;
    const auto inkLook = [&](std::optional<CRecogInfo>& look, float blackAt) -> CRecogInfo& {
        if (!ink) ink.emplace(InkOfItem(item, pitch));
        if (!look) look.emplace(InkOnlyItem(item, *ink, blackAt));
        return *look;
    };
    for (size_t j = 0; j < item.vecResult.size(); ++j) {
        const _OCR_RESULT& r = item.vecResult[j];
        const size_t p = at + j;
        if (text[p] != static_cast<wchar_t>(r.wCandidate[0])) continue;
        // A letter or digit boxed short of the line's glyphs, read however surely, is part of its
        // glyph: read again over the line's rows, it may read what the place prints.
        if (r.wCandidate[0] != L'<') {
            if (!shortRows) shortRows = libRURuzuKernal::fixedpitch::ShortBoxesToLineRows(item.imgWork3, item.locateInfo.vecRect);
            const tagRECT rows = (*shortRows)[j];
            const int kernel = GreyKernel(item, j);
            if (rows.right > rows.left && kernel >= 0 &&
                TakesLook(recog, lines, count, l, p, item, j, kernel, rows, Takes::kPrinted, agreeing)) {
                changed.emplace_back(l, p);
                continue;
            }
        }
        if (r.wDistance[0] <= kZoneRoad.unsureGlyph && !UnderFailingChecks(lines, count, l, p)) continue;
        const tagRECT box = item.locateInfo.vecRect[j];
        if (!tallKept) tallKept = libRURuzuKernal::fixedpitch::TallBoxesKeptToLine(item.imgWork3, item.locateInfo.vecRect);
        const tagRECT rows = (*tallKept)[j];
        const bool tall = rows.right > rows.left, letter = IsZoneLetter(r.wCandidate[0]);
        const int kernel = GreyKernel(item, j);
        if (kernel < 0) continue;
        const auto takes = [&](const tagRECT& look, Takes what) {
            return TakesLook(recog, lines, count, l, p, item, j, kernel, look, what, agreeing);
        };
        // Kept to the line's rows, the look may read what the place prints; brought in along the
        // line, a letter; brought in at its top and foot, only a filler.  Read on its ink alone,
        // then on its ink at full weight, then with its holes left unfilled or filled where dim,
        // what the place prints.
        bool settled = tall && takes(rows, Takes::kPrinted);
        if (!settled && letter) {
            const tagRECT along = StrokeBox(item.imgWork2, box, pitch);
            const tagRECT across = StrokeRows(item.imgWork2, box, pitch);
            settled = ((along.left - box.left) + (box.right - along.right) >= 2 && takes(along, Takes::kLetter)) ||
                      ((across.top - box.top) + (box.bottom - across.bottom) >= 2 && takes(across, Takes::kFiller));
        }
        const auto onInk = [&](std::optional<CRecogInfo>& look, float blackAt) {
            return TakesLook(recog, lines, count, l, p, item, j, kernel, box, Takes::kPrinted, agreeing,
                             &inkLook(look, blackAt));
        };
        // Read with its holes filled otherwise: left (a light Q's counter, cut by its tail into a
        // thin ringed band, is no embossed stroke's highlight), or filled where dim (an embossed
        // M's highlights the lens dimmed to mid-grey).
        const auto filled = [&](libRURuzuKernal::HollowFill fill) {
            const libRURuzuKernal::HollowStrokesScope scope(fill);
            return takes(box, Takes::kPrinted);
        };
        settled = settled || onInk(inkOnly, 1.0f) || onInk(fullWeight, kHalfTheStrongest) ||
                  filled(libRURuzuKernal::HollowFill::kLeft) || filled(libRURuzuKernal::HollowFill::kDim);
        if (settled) changed.emplace_back(l, p);
    }
}

}  // namespace

std::vector<std::pair<size_t, size_t>> SettleUnsureLetters(std::vector<libRURuzuKernal::COutPutResult>& lines,
                                                           size_t count) {
    std::vector<std::pair<size_t, size_t>> changed;
    int agreeing = AgreeingOf(lines, count);
    if (agreeing < 0) return changed;
    for (size_t l = 0; l < count && l < lines.size(); ++l) {
        libRURuzuKernal::COutPutResult& line = lines[l];
        size_t characters = 0;
        for (const libRURuzuKernal::CRecogUnit& unit : line.vecFieldUnit) characters += unit.recogInfo.vecResult.size();
        if (characters != line.strResult.size()) continue;
        const int64_t pitch = BoxPitch(line);
        size_t at = 0;
        for (libRURuzuKernal::CRecogUnit& unit : line.vecFieldUnit) {
            CRecogInfo& item = unit.recogInfo;
            const size_t n = item.vecResult.size();
            if (item.locateInfo.vecRect.size() == n && !item.imgWork2.IsEmpty())
                SettleItemUnsure(lines, count, l, at, item, pitch, agreeing, changed);
            at += n;
        }
    }
    return changed;
}

bool SecondLookSettles(const _OCR_RESULT& tie, const _OCR_RESULT& again) {
    if (again.wCandidate[0] != tie.wCandidate[1]) return false;
    for (int k = 1; k < 10 && again.wCandidate[k] != 0; ++k)
        if (again.wCandidate[k] == tie.wCandidate[0])
            return 10 * static_cast<int>(again.wDistance[k]) >= 11 * static_cast<int>(again.wDistance[0]);
    return true;
}

bool NamesTie(const _OCR_RESULT& r) {
    return IsZoneLetter(r.wCandidate[0]) && IsZoneLetter(r.wCandidate[1]) &&
           5 * static_cast<int>(r.wDistance[1]) <= 6 * static_cast<int>(r.wDistance[0]);
}

std::vector<size_t> SettleNameTies(libRURuzuKernal::COutPutResult& names, size_t first) {
    std::vector<size_t> changed;
    std::vector<_OCR_RESULT*> chars;
    for (libRURuzuKernal::CRecogUnit& unit : names.vecFieldUnit)
        for (_OCR_RESULT& r : unit.recogInfo.vecResult) chars.push_back(&r);
    if (chars.size() != names.strResult.size()) return changed;
    const int64_t pitch = ZoneCharPitch(chars, first);
    size_t at = 0;
    for (libRURuzuKernal::CRecogUnit& unit : names.vecFieldUnit) {
        SettleUnitTies(unit.recogInfo, at, first, pitch, names.strResult, changed);
        at += unit.recogInfo.vecResult.size();
    }
    return changed;
}

std::vector<std::pair<size_t, size_t>> SettleUnsureByOtherReading(std::vector<libRURuzuKernal::COutPutResult>& kept,
                                                                   const std::vector<libRURuzuKernal::COutPutResult>& other,
                                                                   size_t count) {
    std::vector<std::pair<size_t, size_t>> changed;
    if (kept.size() < count || other.size() < count) return changed;
    int agreeing = AgreeingOf(kept, count);
    if (agreeing < 0) return changed;
    for (size_t l = 0; l < count; ++l) {
        std::vector<_OCR_RESULT*> first;
        for (libRURuzuKernal::CRecogUnit& unit : kept[l].vecFieldUnit)
            for (_OCR_RESULT& r : unit.recogInfo.vecResult) first.push_back(&r);
        std::vector<const _OCR_RESULT*> second;
        for (const libRURuzuKernal::CRecogUnit& unit : other[l].vecFieldUnit)
            for (const _OCR_RESULT& r : unit.recogInfo.vecResult) second.push_back(&r);
        CStdStr<wchar_t>& text = kept[l].strResult;
        if (first.size() != text.size() || second.size() != first.size() || other[l].strResult.size() != first.size())
            continue;
        const int64_t pitch = BoxPitch(kept[l]);
        for (size_t p = 0; p < first.size(); ++p) {
            _OCR_RESULT& r = *first[p];
            const _OCR_RESULT& again = *second[p];
            const wchar_t c = static_cast<wchar_t>(again.wCandidate[0]);
            if (text[p] != static_cast<wchar_t>(r.wCandidate[0]) || r.wDistance[0] <= kZoneRoad.unsureGlyph || c == 0 ||
                c == text[p] || 5 * static_cast<int>(again.wDistance[0]) > 4 * static_cast<int>(r.wDistance[0]))
                continue;
            // The same glyph: its box's middle within a third of the pitch of the other's.
            const int64_t shift = (r.rcChar.left + r.rcChar.right) / 2 - (again.rcChar.left + again.rcChar.right) / 2;
            if (3 * std::abs(shift) > pitch || !PrintedThere(ZoneTexts(kept, count), l, p, c)) continue;
            const wchar_t before = text[p];
            text[p] = c;
            const int now = AgreeingOf(kept, count);
            if (now < agreeing || (now == agreeing && CoveredByChecks(kept, count, l, p))) {
                text[p] = before;
                continue;
            }
            agreeing = now;
            const tagRECT box = r.rcChar;
            r = again;
            r.rcChar = box;
            changed.emplace_back(l, p);
        }
    }
    return changed;
}

}  // namespace frontend
