/*
 * Takes a line's or unit's pending recognition items and reads them in priority order until a
 * level of nProcessOrder has given a result. WalkRecogItems sorts them through PendingItems and
 * hands each to a caller's callback; ReadWholeLine does the whole-line work, cutting the image,
 * choosing an attribute with ChooseDLAttribute and calling CRecog. Progress lives in the items'
 * m_bPending and m_bDone flags, so a read item drops out of a later walk. The current attribute
 * belongs to the caller and carries over from one item to the next.
 */
#include "kernel/flow/RecogItems.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace libRURuzuKernal {

// The entries point into items and info, so the list holds good while neither is moved or resized.
RecogItemList PendingItems(std::vector<CRegionRecogInfo>& items, CRecogInfo& info) {
    RecogItemList list;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].m_bPending) list.emplace_back(static_cast<int>(i), &items[i]);
    if (info.m_bPending) list.emplace_back(-1, &info);
    // Stability matters for equal nProcessOrder: the whole-line items then stay ahead of the
    // classic one.
    std::stable_sort(list.begin(), list.end(), CBase::sort_Order);
    return list;
}

// With kernels of nMainID 3 and 7, a map of 7 to 2 gives 2, while a map of 3 to 2 keeps the
// current value, since 7 is the key looked up.
int ChooseDLAttribute(const CRegionRecogInfo& item, const std::map<int, int>& attributes, int& current) {
    int d = current;
    if (!item.vecRegionKernal.empty()) {
        if (attributes.empty()) {
            d = kDLAttributeDefault;
        } else {
            int largest = item.vecRegionKernal.front().nMainID;
            for (const CRegionKernalInfo& k : item.vecRegionKernal) largest = std::max(largest, k.nMainID);
            const auto found = attributes.find(largest);
            d = found != attributes.end() ? found->second : current;
            if (d == 1) d = kDLAttributeDefault;
        }
    }
    current = d;
    return d;
}

namespace {

// The line image of one source: a four-point quadrilateral (clockwise from the top left) mapped
// upright, otherwise the rectangle.
CRawImage CutLine(const CRawImage& source, const tagRECT& rect, const std::vector<tagPOINT>& p) {
    CRawImage cut(source);
    if (p.size() == 4) {
        const int width = static_cast<int>(GetDistance(p[0], p[1]));
        const int height = static_cast<int>(GetDistance(p[0], p[3]));
        // The target corners go in as top left, top right, bottom left, bottom right, hence p[3]
        // before p[2].
        cut.PerspectiveTransform(nullptr, static_cast<int>(p[0].x), static_cast<int>(p[0].y), static_cast<int>(p[1].x),
                                 static_cast<int>(p[1].y), static_cast<int>(p[3].x), static_cast<int>(p[3].y),
                                 static_cast<int>(p[2].x), static_cast<int>(p[2].y), width, height);
    } else {
        cut.Crop(nullptr, rect);
    }
    return cut;
}

}  // namespace

bool ReadWholeLine(CBase& step, CRecog& recog, CRegionRecogInfo& item, const tagRECT& rect,
                   const std::vector<tagPOINT>& points, int gpuID, const std::map<int, int>& attributes,
                   int& currentAttribute) {
    item.rcItem = rect;
    item.vecLinePoints = points;
    item.m_nGpuID = gpuID;
    std::vector<int> indices;
    step.GetProcessImageIndex(item.vecImageLightType, indices);
    for (int index : indices) {
        const CRawImage* source = step.m_vecFullImage[index];
        if (!source || source->IsEmpty()) continue;
        item.imgWork = CutLine(*source, rect, points);
        // The colour image is taken before the processing steps run, so it shows the line
        // unprocessed.
        item.imgColour = item.imgWork;
        if (item.imgWork.m_nBitCount == 8) item.imgWork.GrayToTrueColor(&item.imgColour);
        for (CProcessImage& process : item.vecProcessImage) {
            process.ProcessImage(item.imgWork);
            item.imgWork.m_nLightType = source->m_nLightType;
            if (item.imgWork.m_nBitCount == 1) item.imgBinary = item.imgWork;
            if (item.imgWork.m_nBitCount == 8) item.imgGrey = item.imgWork;
        }
        const int d = ChooseDLAttribute(item, attributes, currentAttribute);
        // An item without kernels can bring a current value of 1 here and is then not read.
        if (d != 2 && d != 3 && d != kDLAttributeDefault) continue;
        if (recog.RecogRegionWithDL(item, d) == 0) {
            item.m_bPending = false;
            item.m_bDone = true;
            return true;
        }
    }
    return false;
}

int WalkRecogItems(std::vector<CRegionRecogInfo>& items, CRecogInfo& info,
                   const std::function<bool(CRegionRecogInfo&)>& readWhole,
                   const std::function<CharItemOutcome(CRecogInfo&, bool)>& readChars) {
    const RecogItemList list = PendingItems(items, info);
    bool nothingRead = true;
    std::set<int> typesRead;
    for (size_t i = 0; i < list.size(); ++i) {
        const CRecogBase* item = list[i].second;
        // The comparison is with the previous list entry, even a skipped one. With orders 5, 5, 3
        // and the first read, the second 5 is still considered and 3 ends the walk.
        if (i > 0 && !nothingRead && item->nProcessOrder != list[i - 1].second->nProcessOrder) break;
        if (typesRead.count(item->nKernelType)) continue;
        if (item->nKernelType == 1 && list[i].first >= 0) {
            if (!readWhole(items[list[i].first])) continue;
        } else if (item->nKernelType == 0 && list[i].first < 0) {
            const CharItemOutcome outcome = readChars(info, i + 1 == list.size());
            if (outcome == CharItemOutcome::LocatingFailedOnLast) return 3;
            if (outcome == CharItemOutcome::NotRead) continue;
            // ReadWholeLine sets these flags itself, so the walk does it for the classic item.
            info.m_bPending = false;
            info.m_bDone = true;
        } else {
            continue;
        }
        typesRead.insert(item->nKernelType);
        nothingRead = false;
    }
    return 0;
}

int GetDistance(const tagPOINT& a, const tagPOINT& b) {
    const double dx = static_cast<double>(a.x - b.x), dy = static_cast<double>(a.y - b.y);
    return static_cast<int>(std::sqrt(dx * dx + dy * dy) + 0.5);
}

}  // namespace libRURuzuKernal
