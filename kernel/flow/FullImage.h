// CFullImage: the per-template driver of the recognition flow.  For one recognition the front end
// hands it the region types to process, the detected text lines and the deep-learning settings
// and calls Process (or ClassifyMRZCard) with the working template and the document's image set.
// It converts the anchors and regions to pixels, checks the image's aspect ratio against the
// template, locates and reads every wanted region in template order, keeps the head image of the
// type-0 region, re-anchors the image set on a reference line once per template (reconvert), and
// finally has the recognition units of every processed region read.  Results stay in the working
// template; regions already processed are skipped by a later call.
//
// The image set is seen through FlowImageEntry: each entry's light type and its work image, which
// the flow reads and, when re-anchoring, re-cuts in place.
#pragma once

#include <map>
#include <vector>

#include "foundation/text/StdStr.h"
#include "kernel/flow/Base.h"
#include "kernel/flow/RegionProcess.h"
#include "kernel/template/RURuzuTemplate.h"

namespace libRURuzuKernal {

struct FlowImageEntry {
    int nLightType = 0;               // 0 unspecified, 1 white, 2 infrared, 4 ultraviolet
    CRawImage* pWorkImage = nullptr;  // the entry's work image (borrowed)
};
using FlowImageSet = std::vector<FlowImageEntry>;

class CFullImage : public CBase {
public:
    CFullImage() = default;
    // A copy starts fresh: nothing is copied.
    CFullImage(const CFullImage&) : CBase() {}
    CFullImage& operator=(const CFullImage&) = delete;

    void SetCurrentRegionType(const std::vector<int>& types) { m_vecRegionType = types; }
    int SetDLRecogAttribute(std::map<int, int> attributes, int value);
    // The whole-template pass; 0.
    int Process(CRURuzuTemplate& tmpl, FlowImageSet& images);
    // The pass of the machine-readable-zone classification road; 0.
    int ClassifyMRZCard(CRURuzuTemplate& tmpl, FlowImageSet& images);
    // Re-anchors the image set on a reference line of region index; 0.
    int reconvert(CRURuzuTemplate& tmpl, int index, FlowImageSet& images, int width, int height);
    int GetHeadImage(CRawImage& out);
    int GetHeadImagePos(tagRECT& out);
    void SetHeadImage(const CRawImage& image);
    // Character rectangles per output field (gathered over every unit with the field's nIndex);
    // the rectangle lists are cleared, the index list is appended to.  0.
    int GetAllRecogResultPos(CRURuzuTemplate tmpl, std::vector<std::vector<tagRECT>>& rects, std::vector<int>& indices);
    // Every anchor of the template to pixels; 1.
    int Convert(CRURuzuTemplate& tmpl, int width, int height);
    // Reference ratios (height × 1000 / width): type 1 685, 2 641, 3 695, 4 686, 18 211; the check
    // passes when the measured ratio differs by less than 35.
    bool ConfirmImageRatio(int imageSizeType, int width, int height);
    bool IsNeedProcess(const CRegion& region) const;

    CRawImage m_headImage;
    tagRECT m_rcHead;
    CStdStr<wchar_t> m_strOand0Index;
    CRegionProcess m_regionProcess;
    std::vector<int> m_vecRegionType;
    std::map<int, int> m_mapDLAttribute;
    int m_nGpuID = 0;

private:
    int Pass(CRURuzuTemplate& tmpl, FlowImageSet& images, bool mrz);
    // Tries one line of region as the reference line; true when the image set was re-anchored.
    bool ReconvertByLine(CRURuzuTemplate& tmpl, CRegion& region, CLine& line, FlowImageSet& images, int w, int h);
};

}  // namespace libRURuzuKernal
