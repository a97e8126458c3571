/*
 * Builds the state that recognition tests start from: a new front end with one marked image, plus
 * templates, fields and scripted classifiers on request. SetUp runs the base fixture and then
 * Reset, so a test begins with a single image of light type 1. LoadClassifiers writes descriptions
 * into the data directory and loads them into the current process object; Reset replaces that
 * object, so a test that resets has to load again. Answer, Refuse and Predictions work on the
 * scripted library.
 */
#include "RecogFixture.h"

#include <sstream>

#include "ClassifierXml.h"

namespace fetest {

void RecogFixture::SetUp() {
    FrontEnd::SetUp();
    Reset();
}

void RecogFixture::Reset() {
    process = std::make_unique<CProcess>();
    AddImage(1);
}

void RecogFixture::AddImage(int lightType) {
    frontend::ImageSetEntry entry;
    entry.m_nLightType = lightType;
    entry.m_ColorImage = Marked();
    process->m_vecImage.push_back(entry);
}

void RecogFixture::LoadClassifiers(const std::vector<int>& zoneMains) {
    using testsupport::DataDirectory;
    UseWorkingClassifiers();
    // One description serves all four models, so only the identifier tells their predictions
    // apart.
    data->Write("IDCDF/IDKClassifier.xml",
                testsupport::ClassifierDoc(false, 0,
                                           {testsupport::VarisortFilter(
                                               1, {{kCardSvm, DataDirectory::kVarisortDescription},
                                                   {101, DataDirectory::kVarisortDescription},
                                                   {1005, DataDirectory::kVarisortDescription},
                                                   {1015, DataDirectory::kVarisortDescription}})}));
    std::vector<testsupport::XmlNode> zoneTemplates;
    for (int mainID : zoneMains)
        zoneTemplates.push_back(testsupport::ClassTemplate(mainID, 1, {}, {testsupport::SvmFeature(1, kZoneSvm)}));
    data->Write("IDCDF/IDKClassifierMRZ.xml",
                testsupport::ClassifierDoc(
                    true, 0, {testsupport::VarisortFilter(1, {{kZoneSvm, DataDirectory::kVarisortDescription}})},
                    zoneTemplates));
    // A failed ASSERT leaves only this helper: the calling test goes on, with mode and card model
    // unset.
    ASSERT_EQ(process->m_cardClassifier.Init(data->WidePath(), L"IDCDF/IDKClassifier.xml", 1, false), 0);
    ASSERT_EQ(process->m_mrzClassifier.Init(data->WidePath(), L"IDCDF/IDKClassifierMRZ.xml", 1, true), 0);
    process->m_nClassifierMode = 2;
    process->SetCardSvmModel(kCardSvm);
}

void RecogFixture::Answer(int mainID, int subID, bool upsideDown) {
    // The turned mark is bit 16, so sub identifier 1 turned upside down is handed over as 0x10001.
    varisort->Predict(1, true, mainID, upsideDown ? subID | 0x10000 : subID);
}

void RecogFixture::Refuse() { varisort->Predict(0, false, 0, 0); }

int RecogFixture::Predictions(int svmID) const {
    std::istringstream lines(varisort->Calls());
    // The leading space makes the whole last number match: " 7" ends a call with model 7, not one
    // with 17.
    const std::string end = " " + std::to_string(svmID);
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("PredictImageMemory ", 0) == 0 && line.size() > end.size() &&
            line.compare(line.size() - end.size(), end.size(), end) == 0)
            ++count;
    }
    return count;
}

libRURuzuKernal::CRURuzuTemplate RecogFixture::Card(int mainID, int subID) {
    libRURuzuKernal::CRURuzuTemplate tmpl;
    tmpl.nMainDocumentID = mainID;
    tmpl.nSubID = subID;
    return tmpl;
}

libRURuzuKernal::COutPutResult RecogFixture::MainField(int index) {
    libRURuzuKernal::COutPutResult field;
    field.nIndex = index;
    field.bMainField = true;
    return field;
}

libRURuzuKernal::CAnchor RecogFixture::Anchor(int index, int side, bool inherited) {
    libRURuzuKernal::CAnchor anchor;
    anchor.nIndex = index;
    anchor.anchorType = side;
    anchor.bInherited = inherited;
    return anchor;
}

CRawImage RecogFixture::Marked() {
    // The corner is 0 and the rest lies between 200 and 249, so a half turn visibly moves the dark
    // patch to x 180 to 199, y 127 to 136.
    return testsupport::MakeImage(200, 137, 8, [](int x, int y, int) { return x < 20 && y < 10 ? 0 : 200 + (x + y) % 50; });
}

bool RecogFixture::TurnedHalf(const CRawImage& original, const CRawImage& turned) {
    // Equal sizes come first, because the loop indexes both images with one width and height.
    if (original.m_nWidth != turned.m_nWidth || original.m_nHeight != turned.m_nHeight) return false;
    const int w = original.m_nWidth, h = original.m_nHeight;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (original.m_ppRows[y][x] != turned.m_ppRows[h - 1 - y][w - 1 - x]) return false;
    return true;
}

}  // namespace fetest
