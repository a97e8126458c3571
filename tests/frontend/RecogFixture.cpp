#include "RecogFixture.h"

namespace fetest {

void RecogFixture::SetUp() {
    FrontEnd::SetUp();
    Reset();
}

void RecogFixture::Reset() {
    process = std::make_unique<CProcess>();
    card = mrz = nullptr;
    AddImage(1);
}

void RecogFixture::AddImage(int lightType) {
    frontend::ImageSetEntry entry;
    entry.m_nLightType = lightType;
    entry.m_ColorImage = Marked();
    process->m_vecImage.push_back(entry);
}

ScriptedCardClassifier& RecogFixture::UseScriptedClassifiers() {
    auto cardClassifier = std::make_unique<ScriptedCardClassifier>();
    auto mrzClassifier = std::make_unique<ScriptedCardClassifier>();
    card = cardClassifier.get();
    mrz = mrzClassifier.get();
    process->SetClassifiers(std::move(cardClassifier), std::move(mrzClassifier));
    return *card;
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
    return testsupport::MakeImage(200, 137, 8, [](int x, int y, int) { return x < 20 && y < 10 ? 0 : 200 + (x + y) % 50; });
}

bool RecogFixture::TurnedHalf(const CRawImage& original, const CRawImage& turned) {
    if (original.m_nWidth != turned.m_nWidth || original.m_nHeight != turned.m_nHeight) return false;
    const int w = original.m_nWidth, h = original.m_nHeight;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (original.m_ppRows[y][x] != turned.m_ppRows[h - 1 - y][w - 1 - x]) return false;
    return true;
}

}  // namespace fetest
