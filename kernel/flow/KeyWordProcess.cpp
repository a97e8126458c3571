#include "kernel/flow/KeyWordProcess.h"

#include <algorithm>
#include <set>
#include <string>

namespace libRURuzuKernal {

namespace {

int Scale(int value, int size) { return static_cast<int>(static_cast<int64_t>(value) * size / 10000); }

bool WithinBounds(int64_t value, int minimum, int maximum) {
    return !(minimum > 0 && value < minimum) && !(maximum > 0 && value > maximum);
}

// Left of the start character, mean top and bottom over start .. end, right of the end character.
tagRECT MatchRect(const std::vector<_OCR_RESULT>& results, int start, int end) {
    int64_t top = 0, bottom = 0;
    for (int i = start; i <= end; ++i) {
        top += results[i].rcChar.top;
        bottom += results[i].rcChar.bottom;
    }
    const int64_t n = end - start + 1;
    return {results[start].rcChar.left, top / n, results[end].rcChar.right, bottom / n};
}

}  // namespace

CAnchor* AnchorAt(std::vector<CAnchor>& anchors, int index) {
    return index >= 0 && static_cast<size_t>(index) < anchors.size() ? &anchors[index] : nullptr;
}

bool InAnchorRange(const CAnchor& a, int64_t p) {
    return !(a.nMinPos >= 0 && p < a.nMinPos) && !(a.nMaxPos >= 0 && p > a.nMaxPos);
}

bool RectSide(const tagRECT& r, int side, int64_t& value) {
    switch (side) {
        case 1: value = r.left; return true;
        case 2: value = r.right; return true;
        case 3: value = r.top; return true;
        case 4: value = r.bottom; return true;
        case 5: value = (r.top + r.bottom) / 2; return true;
        case 6: value = (r.left + r.right) / 2; return true;
        default: return false;
    }
}

// ---- CLocateAnchorProcess -----------------------------------------------------------------------

int CLocateAnchorProcess::LocateAnchors(const std::vector<CLocateAnchor>& rules, const tagRECT& rect,
                                        std::vector<CAnchor>& anchors) {
    int result = 3;
    for (const CLocateAnchor& rule : rules) {
        int64_t base = 0;
        if (!RectSide(rect, rule.anchorType, base)) return 2;
        CAnchor* a = AnchorAt(anchors, rule.nAnchorIndex);
        if (!a || a->nIndex != rule.nAnchorIndex) continue;
        if (a->bEnable) {
            result = 0;
            continue;
        }
        const int64_t p = base + rule.nDisToAnchor;
        if (InAnchorRange(*a, p)) {
            a->bEnable = true;
            a->anchorPos = static_cast<int>(p);
            a->anchorType = rule.anchorType;
            result = 0;
        }
    }
    return result;
}

int CLocateAnchorProcess::RelocateAnchors(const std::vector<CLocateAnchor>& rules, int start, int,
                                          const tagRECT& rect, std::vector<CAnchor>& anchors) {
    int result = 3;
    for (const CLocateAnchor& rule : rules) {
        int64_t base = 0;
        if (!RectSide(rect, rule.anchorType, base)) return 2;
        CAnchor* a = AnchorAt(anchors, rule.nAnchorIndex);
        if (!a || a->nIndex != rule.nAnchorIndex) continue;
        const int64_t p = base + rule.nDisToAnchor;
        if (a->bEnable) {
            result = 0;
            if (a->m_nRelocateStart < 0 || !InAnchorRange(*a, p)) continue;
        } else if (!InAnchorRange(*a, p)) {
            continue;
        }
        a->bEnable = true;
        a->anchorPos = static_cast<int>(p);
        a->anchorType = rule.anchorType;
        a->m_nRelocateStart = start;
        result = 0;
    }
    return result;
}

int CLocateAnchorProcess::Convert(CLocateAnchor& rule, int width, int height) {
    switch (rule.anchorType) {
        case 3: case 4: case 5: rule.nDisToAnchor = Scale(rule.nDisToAnchor, height); break;
        case 1: case 2: case 6: rule.nDisToAnchor = Scale(rule.nDisToAnchor, width); break;
        default: break;
    }
    return 1;
}

// ---- CKeyWordProcess ----------------------------------------------------------------------------

int CKeyWordProcess::Convert(CKeyWord& k, int width, int height) {
    k.nMinWidth = Scale(k.nMinWidth, width);
    k.nMaxWidth = Scale(k.nMaxWidth, width);
    k.nMinHeight = Scale(k.nMinHeight, height);
    k.nMaxHeight = Scale(k.nMaxHeight, height);
    for (CLocateAnchor& rule : k.vecCLocateAnchor) CLocateAnchorProcess::Convert(rule, width, height);
    return 1;
}

int CKeyWordProcess::FindKeyWordContent(const std::vector<_OCR_RESULT>& results, const CKeyWord& keyword, int from,
                                        int& start, int& end) {
    const std::wstring content(keyword.content.c_str());
    const size_t length = content.size();
    size_t j = 0;
    start = end = -1;
    auto inRest = [&](uint16_t code) {
        return code != 0 && content.find(static_cast<wchar_t>(code), j) != std::wstring::npos;
    };
    for (int i = std::max(from, 0); i < static_cast<int>(results.size()); ++i) {
        if (j < length && (inRest(results[i].wCandidate[0]) || inRest(results[i].wCandidate[1]))) {
            if (start == -1) start = i;
            end = i;
            ++j;
        }
        if (start != -1) {
            if (static_cast<size_t>(i + 1 - start) != j) {
                start = end = -1;
                j = 0;
            } else if (j == length) {
                return 0;
            }
        }
    }
    start = end = -1;
    return 1;
}

int CKeyWordProcess::FindKeyWordPos(const std::vector<_OCR_RESULT>& results, const CKeyWord& k, int start, int end) {
    if (start < 0 || end < start || end >= static_cast<int>(results.size())) return 1;
    const tagRECT& a = results[start].rcChar;
    const tagRECT& b = results[end].rcChar;
    const int64_t width = b.right - a.left;
    const int64_t height = std::max(a.bottom, b.bottom) - std::min(a.top, b.top);
    return WithinBounds(width, k.nMinWidth, k.nMaxWidth) && WithinBounds(height, k.nMinHeight, k.nMaxHeight) ? 0 : 1;
}

int CKeyWordProcess::FindSpacePos(const std::vector<_OCR_RESULT>& results, const CKeyWord& k, int& start, int& end) {
    start = end = -1;
    for (size_t i = 1; i < results.size(); ++i) {
        const int64_t gap = results[i].rcChar.left - results[i - 1].rcChar.right;
        if (WithinBounds(gap, k.nMinWidth, k.nMaxWidth)) {
            start = end = static_cast<int>(i);
            return 0;
        }
    }
    return 1;
}

int CKeyWordProcess::FindKeyWord(CLine& line, int index, int& start, int& end) {
    start = end = -1;
    if (index < 0 || static_cast<size_t>(index) >= line.vecLineKeyWord.size()) return 1;
    const CKeyWord& k = line.vecLineKeyWord[index];
    const std::vector<_OCR_RESULT>& results = line.recogInfo.vecResult;
    switch (k.nConfirmType) {
        case 0:
            return FindSpacePos(results, k, start, end);
        case 1:
            return FindKeyWordContent(results, k, 0, start, end);
        case 2:
            for (size_t i = 0; i < results.size(); ++i) {
                const tagRECT& r = results[i].rcChar;
                if (WithinBounds(r.right - r.left, k.nMinWidth, k.nMaxWidth) &&
                    WithinBounds(r.bottom - r.top, k.nMinHeight, k.nMaxHeight)) {
                    start = end = static_cast<int>(i);
                    return 0;
                }
            }
            return 1;
        case 3: {
            int from = 0;
            for (size_t tries = 0; tries < results.size(); ++tries) {
                // A search that fails would fail again unchanged: stop there.
                if (FindKeyWordContent(results, k, from, start, end) != 0) break;
                if (FindKeyWordPos(results, k, start, end) == 0) return 0;
                from = end + 1;
            }
            start = end = -1;
            return 1;
        }
        default:
            return 1;
    }
}

int CKeyWordProcess::GetMatchNum(CLine& line, std::vector<int>& starts, std::vector<int>& keywords,
                                 std::vector<tagRECT>& rects) {
    starts.clear();
    keywords.clear();
    rects.clear();
    for (size_t i = 0; i < line.vecLineKeyWord.size(); ++i) {
        int start = -1, end = -1;
        FindKeyWord(line, static_cast<int>(i), start, end);
        if (start < 0 || end < 0) continue;
        starts.push_back(start);
        keywords.push_back(static_cast<int>(i));
        rects.push_back(MatchRect(line.recogInfo.vecResult, start, end));
    }
    return static_cast<int>(starts.size());
}

int CKeyWordProcess::ConfirmKeyWordInfo(CLine& line, std::vector<CAnchor>& anchors) {
    CLocateAnchorProcess locate;
    for (size_t i = 0; i < line.vecLineKeyWord.size(); ++i) {
        int start = -1, end = -1;
        if (FindKeyWord(line, static_cast<int>(i), start, end) != 0 || start < 0) continue;
        CKeyWord& k = line.vecLineKeyWord[i];
        if (locate.LocateAnchors(k.vecCLocateAnchor, MatchRect(line.recogInfo.vecResult, start, end), anchors) == 0)
            k.m_nMatchStart = start;
    }
    return 0;
}

int CKeyWordProcess::ActiveLineAnchor(CRegion& region, int k, const std::vector<tagRECT>& rects,
                                      std::vector<CAnchor>& anchors) {
    if (k < 0 || static_cast<size_t>(k) >= region.vecLine.size() || rects.empty()) return 1;
    int64_t top = 0, bottom = 0;
    for (const tagRECT& r : rects) {
        top += r.top;
        bottom += r.bottom;
    }
    top /= static_cast<int64_t>(rects.size());
    bottom /= static_cast<int64_t>(rects.size());
    for (const CLocateAnchor& rule : region.vecLine[k].vecCLocateAnchor) {
        int64_t base;
        if (rule.anchorType == 3) base = top;
        else if (rule.anchorType == 4) base = bottom;
        else if (rule.anchorType == 5) base = (top + bottom) / 2;
        else continue;  // only vertical positions come from a keyword band
        CAnchor* a = AnchorAt(anchors, rule.nAnchorIndex);
        const int64_t p = base + rule.nDisToAnchor;
        if (!a || a->nIndex != rule.nAnchorIndex || !InAnchorRange(*a, p)) continue;
        a->bEnable = true;
        a->anchorPos = static_cast<int>(p);
        a->anchorType = rule.anchorType;
    }
    return 0;
}

bool CKeyWordProcess::ActiveAnchor(CRegion& region, int k, std::vector<CAnchor>& anchors) {
    if (k < 0 || static_cast<size_t>(k) >= region.vecLine.size()) return false;
    std::vector<int> starts, keywords;
    std::vector<tagRECT> rects;
    int m = GetMatchNum(region.vecLine[k], starts, keywords, rects);
    const int c = static_cast<int>(region.vecLine[k].vecLineKeyWord.size());
    int best = k;
    if (c == 0 || m * 100 / c < 51) {
        best = m >= 1 ? k : -1;
        for (size_t j = 0; j < region.vecLine.size(); ++j) {
            if (static_cast<int>(j) == k || region.vecLine[j].nIndex == region.vecLine[k].nIndex) continue;
            CLine& other = region.vecLine[j];
            std::vector<_OCR_RESULT> own = other.recogInfo.vecResult;
            other.recogInfo.vecResult = region.vecLine[k].recogInfo.vecResult;
            std::vector<int> s, kw;
            std::vector<tagRECT> r;
            const int mj = GetMatchNum(other, s, kw, r);
            other.recogInfo.vecResult.swap(own);
            if (mj > m) {
                starts.swap(s);
                keywords.swap(kw);
                rects.swap(r);
                best = static_cast<int>(j);
                m = mj;
            }
        }
        if (m < 1 || best < 0) return false;
    }
    CLine& line = region.vecLine[best];
    int count = 0;
    std::set<int> collected;
    for (const CKeyWord& kw : line.vecLineKeyWord)
        for (const CLocateAnchor& rule : kw.vecCLocateAnchor) {
            CAnchor* a = AnchorAt(anchors, rule.nAnchorIndex);
            if (!a || !a->bEnable) continue;
            ++count;
            if (a->m_nRelocateStart >= 0) collected.insert(a->m_nRelocateStart);
            break;
        }
    if (count < m || static_cast<int>(collected.size()) < m) {
        CLocateAnchorProcess locate;
        for (size_t q = 0; q < keywords.size(); ++q) {
            CKeyWord& kw = line.vecLineKeyWord[keywords[q]];
            const int r = locate.RelocateAnchors(kw.vecCLocateAnchor, starts[q], kw.m_nMatchStart, rects[q], anchors);
            if (starts[q] >= 0 && r == 0) kw.m_nMatchStart = starts[q];
        }
        ActiveLineAnchor(region, best, rects, anchors);
    }
    return true;
}

}  // namespace libRURuzuKernal
