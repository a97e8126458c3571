// Fixtures of the pre-processing suites: step lists written as template XML and image sets.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "TemplateDoc.h"
#include "TemplateXml.h"
#include "TestSupport.h"
#include "kernel/preprocess/ProcessImage.h"

namespace preprocesstest {

using libRURuzuKernal::CProcessImage;
using libRURuzuKernal::CRawImagePlus;
using testsupport::XmlAttrs;
using testsupport::XmlNode;

// "CProcessImage" holding one step element; enable "-" leaves "nEnable" out.
inline XmlNode Holder(int type, std::vector<XmlNode> step = {}, const std::string& enable = "-") {
    XmlAttrs attrs{{"processType", std::to_string(type)}};
    if (enable != "-") attrs.push_back({"nEnable", enable});
    return XmlNode("CProcessImage", attrs, std::move(step));
}

// "RECT" in 1/10000 units.
inline XmlNode Rect(int left, int top, int right, int bottom) {
    return testsupport::Rect({{"Left", std::to_string(left)},
                              {"Top", std::to_string(top)},
                              {"Right", std::to_string(right)},
                              {"Bottom", std::to_string(bottom)}});
}

// Reads a "vecProcessImage" of the given holders.
inline std::vector<CProcessImage> ReadSteps(std::vector<XmlNode> holders, bool* found = nullptr) {
    libRURuzuKernal::CMarkup xml;
    std::vector<CProcessImage> steps;
    const bool ok = testsupport::EnterDoc(xml, {testsupport::Vec("vecProcessImage", std::move(holders))}) &&
                    CProcessImage::ReadAllProcessInfo(xml, steps);
    if (found) *found = ok;
    return steps;
}

// One step of the given class read from one holder; null when the holder made another.
template <class Step>
Step* OnlyStep(std::vector<CProcessImage>& steps) {
    return steps.size() == 1 ? dynamic_cast<Step*>(steps[0].m_pProcess.get()) : nullptr;
}

// One "CAutoProcess" holder of the given type whose step element carries attrs and children.
inline libRURuzuKernal::CAutoProcess ReadAuto(int type, const char* element, XmlAttrs attrs,
                                              std::vector<XmlNode> inside = {}) {
    libRURuzuKernal::CMarkup xml;
    libRURuzuKernal::CAutoProcess holder;
    std::vector<XmlNode> step;
    if (*element) step.push_back(XmlNode(element, std::move(attrs), std::move(inside)));
    if (testsupport::EnterDoc(xml, {XmlNode("CAutoProcess", {{"processType", std::to_string(type)}}, step)}))
        holder.ReadAutoProcess(xml);
    return holder;
}

// An image set whose colour images are the given images (work images empty).
inline std::vector<CRawImagePlus> ImageSet(std::vector<CRawImage> images) {
    std::vector<CRawImagePlus> set(images.size());
    for (size_t i = 0; i < images.size(); ++i) set[i].m_ColorImage = images[i];
    return set;
}

// A grey image of one value, or of a pattern.
inline CRawImage Grey(int width, int height, int value) {
    return testsupport::MakeImage(width, height, 8, [value](int, int, int) { return value; });
}

}  // namespace preprocesstest
