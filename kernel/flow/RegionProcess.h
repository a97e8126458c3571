// Region processing:
//
//   CLocateRegionProcess  turns a region's anchor rules into its rectangle on the document
//                         (sides from positioned anchors, defaults from unpositioned anchors of
//                         type 0; with a matched aspect ratio the rectangle must cover the
//                         region's minimum rectangle), refines the sides from grey-level
//                         statistics when asked (ConfirmBoundary), and positions the anchors that
//                         hang on the located rectangle.
//   CRegionProcess        carries one region through the flow: locate it, locate its lines, read
//                         the lines; in a second call read every recognition unit; cut the head
//                         image of the type-0 region.
//
// Anchor rules name anchors by their position in the template's anchor list; a rule naming no
// position of the list is skipped.
#pragma once

#include <map>
#include <vector>

#include "kernel/flow/Base.h"
#include "kernel/flow/LineProcess.h"
#include "kernel/flow/ReadingSteps.h"
#include "kernel/flow/RecogUnitProcess.h"
#include "kernel/template/Region.h"

namespace libRURuzuKernal {

class CLocateRegionProcess : public CBase {
public:
    CLocateRegionProcess() = default;
    CLocateRegionProcess(const CLocateRegionProcess& other) : CBase(other) {}
    CLocateRegionProcess& operator=(const CLocateRegionProcess&) = default;

    void SetRegionType(int type) { m_nRegionType = type; }
    // 0 a valid rectangle was found, 1 not (rect is then zero).
    int LocateRegion(CLocateRegion& locate, tagRECT& rect, std::vector<CAnchor>& anchors);
    // 0 done, 1 rect outside imgRegion, 2 no gap found (region type 3) or imgRegion unusable.
    int ConfirmBoundary(CLocateRegion& locate, tagRECT& rect, bool leftFixed, bool rightFixed, bool topFixed,
                        bool bottomFixed);
    static int Convert(CLocateRegion& locate, int width, int height);
    static bool CompareAnchorOrder(const CAnchor& a, const CAnchor& b) { return a.nIndex < b.nIndex; }

    int m_nRegionType = -1;

private:
    // ConfirmBoundary in the given image (imgRegion, or the source image where no step changed it).
    int ConfirmBoundaryIn(const CRawImage& image, const CLocateRegion& locate, tagRECT& rect, bool leftFixed,
                          bool rightFixed, bool topFixed, bool bottomFixed);
    int ConfirmGap(const CRawImage& image, tagRECT& rect);
};

class CRegionProcess : public CBase {
public:
    // 0 success, 1 region locating failed, 2 line locating failed.
    int Process(CRegion& region, std::vector<CAnchor>& anchors);
    // As Process, without the detected text lines.
    int ProcessMRZCard(CRegion& region, std::vector<CAnchor>& anchors);
    // Reads every recognition unit of the region; 0.
    int RecogUnitProcess(CRegion& region, std::vector<CAnchor>& anchors, int oand0Position,
                         CStdStr<wchar_t> oand0Index);
    // The region cut from the first source image its light types name: 0, or 1 for an invalid
    // region rectangle (the output is then untouched).
    int GetRegionImage(CRegion& region, CRawImage& out);
    int GetRegionImagePos(CRegion& region, tagRECT& out);
    static int Convert(CRegion& region, int width, int height);
    int SetDLRecogAttribute(std::map<int, int> attributes, int value);

    CLocateRegionProcess m_locateRegion;
    CLocateLineProcess m_locateLine;
    CLineProcess m_lineProcess;
    CRecogUnitProcess m_recogUnitProcess;
    std::map<int, int> m_mapDLAttribute;
    int m_nGpuID = 0;

private:
    int Run(CRegion& region, std::vector<CAnchor>& anchors, bool passTextLines);
    bool RegionRectValid(const CRegion& region) const;
};

}  // namespace libRURuzuKernal
