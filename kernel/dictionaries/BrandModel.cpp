/*
 * Corrects the characters read from a brand-and-model field, using a brand list and the character
 * images. CheckModel drives the steps on one COutPutResult, changing it in place. Matching passes
 * its findings on through members: FindMaxMatchModel leaves the pairing in m_vecMatch, MatchModel
 * turns that into m_nModelLen and m_nModelShift, and the re-cut uses both to find where the model
 * code starts and which rectangle belongs to a character. So hyphens must go in before matching,
 * while characters and rectangles still share one index, and the re-cut must come last.
 */
#include "kernel/dictionaries/BrandModel.h"

#include <algorithm>
#include <string>
#include <utility>

#include "imagelib/components/ConnectAnalyzer.h"
#include "kernel/dictionaries/Address.h"
#include "kernel/flow/LocateChar.h"
#include "kernel/dictionaries/CandidateRefine.h"
#include "kernel/flow/ImageTool.h"

namespace libRURuzuKernal {

std::vector<CWideChars> CBrandModel::m_vecBrandModel;
bool CBrandModel::bLoadModelFile = false;

namespace {

using Chars = std::vector<_OCR_RESULT>;

constexpr wchar_t kBrandMark = 0x724C;  // 牌
const std::wstring kBrandMarkLookAlikes = L"啤婢牌碑肄脾芄髀";
constexpr uint16_t kHyphen = 45;

// Codes from 255 to 0x4DFF count neither as Chinese here nor as Latin under the 254 limit used
// below, so both tests leave them alone.
bool IsChinese(uint16_t c) { return c >= 0x4E00 && c <= 0x9FA5; }

tagRECT Shifted(tagRECT r, const tagPOINT& by) {
    r.left += by.x;
    r.right += by.x;
    r.top += by.y;
    r.bottom += by.y;
    return r;
}

template <class T>
void InsertAfter(std::vector<T>& list, size_t at, const T& value) {
    // The position is clamped to the end, so an index at or past the last element appends.
    list.insert(list.begin() + static_cast<long>(std::min(at + 1, list.size())), value);
}

// The first component of a gap of the 1-bit image that is flat and wide enough for a hyphen, in
// the gap's own coordinates; false when there is none.
bool FindHyphen(const CRawImage& image, const tagRECT& gap, double minWidth, double minHeight, tagRECT& found) {
    if (image.IsEmpty() || image.m_nBitCount != 1) return false;
    CRawImage source(image);
    CRawImage cut;
    if (!source.Crop(&cut, gap) || cut.IsEmpty()) return false;
    CConnectAnalyzer analyser(&cut);
    if (!analyser.Analyse(nullptr)) return false;
    const CBlockConnect* blocks = analyser.m_ConnectBlocks.GetData();
    for (int i = 0; i < analyser.m_ConnectBlocks.GetSize(); ++i) {
        const tagRECT& r = blocks[i].m_rect;
        if (static_cast<double>(r.right - r.left) > minWidth && static_cast<double>(r.bottom - r.top) >= minHeight) {
            found = r;
            return true;
        }
    }
    return false;
}

// Puts the first of candidates 1 to 4 that is at most 254 first (code and distance together)
// when the first candidate is above 254.
void PreferLatin(_OCR_RESULT& r) {
    if (r.wCandidate[0] <= 254) return;
    for (int k = 1; k <= 4; ++k) {
        if (r.wCandidate[k] > 254) continue;
        std::swap(r.wCandidate[0], r.wCandidate[k]);
        std::swap(r.wDistance[0], r.wDistance[k]);
        return;
    }
}

}  // namespace

// Entries lose their blanks, so positions in an entry count only characters that can be paired
// with recognised ones.
int CBrandModel::LoadModelFile(std::vector<CWideChars>& list, const CStdStr<wchar_t>& path) {
    return dictionaryfile::LoadOnce(list, bLoadModelFile, path, dictionaryfile::EntrySyntax::kDropBlanks);
}

void CBrandModel::Free() {
    m_vecBrandModel.clear();
    bLoadModelFile = false;
}

int CBrandModel::CheckModel(COutPutResult& field, CStdStr<wchar_t> path) {
    // The object may have handled another field before; an old shift would pair characters with
    // the wrong rectangles in the re-cut.
    m_nModelShift = 0;
    m_nModelLen = 0;
    int position = -1;
    ReplaceOutPutResultChar(field, position);
    CheckCharLinker(field);
    // The answer is not needed: without a list or a match m_nModelLen stays 0 and the loop below
    // finds the model code by itself.
    MatchMaxModel(field, path);

    for (CRecogUnit& unit : field.vecFieldUnit) {
        CRecogInfo& info = unit.recogInfo;
        Chars& chars = info.vecResult;
        int d = 0;
        if (m_nModelLen >= 1) {
            // d is the last brand character, so the scan starts at the first character after the
            // brand.
            d = m_nModelLen - 1;
        } else {
            // Without a brand, d becomes the first Latin code other than a hyphen after the first
            // Chinese character. For three Chinese characters followed by A and B, from is 1, d is
            // 3 and the scan starts at 4. When no such code exists d stays 0.
            size_t from = 1;
            for (size_t i = 0; i < chars.size(); ++i)
                if (IsChinese(chars[i].wCandidate[0])) {
                    from = i + 1;
                    break;
                }
            for (size_t i = from; i < chars.size(); ++i)
                if (chars[i].wCandidate[0] <= 254 && chars[i].wCandidate[0] != kHyphen) {
                    d = static_cast<int>(i);
                    break;
                }
        }
        for (size_t x = static_cast<size_t>(std::max(d, -1) + 1); x < chars.size(); ++x) {
            const _OCR_RESULT& r = chars[x];
            if (!IsChinese(r.wCandidate[0])) continue;
            const int64_t w = r.rcChar.right - r.rcChar.left, h = r.rcChar.bottom - r.rcChar.top;
            // Only characters at least 80 percent as wide as high go on: 32 by 40 gives 80 and
            // passes, 31 by 40 gives 77 and does not. Testing h first keeps a zero height out of
            // the division.
            if (!(h < 1 || w * 100 / h > 79)) continue;
            // Writing the brand may have changed the number of characters but not of rectangles.
            // With a brand of 4 written over 3 characters the shift is 1, and character 5 owns
            // rectangle 4.
            const long long at = static_cast<long long>(x) - m_nModelShift;
            std::vector<tagRECT>& rects = info.locateInfo.vecRect;
            if (at < 0 || at >= static_cast<long long>(rects.size())) continue;  // no rectangle of its own
            std::vector<tagRECT> pieceRects;
            std::vector<_OCR_RESULT> pieces;
            std::vector<KERNALINDEX> kernels;
            if (!NeedSplit(info, static_cast<int>(x), pieceRects, &pieces, &kernels)) continue;
            rects[static_cast<size_t>(at)] = pieceRects[0];
            // Rectangles and characters each grow by one here, so m_nModelShift stays valid for
            // the characters still to come.
            InsertAfter(rects, static_cast<size_t>(at), pieceRects[1]);
            chars[x] = pieces[0];
            InsertAfter(chars, x, pieces[1]);
            if (x < info.vecKernalIndex.size()) {
                info.vecKernalIndex[x] = kernels[0];
                InsertAfter(info.vecKernalIndex, x, kernels[1]);
            }
            ++x;  // the second piece is not cut again
        }
    }
    return 0;
}

// Changes at most one character, the first that qualifies in reading order. position counts
// characters across all units: with 3 characters in the first unit, the second one of the next
// unit gives 4. It is left untouched when nothing is replaced.
void CBrandModel::ReplaceOutPutResultChar(COutPutResult& field, int& position) {
    std::vector<CRecogUnit>& units = field.vecFieldUnit;
    if (units.empty()) return;
    for (const _OCR_RESULT& r : units.front().recogInfo.vecResult)
        if (r.wCandidate[0] == kBrandMark) return;
    int index = 0;
    for (CRecogUnit& unit : units) {
        for (_OCR_RESULT& r : unit.recogInfo.vecResult) {
            if (IsChinese(r.wCandidate[0])) {
                for (int k = 0; k < 3; ++k) {
                    if (r.wCandidate[k] == 0 || kBrandMarkLookAlikes.find(static_cast<wchar_t>(r.wCandidate[k])) ==
                                                    std::wstring::npos)
                        continue;
                    r.wCandidate[0] = kBrandMark;
                    position = index;
                    return;
                }
            }
            ++index;
        }
    }
}

void CBrandModel::CheckCharLinker(COutPutResult& field) {
    for (CRecogUnit& unit : field.vecFieldUnit) {
        CRecogInfo& info = unit.recogInfo;
        Chars& chars = info.vecResult;
        std::vector<tagRECT>& rects = info.locateInfo.vecRect;
        if (chars.size() < 5) continue;
        // One index addresses both lists below, so they must be parallel; a difference in size
        // ends the check for the later units as well.
        if (rects.size() != chars.size()) return;
        // Skips the leading characters with codes of 300 and above. Gaps are examined only from
        // the first lower code on, so spacing inside the brand name or right after it brings in no
        // hyphen.
        size_t j = 0;
        while (j < chars.size() && chars[j].wCandidate[0] >= 300) ++j;
        if (j + 1 >= chars.size()) continue;

        int64_t widths = 0, heights = 0;
        for (const tagRECT& r : rects) widths += r.right - r.left, heights += r.bottom - r.top;
        const int64_t avgW = widths / static_cast<int64_t>(rects.size());
        const int64_t avgH = heights / static_cast<int64_t>(rects.size());
        // A gap must exceed three quarters of the smaller average side. For averages of 20 wide
        // and 32 high the limit is 15, and a component must be wider than 10.67 and at least 2.13
        // high; the floor of 2 takes over for small print.
        const int64_t gapLimit = static_cast<int64_t>(static_cast<double>(std::min(avgW, avgH)) * 3.0 * 0.25);
        const double minWidth = static_cast<double>(avgH) / 3.0;
        const double minHeight = std::max(static_cast<double>(avgH) / 15.0, 2.0);

        for (size_t i = j; i + 1 < chars.size(); ++i) {
            const tagRECT left = rects[i], right = rects[i + 1];
            if (right.left - left.right <= gapLimit) continue;
            // The strip between the neighbours, limited to the rows both share; neighbours without
            // common rows leave nothing to search.
            const tagRECT gap{left.right, std::max(left.top, right.top), right.left, std::min(left.bottom, right.bottom)};
            if (gap.bottom <= gap.top) continue;
            tagRECT found;
            if (!FindHyphen(info.imgWork3, gap, minWidth, minHeight, found)) continue;
            // FindHyphen answers relative to the gap. A component at 3 in a gap starting at 100
            // lies at 103 in the unit image, and ptOffset then moves the character's own rectangle
            // to image coordinates.
            const tagRECT box = Shifted(found, tagPOINT{gap.left, gap.top});  // unit-image coordinates
            _OCR_RESULT hyphen{};
            hyphen.wCandidate[0] = kHyphen;
            hyphen.wDistance[0] = 100;
            hyphen.rcChar = Shifted(box, info.ptOffset);
            InsertAfter(rects, i, box);
            InsertAfter(chars, i, hyphen);
            // The hyphen was not read by a kernel, so it borrows the first entry to keep this list
            // in step with the characters.
            if (!info.vecKernalIndex.empty()) InsertAfter(info.vecKernalIndex, i, info.vecKernalIndex.front());
            // The loop's own increment then lands on the old right neighbour, so a gap receives at
            // most one hyphen.
            ++i;  // on after the new character
        }
    }
}

int CBrandModel::MatchMaxModel(COutPutResult& field, CStdStr<wchar_t> path) {
    if (!LoadModelFile(m_vecBrandModel, path)) return 0;
    return candidaterefine::WalkUnits(field, [this](Chars& chars) { MatchModel(chars); });
}

// Follows two kinds of entry in one pass: the longest one paired completely (held) and the group
// of those at least half paired that pair the most characters. Answers the number of paired
// characters, or 0 when nothing fits, and leaves the pairing of the chosen entry in m_vecMatch for
// MatchModel.
int CBrandModel::FindMaxMatchModel(const Chars& chars, const std::vector<CWideChars>& list,
                                   std::vector<CWideChars>& candidates) {
    candidates.clear();
    m_vecMatch.clear();
    if (chars.empty()) return 0;
    CWideChars codes = candidaterefine::Codes(chars);
    int held = 0;  // length of the perfect entry held
    int bestCount = 0, groupRate = 0;
    std::vector<const CWideChars*> group;
    std::vector<std::vector<CMatch>> groupMatches;

    for (const CWideChars& entry : list) {
        if (entry.empty()) continue;
        const int length = static_cast<int>(entry.size());
        std::vector<CMatch> match;
        const int s = MatchChars(codes, 0, entry, match);
        // With 100 per pair, 3 pairs against an entry of 4 give s 300, rate 75 and count 3.
        const int rate = s / length, count = s / 100;
        if (rate == 100 && length > held) {
            candidates.assign(1, entry);
            m_vecMatch = match;
            held = length;
        } else if (rate >= 50) {
            if (count == bestCount) {
                // With equal counts a higher rate means a shorter entry, so 3 of 4 goes in front
                // of 3 of 5; the front entry is the one used at the end.
                const bool front = rate > groupRate;
                group.insert(front ? group.begin() : group.end(), &entry);
                groupMatches.insert(front ? groupMatches.begin() : groupMatches.end(), std::move(match));
            } else if (count > bestCount) {
                // More paired characters outweigh completeness: a partial entry with 3 pairs
                // displaces a complete one of length 2.
                if (count > held) {
                    candidates.clear();
                    m_vecMatch.clear();
                }
                group.assign(1, &entry);
                groupMatches.assign(1, std::move(match));
                bestCount = count;
                groupRate = rate;
            }
        }
    }
    // The second and third candidates may complete an entry of the group.
    for (size_t p = 0; p < codes.size(); ++p) {
        for (int k = 1; k <= 2; ++k) {
            // Only the local code sequence changes. The substitution reaches the characters later,
            // when MatchModel writes the whole entry.
            codes[p] = static_cast<wchar_t>(chars[p].wCandidate[k]);
            for (const CWideChars* entry : group) {
                const int length = static_cast<int>(entry->size());
                std::vector<CMatch> match;
                if (MatchChars(codes, 0, *entry, match) / length == 100 && length > held) {
                    candidates.assign(1, *entry);
                    m_vecMatch = match;
                    held = length;
                }
            }
        }
        // Restoring the first candidate means that each trial differs from the reading in one
        // character only.
        codes[p] = static_cast<wchar_t>(chars[p].wCandidate[0]);
    }
    if (candidates.empty() && !group.empty()) {
        candidates.assign(1, *group.front());
        m_vecMatch = groupMatches.front();
        return bestCount;
    }
    return held;
}

// Writes the chosen entry over the stretch of characters it covers and records how far the
// characters behind it moved.
int CBrandModel::MatchModel(Chars& chars) {
    const int n = static_cast<int>(chars.size());
    std::vector<CWideChars> candidates;
    if (FindMaxMatchModel(chars, m_vecBrandModel, candidates) == 0 || candidates.empty()) return 0;
    const CWideChars& entry = candidates.front();
    const int length = static_cast<int>(entry.size());
    int start = 0, f = -1, g = -1;
    for (int p = 0; p < static_cast<int>(m_vecMatch.size()); ++p) {
        if (m_vecMatch[p].nMatchIndex < 0) continue;
        // start is where the entry's first character would lie, projected back from the first
        // pair; it is negative when the text begins inside the entry.
        if (f < 0) start = p - m_vecMatch[p].nMatchIndex;
        f = p;
        g = m_vecMatch[p].nMatchIndex;
    }
    // l is the last character covered by the entry. If its final characters are unpaired the
    // stretch is extended by their number, but not past the unit: for an entry of 4 with the first
    // three paired at 0 to 2, f and g are 2 and l is 3.
    const int l = g == length - 1 ? f : std::min(f + (length - 1 - g), n - 1);
    if (start == 0 && length == l + 1) {
        for (int p = 0; p <= std::min(n - 1, l); ++p) chars[p].wCandidate[0] = static_cast<uint16_t>(entry[p]);
    } else {
        // Copied before the erase, which may empty the list. The new brand characters take over
        // this result's rectangle, distances and other candidates.
        const _OCR_RESULT last = chars.back();
        chars.erase(chars.begin(), chars.begin() + std::max(0, std::min(l + 1, n)));
        Chars brand(entry.size(), last);
        for (size_t p = 0; p < entry.size(); ++p) brand[p].wCandidate[0] = static_cast<uint16_t>(entry[p]);
        chars.insert(chars.begin(), brand.begin(), brand.end());
    }
    // An entry of 3 paired at characters 1 to 3 replaces four characters, so the shift is -1 and
    // the old character 4 is now character 3.
    m_nModelShift = length - l - 1;
    m_nModelLen = length;
    return 0;
}

// info is taken by value because its rectangle list is replaced by the pieces for reading; the
// caller's unit stays as it was. pieces and kernels are filled only on success, while rects may
// hold something even when the answer is false.
bool CBrandModel::NeedSplit(CRecogInfo info, int x, std::vector<tagRECT>& rects, std::vector<_OCR_RESULT>* pieces,
                            std::vector<KERNALINDEX>* kernels) {
    CLocateInfo& locate = info.locateInfo;
    if (locate.vecRect.empty()) return false;
    const long long at = std::max<long long>(
        0, std::min<long long>(static_cast<long long>(x) - m_nModelShift, static_cast<long long>(locate.vecRect.size()) - 1));
    std::vector<tagRECT> cut{locate.vecRect[static_cast<size_t>(at)]};
    SplitCcW(locate.imgLocate, cut, 0);
    // The lower bound of 1 also removes a piece that SplitCcW left with no width.
    const int minWidth = std::max(locate.nMinWidth, 1);
    rects.clear();
    for (const tagRECT& r : cut)
        if (r.right - r.left >= minWidth) rects.push_back(r);
    if (rects.size() < 2) return false;
    // GetCharKernal is given a piece's index, so the pieces must be the rectangles of this copy.
    locate.vecRect = rects;
    std::vector<_OCR_RESULT> read(rects.size());
    std::vector<KERNALINDEX> chosen(rects.size());
    for (size_t i = 0; i < rects.size(); ++i) {
        read[i].rcChar = rects[i];
        if (CLocateChar().GetCharKernal(info, static_cast<int>(i), chosen[i], read[i]) != 0) return false;
        read[i].rcChar = Shifted(rects[i], info.ptOffset);
        PreferLatin(read[i]);
    }
    if (pieces) *pieces = std::move(read);
    if (kernels) *kernels = std::move(chosen);
    return true;
}

// Leaves rects unchanged when the index, the image or the clamped box is unusable; otherwise the
// list grows by exactly one.
void CBrandModel::SplitCcW(const CRawImage& image, std::vector<tagRECT>& rects, int index) {
    if (index < 0 || static_cast<size_t>(index) >= rects.size() || image.IsEmpty() || image.m_nBitCount != 1) return;
    tagRECT box = rects[static_cast<size_t>(index)];
    box.left = std::max<int64_t>(box.left, 0);
    box.top = std::max<int64_t>(box.top, 0);
    box.right = std::min<int64_t>(box.right, image.m_nWidth);
    box.bottom = std::min<int64_t>(box.bottom, image.m_nHeight);
    if (box.right <= box.left || box.bottom <= box.top) return;
    const int w = static_cast<int>(box.right - box.left);
    // For a width of 28 the search covers columns 8 to 20, which keeps the cut away from the outer
    // strokes.
    const int from = static_cast<int>(w * 0.2857143), to = std::min(static_cast<int>(w * 0.71428573), w - 1);
    if (from > to) return;
    std::vector<ZQ_PROJINFO> profile(static_cast<size_t>(w));
    CImageTool().VGetProjInfo(image.m_ppRows, image.m_nWidth, image.m_nHeight, profile.data(), &box);
    int split = from, zeros = 0;
    for (int c = from; c <= to; ++c) {
        const ZQ_PROJINFO& e = profile[static_cast<size_t>(c)];
        const ZQ_PROJINFO& best = profile[static_cast<size_t>(split)];
        const int extent = e.nEnd - e.nStart, bestExtent = best.nEnd - best.nStart;
        if (extent == 0) ++zeros;
        // The smallest vertical extent wins, then the smaller count; on a full tie the leftmost
        // column stays.
        if (extent < bestExtent || (extent == bestExtent && e.nCount < best.nCount)) split = c;
    }
    tagRECT first = box, second = box;
    first.right = std::max<int64_t>(box.left, box.left + split - 1);
    if (first.right + 1 >= second.right) {
        // Reached only for a box one column wide; both pieces then have no width.
        second.left = second.right;
        first.right = second.right - 1;
    } else {
        // With the box at 100 to 128, a split at 14 and no column of zero extent, the first piece
        // ends at 113 and the second starts at 114; three such columns move that start to 117.
        second.left = std::min(first.right + zeros + 1, second.right);
    }
    rects[static_cast<size_t>(index)] = first;
    InsertAfter(rects, static_cast<size_t>(index), second);
}

int CBrandModel::FindMatchIndex(int& firstRow, int& lastRow, int& firstColumn, int& lastColumn,
                                std::vector<CMatch> match) {
    return CAddress::FindMatchIndex(firstRow, lastRow, firstColumn, lastColumn, std::move(match));
}

}  // namespace libRURuzuKernal
