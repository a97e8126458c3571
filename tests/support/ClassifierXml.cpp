/*
 * Builds classifier descriptions as trees of XmlNode, from the leaves up. The filter makers wrap
 * their own content in one shared "Filter" element that differs by its type number, and the
 * feature makers do the same for "FilterInfo" inside a template. ClassifierDoc then takes the
 * finished filters and templates and puts them under the root. Child nodes are passed by value and
 * moved along, and nothing is kept between calls.
 */
#include "ClassifierXml.h"

#include <algorithm>

namespace testsupport {

namespace {

std::string S(int value) { return std::to_string(value); }

// The type number tells what the children hold: 1 sizes, 2 a reading template with text classes, 3
// image classifiers.
XmlNode Filter(int index, int type, int validThresh, std::vector<XmlNode> children) {
    return XmlNode("Filter", {{"Index", S(index)}, {"Type", S(type)}, {"ValidThresh", S(validThresh)}},
                   std::move(children));
}

// One node per line in the given order; both the classes of a text filter and the patterns of a
// text feature are written this way.
std::vector<XmlNode> TextLines(const std::vector<std::string>& lines) {
    std::vector<XmlNode> nodes;
    for (const std::string& line : lines) nodes.push_back(XmlNode("TextLine").Text(line));
    return nodes;
}

}  // namespace

XmlNode ClassifierDoc(bool mrz, int platform, std::vector<XmlNode> filters,
                      std::optional<std::vector<XmlNode>> templates) {
    std::vector<XmlNode> children = {XmlNode("FilterList", {}, std::move(filters))};
    // No value leaves the element out, while an empty vector still writes an empty "TemplateList",
    // so a test can have either case.
    if (templates) children.push_back(XmlNode("TemplateList", {}, std::move(*templates)));
    return XmlNode("Classifier", {{"bMRZ", mrz ? "1" : "0"}, {"nPlatform", S(platform)}}, std::move(children));
}

XmlNode SizeFilter(int index, int validThresh, const std::vector<SizeEntry>& sizes) {
    std::vector<XmlNode> entries;
    for (const SizeEntry& s : sizes) {
        entries.push_back(XmlNode("SizeInfo", {{"Type", S(s.type)}, {"Width", S(s.width)}, {"Height", S(s.height)}}));
    }
    return Filter(index, 1, validThresh, {XmlNode("SizeInfoList", {}, std::move(entries))});
}

XmlNode TextFilter(int index, int mainID, int subID, const std::vector<int>& fields,
                   const std::vector<TextClass>& classes) {
    std::vector<XmlNode> fieldNodes;
    for (int field : fields) fieldNodes.push_back(XmlNode("ValidFieldIndex").Text(S(field)));
    std::vector<XmlNode> classNodes;
    for (const TextClass& c : classes) classNodes.push_back(XmlNode("ClassInfo", {{"Type", S(c.type)}}, TextLines(c.lines)));
    // Text and image-classifier filters take no threshold from the caller and always state 0.
    return Filter(index, 2, 0,
                  {XmlNode("RecogInfo", {{"MainID", S(mainID)}, {"SubID", S(subID)}}, std::move(fieldNodes)),
                   XmlNode("ClassInfoList", {}, std::move(classNodes))});
}

XmlNode VarisortFilter(int index, const std::vector<SvmEntry>& entries) {
    std::vector<XmlNode> nodes;
    for (const SvmEntry& e : entries) {
        // The attributes are set by name, as SvmEntry holds configPath before dataPath: the entry
        // {2, path} sets configPath and keeps the default dataPath and name.
        nodes.push_back(XmlNode("SVMClassfier", {{"SVMID", S(e.svmID)}, {"dataPath", e.dataPath},
                                                 {"configPath", e.configPath}, {"name", e.name}}));
    }
    return Filter(index, 3, 0, {XmlNode("vecSVMClassfier", {}, std::move(nodes))});
}

XmlNode ClassTemplate(int mainID, int subID, XmlAttrs attrs, std::vector<XmlNode> features) {
    XmlAttrs all = {{"MainID", S(mainID)}, {"SubID", S(subID)}};
    // The default must give way to the caller's "Enable", since XML forbids the same attribute
    // twice in one element. Only "Enable" is looked for, so attrs must not repeat MainID or SubID.
    const bool hasEnable =
        std::any_of(attrs.begin(), attrs.end(), [](const auto& a) { return a.first == "Enable"; });
    if (!hasEnable) all.push_back({"Enable", "1"});
    all.insert(all.end(), attrs.begin(), attrs.end());
    std::vector<XmlNode> children;
    // Unlike the template list of the document, an empty feature list writes no element at all.
    if (!features.empty()) children.push_back(XmlNode("FilterInfoList", {}, std::move(features)));
    return XmlNode("Template", std::move(all), std::move(children));
}

XmlNode TextFeature(int index, int classType, const std::vector<std::vector<std::string>>& lists) {
    std::vector<XmlNode> infos;
    for (const auto& list : lists) infos.push_back(XmlNode("TextInfo", {}, TextLines(list)));
    return XmlNode("FilterInfo", {{"Index", S(index)}, {"Type", "2"}},
                   {XmlNode("ClassInfo", {{"Type", S(classType)}}, std::move(infos))});
}

XmlNode SvmFeature(int index, int classifierID) {
    std::vector<XmlNode> children;
    // Id -1 yields a feature of type 3 that names no classifier.
    if (classifierID != -1) children.push_back(XmlNode("SVMFilter", {{"classfierID", S(classifierID)}}));
    return XmlNode("FilterInfo", {{"Index", S(index)}, {"Type", "3"}}, std::move(children));
}

}  // namespace testsupport
