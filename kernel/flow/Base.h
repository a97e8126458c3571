// CBase: what every step of the recognition flow holds from outside: the source images of the
// current document (borrowed: one work image per image-set entry, owned by the caller), the text
// lines the detector found on the whole image (rectangles and quadrilaterals), whether the
// image's aspect ratio matched the template, and an image tool.  A parent step hands its images
// and its ratio flag to each child step before calling it (ShareWith).
#pragma once

#include <utility>
#include <vector>

#include "foundation/image/Geometry.h"
#include "foundation/image/RawImage.h"
#include "kernel/flow/ImageTool.h"
#include "kernel/template/RecogBase.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

class CBase {
public:
    CBase() = default;
    virtual ~CBase() = default;

    // Appends the image's address; 1.
    virtual int SetFullImage(const CRawImage& image);
    // Replaces the image list; 1.
    virtual int SetFullImage(std::vector<const CRawImage*> images);
    virtual int SetTextLinesRect(std::vector<tagRECT> rects);
    virtual int SetTextLinesRect(std::vector<std::vector<tagPOINT>> quads);
    // Indices of the source images to use for a list of light types: for each light type the
    // first image recording it; every index when none matched (or the list is empty).
    virtual void GetProcessImageIndex(const std::vector<LIGHTTYPE>& lights, std::vector<int>& indices);

    // Descending nProcessOrder (used with a stable sort).
    static bool sort_Order(const std::pair<int, CRecogBase*>& a, const std::pair<int, CRecogBase*>& b);

    // Gives child this step's images and ratio flag.
    void ShareWith(CBase& child) const;

    CImageTool m_imageTool;
    std::vector<const CRawImage*> m_vecFullImage;
    std::vector<tagRECT> m_vecTextLineRect;
    std::vector<std::vector<tagPOINT>> m_vecTextLinePoints;
    bool m_bRatioMatched = false;
};

}  // namespace libRURuzuKernal
