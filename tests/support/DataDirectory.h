// A data directory for the front end, written into a test folder: under "IDCDF/" the four
// template list files (each naming the one card template "IDCDF/1015.xml"), that card template,
// the fixed machine-readable-zone and judging templates of every initialisation type, the four
// classifier descriptions (each with an image-classifier filter, so the classifiers load only
// where the image classifier library loads; the library's own description file, named by
// kVarisortDescription, is not written), and the card and region information files.  Each file
// is small and valid, so a test states only what it changes:
//
//     testsupport::DataDirectory data(testsupport::TempDir());
//     data.Remove("IDCDF/CARDINFO.xml");
//     EXPECT_EQ(process.InitRURuzu(nullptr, 1, data.WidePath().c_str()), 4);
#pragma once

#include <string>
#include <vector>

#include "TemplateXml.h"

namespace testsupport {

class DataDirectory {
public:
    // Writes the whole set into folder (which must exist).
    explicit DataDirectory(const std::string& folder);

    // The library's description of its SVM classifiers, as the classifier descriptions name it.
    static constexpr const char* kVarisortDescription = "CloudClassify/VarisortClassifier.xml";

    // The folder with a final "/", as text and as wide text.
    const std::string& Path() const { return m_path; }
    std::wstring WidePath() const { return Wide(m_path); }
    // The full path of a file of the directory.
    std::string File(const std::string& relative) const { return m_path + relative; }

    // Writes (or replaces) a file of the directory; answers its wide path.
    std::wstring Write(const std::string& relative, const XmlNode& root) const;
    std::wstring WriteRaw(const std::string& relative, const std::string& bytes) const;
    void Remove(const std::string& relative) const;

    // The template list files, the fixed template files with their main identifiers, and the
    // classifier descriptions, as written.
    static const std::vector<std::string>& ListFiles();
    static const std::vector<std::pair<std::string, int>>& FixedTemplates();
    static const std::vector<std::string>& ClassifierFiles();

    // A card template file: one "CRURuzuTemplate" of that main identifier with one region of
    // region type 1 read from images of light type 1.
    static XmlNode CardTemplate(int mainID);
    // A template list naming the given template files (paths relative to the data directory).
    static XmlNode TemplateList(const std::vector<std::string>& templateFiles);

private:
    std::string m_path;
};

}  // namespace testsupport
