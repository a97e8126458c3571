// The front end's document checks: the image test and switch, GetImageSourceType's order of
// tests, the screen check through a stand-in library, the frame colour link, the glare check's
// buffer modes, the ultraviolet rules, the fibre and card-mark pass-throughs, GetCardInfo, and the
// C functions over MainProcess.
#include <string>
#include <vector>

#include "FrontEndFixture.h"
#include "ScreenCheckStub.h"
#include "cardivex/cardivex.h"
#include "frontend/DocumentChecks.h"

using fetest::FrontEnd;

namespace {

class DocumentChecks : public FrontEnd {
protected:
    void SetUp() override {
        FrontEnd::SetUp();
        // A photocopy model that calls every colour image a card (label 2); grey images are
        // photocopies without asking it.
        data->WriteRaw("IDCDF/SIDcopymodel.dat",
                       "svm_type c_svc\nkernel_type linear\nnr_class 2\ntotal_sv 2\nrho 1000\nlabel 1 2\n"
                       "nr_sv 1 1\nSV\n1 1:0\n-1 1:0\n");
        process->m_strDataDir = data->WidePath();
    }
    // One entry of light type `light` whose colour and work image are `image`.
    void AddImage(const CRawImage& image, int light = 1) {
        frontend::ImageSetEntry entry;
        entry.m_nLightType = light;
        entry.m_ColorImage = image;
        entry.m_WorkImage = image;
        process->m_vecImage.push_back(entry);
    }
    static CRawImage Grey(int width = 64, int height = 40) {
        return testsupport::MakeImage(width, height, 8, [](int x, int y, int) { return (x * 3 + y) % 200; });
    }
    // A colour image: a strongly red left half on grey.
    static CRawImage Colour(int width = 64, int height = 40) {
        return testsupport::MakeImage(width, height, 24,
                                      [=](int x, int, int c) { return x < width / 2 ? (c == 2 ? 220 : 30) : 128; });
    }
    static CRawImage Flat(int width, int height, int b, int g, int r) {
        return testsupport::MakeImage(width, height, 24, [=](int, int, int c) { return c == 0 ? b : c == 1 ? g : r; });
    }
};

int g_refreshes = 0;
void CountingRefresh(CProcess& process) {
    ++g_refreshes;
    process.m_bNV21Converted = true;
}

}  // namespace

TEST_F(DocumentChecks, ImageTestComesBeforeTheSwitch) {
    EXPECT_EQ(process->IDCopyPredict(1), -1);
    EXPECT_EQ(process->ColorIDCopyPredict(1), -1);
    EXPECT_EQ(process->CompleteDetect(1), -1);
    EXPECT_EQ(process->IsColor(), -1);
    EXPECT_EQ(process->MoirePredict(0), -1);
    // A colour image without a work image fails the test too.
    frontend::ImageSetEntry entry;
    entry.m_ColorImage = Grey();
    process->m_vecImage.push_back(entry);
    EXPECT_EQ(process->IDCopyPredict(1), -1);
    process->m_vecImage.clear();

    AddImage(Grey());
    EXPECT_EQ(process->IDCopyPredict(0), -2);
    EXPECT_EQ(process->ColorIDCopyPredict(0), -2);
    EXPECT_EQ(process->CompleteDetect(-3), -2);
    EXPECT_EQ(process->IDCopyPredict(1), 1);        // a grey image is a photocopy
    EXPECT_EQ(process->ColorIDCopyPredict(1), -3);  // no model in the data directory
    EXPECT_EQ(process->CompleteDetect(1), -3);
    EXPECT_EQ(process->IsColor(), 8);
    EXPECT_EQ(CProcess::CheckColor(), 0);
}

TEST_F(DocumentChecks, ImageSourceTypeAnswersTheFirstTestThatHolds) {
    testsupport::ScreenCheckStub stub;
    ASSERT_TRUE(stub.Loaded());
    process->m_moirePredictor.SetLibraryPath(stub.Path());
    struct Case {
        bool colour;
        int enable, flags, screenAnswer, expected;
    };
    const Case cases[] = {
        {false, 1, 15, 2, 1},  // a grey photocopy: the first test holds
        {false, 1, 14, 2, 4},  // no colour-copy model (-3), then the screen
        {false, 1, 14, 0, 8},  // not a screen: grey
        {false, 0, 9, 0, 8},   // switch 0 turns the copy test into -2
        {false, 1, 6, 0, 0},   // nothing holds and the colour is not asked for
        {true, 1, 8, 0, 16},   // colour
        {true, 1, 9, 0, 16},   // the model calls a colour image a card
        {true, 1, 4, 2, 4},   {true, 1, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + (c.colour ? " colour" : " grey"));
        process->m_vecImage.clear();
        AddImage(c.colour ? Colour() : Grey());
        stub.Script(1, c.screenAnswer);
        EXPECT_EQ(process->GetImageSourceType(c.enable, c.flags), c.expected);
    }
}

