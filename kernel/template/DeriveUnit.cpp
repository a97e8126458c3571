#include "kernel/template/DeriveUnit.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace libRURuzuKernal {

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsCapital(wchar_t c) { return c >= L'A' && c <= L'Z'; }

// The nNum-th occurrence of flag at or after from, each search starting one after the last hit.
int FindForward(const CStdStr<wchar_t>& text, const CStdStr<wchar_t>& flag, int from, int nNum) {
    if (nNum <= 0) return -1;
    int hit = text.Find(flag.c_str(), from);
    for (int k = 1; k < nNum && hit >= 0; ++k) hit = text.Find(flag.c_str(), hit + 1);
    return hit;
}

// The nNum-th occurrence from the end of ch in the text without its last skip characters.
int FindBackward(const CStdStr<wchar_t>& text, wchar_t ch, int skip, int nNum) {
    const int64_t kept = static_cast<int64_t>(text.size()) - skip;
    if (kept < 1 || nNum <= 0) return -1;
    size_t limit = static_cast<size_t>(std::min<int64_t>(kept, static_cast<int64_t>(text.size())));
    int hit = -1;
    for (int k = 0; k < nNum; ++k) {
        if (limit == 0) return -1;
        const size_t at = text.find_last_of(ch, limit - 1);
        if (at == CStdStr<wchar_t>::npos) return -1;
        hit = static_cast<int>(at);
        limit = at;  // the next search stops before this hit
    }
    return hit;
}

// The nNum-th character of the class met in the scan, or the last one met when there are fewer.
int FindInClass(const CStdStr<wchar_t>& text, const CStdStr<wchar_t>& flag, bool forwards, int nNum) {
    bool (*inClass)(wchar_t) = nullptr;
    if (flag.Find(L"\\C") >= 0) {
        inClass = IsCapital;
    } else if (flag.Find(L"\\D") >= 0) {
        inClass = IsDigit;
    } else {
        return -1;
    }
    const int length = static_cast<int>(text.size());
    int count = 0;
    int last = -1;
    for (int k = 0; k < length; ++k) {
        const int i = forwards ? k : length - 1 - k;
        if (!inClass(text[static_cast<size_t>(i)])) continue;
        last = i;
        if (++count == nNum) return i;
    }
    return last;
}

// The end of the data before the '<' filler of a zone line.
int FindZoneEnd(const CStdStr<wchar_t>& text) {
    if (text.size() >= 15 && IsDigit(text[14])) return 13;
    const int filler = text.Find(L"<", 15);
    return filler >= 0 ? filler - 2 : -1;
}

}  // namespace

// ---- CFlagFind -------------------------------------------------------------------------------

bool CFlagFind::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CFlagFind)) return false;
    nFindType = xmlread::Int(xml, attrN_nFindType);
    strFlag = xmlread::Text(xml, attrN_strFlag);
    bStart = xmlread::NonZero(xml, attrN_bStart);
    nStartIndex = xmlread::Int(xml, attrN_nStartIndex);
    nNum = xmlread::Int(xml, attrN_nNum);
    nPosType = xmlread::Int(xml, attrN_nPosType);
    nIndexPlus = xmlread::Int(xml, attrN_nIndexPlus);
    return true;
}

bool CFlagFind::ReadAllInfo(CMarkup& xml, std::vector<CFlagFind>& list) {
    CFlagFind working;
    return xmlread::List(xml, mark_vecFlagFind, list, working);
}

// ---- CDeriveUnit -----------------------------------------------------------------------------

bool CDeriveUnit::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CDeriveUnit)) return false;
    nIndex = xmlread::Int(xml, attrN_nIndex);
    nType = xmlread::Int(xml, attrN_nType);
    nSrcRecogUnitIndex = xmlread::Int(xml, attrN_nSrcRecogUnitIndex);
    nStartCharIndex = xmlread::Int(xml, attrN_nStartCharIndex);
    nEndCharIndex = xmlread::Int(xml, attrN_nEndCharIndex);
    vecFlagFind.clear();
    xmlread::Inside(xml, [&] { CFlagFind::ReadAllInfo(xml, vecFlagFind); });
    return true;
}

