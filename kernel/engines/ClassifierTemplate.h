// Classification templates: what a card classifier knows of one card template.
//
// A CIDClassTemplate stands for one card template (main and sub identifier) and carries, per
// filter of the classifier, the features that filter compares with the image: a text feature
// (CTextInfoFeature, type 2, ClassifierText.h) or an image-classifier feature (CMLInfoFeature,
// type 3).  A feature belongs to the filter whose Index equals the feature's m_nIndex.
//
// ReadXml reads the next "Template" element of a "TemplateList" (vocabulary in
// ClassifierXml.h):
//   0   read;
//   -1  no further "Template";
//   -2  a "FilterInfo" of another type than 2 or 3;
//   -3  a feature's own reading failed.
// A template whose reading fails keeps no features.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/xml/Markup.h"

namespace libRURuzuKernal {

// The base of a template's features.  The template's reader sets m_nIndex and m_nType before it
// calls ReadXml, which reads the feature's own children of its "FilterInfo" element.
class CClassFeatureBase {
public:
    virtual ~CClassFeatureBase() = default;
    // 0 read.
    virtual int ReadXml(CMarkup& xml) = 0;

    int m_nIndex = 0;  // the filter this feature belongs to
    int m_nType = 0;   // 2 text, 3 image classifier
};

// The image-classifier feature: the SVM identifier under which the image-classifier filter asks
// the image classifier library about this template.
class CMLInfoFeature : public CClassFeatureBase {
public:
    // Stores the "classfierID" of an "SVMFilter" child when there is one; always 0.
    int ReadXml(CMarkup& xml) override;

    // Without an "SVMFilter" child the identifier stays -1, for which the filter asks nothing.
    int m_nClassfierID = -1;
};

class CIDClassTemplate {
public:
    CIDClassTemplate() = default;
    CIDClassTemplate(const CIDClassTemplate&) = delete;
    CIDClassTemplate& operator=(const CIDClassTemplate&) = delete;

    int ReadXml(CMarkup& xml);

    // Whether some feature belongs to the filter of that index.
    bool IsHit(int index) const;
    // The first feature of the filter of that index, or null.
    CClassFeatureBase* GetClassFeature(int index) const;
    // The first feature, or null without features.
    CClassFeatureBase* GetClassFeature() const;
    // Appends a feature; the template owns it.
    void AddClassFeature(std::unique_ptr<CClassFeatureBase> feature);
    void FreeFeatures() { m_vecFeature.clear(); }

    std::vector<std::unique_ptr<CClassFeatureBase>> m_vecFeature;  // document order
    int m_nMainID = 0;
    int m_nSubID = 0;
    std::wstring m_strName;  // informational
    int m_nConf = 0;         // the confidence a filter last gave this template
    int m_nSizeType = 0;     // compared with the size filter's size classes
    bool m_bIsBase = false;  // a base variant yields to a non-base template of equal confidence
    bool m_bEnable = false;  // disabled templates are held apart by the classifier
};

}  // namespace libRURuzuKernal
