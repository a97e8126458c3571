/*
 * Places a recognition unit inside its line and fills the unit's recogInfo with text. Process
 * first settles rcUnit through Locate and ConfirmPos, then either reads that rectangle afresh with
 * ReadByItself or takes over the line's characters. Both ways meet in MergeWholeLine, which lays a
 * finished whole-line reading over the characters, and then come the O/0 decision, the post-check
 * and the insertion rules. The line must already have been read when the unit borrows its
 * characters or is placed by character index. SetDLRecogAttribute has to come before Process for
 * units that read whole lines with mapped attributes.
 */
#include "kernel/flow/RecogUnitProcess.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

#include "foundation/log/StaticTime.h"
#include "foundation/text/CommanfuncRURuzu.h"
#include "kernel/flow/KeyWordProcess.h"
#include "kernel/flow/RecogItems.h"

namespace libRURuzuKernal {

std::string CRecogUnitProcess::lpDir;

int CRecogUnitProcess::SetEngineDirectory(const CStdStr<wchar_t>& directory) {
    std::vector<char> buffer(1024, 0);
    CCommanfuncRURuzu::WCharToUTF8Char(buffer.data(), directory.c_str(), 1024);
    lpDir.assign(buffer.data());
    return 0;
}

void CRecogUnitProcess::ResetEngineDirectory() { lpDir.clear(); }

int CRecogUnitProcess::GetRealDirectory(const CStdStr<wchar_t>& directory, CStdStr<wchar_t>& out) {
    if (directory.empty()) {
        char cwd[260] = {0};
        // A working directory that does not fit the 260 bytes, terminator included, makes getcwd
        // fail, and out is left as it was.
        if (!getcwd(cwd, sizeof cwd)) return 1;
        out = CStdStr<wchar_t>(CCommanfuncRURuzu::s2ws(cwd) + L"/");
        return 0;
    }
    out = directory;
    const wchar_t last = directory.back();
    if (last != L'/' && last != L'\\') out += L"/";
    return 0;
}

int CRecogUnitProcess::GetDistance(const tagPOINT& a, const tagPOINT& b) { return libRURuzuKernal::GetDistance(a, b); }

int CRecogUnitProcess::SetDLRecogAttribute(std::map<int, int> attributes, int gpuID) {
    m_mapDLAttribute = std::move(attributes);
    m_nGpuID = gpuID;
    return 0;
}

int CRecogUnitProcess::Convert(CRecogUnit& unit, int width, int height) {
    // A unit that is neither placed nor read by itself takes its line's rectangle and characters,
    // so its own positions need no scaling; its insertion rules do.
    if (unit.bLocate || unit.bRecog) {
        for (CAnchorLocateInfo& info : unit.locateRecogUnit.vecAnchorLocateInfo) info.Convert(width, height);
        CLocateChar::Convert(unit.recogInfo, width, height);
    }
    for (CInsertChar& rule : unit.vecCInsertChar) rule.Convert(width, height);
    return 1;
}

// Each side is sought in falling order of trust: an enabled anchor, for left and right a character
// index, the default of a disabled anchor, and last the line's own edge. The answer is 1 when the
// sides found make no rectangle, and rect is then untouched.
int CRecogUnitProcess::ConfirmPos(CLine& line, CRecogUnit& unit, std::vector<CAnchor>& anchors, tagRECT& rect) {
    const tagRECT& L = line.rcLine;
    int64_t left = -1, right = -1, top = -1;
    bool hasLeft = false, hasRight = false, hasTop = false;
    int64_t defLeft = -1, defRight = -1, defTop = -1;
    bool hasDefLeft = false, hasDefRight = false, hasDefTop = false;
    const CLocateRecogUnit& place = unit.locateRecogUnit;
    for (const CAnchorLocateInfo& info : place.vecAnchorLocateInfo) {
        const CAnchor* a = AnchorAt(anchors, info.nAnchorIndex);
        // A disabled anchor still counts when its anchorType is 0, but just as the source of a
        // default.
        if (!a || !(a->bEnable || a->anchorType == 0)) continue;
        const int64_t p = static_cast<int64_t>(a->anchorPos) + info.nDisToAnchor;
        if (info.anchorType == 3 && !hasTop) {
            if (a->bEnable) {
                // A top at or below the line's bottom is refused, which leaves the side open for a
                // later entry.
                hasTop = p < L.bottom;
                top = hasTop ? p : -1;
            } else {
                // The default is the distance alone, without anchorPos, and a later default for
                // the same side replaces an earlier one.
                defTop = info.nDisToAnchor;
                hasDefTop = true;
            }
        } else if (info.anchorType == 2 && !hasRight) {
            if (a->bEnable) {
                // The right side is held against the left found so far, which is -1 until a left
                // anchor has been met, so the order of the entries matters.
                hasRight = p > left;
                right = hasRight ? p : -1;
            } else {
                defRight = info.nDisToAnchor;
                hasDefRight = true;
            }
        } else if (info.anchorType == 1 && !hasLeft) {
            if (a->bEnable) {
                left = p;
                hasLeft = true;
            } else {
                defLeft = info.nDisToAnchor;
                hasDefLeft = true;
            }
        }
        if (hasLeft && hasRight && hasTop) break;
    }
    if (!(hasLeft && hasRight)) {
        const std::vector<_OCR_RESULT>& chars = line.recogInfo.vecResult;
        const int64_t n = static_cast<int64_t>(chars.size());
        if (n == 0) {
            // A line without characters can still give a side when the index means its very start
            // or very end.
            if (!hasLeft && place.nStartIndexInChar == 0 && place.bStart) {
                left = line.recogInfo.rcItem.left;
                hasLeft = true;
            }
            if (!hasRight && place.nEndIndexInChar == 0 && place.bEnd) {
                right = L.right;
                hasRight = true;
            }
        } else {
            int64_t s = place.nStartIndexInChar, e = place.nEndIndexInChar;
            // Indices may count from either end. With 10 characters, a start index of 2 with
            // bStart false becomes 7, and an end index of 0 with bEnd true becomes 9, the last
            // character; -1 means no index.
            if (s != -1 && !place.bStart) s = n - 1 - s;
            if (e != -1 && place.bEnd) e = n - 1 - e;
            if (!hasLeft && s >= 0 && s < n) {
                left = s == 0 ? L.left : chars[s].rcChar.left;
                hasLeft = true;
            }
            if (!hasRight && e >= 0 && e < n) {
                // The unit ends halfway into the gap before the next character: a right edge of
                // 100 and a next left edge of 110 give 105. The last character takes the line's
                // edge instead.
                right = e == n - 1 ? L.right : (chars[e + 1].rcChar.left + chars[e].rcChar.right) / 2;
                hasRight = true;
            }
        }
        if (!hasLeft && hasDefLeft) left = defLeft;
        if (!hasRight && hasDefRight) right = defRight;
    }
    if (!hasTop && hasDefTop) top = defTop;
    if (right <= 0) right = L.right;
    if (top == -1) top = L.top;
    left = std::max(left, L.left);
    top = std::max(top, L.top);
    right = std::min(right, L.right);
    // A right equal to left passes here; Process answers 2 for such a rectangle when the unit is
    // read by itself.
    if (left == -1 || right == -1 || right < left || top > L.bottom) return 1;
    rect = {left, top, right, L.bottom};
    return 0;
}

int CRecogUnitProcess::Locate(CLine& line, CRecogUnit& unit, std::vector<CAnchor>& anchors) {
    tagRECT rect;
    if (ConfirmPos(line, unit, anchors, rect) != 0) return 1;
    unit.rcUnit = rect;
    // A unit that reads itself needs just the rectangle, so no characters are copied.
    if (unit.bRecog) return 0;
    CRecogInfo& own = unit.recogInfo;
    const CRecogInfo& from = line.recogInfo;
    own.locateInfo.vecRect.clear();
    const size_t n = std::min(from.locateInfo.vecRect.size(), from.vecResult.size());
    for (size_t i = 0; i < n; ++i) {
        const tagRECT& c = from.vecResult[i].rcChar;
        // A character must lie wholly inside: with a unit from 100 to 200, one from 195 to 205 is
        // left out.
        if (c.left < rect.left || c.right > rect.right) continue;
        // A missing kernel index is filled with a default one, which keeps one entry per copied
        // result.
        own.vecKernalIndex.push_back(i < from.vecKernalIndex.size() ? from.vecKernalIndex[i] : KERNALINDEX());
        own.vecResult.push_back(from.vecResult[i]);
        own.locateInfo.vecRect.push_back(c);
    }
    return 0;
}

int CRecogUnitProcess::ReadByItself(CRecogUnit& unit) {
    return WalkRecogItems(
        unit.vecRegionRecogInfo, unit.recogInfo,
        [&](CRegionRecogInfo& whole) {
            return ReadWholeLine(*this, m_recog, whole, unit.rcUnit, unit.vecLinePoints, m_nGpuID, m_mapDLAttribute,
                                 m_nCurDLAttribute);
        },
        [&](CRecogInfo& info, bool last) {
            info.locateInfo.rcLocate = unit.rcUnit;
            ShareWith(m_locateChar);
            // A locating failure ends the walk when no other item is left to try. Earlier in the
            // list RecogAllChar still runs, and its answer decides.
            if (m_locateChar.LocateChar(info, false, false) != 0 && last) return CharItemOutcome::LocatingFailedOnLast;
            return m_recog.RecogAllChar(info, true) == 0 ? CharItemOutcome::Read : CharItemOutcome::NotRead;
        });
}

size_t CRecogUnitProcess::MergeWholeLine(CRecogUnit& unit) {
    const auto done = std::find_if(unit.vecRegionRecogInfo.begin(), unit.vecRegionRecogInfo.end(),
                                   [](const CRegionRecogInfo& r) { return r.m_bDone; });
    if (done == unit.vecRegionRecogInfo.end()) return 0;
    const CRegionRecogInfo& W = *done;
    const size_t m = W.vecResult.size();
    CRecogInfo& own = unit.recogInfo;
    // A count that does not fit leaves the unit's characters alone, yet m is still returned: a
    // nonzero answer says that a whole-line reading exists, not that it was merged.
    if (m == 0 || !(own.vecResult.size() == m || own.vecResult.empty())) return m;
    own.nKernelType = W.nKernelType;
    own.vecKernalIndex = W.vecKernalIndex;
    const bool hadNone = own.vecResult.empty();
    if (hadNone) own.vecResult.resize(m);
    for (size_t i = 0; i < m; ++i) {
        // Codes and distances are replaced while existing rectangles stay. Five located characters
        // and five read ones keep their five places; five against six changes nothing.
        std::copy(std::begin(W.vecResult[i].wCandidate), std::end(W.vecResult[i].wCandidate),
                  std::begin(own.vecResult[i].wCandidate));
        std::copy(std::begin(W.vecResult[i].wDistance), std::end(W.vecResult[i].wDistance),
                  std::begin(own.vecResult[i].wDistance));
        if (hadNone) own.vecResult[i].rcChar = W.vecResult[i].rcChar;
    }
    own.locateInfo.vecRect.clear();
    if (own.vecKernal.empty()) {
        CKernalInfo kernel;
        if (!W.vecKernalIndex.empty()) kernel.kernalMainType = W.vecKernalIndex.front().nMainType;
        own.vecKernal.push_back(kernel);
    } else if (!W.vecKernalIndex.empty()) {
        own.vecKernal.front().kernalMainType = W.vecKernalIndex.front().nMainType;
    }
    // A match noted for the former text says nothing about the merged one.
    own.bMatchRegExp = false;
    return m;
}

int CRecogUnitProcess::Process(CLine& line, CRecogUnit& unit, std::vector<CAnchor>& anchors, int oand0Position,
                               CStdStr<wchar_t> oand0Index) {
    CStaticTime timer(std::string("CRecogUnitProcess::Process"));
    if (!unit.bLocate)
        unit.rcUnit = line.rcLine;
    else if (Locate(line, unit, anchors) != 0)
        return 1;
    unit.vecLinePoints = line.vecLinePoints;
    if (unit.bRecog) {
        if (RectEmpty(unit.rcUnit)) return 2;
        if (ReadByItself(unit) == 3) return 3;
    } else {
        if (!unit.bLocate) unit.recogInfo = line.recogInfo;
        const auto done = std::find_if(line.vecRegionRecogInfo.begin(), line.vecRegionRecogInfo.end(),
                                       [](const CRegionRecogInfo& r) { return r.m_bDone; });
        // Put in front so that MergeWholeLine, which takes the first finished item, finds the
        // line's reading before any of the unit's own.
        if (done != line.vecRegionRecogInfo.end()) unit.vecRegionRecogInfo.insert(unit.vecRegionRecogInfo.begin(), *done);
    }
    const size_t m = MergeWholeLine(unit);
    // Any whole-line reading with characters rules out the O/0 decision, even one that was not
    // merged.
    if (m == 0 && unit.nIndex == oand0Position && unit.recogInfo.nKernelType == 0)
        m_oand0.Predict(oand0Index, unit.recogInfo, CStdStr<wchar_t>(CCommanfuncRURuzu::s2ws(lpDir)));
    m_recog.ProcessRecogResult(unit.recogInfo);
    // Taken between the post-check and the insertion rules, so the raw result holds corrected text
    // without inserted characters.
    unit.recogInfo.vecRawResult = unit.recogInfo.vecResult;
    for (const CInsertChar& rule : unit.vecCInsertChar) rule.InSertCharEx(unit.recogInfo);
    return 0;
}

}  // namespace libRURuzuKernal