bool CDeriveUnit::ReadAllInfo(CMarkup& xml, std::vector<CDeriveUnit>& list) {
    CDeriveUnit working;
    return xmlread::List(xml, mark_vecDeriveUnit, list, working);
}

int CDeriveUnit::FindIndex(const CStdStr<wchar_t>& text, CFlagFind flag) {
    if (flag.strFlag.empty() || text.empty()) return -1;
    int found = -1;
    switch (flag.nFindType) {
        case CFlagFind::kText:
            found = flag.bStart ? FindForward(text, flag.strFlag, flag.nStartIndex, flag.nNum)
                                : FindBackward(text, flag.strFlag[0], flag.nStartIndex, flag.nNum);
            break;
        case CFlagFind::kCharClass: found = FindInClass(text, flag.strFlag, flag.bStart, flag.nNum); break;
        case CFlagFind::kZoneFiller: found = FindZoneEnd(text); break;
        default: break;
    }
    if (found < 0) return -1;
    const int64_t position = static_cast<int64_t>(found) + flag.nIndexPlus;
    return static_cast<int>(std::clamp<int64_t>(position, INT_MIN, INT_MAX));
}

int CDeriveUnit::GetContent(const CStdStr<wchar_t>& source) {
    const int length = static_cast<int>(source.size());
    if (length == 0) return 0;
    strContent.clear();
    const auto isZoneEnd = [](const CFlagFind& flag) { return flag.nFindType == CFlagFind::kZoneFiller; };

    // Start: the start flags before the first zone-end flag, first one first.
    if (nStartCharIndex < 0 && !vecFlagFind.empty() && !isZoneEnd(vecFlagFind.front())) {
        for (const CFlagFind& flag : vecFlagFind) {
            if (isZoneEnd(flag)) break;
            if (flag.nPosType != CFlagFind::kStartPos) continue;
            nStartCharIndex = FindIndex(source, flag);
            if (nStartCharIndex >= 0) break;
        }
    }
    // End: the end flags after the last zone-end flag, last one first; then the zone-end flags
    // once a start beyond the first character is known.
    if (nEndCharIndex < 0) {
        if (!vecFlagFind.empty() && !isZoneEnd(vecFlagFind.back())) {
            for (auto it = vecFlagFind.rbegin(); it != vecFlagFind.rend(); ++it) {
                if (isZoneEnd(*it)) break;
                if (it->nPosType != CFlagFind::kEndPos) continue;
                nEndCharIndex = FindIndex(source, *it);
                if (nEndCharIndex >= 0) break;
            }
        }
        if (nEndCharIndex < 0 && nStartCharIndex > 0) {
            for (auto it = vecFlagFind.rbegin(); it != vecFlagFind.rend(); ++it) {
                if (!isZoneEnd(*it)) continue;
                nEndCharIndex = FindIndex(source, *it);
                if (nEndCharIndex >= 0) break;
            }
        }
    }
    if (nEndCharIndex >= length) nEndCharIndex = length - 1;
    if (nStartCharIndex < 0 || nEndCharIndex < 0 || nEndCharIndex < nStartCharIndex) return 1;

    strContent = source.Mid(nStartCharIndex, nEndCharIndex - nStartCharIndex + 1);
    // A 15-character identity number carries a two-digit year: the cut gets the century in front
    // and loses its last two characters.
    if (length == 15 && nType == kShortIdNumber) {
        strContent = CStdStr<wchar_t>(L"19") + source.Mid(nStartCharIndex, nEndCharIndex - nStartCharIndex - 1);
    }
    return 0;
}

}  // namespace libRURuzuKernal
