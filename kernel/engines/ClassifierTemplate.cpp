/*
 * Builds a classification template, with its features, from a "Template" element and answers
 * lookups by filter index. The template's ReadXml takes the attributes first, then ReadFeatures
 * creates a feature object by type and lets it read its own children. A filter later passes its
 * index to GetClassFeature to find the feature meant for it.
 */
#include "kernel/engines/ClassifierTemplate.h"

#include "kernel/engines/ClassifierText.h"
#include "kernel/engines/ClassifierXml.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

using namespace classifierxml;

int CMLInfoFeature::ReadXml(CMarkup& xml) {
    if (xmlread::Find(xml, mark_SVMFilter)) m_nClassfierID = xmlread::Int(xml, attrN_classfierID);
    return 0;
}

namespace {

// Reads the "FilterInfo" children of a "FilterInfoList" into features: 0, -2 or -3.
int ReadFeatures(CMarkup& xml, std::vector<std::unique_ptr<CClassFeatureBase>>& features) {
    while (xmlread::Find(xml, mark_FilterInfo)) {
        const int index = xmlread::Int(xml, attrN_Index);
        const int type = xmlread::Int(xml, attrN_Type);
        std::unique_ptr<CClassFeatureBase> feature;
        if (type == 2) {
            feature = std::make_unique<CTextInfoFeature>();
        } else if (type == 3) {
            feature = std::make_unique<CMLInfoFeature>();
        } else {
            return -2;
        }
        feature->m_nIndex = index;
        feature->m_nType = type;
        // Starts as a failure, so the feature is kept only if its own ReadXml ran and returned 0.
        // Its own error code is not passed on: a text feature's -1 also becomes -3.
        int read = -3;
        xmlread::Inside(xml, [&] { read = feature->ReadXml(xml); });
        if (read != 0) return -3;
        features.push_back(std::move(feature));
    }
    return 0;
}

}  // namespace

int CIDClassTemplate::ReadXml(CMarkup& xml) {
    FreeFeatures();
    if (!xmlread::Find(xml, mark_Template)) return -1;
    m_nMainID = xmlread::Int(xml, attrN_MainID);
    m_nSubID = xmlread::Int(xml, attrN_SubID);
    m_strName = xmlread::Text(xml, attrN_Name);
    m_bIsBase = xmlread::TextOne(xml, attrN_IsBase);
    m_bEnable = xmlread::TextOne(xml, attrN_Enable);
    m_nSizeType = xmlread::Int(xml, attrN_SizeType);

    int result = 0;
    xmlread::Inside(xml, [&] {
        // A template without this list is still valid: result stays 0 and the template has no
        // features.
        if (!xmlread::Find(xml, mark_FilterInfoList)) return;
        xmlread::Inside(xml, [&] { result = ReadFeatures(xml, m_vecFeature); });
    });
    // Drops the features read before the failing one; the identifiers and flags taken from the
    // attributes stay set.
    if (result != 0) FreeFeatures();
    return result;
}

bool CIDClassTemplate::IsHit(int index) const { return GetClassFeature(index) != nullptr; }

CClassFeatureBase* CIDClassTemplate::GetClassFeature(int index) const {
    // If two features share an index, the earlier one is returned and hides the later.
    for (const auto& feature : m_vecFeature) {
        if (feature->m_nIndex == index) return feature.get();
    }
    return nullptr;
}

CClassFeatureBase* CIDClassTemplate::GetClassFeature() const {
    return m_vecFeature.empty() ? nullptr : m_vecFeature.front().get();
}

void CIDClassTemplate::AddClassFeature(std::unique_ptr<CClassFeatureBase> feature) {
    // Null is ignored because the lookups dereference each stored pointer without a check.
    if (feature) m_vecFeature.push_back(std::move(feature));
}

}  // namespace libRURuzuKernal
