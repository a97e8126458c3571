// CClassifierLight: a card classifier.  It decides which card template applies to the current
// image set when the front end cannot take it straight from the requested card kinds.  The front
// end owns two for the life of the library: the card classifier ("IDCDF/IDKClassifier.xml", or
// "IDCDF/IDKClassifier_S.xml" for initialisation types 3 to 6) and the machine-readable-zone
// classifier ("IDCDF/IDKClassifierMRZ.xml" or its "_S" variant).
//
// A classifier is a chain of filters (size, text, image classifier; ClassifierBase.h) and a list
// of classification templates, read from its description (ClassifierXml.h).  Classifying runs
// the filters in document order over a copy of the template list; each filter narrows the
// candidates and may name a card; the last filter's answer wins.
//
// Init: 0; -1 the description did not load; -2 no "Classifier"; -3 no "FilterList", a "Filter"
// of another type or a filter's Init failed (everything is freed); -4 templates were to be read
// (zone classifier, or nPlatform 2) but there is no "TemplateList".
//
// Classify: 0 with the answer; -4 the last answer has a negative identifier (or there is no
// filter); in classifier mode 2, -6 when the size filter rejects the image, -2 when after it the
// first candidate has no feature, -3 when that feature belongs to no filter; otherwise the first
// non-zero filter result (-1, -2, -6 from the text or size filter, 1 from the image classifier).
// A call that ends early writes neither identifier nor m_nImageRotation.
//
// ClassifyMRZCard: 0 or 1 (the last filter answered 1) with the answer; -1 no requested kinds;
// -2 no applicable template or an answer outside the requested kinds.
//
// ClassifyCCJR: one image-classifier run with SVM identifier 101; its result, -4 without an
// image-classifier filter.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/engines/ClassifierBase.h"

namespace libRURuzuKernal {

class CClassifierLight {
public:
    CClassifierLight() = default;
    ~CClassifierLight() { Free(); }
    CClassifierLight(const CClassifierLight&) = delete;
    CClassifierLight& operator=(const CClassifierLight&) = delete;

    // mrz: the front end passes true for the machine-readable-zone classifier.
    int Init(const std::wstring& dataDir, const std::wstring& descriptionFile, int initType, bool mrz);
    int Classify(const ClassifierImageSet& images, CClassifierHost* host, const std::vector<CID>& cids,
                 int& mainID, int& subID);
    int ClassifyMRZCard(const ClassifierImageSet& images, CClassifierHost* host, const std::vector<CID>& cids,
                        int& mainID, int& subID);
    int ClassifyCCJR(const ClassifierImageSet& images, CClassifierHost* host, int& mainID, int& subID);

    // Whether some requested kind has the card's (or template's) main identifier.
    static bool isHit(const CardID& card, const std::vector<CID>& cids);
    static bool isHit(const CIDClassTemplate* tpl, const std::vector<CID>& cids);

    // Releases filters and templates; the directory, flags and rotation stay.
    void Free();

    // Steps of Init.
    int ReadFilters(CMarkup& xml, int initType);
    int ReadTemplates(CMarkup& xml, int unused);
    void RemoveDuplicatesMainID();

    std::vector<std::unique_ptr<CIDClassifierBase>> m_vecFilter;           // document order
    std::vector<std::unique_ptr<CIDClassTemplate>> m_vecTemplate;          // enabled
    std::vector<std::unique_ptr<CIDClassTemplate>> m_vecDisabledTemplate;  // "Enable" not "1"
    std::map<int, int> m_mapMainID;  // 1 per main identifier of the enabled templates
    std::wstring m_strDirectory;
    int m_nImageRotation = 0;  // 2 after a classification that found the card upside down
    bool m_bMRZ = false;
    int m_nPlatform = 0;
};

}  // namespace libRURuzuKernal
