// Generated classifier descriptions ("IDCDF/IDKClassifier*.xml"): the root, the three kinds of
// filter and the classification templates with their features, each stating only what a test
// needs.
//
//     XmlNode doc = testsupport::ClassifierDoc(false, 2,
//         {testsupport::SizeFilter(1, 0, {{1, 3370, 2125}, {3, 4921, 3465}})},
//         {testsupport::ClassTemplate(2, 1, {{"SizeType", "1"}}, {})});
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "TemplateXml.h"

namespace testsupport {

// "Classifier" with bMRZ and nPlatform, its "FilterList" and, when given, its "TemplateList".
XmlNode ClassifierDoc(bool mrz, int platform, std::vector<XmlNode> filters,
                      std::optional<std::vector<XmlNode>> templates = std::nullopt);

// A size filter (type 1): one "SizeInfo" per {type, width, height}.
struct SizeEntry {
    int type, width, height;
};
XmlNode SizeFilter(int index, int validThresh, const std::vector<SizeEntry>& sizes);

// A text filter (type 2): the reading template, its valid field indexes and the text classes.
struct TextClass {
    int type;
    std::vector<std::string> lines;
};
XmlNode TextFilter(int index, int mainID, int subID, const std::vector<int>& fields,
                   const std::vector<TextClass>& classes);

// An image-classifier filter (type 3): one "SVMClassfier" per entry.
struct SvmEntry {
    int svmID;
    std::string configPath;
    std::string dataPath = "CloudClassify/Model/";
    std::string name = "model";
};
XmlNode VarisortFilter(int index, const std::vector<SvmEntry>& entries);

// A "Template" with MainID, SubID, the further attributes given (Enable "1" unless given) and,
// when features are given, a "FilterInfoList" holding them.
XmlNode ClassTemplate(int mainID, int subID, XmlAttrs attrs, std::vector<XmlNode> features);
// A text feature: "FilterInfo" of type 2 with its class and one "TextInfo" per pattern list.
XmlNode TextFeature(int index, int classType, const std::vector<std::vector<std::string>>& lists);
// An image-classifier feature: "FilterInfo" of type 3 with an "SVMFilter" (none for id -1).
XmlNode SvmFeature(int index, int classifierID);

}  // namespace testsupport
