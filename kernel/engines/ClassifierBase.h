// The classifier framework: the filter base class and what a filter receives.
//
// A card classifier (CClassifierLight, ClassifierLight.h) is a chain of filters read from a
// classifier description; each filter narrows a list of candidate classification templates
// (ClassifierTemplate.h) and may name a card.  Filters:
//   type 1  CSizeClassifier   the image's physical size           ClassifierSize.h
//   type 2  CTextClassifier   text the front end reads             ClassifierText.h
//   type 3  CVarisortLinux    the image classifier library         ClassifierVarisort.h
//
// Filters read the image set through ClassifierImage views and call back into the front end
// through CClassifierHost, so this folder never depends on the front end.
//
// CIDClassifierBase::m_nImageRoate is the process-wide rotation finding of the last image-
// classifier run: 0, or 2 when the card was found upside down.  ResetClassifierGlobals puts it
// and the other process-wide classifier settings back to their load-time values (for tests).
#pragma once

#include <string>
#include <vector>

#include "foundation/image/RawImage.h"
#include "foundation/xml/Markup.h"
#include "kernel/engines/CardID.h"
#include "kernel/engines/ClassifierTemplate.h"
#include "kernel/template/RecogResult.h"

namespace libRURuzuKernal {

// One image of the document's image set as the filters read it: the light type (0 unspecified,
// 1 white, 2 infrared, 4 ultraviolet), the image as loaded (whose resolution gives the physical
// size) and the work image the pre-processing steps changed.  The views borrow the images; the
// image set outlives the call they are made for.
struct ClassifierImage {
    int m_nLightType = 0;
    const CRawImage* m_pColorImage = nullptr;
    const CRawImage* m_pWorkImage = nullptr;
};
using ClassifierImageSet = std::vector<ClassifierImage>;

// Views of an image set whose entries carry m_nLightType, m_ColorImage and m_WorkImage.
template <class Entry>
ClassifierImageSet ViewImageSet(const std::vector<Entry>& images) {
    ClassifierImageSet views;
    views.reserve(images.size());
    for (const Entry& entry : images) views.push_back({entry.m_nLightType, &entry.m_ColorImage, &entry.m_WorkImage});
    return views;
}

// What the filters ask of the front end that owns the classifier.
class CClassifierHost {
public:
    virtual ~CClassifierHost() = default;
    // The front end's classifier mode: 2 for initialisation types 1, 2, 7 and 8, 3 for 5 and 6,
    // 4 for 3 and 4.  The card classifier checks the size filter's verdict only in mode 2.
    virtual int ClassifierMode() const = 0;
    // Recognises the current image set with that card template; at least 1 on success.
    virtual int RecogRURuzuClass(int mainID, int subID) = 0;
    // Fills chars with the recognised characters of that output field of the template the last
    // RecogRURuzuClass used, in reading order.
    virtual void GetOcrResult(int fieldIndex, std::vector<_OCR_RESULT>& chars) = 0;
};

class CIDClassifierBase {
public:
    CIDClassifierBase() = default;
    CIDClassifierBase(const CIDClassifierBase&) = default;
    CIDClassifierBase& operator=(const CIDClassifierBase&) = default;
    virtual ~CIDClassifierBase() = default;

    // Reads the filter's own children (xml stands inside its "Filter" element) and prepares the
    // filter; 0 on success.
    virtual int Init(const std::wstring& dataDir, CMarkup& xml, int initType) = 0;
    // Narrows candidates in place and may set answer; 0 when the filter passes.  cids is the
    // caller's copy of the requested card kinds; host may be null (then nothing can be read).
    virtual int Process(std::vector<CIDClassTemplate*>& candidates, const ClassifierImageSet& images,
                        CClassifierHost* host, std::vector<CID>& cids, CardID& answer) = 0;
    // Releases what Init built.
    virtual void Free() {}
    virtual int GetIndex() const { return m_nIndex; }
    virtual int GetType() const { return m_nType; }
    virtual void SetBaseParams(int index, int type, int validThresh) {
        m_nIndex = index;
        m_nType = type;
        m_nValidThresh = validThresh;
    }

    int m_nValidThresh = 0;  // used by the size filter only
    int m_nIndex = 0;        // features with this index belong to the filter
    int m_nType = 0;         // 1 size, 2 text, 3 image classifier

    static int m_nImageRoate;
};

// Load-time values of the process-wide classifier state: no rotation finding, the text filter's
// pattern scorer unset, the image classifier library looked up by its bare file name.
void ResetClassifierGlobals();

}  // namespace libRURuzuKernal
