// Business-card, organisation-certificate and Taiwan-ID refinement.  Not built yet: until it is,
// the organisation-certificate and business-card refinements append no card, the Taiwan region
// is not found, the text-line resize keeps the text region and the gradient resize moves nothing.
#include "crop/AutoCrop.h"

void CAutoCrop::AccurateCropOrganization(CRawImage&, Rects&, tagRECT, Lines&, Lines&, bool, int, int) {}
void CAutoCrop::AccuratePhotoCropBSCard(CRawImage&, Rects&, tagRECT, Lines&, Lines&, bool, bool, int, int) {}
void CAutoCrop::ResizeRegionByGradient(CRawImage&, Lines&, Lines&, bool) {}
void CAutoCrop::ResizeByTextLine(Rects&, tagRECT a, tagRECT, tagRECT& out) { out = a; }
bool CAutoCrop::CalTaiWanIDRegion(const TextLines&, tagRECT&) { return false; }

bool CAutoCrop::FindRegion(TextLines& lines, tagRECT& rect, int kind) {
    return kind == 1 && !lines.empty() && CalTaiWanIDRegion(lines, rect);
}
