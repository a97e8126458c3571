#include "kernel/flow/LineProcess.h"

#include <algorithm>

#include "foundation/log/StaticTime.h"
#include "kernel/flow/RecogItems.h"

namespace libRURuzuKernal {

int CLineProcess::SetDLRecogAttribute(std::map<int, int> attributes, int value) {
    m_mapDLAttribute = std::move(attributes);
    m_nGpuID = value;
    return 0;
}

int CLineProcess::GetDistance(const tagPOINT& a, const tagPOINT& b) { return libRURuzuKernal::GetDistance(a, b); }

int CLineProcess::Convert(CLine& line, int width, int height) {
    tagRECT& r = line.rcLine;
    if (r.left < r.right && r.top < r.bottom) {
        r.left = r.left * width / 10000;
        r.right = r.right * width / 10000;
        r.top = r.top * height / 10000;
        r.bottom = r.bottom * height / 10000;
    }
    CLocateChar::Convert(line.recogInfo, width, height);
    for (CRecogUnit& unit : line.vecRecogUnit) CRecogUnitProcess::Convert(unit, width, height);
    for (CKeyWord& keyword : line.vecLineKeyWord) CKeyWordProcess::Convert(keyword, width, height);
    for (CLocateAnchor& rule : line.vecCLocateAnchor) CLocateAnchorProcess::Convert(rule, width, height);
    return 1;
}

int CLineProcess::ConfirmLineAnchor(CRegion& region, int k, std::vector<CAnchor>& anchors) {
    const std::vector<tagRECT>& located = region.locateLine.locateInfo.vecRect;
    if (k < 0 || static_cast<size_t>(k) >= region.vecLine.size() || static_cast<size_t>(k) >= located.size()) return 1;
    const tagRECT& q = located[k];
    for (const CLocateAnchor& rule : region.vecLine[k].vecCLocateAnchor) {
        int64_t base = 0;
        if (!RectSide(q, rule.anchorType, base)) continue;  // no side of the rectangle: not used
        CAnchor* a = AnchorAt(anchors, rule.nAnchorIndex);
        const int64_t p = base + rule.nDisToAnchor;
        if (!a || a->nIndex != rule.nAnchorIndex || a->bEnable || !InAnchorRange(*a, p)) continue;
        a->bEnable = true;
        a->anchorPos = static_cast<int>(p);
        a->anchorType = rule.anchorType;
    }
    return 0;
}

int CLineProcess::ProcessCharOnly(CRegion& region, int k, std::vector<CAnchor>&) {
    if (k < 0 || static_cast<size_t>(k) >= region.vecLine.size()) return 1;
    CLine& line = region.vecLine[k];
    if (!line.bNeedRecog) return 0;
    line.recogInfo.locateInfo.rcLocate = line.rcLine;
    ShareWith(m_locateChar);
    return m_locateChar.LocateChar(line.recogInfo, false, true) != 0 ? 1 : 0;
}

bool CLineProcess::KeywordAnchorsAllSet(const CLine& line, std::vector<CAnchor>& anchors) const {
    for (const CKeyWord& keyword : line.vecLineKeyWord)
        for (const CLocateAnchor& rule : keyword.vecCLocateAnchor) {
            const CAnchor* a = AnchorAt(anchors, rule.nAnchorIndex);
            if (!a || !a->bEnable) return false;
        }
    return true;
}

int CLineProcess::Process(CRegion& region, int k, std::vector<CAnchor>& anchors) {
    CStaticTime timer(std::string("CLineProcess::Process"));
    if (k < 0 || static_cast<size_t>(k) >= region.vecLine.size()) return 2;
    CLine& line = region.vecLine[k];
    line.recogInfo.locateInfo.vecImageLightType = region.vecImageLightType;
    for (CRegionRecogInfo& item : line.vecRegionRecogInfo)
        if (item.vecImageLightType.empty()) item.vecImageLightType = region.vecImageLightType;
    if (!line.bNeedRecog) {
        ConfirmLineAnchor(region, k, anchors);
        return 0;
    }
    line.recogInfo.locateInfo.rcLocate = line.rcLine;
    if (line.rcLine.left == line.rcLine.right || line.rcLine.top == line.rcLine.bottom) return 2;

    return WalkRecogItems(
        line.vecRegionRecogInfo, line.recogInfo,
        [&](CRegionRecogInfo& whole) {
            if (!ReadWholeLine(*this, m_recog, whole, line.rcLine, line.vecLinePoints, m_nGpuID, m_mapDLAttribute,
                               m_nCurDLAttribute))
                return false;
            std::vector<tagRECT>& rects = line.recogInfo.locateInfo.vecRect;
            rects.clear();
            for (const _OCR_RESULT& c : line.recogInfo.vecResult) rects.push_back(c.rcChar);
            ConfirmLineAnchor(region, k, anchors);
            return true;
        },
        [&](CRecogInfo& info, bool last) {
            ShareWith(m_locateChar);
            if (line.nCheckKeyWord == 1 && !line.vecLineKeyWord.empty() && KeywordAnchorsAllSet(line, anchors)) {
                ConfirmLineAnchor(region, k, anchors);
                return CharItemOutcome::NotRead;
            }
            if (m_locateChar.LocateChar(info, false, false) != 0 && last) return CharItemOutcome::LocatingFailedOnLast;
            const bool read = m_recog.RecogAllChar(info, true) == 0;
            if (read) line.m_bRecognized = true;
            if (region.nRegionType == 2) {
                m_keyWordProcess.ActiveAnchor(region, k, anchors);
            } else {
                ConfirmLineAnchor(region, k, anchors);
                m_keyWordProcess.ConfirmKeyWordInfo(region.vecLine[k], anchors);
            }
            return read ? CharItemOutcome::Read : CharItemOutcome::NotRead;
        });
}

bool CLineProcess::DropLine(CRegion& region, int k, bool forwards) {
    std::vector<CLine>& lines = region.vecLine;
    std::vector<tagRECT>& located = region.locateLine.locateInfo.vecRect;
    const int n = static_cast<int>(lines.size());
    if (k < 0 || k >= n) return false;
    int removed = -1;
    if (!lines[k].bExist) {
        removed = k;
    } else if (forwards) {
        for (int j = k; j + 1 < n; ++j) {
            lines[j].rcLine = lines[j + 1].rcLine;
            if (!lines[j + 1].bExist) {
                removed = j + 1;
                break;
            }
        }
    } else {
        for (int j = k; j - 1 >= 0; --j) {
            lines[j].rcLine = lines[j - 1].rcLine;
            if (!lines[j - 1].bExist) {
                removed = j - 1;
                break;
            }
        }
    }
    if (removed < 0) return false;
    lines.erase(lines.begin() + removed);
    if (static_cast<size_t>(k) < located.size()) located.erase(located.begin() + k);
    return true;
}

int CLineProcess::ProcessAllLine(CRegion& region, std::vector<CAnchor>& anchors) {
    CStaticTime timer(std::string("CLineProcess::ProcessAllLine"));
    const int minimum = region.locateLine.locateInfo.nMinElementNum;
    auto count = [&]() { return static_cast<int>(region.vecLine.size()); };
    // Backward pass, down to the first line anchored to the region's start.
    int s = count();
    for (int k = count() - 1; k >= 0; --k) {
        if (k >= count()) continue;
        const CLine& line = region.vecLine[k];
        if (line.bStartOffset || !line.bExist) {
            s = k;
            break;
        }
        if (Process(region, k, anchors) == 0) continue;
        if (count() <= minimum)
            ConfirmLineAnchor(region, k, anchors);
        else
            DropLine(region, k, false);
    }
    // Forward pass, up to the first line anchored to the region's end.
    for (int k = 0; k <= std::min(s, count() - 1);) {
        if (region.vecLine[k].bEndOffset) break;
        if (Process(region, k, anchors) == 0) {
            ++k;
        } else if (count() <= minimum) {
            ConfirmLineAnchor(region, k, anchors);
            ++k;
        } else if (!DropLine(region, k, true)) {
            ++k;
        }
    }
    return 0;
}

}  // namespace libRURuzuKernal