TEST_F(DocumentChecks, ScreenCheckPrefersTheImageAsLoaded) {
    testsupport::ScreenCheckStub stub;
    process->m_moirePredictor.SetLibraryPath(stub.Path());
    stub.Script(1, 2);
    process->m_imgLoaded = Grey(10, 5);
    EXPECT_EQ(process->MoirePredict(0), 2);  // no image set needed
    EXPECT_NE(stub.Calls().find("MoireSVMPredict 12 5"), std::string::npos);
    process->m_imgLoaded = CRawImage();
    AddImage(Grey(21, 6));
    EXPECT_EQ(process->MoirePredict(0), 2);
    EXPECT_NE(stub.Calls().find("MoireSVMPredict 24 6"), std::string::npos);

    CProcess missing;
    missing.m_moirePredictor.SetLibraryPath(testsupport::MissingScreenCheck());
    missing.m_imgLoaded = Grey();
    EXPECT_EQ(missing.MoirePredict(0), -2);
}

TEST_F(DocumentChecks, FrameColourRefreshRunsOnceForAKeptProcessedFrame) {
    frontend::SetFrameColourRefresh(CountingRefresh);
    g_refreshes = 0;
    AddImage(Grey());
    process->IsColor();
    EXPECT_EQ(g_refreshes, 0);  // no kept frame
    process->m_nProcessMode = 1;
    process->m_nNV21Bits = 24;
    process->m_bNV21Kept = true;
    process->m_bAutoProcessed = true;
    process->IsColor();
    process->IDCopyPredict(1);
    EXPECT_EQ(g_refreshes, 1);  // converted once
    process->m_bNV21Converted = false;
    process->m_nNV21Bits = 8;
    process->IsColor();
    EXPECT_EQ(g_refreshes, 1);
    frontend::ResetMainProcess();
    process->m_nNV21Bits = 24;
    process->IsColor();
    EXPECT_EQ(g_refreshes, 1);  // the reset disconnected it
}

TEST_F(DocumentChecks, GlareCheckFollowsTheBufferMode) {
    EXPECT_EQ(process->DetectLightspot(), -1);  // not initialised
    process->m_bInit = true;
    const int width = 320, height = 240;
    const CRawImage glare = testsupport::MakeImage(
        width, height, 24, [](int x, int y, int) { return x >= 120 && x < 145 && y >= 100 && y < 125 ? 255 : 120; });
    process->m_rcROI = tagRECT{20, 10, 286, 230};

    process->m_nBufferMode = 1;
    EXPECT_EQ(process->DetectLightspot(), -3);  // no image
    AddImage(glare);
    EXPECT_EQ(process->DetectLightspot(), -2);  // no card requested: nothing to check
    process->m_vecCID.push_back(frontend::RequestedCard{2, {}});
    EXPECT_EQ(process->DetectLightspot(), 0);
    process->m_vecCID.front().m_nMainID = 1;
    EXPECT_EQ(process->DetectLightspot(), -2);

    process->m_nBufferMode = 0;
    EXPECT_EQ(process->DetectLightspot(), -3);  // no frame kept
    std::vector<unsigned char> frame(static_cast<size_t>(width) * height * 3 / 2, 128);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) frame[static_cast<size_t>(y) * width + x] = glare.m_ppRows[y][3 * x];
    auto* copy = static_cast<unsigned char*>(std::malloc(frame.size()));
    std::copy(frame.begin(), frame.end(), copy);
    process->m_pNV21.reset(copy);
    process->m_nNV21Width = width;
    process->m_nNV21Height = height;
    process->m_bNV21Kept = true;
    EXPECT_EQ(process->DetectLightspot(), 0);  // the card type plays no part for frames
    process->m_rcROI = tagRECT{0, 0, 100, 100};
    EXPECT_EQ(process->DetectLightspot(), -2);
    process->m_nBufferMode = 2;
    EXPECT_EQ(process->DetectLightspot(), -2);
}

