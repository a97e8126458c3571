// CAddress::CheckAddress and its steps: unit filtering, wide-character splitting, the special
// substitutions, alignment with the best path of the province tree, punctuation repairs; and
// CheckDriveAddress, the plate-province key of the last corrected address.
//
// Scores are those of CTextMatch::MatchChars: 100 per paired character.  A character's margin is
// (int)((1 - d0 / d1) x 100) of its first two distances when d1 is non-zero and above d0.
#include <algorithm>
#include <string>

#include "foundation/text/Gb2unicode.h"
#include "kernel/dictionaries/Address.h"
#include "kernel/dictionaries/CharacterRecords.h"
#include "kernel/flow/LocateChar.h"

namespace libRURuzuKernal {

namespace {

constexpr wchar_t kProvinceMark = 0x7701;  // 省
constexpr wchar_t kCityMark = 0x5E02;      // 市
constexpr wchar_t kCountyMark = 0x53BF;    // 县
constexpr wchar_t kDistrictMark = 0x533A;  // 区
// Compared with nMainType of a unit's first kernel choice. Such a unit is not dropped for its
// position, and when it leads the field the alignment with the province tree is skipped.
constexpr int kDeepLearningKernel = 5;
// These names carry no 省, so the searches for a province mark miss them and they are looked up by
// name instead.
const wchar_t* const kAutonomousRegions[] = {L"西藏", L"新疆", L"广西", L"宁夏", L"内蒙古"};
// Characters that commonly follow a building, floor or room number; CheckAlphanumericChar takes
// them as the end of a number.
const std::wstring kAddressSuffixes = L"号幢室户栋单房排楼弄组门段层委纰队区座巷街之社届";

using Chars = std::vector<_OCR_RESULT>;

// Returns a reference, so assigning to Code(r) rewrites the character's current reading.
uint16_t& Code(_OCR_RESULT& r) { return r.wCandidate[0]; }
bool IsChinese(uint16_t c) { return c >= 0x4E00 && c <= 0x9FA5; }
bool IsSuffix(uint16_t c) { return c != 0 && kAddressSuffixes.find(static_cast<wchar_t>(c)) != std::wstring::npos; }

// Must hold before Margin is called: it rules out a zero divisor and a margin that is zero or
// negative before truncation.
bool HasMargin(const _OCR_RESULT& r) { return r.wDistance[1] != 0 && r.wDistance[1] > r.wDistance[0]; }
// Distances 600 and 800 give (1 - 0.75) x 100 = 25; the further the second distance lies above the
// first, the surer the reading.
int Margin(const _OCR_RESULT& r) {
    return static_cast<int>((1.0 - double(r.wDistance[0]) / double(r.wDistance[1])) * 100.0);
}
// A margin below the limit, counting a character without a margin as below it.
bool MarginBelow(const _OCR_RESULT& r, int limit) { return !HasMargin(r) || Margin(r) < limit; }

// One element per character, so position i of the text is position i of the list. The matching
// code relies on this when it writes back through match rows.
CWideChars Text(const Chars& chars) {
    CWideChars text;
    for (const _OCR_RESULT& r : chars) text.push_back(static_cast<wchar_t>(r.wCandidate[0]));
    return text;
}

CWideChars Join(const CWideChars& a, const CWideChars& b) {
    CWideChars out(a);
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// At least 1, because callers divide scores by it; an empty name then scores 0 / 1 = 0 and fails
// the percentage tests.
int Length(const CWideChars& v) { return std::max(static_cast<int>(v.size()), 1); }

// First and last paired rows of a match list: false when nothing is paired.
bool PairedSpan(const std::vector<CMatch>& match, int& first, int& last) {
    // Rows are positions in the first text given to MatchChars and nMatchIndex is the column in
    // the second, negative when unpaired. Both ends stay -1 when nothing is paired.
    first = last = -1;
    for (int i = 0; i < static_cast<int>(match.size()); ++i) {
        if (match[i].nMatchIndex < 0) continue;
        if (first < 0) first = i;
        last = i;
    }
    return first >= 0;
}

// Paired at the same positions at both ends of the alignment (the name starts the rest).
bool Anchored(const std::vector<CMatch>& match) {
    int first, last;
    if (!PairedSpan(match, first, last)) return false;
    // Just the two ends are compared. Pairs 0-0 and 2-1 fail, because a character was skipped
    // between them and the last row no longer equals its column.
    return match[first].nMatchIndex == first && match[last].nMatchIndex == last;
}

bool Contains(const CWideChars& text, const std::wstring& part) {
    // An empty part is refused first, since std::search would report it as found at the start of a
    // non-empty text.
    return !part.empty() && std::search(text.begin(), text.end(), part.begin(), part.end()) != text.end();
}

int MeanMargin(const Chars& chars, bool& any) {
    int sum = 0, count = 0;
    for (const _OCR_RESULT& r : chars) {
        // Characters without a margin are left out of the mean instead of counting as 0: margins
        // 25 and 40 beside one without give 65 / 2 = 32. The flag any tells a mean of 0 from
        // having nothing to average.
        if (!HasMargin(r)) continue;
        sum += Margin(r);
        ++count;
    }
    any = count > 0;
    return any ? sum / count : 0;
}

bool ReadByDeepLearning(const CRecogUnit& unit) {
    const CRecogInfo& info = unit.recogInfo;
    return !info.vecKernal.empty() && !info.vecKernalIndex.empty() &&
           info.vecKernalIndex[0].nMainType == kDeepLearningKernel;
}

// Every path of a pruned tree from a province to its deepest level, in tree order.
std::vector<CWideChars> CandidatePaths(const std::vector<CGroupAddress>& tree) {
    // A path ends at the level that has no children, so a province with cities is not listed by
    // itself. The names are joined without separators, ready to be matched against the address
    // text.
    std::vector<CWideChars> paths;
    for (const CGroupAddress& p : tree) {
        if (p.m_vecSecond.empty()) paths.push_back(p.m_vecName);
        for (const CSecondAddress& c : p.m_vecSecond) {
            const CWideChars pc = Join(p.m_vecName, c.m_vecName);
            if (c.m_vecThird.empty()) paths.push_back(pc);
            for (const CThirdAddress& t : c.m_vecThird) {
                const CWideChars pct = Join(pc, t.m_vecName);
                if (t.m_vecFourth.empty()) paths.push_back(pct);
                for (const CWideChars& f : t.m_vecFourth) paths.push_back(Join(pct, f));
            }
        }
    }
    return paths;
}

// Keeps the best-scoring items: a strictly better score empties the selection.
template <class T>
void KeepBest(std::vector<T>& kept, int& best, int score, T item) {
    // Callers start best at 0, so an item scoring 0 is still kept while nothing better has come.
    // Equal scores pile up in the order they are met.
    if (score > best) {
        kept.clear();
        best = score;
    }
    if (score == best) kept.push_back(std::move(item));
}

}  // namespace

int CAddress::CheckAddress(COutPutResult& field, const CStdStr<wchar_t>& provincePath,
                           const CStdStr<wchar_t>& specialPath) {
    // The steps edit the field's own units, and their order matters: units are filtered before
    // they are joined, and wide characters are cut while each still has its unit's line image. The
    // filters run before the dictionaries load, so an answer of 1 can leave the field with fewer
    // units than it came with.
    std::vector<CRecogUnit>& units = field.vecFieldUnit;
    // 1. Leading units that do not read as address text.
    for (size_t guard = units.size(); guard > 0 && !units.empty(); --guard) {
        const Chars& chars = units.front().recogInfo.vecResult;
        bool any = false;
        const int mean = MeanMargin(chars, any);
        const int rare = m_frequency.CalculateCharFrequency(chars, field.nOutputThreshold);
        // The first unit with a mean margin of at least 20 and few enough rare characters stops
        // the removal; units after it are not judged here. If none passes, the units run out and
        // the empty list further down gives the answer 1.
        if (any && mean >= 20 && rare < std::max(field.nOutputNumber, static_cast<int>(chars.size()))) break;
        units.erase(units.begin());
    }
    // 2. Middle units lying left of the first unit's centre, and empty ones.
    if (units.size() >= 3) {
        // The loop erases from index 1 on, so this reference to the first unit stays valid
        // throughout.
        const tagRECT& head = units.front().rcUnit;
        // With left 100 and right 300 the centre is 200, and a middle unit whose last character
        // ends at 200 or before is dropped.
        const int centre = head.right - (head.right - head.left) / 2;
        // The last unit is not examined, and the index advances only when nothing was erased,
        // because the next unit slides into the freed place.
        for (size_t i = 1; i + 1 < units.size();) {
            const Chars& chars = units[i].recogInfo.vecResult;
            // The empty test must come first: back() may not be called on an empty list.
            const bool drop = chars.empty() || (centre >= chars.back().rcChar.right && !ReadByDeepLearning(units[i]));
            if (drop) {
                units.erase(units.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
    }
    // 3. The dictionaries.
    if (LoadSpecialAddressFile(m_vecSpecialSrc, m_vecSpecialDes, specialPath) != 0) return 1;
    if (LoadProvinceFile(m_vecAddressRead, provincePath) != 0) return 1;
    // 4. Units before the first one that names a province.
    for (size_t u = 0; u < units.size(); ++u) {
        const CWideChars text = Text(units[u].recogInfo.vecResult);
        const bool names = std::any_of(m_vecAddressRead.begin(), m_vecAddressRead.end(), [&](const CGroupAddress& p) {
            // The whole province name has to stand unbroken in the unit's current readings; a name
            // with one misread character does not count.
            return Contains(text, std::wstring(p.m_vecName.begin(), p.m_vecName.end()));
        });
        if (names) {
            // With u at 0 this removes nothing, and when no unit names a province the loop ends
            // with the units as they were.
            units.erase(units.begin(), units.begin() + static_cast<long>(u));
            break;
        }
    }
    // 5. Wide characters that are two alphanumerics.
    CheckAlphanumericChar(field);
    // 6. One list of every character.
    Chars list;
    // Copied after the cutting step, so the new pieces are included. From here the corrections go
    // to this list and the units are stale until the last step.
    for (const CRecogUnit& unit : units) {
        list.insert(list.end(), unit.recogInfo.vecResult.begin(), unit.recogInfo.vecResult.end());
    }
    // Also guarantees that there is a first unit for the code below.
    if (list.empty()) return 1;
    // 7 to 10.
    MatchSpecialChars(list);
    const CRecogInfo& first = units.front().recogInfo;
    // The first kernel choice of the first unit decides for the whole list, including characters
    // that came from other units. The answer of MatchAddress is not needed, as an unaligned list
    // simply goes on unchanged in length.
    if (first.vecKernalIndex.empty() || first.vecKernalIndex[0].nMainType != kDeepLearningKernel) MatchAddress(list);
    SpecialCharProcess(list);
    // Saved before the parenthesis repair and kept in a static member, so CheckDriveAddress reads
    // this text until another address replaces it or it is cleared.
    m_vecDriveMatchAddress = Text(list);
    // 11. A missing closing parenthesis after a confident '('.
    const auto open = std::find_if(list.begin(), list.end(), [](const _OCR_RESULT& r) { return r.wCandidate[0] == '('; });
    // Distances 250 and 1000 give 75 and pass; a doubtful '(' must not cause other characters to
    // be rewritten.
    if (open != list.end() && HasMargin(*open) && Margin(*open) >= 60) {
        bool closed = false, repaired = false;
        for (auto it = open + 1; it != list.end() && !closed; ++it) {
            if (Code(*it) == ')') {
                closed = true;
            } else if (!repaired && (Code(*it) == '7' || Code(*it) == '1') && it->wDistance[0] >= 10001 &&
                       MarginBelow(*it, 21)) {
                // A real ')' further on means this narrow digit is probably genuine, so it is left
                // alone. Either way the search ends here, and the fallback on the last character
                // is not tried.
                const bool laterClose = std::any_of(it + 1, list.end(), [](const _OCR_RESULT& r) { return r.wCandidate[0] == ')'; });
                if (!laterClose) Code(*it) = ')';
                repaired = true;
                closed = true;
            }
        }
        if (!closed) {
            _OCR_RESULT& last = list.back();
            const int w = last.rcChar.right - last.rcChar.left, h = last.rcChar.bottom - last.rcChar.top;
            // A last character 12 wide and 30 high gives 0.4 and counts as narrow. If the '(' is
            // itself the last character it stays, because its margin of at least 60 fails the test
            // for a margin below 21.
            if (h > 0 && double(w) / double(h) < 0.5 && MarginBelow(last, 21)) Code(last) = ')';
        }
    }
    // 12. One unit with every character.
    units.front().recogInfo.vecResult = std::move(list);
    units.erase(units.begin() + 1, units.end());
    return 0;
}

void CAddress::MatchSpecialChars(Chars& chars) const {
    // Taken once before the loop, so each pair is compared with the text as it came in. A
    // replacement made for one pair does not trigger another, though a later pair can overwrite
    // the same characters.
    const CWideChars text = Text(chars);
    for (size_t s = 0; s < m_vecSpecialSrc.size() && s < m_vecSpecialDes.size(); ++s) {
        const CWideChars& src = m_vecSpecialSrc[s];
        const CWideChars& des = m_vecSpecialDes[s];
        std::vector<CMatch> match;
        const int score = MatchChars(text, 0, src, match);
        // 100 means that each source character was paired: a source of three needs a score of 300.
        // An empty source scores 0 and is skipped.
        if (score / Length(src) != 100) continue;
        int e, d;
        if (!PairedSpan(match, e, d)) continue;
        const int g = match[e].nMatchIndex, f = match[d].nMatchIndex;
        // Equal spans mean the source stands unbroken in the text. Three characters paired at rows
        // 4, 5 and 7 span 3 rows but 2 columns, so they are passed over.
        if (d - e != f - g) continue;
        // The destination is read at the source's columns: only where it has characters.
        for (int i = e, col = g; i <= d && col < static_cast<int>(des.size()); ++i, ++col) {
            // The first five candidates are all overwritten, so the later searches through
            // candidates 0 to 4 cannot bring the wrong reading back.
            for (int k = 0; k < 5; ++k) chars[i].wCandidate[k] = static_cast<uint16_t>(des[col]);
        }
    }
}

void CAddress::SpecialCharProcess(Chars& chars) const {
    const std::wstring tall = L"*,.t{}\u3001";
    for (size_t i = 0; i < chars.size();) {
        _OCR_RESULT& r = chars[i];
        const uint16_t c = Code(r);
        if (c != '+' && tall.find(static_cast<wchar_t>(c)) != std::wstring::npos) {
            const int w = r.rcChar.right - r.rcChar.left, h = r.rcChar.bottom - r.rcChar.top;
            // A mark 10 wide and 20 high has a ratio of 2 and becomes '1'; at 10 by 15 the ratio
            // is exactly 1.5 and it stays.
            if (w > 0 && double(h) / double(w) > 1.5) Code(r) = '1';
        } else if (c == '-') {
            // A dash at either end joins nothing and is removed. The index stays put, so the
            // character that slides into its place is examined too; past this test both neighbours
            // exist.
            if (i == 0 || i + 1 == chars.size()) {
                chars.erase(chars.begin() + static_cast<long>(i));
                continue;
            }
            // Between two Chinese characters a dash is taken as a misread 一 (0x4E00), while a dash
            // between digits, as in 3-2, is kept.
            if (IsChinese(Code(chars[i - 1])) && IsChinese(Code(chars[i + 1]))) Code(r) = 0x4E00;
        }
        ++i;
    }
}

bool CAddress::NeedSplit(CRecogInfo info, int index, std::vector<tagRECT>& boxes, CRecogInfo* pieces) const {
    // The item was passed by value, so its boxes, results and kernel choices can be overwritten
    // below as working space without touching the caller's.
    CLocateInfo& locate = info.locateInfo;
    if (locate.vecRect.empty() || locate.imgLocate.IsEmpty()) return false;
    if (index < 0 || static_cast<size_t>(index) >= info.vecResult.size()) return false;
    const int confidence = static_cast<size_t>(index) < info.vecKernalIndex.size() ? info.vecKernalIndex[index].nConfidence : 0;
    // The cut is made in the line image, on the character's located box; the character's result
    // rectangle may lie elsewhere (in the card image, as the flow writes it), and the pieces'
    // rectangles keep that offset.
    const tagRECT& result = info.vecResult[index].rcChar;
    const tagRECT box = static_cast<size_t>(index) < locate.vecRect.size() ? locate.vecRect[index] : result;
    // Computed now and captured by value, because result refers to a list that is replaced further
    // down. With the result at left 530 and the box at left 30, dx is 500 and a piece at 30 to 48
    // is reported at 530 to 548.
    const int64_t dx = result.left - box.left, dy = result.top - box.top;
    auto shifted = [dx, dy](const tagRECT& r) { return tagRECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; };
    boxes.push_back(box);
    // The caller's list may already hold boxes, so the filtering and replacing below start at this
    // entry.
    const size_t at = boxes.size() - 1;
    CLocateChar locator;
    locator.SplitCcW(locate.imgLocate, boxes, static_cast<int>(at));
    // At least 1, so pieces without width are dropped even when no minimum was set.
    const int minWidth = std::max(locate.nMinWidth, 1);
    std::vector<tagRECT> kept;
    for (size_t i = at; i < boxes.size(); ++i) {
        if (boxes[i].right - boxes[i].left >= minWidth) kept.push_back(boxes[i]);
    }
    // The list is rewritten before the tests that can still refuse the cut, so the return value,
    // not the boxes, tells whether the character was split.
    boxes.erase(boxes.begin() + static_cast<long>(at), boxes.end());
    boxes.insert(boxes.end(), kept.begin(), kept.end());
    const int n = static_cast<int>(kept.size());
    if (n < 2) return false;
    // Boxes, results and kernel choices get the same length, so that index j means the same piece
    // in each of them when GetCharKernal is called.
    locate.vecRect = kept;
    info.vecResult.assign(kept.size(), _OCR_RESULT{});
    info.vecKernalIndex.assign(kept.size(), KERNALINDEX{});
    int sum = 0;
    for (int j = 0; j < n; ++j) {
        locator.GetCharKernal(info, j, info.vecKernalIndex[j], info.vecResult[j]);
        info.vecResult[j].rcChar = shifted(kept[j]);
        // One piece that does not read as a single-byte code rejects the cut: the aim is to find
        // two letters or digits merged into one character.
        if (info.vecResult[j].wCandidate[0] > 254) return false;
        sum += info.vecKernalIndex[j].nConfidence;
        // Stops early when the remaining pieces could not lift the total enough even at 100 each.
        // For two pieces against a confidence of 80, a first piece of 60 fails, since 60 + 100
        // does not exceed 160.
        if (j + 1 < n && !(n * confidence - sum < n * 100 - j * 100 - 100)) return false;
    }
    // The pieces must beat the uncut character on average: against 80, confidences 90 and 75 (165)
    // are accepted, 90 and 70 (160) are not.
    if (sum <= n * confidence) return false;
    if (pieces) *pieces = std::move(info);
    return true;
}

// Finds each delimiter, then walks left from it over the characters that may be a merged number,
// cutting them until one does not qualify. Positions run across all units, so a number may
// straddle two of them.
void CAddress::CheckAlphanumericChar(COutPutResult& field) const {
    std::vector<CRecogUnit>& units = field.vecFieldUnit;
    // Position p of the field as (unit, index), over the current characters.
    auto locate = [&units](int p, size_t& unit, size_t& index) {
        for (unit = 0; unit < units.size(); ++unit) {
            const size_t n = units[unit].recogInfo.vecResult.size();
            if (static_cast<size_t>(p) < n) {
                index = static_cast<size_t>(p);
                return true;
            }
            p -= static_cast<int>(n);
        }
        return false;
    };
    auto total = [&units]() {
        int n = 0;
        for (const CRecogUnit& u : units) n += static_cast<int>(u.recogInfo.vecResult.size());
        return n;
    };
    // Only positions below total() are asked for.
    auto at = [&](int p) -> _OCR_RESULT& {
        size_t u = 0, i = 0;
        locate(p, u, i);
        return units[u].recogInfo.vecResult[i];
    };
    int boundary = 0;
    // The total is asked for again on each round, because cutting adds characters.
    for (int i = 0; i < total(); ++i) {
        const int count = total();
        _OCR_RESULT& ch = at(i);
        int suffixCode = -1;  // the candidate (1 or 2) that made the delimiter, when not code 0
        bool delimiter = Code(ch) < 255 || IsSuffix(Code(ch));
        // When the current reading is no delimiter, a number suffix among the next two candidates
        // makes it one; the reading is changed only if a cut to its left then succeeds.
        for (int k = 1; !delimiter && k <= 2; ++k) {
            if (IsSuffix(ch.wCandidate[k])) {
                delimiter = true;
                suffixCode = k;
            }
        }
        const bool last = i == count - 1;
        if (!delimiter && !last) continue;
        // At least one character must lie between the boundary and the delimiter, so with the
        // boundary at 0 a delimiter at position 1 is passed over.
        if (i - 1 <= boundary) continue;
        // The last character has no delimiter after it. If it is none itself, the walk starts on
        // it instead of on its left neighbour.
        const bool fromSelf = last && !(Code(ch) < 255 || IsSuffix(Code(ch))) && suffixCode < 0;
        int p = fromSelf ? i : i - 1;
        const int stop = fromSelf ? boundary + 2 : boundary + 1;
        int delimiterPos = i;
        for (; p >= stop; --p) {
            _OCR_RESULT& r = at(p);
            const uint16_t c = Code(r);
            // A code already read as a letter or digit ends the walk, and so does 一, which is too
            // simple a shape to be two characters.
            if (c < 255 || c == 0x4E00) break;
            if (!IsChinese(c)) continue;
            const int w = r.rcChar.right - r.rcChar.left, h = r.rcChar.bottom - r.rcChar.top;
            // 20 wide by 30 high gives 66 and may be cut, 19 by 30 gives 63 and ends the walk. A
            // height below 1 counts as wide.
            if (!(h < 1 || w * 100 / h > 64)) break;
            size_t u = 0, idx = 0;
            locate(p, u, idx);
            std::vector<tagRECT> boxes;
            CRecogInfo pieces;
            if (!NeedSplit(units[u].recogInfo, static_cast<int>(idx), boxes, &pieces) || pieces.vecResult.empty()) break;
            CRecogInfo& info = units[u].recogInfo;
            const size_t n = pieces.vecResult.size();
            // The pieces go in at and after this position, so positions further left, where the
            // walk goes next, do not move.
            info.vecResult[idx] = pieces.vecResult[0];
            info.vecResult.insert(info.vecResult.begin() + static_cast<long>(idx) + 1, pieces.vecResult.begin() + 1,
                                  pieces.vecResult.end());
            // The kernel choices are extended in step with the results, so that index i keeps
            // meaning the same character in both.
            if (idx < info.vecKernalIndex.size() && !pieces.vecKernalIndex.empty()) {
                info.vecKernalIndex[idx] = pieces.vecKernalIndex[0];
                info.vecKernalIndex.insert(info.vecKernalIndex.begin() + static_cast<long>(idx) + 1,
                                           pieces.vecKernalIndex.begin() + 1, pieces.vecKernalIndex.end());
            }
            // A delimiter at 7 moves to 8 when a character before it becomes two pieces.
            delimiterPos += static_cast<int>(n) - 1;
            if (suffixCode > 0) {
                // Fetched again by position, since the insertion may have moved the characters in
                // memory.
                _OCR_RESULT& d = at(delimiterPos);
                Code(d) = d.wCandidate[suffixCode];
            }
        }
        boundary = (fromSelf && p == i) ? p : p + 1;
        // Resumes after the delimiter's new place, so the inserted pieces are not visited as
        // delimiters themselves.
        i = delimiterPos;
    }
}

// Repeats two steps: score the list against the tree, then try alternative readings where several
// paths remain. Once no alternative helps, the start of the list is rewritten to the first
// remaining path. Answers 0 only after such a rewrite.
int CAddress::MatchAddress(Chars& chars) {
    int previous = 0;
    // Each pass either stops or raises the score of some candidate; the guard bounds the passes.
    for (size_t pass = 0; pass <= chars.size() * 4 + 1; ++pass) {
        CWideChars text = Text(chars);
        std::vector<CGroupAddress> pruned;
        const int s = FindMaxMatchAddress(chars, AlignmentTree(), pruned);
        // An unchanged score means the last promotion brought nothing. As previous starts at 0, a
        // list that matches nothing stops on the first pass.
        if (s == previous) return 1;
        // Read again because the scoring call may have promoted a city or county mark in chars.
        text = Text(chars);
        const std::vector<CWideChars> candidates = CandidatePaths(pruned);
        if (candidates.empty()) return 1;
        bool changed = false;
        if (candidates.size() >= 2) {
            for (size_t c = 0; c < candidates.size() && !changed; ++c) {
                const CWideChars& cand = candidates[c];
                std::vector<CMatch> match;
                MatchChars(text, 0, cand, match);
                size_t paired = 0;
                // Limited to the first characters, as many as the path has, since the path is
                // expected at the start of the address.
                for (size_t m = 0; m < cand.size() && m < chars.size() && paired < cand.size() && !changed; ++m) {
                    if (match[m].nMatchIndex >= 0) {
                        ++paired;
                        continue;
                    }
                    for (int k = 1; k <= 4 && !changed; ++k) {
                        CWideChars trial = text;
                        trial[m] = static_cast<wchar_t>(chars[m].wCandidate[k]);
                        std::vector<CMatch> trialMatch;
                        // The first alternative that beats the current score is adopted and the
                        // whole list is scored afresh, because a changed reading can alter which
                        // paths remain.
                        if (MatchChars(trial, 0, cand, trialMatch) > s) {
                            PromoteCandidate(chars[m], k);
                            changed = true;
                        }
                    }
                }
            }
        }
        if (changed) {
            previous = s;
            continue;
        }
        // Rewriting from the first candidate.
        const CWideChars& cand = candidates.front();
        const int w = static_cast<int>(cand.size());
        // More than half of the path must be paired: a path of 8 characters needs 5 pairs, as 400
        // is not enough.
        if (s <= 50 * w) return 1;
        std::vector<CMatch> match;
        MatchChars(text, 0, cand, match);
        int f = 0, b = -1, cf = 0, cb = -1;
        if (PairedSpan(match, f, b)) {
            cf = match[f].nMatchIndex;
            cb = match[b].nMatchIndex;
        } else {
            f = 0;
        }
        const int start = f - cf;
        const int last = static_cast<int>(chars.size()) - 1;
        // When the path's tail is unpaired, the replaced stretch is lengthened by the missing
        // characters. A path of 9 whose last pair is row 6, column 6 extends to row 8, but not
        // past the end of the list.
        if (cb != w - 1) b = std::min(b + (w - 1 - cb), last);
        if (start == 0 && b == w - 1) {
            // Text and path cover the same positions, so the codes change in place and each
            // character keeps its rectangle and distances.
            for (int i = 0; i <= b; ++i) Code(chars[i]) = static_cast<uint16_t>(cand[i]);
        } else {
            // Copied before the erase, which may remove the last character too. The lengths differ
            // here, so the stretch is replaced by one copy of this character per path character;
            // the copies share its rectangle and distances.
            const _OCR_RESULT model = chars.back();
            chars.erase(chars.begin(), chars.begin() + std::max(b + 1, 0));
            std::vector<_OCR_RESULT> copies(cand.size(), model);
            for (size_t i = 0; i < cand.size(); ++i) Code(copies[i]) = static_cast<uint16_t>(cand[i]);
            chars.insert(chars.begin(), copies.begin(), copies.end());
        }
        return 0;
    }
    return 1;
}

int CAddress::FindMaxMatchAddress(Chars& chars, const std::vector<CGroupAddress>& tree,
                                  std::vector<CGroupAddress>& out) const {
    out.clear();
    // The pruned tree is empty in this case, and that is what makes MatchAddress stop.
    if (chars.empty()) return 1;
    CWideChars main;
    bool found = false;
    FindMainAddress(chars, main, found);
    std::vector<CGroupAddress> provinces;
    const int mainScore = FindMaxMatchMainAddress(main, tree, provinces);
    if (mainScore == 0) return 0;
    if (!found && !provinces.empty()) {
        // Without a city or county mark the end of the main part is unknown, so the matched names
        // stand in for it. Only their length is used: a province and a city of three characters
        // each make the rest start at position 6.
        main = provinces.front().m_vecName;
        for (const CSecondAddress& city : provinces.front().m_vecSecond) main = Join(main, city.m_vecName);
    }
    CWideChars rest;
    FindSpecialAddress(chars, main.size(), rest);
    // Province and city are scored on the main part, county and fourth level on the rest, and the
    // sum is the list's score.
    return mainScore + FindMaxMatchSpecialAddress(rest, provinces, out);
}

void CAddress::FindMainAddress(Chars& chars, CWideChars& main, bool& found) const {
    main.clear();
    found = false;
    const int n = static_cast<int>(chars.size());
    if (n < 3) return;
    int p = -1, e = -1;
    // A mark at position 0 or 1 is ignored, as it would leave too little room for a name before
    // it.
    for (int i = 2; i < n; ++i) {
        const uint16_t c = Code(chars[i]);
        if (c == kProvinceMark && p == -1) {
            p = i;
            if (e != -1) break;
        } else if (c == kCityMark && e == -1) {
            e = i;
            if (p != -1) break;
        } else if (c == kCountyMark && e == -1) {
            e = i;
        } else if (e != -1 && c == kDistrictMark) {
            e = i;
        }
        // With no province mark the scan runs a little past the city or county mark, so that a
        // following 区 can still extend the main part.
        if (e != -1 && (p != -1 || i > e + 4)) break;
    }
    // A mark may hide among the weaker candidates. Finding it there changes the list itself, which
    // is why chars is not const.
    if (e == -1) e = PromoteMark(chars, p == -1 ? 2 : p + 2, kCityMark, kCountyMark);
    found = e != -1;
    // With no mark of either kind the whole text counts as the main part.
    if (e == -1 && p == -1) e = n - 1;
    const int end = std::max(p, e);
    const CWideChars text = Text(chars);
    main.assign(text.begin(), text.begin() + end + 1);
    for (const wchar_t* region : kAutonomousRegions) {
        if (!Contains(main, region)) continue;
        const auto city = std::find(main.begin(), main.end(), kCityMark);
        // 广西南宁市青秀区 is first taken up to 区; cutting after 市 leaves 青秀区 for the county search.
        if (city != main.end()) main.erase(city + 1, main.end());
        break;
    }
}

int CAddress::FindMaxMatchMainAddress(const CWideChars& main, const std::vector<CGroupAddress>& tree,
                                      std::vector<CGroupAddress>& out) const {
    std::vector<CGroupAddress> candidates;
    FindMatchProvince(main, tree, candidates);
    out.clear();
    int best = 0;
    for (const CGroupAddress& province : candidates) {
        CGroupAddress selected;
        const int score = FindMaxMatchSecond(main, province, selected);
        KeepBest(out, best, score, std::move(selected));
    }
    return best;
}

int CAddress::FindMatchProvince(const CWideChars& main, const std::vector<CGroupAddress>& tree,
                                std::vector<CGroupAddress>& out) const {
    CWideChars cut = main;
    const auto mark = std::find_if(cut.begin(), cut.end(), [this](wchar_t c) { return EndsProvince(c); });
    // Characters after the province mark would only add chance pairs; without a mark the whole
    // main part is compared.
    if (mark != cut.end()) cut.erase(mark + 1, cut.end());
    out.clear();
    bool prefix = false;
    for (const CGroupAddress& province : tree) {
        std::vector<CMatch> match;
        const int r = MatchChars(cut, 0, province.m_vecName, match);
        const int len = static_cast<int>(province.m_vecName.size());
        const bool whole = r / Length(province.m_vecName) == 100;
        // The first len characters of the text must all be paired, not just the whole name
        // somewhere in it.
        bool isPrefix = whole && len <= static_cast<int>(match.size());
        for (int i = 0; isPrefix && i < len; ++i) isPrefix = match[i].nMatchIndex >= 0;
        if (whole && isPrefix) {
            // A name that starts the text outranks what was collected before it, and from then on
            // half matches are refused.
            out.clear();
            prefix = true;
            out.push_back(province);
        } else if (whole) {
            out.push_back(province);
        } else if (!prefix && r >= 50 * len) {
            // Half of the name is enough while no prefix was found: a name of 3 needs 150, so two
            // pairs.
            out.push_back(province);
        }
    }
    // No province is recognisable, so all of them stay in and the city names decide.
    if (out.empty()) out = tree;
    return 0;
}

bool CAddress::EndsProvince(wchar_t c) const { return c == kProvinceMark; }

int CAddress::PromoteMark(Chars& chars, int from, wchar_t first, wchar_t second) {
    for (int i = std::max(2, from); i < static_cast<int>(chars.size()); ++i) {
        for (int k = 0; k <= 4; ++k) {
            if (chars[i].wCandidate[k] == first || chars[i].wCandidate[k] == second) {
                PromoteCandidate(chars[i], k);
                // The earliest position wins, and within it the strongest candidate.
                return i;
            }
        }
    }
    return -1;
}

int CAddress::FindMaxMatchSecond(const CWideChars& main, const CGroupAddress& province, CGroupAddress& out) const {
    out = CGroupAddress();
    out.m_vecName = province.m_vecName;
    std::vector<CMatch> match;
    const int p = MatchChars(main, 0, province.m_vecName, match);
    // Starts from the province's own score, so the province is returned without cities when none
    // of them qualifies.
    int best = p, bestE = -1;
    for (const CSecondAddress& city : province.m_vecSecond) {
        const int d = MatchChars(main, 0, Join(province.m_vecName, city.m_vecName), match);
        if (d < best || d == 0) continue;
        // What the city adds per character of its name. With 300 for the province and a city of
        // three, a joint score of 500 gives 66 and passes, while 400 gives 33 and fails the limit
        // of 50.
        const int e = (d - p) / Length(city.m_vecName);
        if (e < 50) continue;
        CSecondAddress selected;
        selected = city;
        if (d > best || e > bestE) {
            out.m_vecSecond.assign(1, selected);
            best = std::max(best, d);
            bestE = e;
        } else if (e == bestE) {
            out.m_vecSecond.push_back(selected);
        }
    }
    return best;
}

void CAddress::FindSpecialAddress(const Chars& chars, size_t skip, CWideChars& rest) const {
    // A skip beyond the end simply leaves the rest empty.
    rest.clear();
    for (size_t i = skip; i < chars.size(); ++i) rest.push_back(static_cast<wchar_t>(chars[i].wCandidate[0]));
}

int CAddress::FindMaxMatchSpecialAddress(const CWideChars& rest, const std::vector<CGroupAddress>& provinces,
                                         std::vector<CGroupAddress>& out) const {
    out.clear();
    int bestProvince = 0;
    for (const CGroupAddress& province : provinces) {
        CGroupAddress keptProvince;
        // Names are copied by construction: copy-assigning into the empty vector makes GCC 12 warn
        // of a null copy destination.
        keptProvince.m_vecName = CWideChars(province.m_vecName);
        int bestCity = 0;
        for (const CSecondAddress& city : province.m_vecSecond) {
            CSecondAddress counties;
            FindMaxMatchThird(rest, city, counties);
            CSecondAddress keptCity;
            keptCity.m_vecName = CWideChars(city.m_vecName);
            int cityScore = 0;
            for (const CThirdAddress& county : counties.m_vecThird) {
                CThirdAddress keptCounty;
                const int score = FindMaxMatchFourth(rest, county, keptCounty);
                KeepBest(keptCity.m_vecThird, cityScore, score, std::move(keptCounty));
            }
            // A city without a matching county scores 0 and is still kept while no other city does
            // better, so a path can end at the city.
            KeepBest(keptProvince.m_vecSecond, bestCity, cityScore, std::move(keptCity));
        }
        KeepBest(out, bestProvince, bestCity, std::move(keptProvince));
    }
    return bestProvince;
}

int CAddress::FindMaxMatchThird(const CWideChars& rest, const CSecondAddress& city, CSecondAddress& out) const {
    out = CSecondAddress();
    out.m_vecName = city.m_vecName;
    int best = 0;
    for (const CThirdAddress& county : city.m_vecThird) {
        std::vector<CMatch> match;
        const int e = MatchChars(rest, 0, county.m_vecName, match);
        // The name must be at least 60 percent paired and begin the rest: two of three characters
        // give 66 and pass, one of two gives 50 and fails.
        if (e < best || e / Length(county.m_vecName) <= 59 || !Anchored(match)) continue;
        KeepBest(out.m_vecThird, best, e, county);
    }
    return best;
}

int CAddress::FindMaxMatchFourth(const CWideChars& rest, const CThirdAddress& county, CThirdAddress& out) const {
    out = CThirdAddress();
    out.m_vecName = county.m_vecName;
    std::vector<CMatch> match;
    const int t = MatchChars(rest, 0, county.m_vecName, match);
    // The county alone sets the score to beat, so it survives without a fourth level.
    int best = t, bestG = -1;
    for (const CWideChars& name : county.m_vecFourth) {
        const int e = MatchChars(rest, 0, Join(county.m_vecName, name), match);
        if (e < best || e == 0) continue;
        // The gain per character of the fourth-level name, measured over the county's own score;
        // the joined name must also begin the rest.
        const int g = (e - t) / Length(name);
        if (g <= 59 || !Anchored(match)) continue;
        if (e > best || g > bestG) {
            out.m_vecFourth.assign(1, name);
            best = e;
            bestG = g;
        } else if (g == bestG) {
            out.m_vecFourth.push_back(name);
        }
    }
    return best;
}

int CAddress::CheckDriveAddress(wchar_t& key) const {
    if (m_vecDriveMatchAddress.empty()) return -1;
    CWideChars part1, part2, found;
    FindDriveMainAddress(m_vecDriveMatchAddress, part1, part2);
    // The province part is tried first, and the city part only when there is none or it names no
    // plate entry.
    if (part1.empty() || MatchDriveAddress(part1, 1, found) != 0) MatchDriveAddress(part2, 2, found);
    // The key is its entry's first character; without a match the caller's value stays, and the
    // answer is still 0.
    if (!found.empty()) key = found.front();
    return 0;
}

void CAddress::FindDriveMainAddress(const CWideChars& text, CWideChars& part1, CWideChars& part2) const {
    part1.clear();
    part2.clear();
    const int n = static_cast<int>(text.size());
    int p = -1, q = -1;
    for (int i = 2; i < n; ++i) {
        if (text[i] == kProvinceMark && p == -1) p = i;
        if (text[i] == kCityMark && q == -1) {
            q = i;
            if (p != -1) break;
        }
        if (q != -1 && (p != -1 || i >= q + 4)) break;
    }
    if (p == -1) {
        // An autonomous region is expected at the very start, so only the first six characters are
        // searched.
        const CWideChars head(text.begin(), text.begin() + std::min(n, 6));
        for (const wchar_t* region : kAutonomousRegions) {
            const std::wstring name(region);
            const auto at = std::search(head.begin(), head.end(), name.begin(), name.end());
            if (at == head.end()) continue;
            const int end = static_cast<int>(at - head.begin()) + static_cast<int>(name.size()) - 1;
            // A region name counts only when it ends before the city mark. In 广西南宁市 it ends at 1
            // and the mark is at 4, so the province part becomes 广西.
            if (q == -1 || end < q) p = end;
            break;
        }
    }
    if (p >= 0) part1.assign(text.begin(), text.begin() + p + 1);
    if (q >= 0) part2.assign(text.begin() + std::max(p, 0), text.begin() + q + 1);
}

int CAddress::MatchDriveAddress(const CWideChars& text, int type, CWideChars& key) const {
    key.clear();
    if (m_vecDriveAddressRead.empty()) return -1;
    std::vector<CMatch> match;
    auto fullyPaired = [&](const CWideChars& name) {
        // Each character of the entry's name must be paired in the text, while the text may hold
        // more than the name.
        return MatchChars(name, 0, text, match) / Length(name) == 100;
    };
    for (const CDriveAddress& entry : m_vecDriveAddressRead) {
        if (entry.m_vecDriveName.empty()) continue;
        if (type == 1) {
            // For a province part just the entry's first name is compared; the other names serve
            // the city part.
            if (fullyPaired(entry.m_vecDriveName.front())) {
                key = entry.m_vecKey;
                break;
            }
        } else {
            for (const CWideChars& name : entry.m_vecDriveName) {
                if (fullyPaired(name)) {
                    key = entry.m_vecKey;
                    break;
                }
            }
        }
    }
    return key.empty() ? 1 : 0;
}

int CAddress::cacuRecogConf(const Chars& chars) const {
    bool any = false;
    return MeanMargin(chars, any);
}

void CAddress::CheckChineseChar(_OCR_RESULT& ch) const {
    if (ch.wCandidate[0] <= 254) return;
    for (int k = 0; k <= 8; ++k) {
        // Candidate 0 is tested first, so a character that is already of the first level keeps its
        // reading.
        if (!CheckCharIsSecondChinese(ch.wCandidate[k])) {
            ch.wCandidate[0] = ch.wCandidate[k];
            return;
        }
    }
    ch.wCandidate[0] = CheckCharIsSecondChinese(ch.wCandidate[9]) ? uint16_t('*') : ch.wCandidate[9];
}

// The first level of GB 2312 ends in row 0xD7 and the second begins in row 0xD8, so one comparison
// separates them.
bool CAddress::CheckCharIsSecondChinese(uint16_t code) const { return CGb2unicode::Unicode2GBcode(code) > 0xD7FF; }

int CAddress::FindMatchIndex(int& firstRow, int& lastRow, int& firstColumn, int& lastColumn,
                             std::vector<CMatch> match) {
    firstRow = lastRow = firstColumn = lastColumn = -1;
    if (!PairedSpan(match, firstRow, lastRow)) return 1;
    // Columns are read only after a pair was found; otherwise the rows are -1 and no valid index.
    firstColumn = match[firstRow].nMatchIndex;
    lastColumn = match[lastRow].nMatchIndex;
    return 0;
}

}  // namespace libRURuzuKernal
