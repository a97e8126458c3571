/*
 * Lays out a small data directory on disk for tests. The constructor creates the folder and then
 * writes the template lists, the card templates, the classifier descriptions and the card and
 * region tables, taking the file names from the same static lists that the class hands out. Later
 * calls to Write, WriteRaw and Remove change single files by their path relative to the directory,
 * so a test can start from the full set and alter one part.
 */
#include "DataDirectory.h"

#include <cstdio>
#include <filesystem>

#include "ClassifierXml.h"

namespace testsupport {

namespace {

// The card classifier: a size filter and an image-classifier filter asking the library about
// SVM classifier 1.  The zone classifier: an image-classifier filter and one passport template
// whose image-classifier feature names SVM classifier 2.
XmlNode ClassifierDescription(bool mrz) {
    if (mrz) {
        // The feature repeats the filter's index 1 and the SVM id 2, so that it refers to the
        // filter beside it; change them together.
        return ClassifierDoc(true, 0, {VarisortFilter(1, {{2, DataDirectory::kVarisortDescription}})},
                             std::vector<XmlNode>{ClassTemplate(13, 1, {{"Name", "Passport"}}, {SvmFeature(1, 2)})});
    }
    return ClassifierDoc(false, 0,
                         {SizeFilter(1, 0, {{1, 3370, 2125}}),
                          VarisortFilter(2, {{1, DataDirectory::kVarisortDescription}})});
}

}  // namespace

DataDirectory::DataDirectory(const std::string& folder) : m_path(folder + "/") {
    // The folder has to exist before the first write. Missing parents are created as well, an
    // existing folder is no error, and a failure throws.
    std::filesystem::create_directories(m_path + "IDCDF");
    // Each list names the same single template, which the next statement writes, so no list points
    // to an absent file.
    for (const std::string& list : ListFiles()) Write(list, TemplateList({"IDCDF/1015.xml"}));
    Write("IDCDF/1015.xml", CardTemplate(1015));
    for (const auto& [file, mainID] : FixedTemplates()) Write(file, CardTemplate(mainID));
    for (const std::string& file : ClassifierFiles()) {
        // The file name decides the content: IDKClassifierMRZ_S.xml gets the zone classifier,
        // IDKClassifier_S.xml the card classifier.
        Write(file, ClassifierDescription(file.find("MRZ") != std::string::npos));
    }
    Write("IDCDF/CARDINFO.xml",
          Root({XmlNode("CardInfo", {{"chnName", "身份证"}, {"engName", "Identity card"}, {"mainId", "2"},
                                     {"autoClass", "1"}, {"regionCode", "86"}, {"sizeType", "1"}}),
                XmlNode("CardInfo", {{"chnName", "护照"}, {"engName", "Passport"}, {"mainId", "13"},
                                     {"autoClass", "0"}, {"regionCode", "86"}, {"sizeType", "3"}})}));
    Write("IDCDF/COUNTRY_REGION_INFO.xml",
          Root({XmlNode("RegionInfo", {{"chnName", "中国"}, {"engName", "China"}, {"code", "86"}})}));
}

std::wstring DataDirectory::Write(const std::string& relative, const XmlNode& root) const {
    return WriteXmlFile(Path(), relative, root);
}

std::wstring DataDirectory::WriteRaw(const std::string& relative, const std::string& bytes) const {
    return WriteRawFile(Path(), relative, bytes);
}

// The result is ignored, so removing a file that is not there passes silently.
void DataDirectory::Remove(const std::string& relative) const { std::remove(File(relative).c_str()); }

// Built at the first call and kept until the program ends, so the returned reference stays valid
// without a DataDirectory object.
const std::vector<std::string>& DataDirectory::ListFiles() {
    static const std::vector<std::string> files = {"IDCDF/RURUZUS.xml", "IDCDF/RURUZUMS.xml",
                                                   "IDCDF/RURUZUMSVER.xml", "IDCDF/RURUZUV.xml"};
    return files;
}

// Each file is paired with the main id that the constructor passes to CardTemplate for it.
const std::vector<std::pair<std::string, int>>& DataDirectory::FixedTemplates() {
    static const std::vector<std::pair<std::string, int>> files = {
        {"IDCDF/IDCMRZ2.xml", 1034},   {"IDCDF/IDCMRZ3.xml", 1033},   {"IDCDF/Judge2_31.xml", 18006},
        {"IDCDF/Judge22_29.xml", 30003}, {"IDCDF/IDCMRZ2_S.xml", 2034}, {"IDCDF/IDCMRZ3_S.xml", 2033},
        {"IDCDF/IDCMRZ3_M.xml", 3033}, {"IDCDF/IDCMRZ2_M.xml", 3034},
    };
    return files;
}

const std::vector<std::string>& DataDirectory::ClassifierFiles() {
    static const std::vector<std::string> files = {"IDCDF/IDKClassifier.xml", "IDCDF/IDKClassifierMRZ.xml",
                                                   "IDCDF/IDKClassifier_S.xml", "IDCDF/IDKClassifierMRZ_S.xml"};
    return files;
}

// The id also makes up both names, so templates can be told apart by name: 1015 gives "Card 1015".
// The single region, of index 0 and type 1, is the same for every id.
XmlNode DataDirectory::CardTemplate(int mainID) {
    const std::string id = std::to_string(mainID);
    return Root({XmlNode("CRURuzuTemplate",
                         {{"nMainDocumentID", id}, {"chDocumentName", "卡" + id}, {"engDocumentName", "Card " + id}},
                         {Vec("vecRegion", {XmlNode("CRegion", {{"nIndex", "0"}, {"nRegionType", "1"},
                                                                {"nProcessOrder", "0"}},
                                                    {LightTypes({1})})})})});
}

// Paths keep the order given, and an empty vector gives a root without entries.
XmlNode DataDirectory::TemplateList(const std::vector<std::string>& templateFiles) {
    std::vector<XmlNode> paths;
    for (const std::string& file : templateFiles) paths.push_back(TemplatePath(file));
    return Root(std::move(paths));
}

}  // namespace testsupport