TEST_F(DocumentChecks, UltravioletLookRules) {
    EXPECT_FALSE(process->CheckUVDocEx(0));  // no images
    struct Case {
        const char* what;
        CRawImage infrared, ultraviolet;
        bool expected;
    };
    const Case cases[] = {
        {"sizes differ", Flat(40, 30, 200, 200, 200), Flat(41, 30, 20, 20, 20), false},
        {"black infrared: no mask pixel", Flat(40, 30, 0, 0, 0), Flat(40, 30, 250, 250, 250), true},
        {"dark ultraviolet under the mask", Flat(40, 30, 200, 200, 200), Flat(40, 30, 90, 90, 90), true},
        {"bright ultraviolet", Flat(40, 30, 200, 200, 200), Flat(40, 30, 200, 200, 200), false},
        {"bright but only the first byte", Flat(40, 30, 200, 200, 200), Flat(40, 30, 250, 60, 60), true},
        {"first and second byte bright", Flat(40, 30, 200, 200, 200), Flat(40, 30, 250, 250, 60), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        process->m_vecImage.clear();
        AddImage(Grey(), 1);
        AddImage(c.infrared, 2);
        AddImage(c.ultraviolet, 4);
        EXPECT_EQ(process->CheckUVDocEx(0), c.expected);
    }
    // The last entry of each light type is the one checked.
    AddImage(Flat(40, 30, 90, 90, 90), 4);
    EXPECT_TRUE(process->CheckUVDocEx(0));
    // An infrared image without its ultraviolet partner.
    process->m_vecImage.erase(process->m_vecImage.begin() + 2, process->m_vecImage.end());
    EXPECT_FALSE(process->CheckUVDocEx(0));
}

TEST_F(DocumentChecks, SampledUltravioletTint) {
    struct Case {
        const char* what;
        CRawImage image;
        int step;
        bool expected;
    };
    const Case cases[] = {
        {"dark, tinted", Flat(20, 20, 50, 90, 90), 2, true},
        {"first byte too bright", Flat(20, 20, 90, 120, 120), 2, false},
        {"plain", Flat(20, 20, 60, 40, 40), 2, false},
        {"fewer than 10 samples", Flat(6, 6, 50, 90, 90), 3, false},
        {"step below 1 is refused", Flat(20, 20, 50, 90, 90), 0, false},
    };
    for (const Case& c : cases) {
        CRawImage image = c.image;
        EXPECT_EQ(CProcess::CheckUVDoc(image.m_ppRows, image.m_nWidth, image.m_nHeight, 24, c.step), c.expected)
            << c.what;
    }
    CRawImage grey = Grey();
    EXPECT_FALSE(CProcess::CheckUVDoc(grey.m_ppRows, grey.m_nWidth, grey.m_nHeight, 8, 1));
    EXPECT_FALSE(CProcess::CheckUVDoc(nullptr, 20, 20, 24, 1));
}

TEST_F(DocumentChecks, FibreAndCardMarkPassThroughs) {
    EXPECT_EQ(process->FibreDetect(1), -1);
    AddImage(Flat(480, 360, 80, 25, 50), 4);
    EXPECT_EQ(process->FibreDetect(1), -1);  // no infrared image
    AddImage(Flat(480, 360, 190, 190, 190), 2);
    EXPECT_EQ(process->FibreDetect(1), 0);  // flat images: no fibre
    int l = 3, t = 3, r = 3, b = 3;
    process->GetFibrePos(0, l, t, r, b);
    EXPECT_EQ(l + t + r + b, 12);

    process->m_vecImage.clear();
    int x[6] = {}, y[6] = {};
    EXPECT_EQ(process->GetThaiFeaturePos(x, y), 1);
    AddImage(Flat(856, 540, 235, 235, 235));
    EXPECT_EQ(process->GetThaiFeaturePos(x, y), 0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(x[i] + y[i], -2);
}

TEST_F(DocumentChecks, CardInformationOfATemplate) {
    process->m_vecTemplatePath = {L"/d/IDCDF/2.xml", L"/d/123.dat", L"/d/77.xml", L"/d/5.xml"};
    CCardDescripInfo card;
    card.chnName = L"local name";
    card.engName = L"Identity card";
    card.mainId = 123;
    card.autoClass = true;
    card.regionCode = 156;
    card.sizeType = 1;
    process->m_vecCardInfo.push_back(card);
    card.mainId = 5;
    card.regionCode = 999;
    card.engName = CStdStr<wchar_t>(std::wstring(300, L'e'));
    process->m_vecCardInfo.push_back(card);
    CCountryRegionInfo region;
    region.engName = L"Region";
    region.chnName = L"local region";
    region.code = 156;
    process->m_vecRegionInfo.push_back(region);

    wchar_t name[300], regionName[300];
    int mainID = 0, code = 0, size = 0;
    bool automatic = false;
    EXPECT_EQ(process->GetCardInfo(-1, name, regionName, mainID, code, automatic, size), 4);
    EXPECT_EQ(process->GetCardInfo(4, name, regionName, mainID, code, automatic, size), 4);
    EXPECT_EQ(process->GetCardInfo(0, name, regionName, mainID, code, automatic, size), -1);  // no card 2
    EXPECT_EQ(mainID, 0);

    EXPECT_EQ(process->GetCardInfo(1, name, regionName, mainID, code, automatic, size), 0);
    EXPECT_EQ(mainID, 123);
    EXPECT_EQ(code, 156);
    EXPECT_TRUE(automatic);
    EXPECT_EQ(size, 1);
    EXPECT_EQ(std::wstring(name), L"local name");
    EXPECT_EQ(std::wstring(regionName), L"local region");
    process->m_nLanguage = 1;
    EXPECT_EQ(process->GetCardInfo(1, name, regionName, mainID, code, automatic, size), 0);
    EXPECT_EQ(std::wstring(name), L"Identity card");
    EXPECT_EQ(std::wstring(regionName), L"Region");

    // A long name is cut to 255 characters and terminated; the region is missing.
    std::fill(name, name + 300, L'x');
    EXPECT_EQ(process->GetCardInfo(3, name, regionName, mainID, code, automatic, size), -1);
    EXPECT_EQ(mainID, 5);
    EXPECT_EQ(std::wstring(name), std::wstring(255, L'e'));
    EXPECT_EQ(name[256], L'x');
}

TEST_F(DocumentChecks, CFunctionsForwardToMainProcess) {
    EXPECT_EQ(DetectLightspot(), -1);
    EXPECT_EQ(IDCopyPredict(1), -1);
    EXPECT_EQ(CompleteDetect(1), -1);
    EXPECT_EQ(FibreDetect(1), -1);
    EXPECT_EQ(CheckUVDoc(0), 0);
    EXPECT_EQ(GetImageSourceType(1, 15), 0);
    EXPECT_EQ(GetThaiFeaturePos(nullptr, nullptr), 1);
    GetFibrePos(0, nullptr, nullptr, nullptr, nullptr);
    int l = 9;
    GetFibrePos(0, &l, nullptr, nullptr, nullptr);
    EXPECT_EQ(l, 9);

    MainProcess.m_vecTemplatePath = {L"/d/8.xml"};
    CCardDescripInfo card;
    card.mainId = 8;
    card.regionCode = 1;
    card.chnName = L"eight";
    MainProcess.m_vecCardInfo.push_back(card);
    CCountryRegionInfo region;
    region.code = 1;
    region.chnName = L"one";
    MainProcess.m_vecRegionInfo.push_back(region);
    EXPECT_EQ(GetCardInfo(-1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(GetCardInfo(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    wchar_t name[256] = {}, regionName[256] = {};
    int mainID = 0, code = 0, size = -1;
    bool automatic = true;
    EXPECT_EQ(GetCardInfo(0, name, regionName, &mainID, &code, &automatic, &size), 0);
    EXPECT_EQ(mainID, 8);
    EXPECT_FALSE(automatic);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(std::wstring(regionName), L"one");

    frontend::ImageSetEntry entry;
    entry.m_nLightType = 2;
    entry.m_ColorImage = testsupport::MakeImage(40, 30, 24, [](int, int, int) { return 0; });
    MainProcess.m_vecImage.push_back(entry);
    entry.m_nLightType = 4;
    MainProcess.m_vecImage.push_back(entry);
    EXPECT_EQ(CheckUVDoc(0), 1);  // an all-black infrared image passes
}
