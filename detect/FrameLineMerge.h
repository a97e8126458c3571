// Overlap merging of a sorted list of frame lines, shared by the frame-line merge and the two
// business-card merges.  Told for horizontal lines (vertical ones exchange x and y): for each
// line j, the lines from j on whose offset d across the lines from the last kept line is at most
// mergeMax merge into it when max(start) - gap < min(end) along the lines; d = mergeMax + 1 is
// passed over and a larger d ends the scan.  A line that merged into a kept line is consumed (it
// takes part in no later scan); a line that merged into nothing is kept, also when other lines
// merged during its own scan.  The merged line
// spans the union along the lines and takes the average of the two mid values across them, or,
// with keepLongerAcross, the across values of the longer line (horizontal) / the mid average with
// nLength = the span (vertical).
#pragma once

#include <climits>
#include <vector>

#include "detect/LineRecords.h"

struct OverlapMergeSettings {
    int mergeMax = 9;
    bool verticalByMid = false;  // vertical offset from the mid x values instead of min/max
    int gap = 0;                 // 0: the ranges must overlap
    bool dropShort = false;      // lines with nLength < minLength take no part
    int minLength = 0;
    bool keepLongerAcross = false;
};

void OverlapMerge(std::vector<LIINE_INFO>& lines, bool horizontal, const OverlapMergeSettings& settings);
