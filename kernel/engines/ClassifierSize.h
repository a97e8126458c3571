// CSizeClassifier: filter type 1 of the card classifier.  It compares the physical size of the
// image (the first image-set entry: work image in pixels over the colour image's resolution,
// in thousandths of an inch) with the nominal card sizes of its description and keeps only the
// candidates of the best-fitting size class.  It never names a card.
//
// Score of a nominal size w x h against the image's W x H (aspect r = W / H, a = w / h), each
// relative difference held in single precision and capped at 1:
//     (1 - (0.3 |W - w| / w + 0.3 |H - h| / h + 0.4 |r - a| / a)) x 1000, truncated, 0..1000.
// An image of 3370 x 2125 scores 1000 against 3370 x 2125, 999 against 3370 x 2126, 976 against
// 3400 x 2200 and 281 against 1000 x 2000.
#pragma once

#include <vector>

#include "kernel/engines/ClassifierBase.h"

namespace libRURuzuKernal {

struct SIZE_INFO_NODE {
    int nType = 0;    // the size class, matched against a template's m_nSizeType
    int nWidth = 0;   // thousandths of an inch, positive
    int nHeight = 0;  // thousandths of an inch, positive
};

class CSizeClassifier : public CIDClassifierBase {
public:
    // ReadXml's result; directory and type are not used.
    int Init(const std::wstring& dataDir, CMarkup& xml, int initType) override;
    // Empties the list; reads the "SizeInfo" entries of "SizeInfoList" (-2 without it); 0.
    int ReadXml(CMarkup& xml);
    // 0, or -6 when the image fits no size class of the candidates well enough (the candidates
    // are then emptied).  The answer, host and requested kinds are not used.
    int Process(std::vector<CIDClassTemplate*>& candidates, const ClassifierImageSet& images,
                CClassifierHost* host, std::vector<CID>& cids, CardID& answer) override;
    void Free() override { m_vecSizeInfo.clear(); }

    // The score of a nominal size against an image of width x height thousandths of an inch.
    static unsigned Score(const SIZE_INFO_NODE& size, int width, int height);

    std::vector<SIZE_INFO_NODE> m_vecSizeInfo;  // document order
};

}  // namespace libRURuzuKernal
