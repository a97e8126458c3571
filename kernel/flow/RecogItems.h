// What line processing and recognition-unit processing share when they read a line or a unit
// through its recognition items:
//
//   PendingItems       the deep-learning items still pending, then the classic item when pending,
//                      stably sorted by descending nProcessOrder (CBase::sort_Order); each entry
//                      holds the item's position in the deep-learning list, -1 for the classic one.
//   ChooseDLAttribute  the deep-learning attribute of a whole-line item: the current one without
//                      region kernels; 4144959 with an empty attribute map; otherwise the map's
//                      value for the largest nMainID of the item's kernels (the current one when the
//                      map has no such key), a value of 1 read as 4144959.  The choice becomes the
//                      current attribute.
//   ReadWholeLine      cuts the line out of each source image the item's light types name (a
//                      four-point quadrilateral by perspective, otherwise the rectangle), prepares
//                      the item's images and has the item read until one image succeeds.
//   WalkRecogItems     walks the pending items in that order: once something was read it stops
//                      at the first item whose nProcessOrder differs from the previous item's,
//                      and a kernel type already read is skipped.
//   GetDistance        the Euclidean distance of two points, rounded.
#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "kernel/flow/Base.h"
#include "kernel/flow/ReadingSteps.h"
#include "kernel/template/RecogInfo.h"
#include "kernel/template/RegionRecogInfo.h"

namespace libRURuzuKernal {

constexpr int kDLAttributeDefault = 4144959;

using RecogItemList = std::vector<std::pair<int, CRecogBase*>>;

RecogItemList PendingItems(std::vector<CRegionRecogInfo>& items, CRecogInfo& info);

int ChooseDLAttribute(const CRegionRecogInfo& item, const std::map<int, int>& attributes, int& current);

// True when the item was read (its m_bPending cleared and m_bDone set).
bool ReadWholeLine(CBase& step, CRecog& recog, CRegionRecogInfo& item, const tagRECT& rect,
                   const std::vector<tagPOINT>& points, int gpuID, const std::map<int, int>& attributes,
                   int& currentAttribute);

// What reading a character item came to.
enum class CharItemOutcome { NotRead, Read, LocatingFailedOnLast };

// readWhole reads a whole-line item (true when read); readChars reads the classic item, told
// whether it is the last item.  3 when readChars answered LocatingFailedOnLast (the walk stops
// there), else 0.
int WalkRecogItems(std::vector<CRegionRecogInfo>& items, CRecogInfo& info,
                   const std::function<bool(CRegionRecogInfo&)>& readWhole,
                   const std::function<CharItemOutcome(CRecogInfo&, bool)>& readChars);

int GetDistance(const tagPOINT& a, const tagPOINT& b);

// Whether a rectangle has no area (right not beyond left, or bottom not beyond top).
inline bool RectEmpty(const tagRECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace libRURuzuKernal
