// The front-end object's lifetime: defaults, release with FreeRURuzuEx, the version text, the
// process-wide instance and its reset.
#include <cwchar>
#include <string>
#include <vector>

#include "FrontEndFixture.h"
#include "foundation/log/StaticTime.h"
#include "ipapi/IPRecog.h"

using fetest::FrontEnd;

// None of these calls follows an InitRURuzu, so each loader has to answer with its own failure
// code and leave both the image set and the loaded flag untouched.
TEST_F(FrontEnd, FreshObjectRefusesEveryLoader) {
    // The first two bytes are the JPEG start marker and the rest are zero. At 64 bytes the array
    // also covers the largest raw frame described below, 4 x 4 at 16 bits, which is 32 bytes.
    const unsigned char bytes[64] = {0xFF, 0xD8};
    EXPECT_EQ(process->LoadImageToMemory(L"/no/such.jpg", 1), 1);
    EXPECT_EQ(process->LoadByteStream(bytes, sizeof bytes, 1), 1);
    // The raw-buffer loaders refuse with -1, while the file, stream and LoadImageData entries
    // refuse with 1, so a caller cannot test for one shared failure code.
    EXPECT_EQ(process->LoadBufferImage(bytes, 4, 4, 8, 1), -1);
    EXPECT_EQ(process->LoadBufferImageAndroidEx(bytes, 4, 4, 16), -1);
    EXPECT_EQ(process->LoadBufferImageMRZIOS(bytes, 4, 4, 8), -1);
    EXPECT_EQ(process->LoadBufferImageEx(bytes, 4, 4, 8, 0), -1);
    EXPECT_EQ(process->LoadImageData(bytes, 4, 4, 8, 1, 300, 300, 0), 1);
    EXPECT_EQ(process->LoadImagePath(L"/no/such.jpg", 1), 1);
    EXPECT_TRUE(process->m_vecImage.empty());
    EXPECT_FALSE(process->m_bImageLoaded);
    // Releasing an object that was not initialised, and releasing it twice, has to be harmless and
    // must leave the defaults checked below in place.
    process->FreeRURuzu();
    process->FreeRURuzu();
    EXPECT_FALSE(process->m_bInit);
    EXPECT_EQ(process->m_nProcessType, 7);
    EXPECT_EQ(process->m_nProcessSubType, 1);
    EXPECT_EQ(process->m_nPixClear, 80);
    EXPECT_EQ(process->m_nInheritedMainID, -1);
    EXPECT_EQ(process->GetClassifyResult(), -1);
}

TEST_F(FrontEnd, ReleaseKeepsTheSettings) {
    // The counter is zeroed again right before the release, so engines freed while the object is
    // being set up do not add to the single free expected from FreeRURuzu.
    const std::shared_ptr<int> engineFrees = CountEngineFrees();
    Init(1);
    process->SetLanguage(1);
    process->SetRotateType(3);
    process->m_vecRejectType.push_back({1015, true});
    process->SetDLRecogAttribute(1015, 2);
    process->SetParameter(1, 1015);
    process->SetReadAllDG(1);
    // These two lists are filled by hand so that finding them empty after the release proves
    // something.
    process->m_vecCID.push_back({2, {1}});
    process->m_vecCropPos = {1, 2, 3};
    ASSERT_EQ(process->AddSingleTemplate(data->WidePath() + L"IDCDF/1015.xml"), 0);
    // Six by four pixels at one and a half bytes each make 36 bytes: 24 of brightness followed by
    // 12 of colour, the NV21 layout.
    const std::vector<unsigned char> frame(6 * 4 * 3 / 2, 128);
    process->LoadBufferImageEx(frame.data(), 6, 4, 8, 0);
    // After -1 and then 4 the region type list holds exactly {4}, which is compared once the
    // release is done.
    process->SetCurrentRegionType(-1);
    process->SetCurrentRegionType(4);
    ASSERT_TRUE(process->m_pNV21);
    ASSERT_TRUE(process->m_bImageLoaded);
    EXPECT_EQ(process->m_nProcessMode, 1);
    const size_t regionInfo = process->m_vecRegionInfo.size();
    *engineFrees = 0;
    // Raised by hand on the class itself, so the false seen later can come from nothing but the
    // release.
    CIPRecog::m_bInit = true;

    process->FreeRURuzu();
    EXPECT_FALSE(process->m_bInit);
    // Both classifiers are released, each letting the image classifier library go.
    EXPECT_TRUE(process->m_cardClassifier.m_vecFilter.empty());
    EXPECT_TRUE(process->m_mrzClassifier.m_vecFilter.empty());
    EXPECT_TRUE(process->m_mrzClassifier.m_vecTemplate.empty());
    EXPECT_EQ(varisort->Count("FreeVarisort"), 2);
    EXPECT_TRUE(process->m_vecTemplate.empty());
    EXPECT_TRUE(process->m_vecImage.empty());
    EXPECT_FALSE(process->m_bImageLoaded);
    EXPECT_TRUE(process->m_vecCardInfo.empty());
    EXPECT_TRUE(process->m_vecCID.empty());
    EXPECT_TRUE(process->m_vecCropPos.empty());
    EXPECT_FALSE(process->m_pNV21);
    EXPECT_EQ(process->m_nProcessMode, -1);
    // The main ID goes back to 0, unlike the process and classifier modes, which go back to -1.
    EXPECT_EQ(process->m_nProcessMainID, 0);
    EXPECT_EQ(process->m_nClassifierMode, -1);
    EXPECT_EQ(*engineFrees, 1);  // the recognition engines are released
    EXPECT_FALSE(CIPRecog::m_bInit);  // the image-processing side's reader is re-initialised
    // Kept: the settings, the region information and the template paths.
    EXPECT_EQ(process->m_nLanguage, 1);
    EXPECT_EQ(process->m_nRotateType, 3);
    EXPECT_EQ(process->m_vecRejectType.size(), 1u);
    // A lost entry makes at() throw, which fails the test instead of quietly adding a zero.
    EXPECT_EQ(process->m_mapDLAttribute.at(1015), 2);
    EXPECT_TRUE(process->m_bReadAllDG);
    EXPECT_EQ(process->m_vecRegionType, std::vector<int>{4});
    EXPECT_EQ(process->m_vecRegionInfo.size(), regionInfo);
    EXPECT_EQ(process->m_vecTemplatePath.size(), 1u);
    // Loaders refuse again.
    EXPECT_EQ(process->LoadBufferImageEx(frame.data(), 6, 4, 8, 0), -1);
}

TEST_F(FrontEnd, SecondInitialisationWithTypeFourSwitchesLanguage) {
    Init(1);
    EXPECT_EQ(process->m_nLanguage, 0);
    // No FreeRURuzu comes between the two initialisations: the second call itself has to drop the
    // card information of the first.
    ASSERT_EQ(process->InitRURuzu(nullptr, 4, data->WidePath().c_str()), 0);
    EXPECT_EQ(process->m_nLanguage, 1);
    EXPECT_TRUE(process->m_vecCardInfo.empty());  // released, and type 4 reads none
    process->SetLanguage(0);
    EXPECT_EQ(process->m_nLanguage, 0);
}

TEST_F(FrontEnd, VersionTextAlwaysEndsInsideTheBuffer) {
    // Filled with x so that any place GetVersionInfo leaves unwritten shows up in the zero check
    // of the tail.
    std::vector<wchar_t> big(64, L'x');
    EXPECT_EQ(process->GetVersionInfo(big.data(), 64), 1);
    const size_t length = std::wcslen(big.data());
    // The text must be longer than the four places offered further down, or the cut would not be
    // exercised.
    ASSERT_GT(length, 4u);
    for (size_t i = length; i < big.size(); ++i) EXPECT_EQ(big[i], L'\0');

    // The size passed is 4, so three characters and the terminator fit; the fifth place holds a #
    // that shows any write beyond the size.
    wchar_t small[5] = {L'x', L'x', L'x', L'x', L'#'};
    EXPECT_EQ(process->GetVersionInfo(small, 4), 1);
    EXPECT_EQ(std::wstring(small), std::wstring(big.data(), 3));
    EXPECT_EQ(small[4], L'#');
    // With nowhere to write the answer is still 1, so the return value does not tell a caller
    // whether text was delivered.
    EXPECT_EQ(process->GetVersionInfo(nullptr, 10), 1);
    EXPECT_EQ(process->GetVersionInfo(small, 0), 1);
    EXPECT_EQ(small[4], L'#');
}

TEST_F(FrontEnd, ProcessWideObjectIsResetBetweenTests) {
    // Needed before InitRURuzu, which answers 3 when the classifier library cannot be found, as
    // the end of this test shows.
    UseWorkingClassifiers();
    ASSERT_EQ(MainProcess.InitRURuzu(nullptr, 1, data->WidePath().c_str()), 0);
    MainProcess.SetRotateType(2);
    // This writes class-wide values, so the reset has to restore static members as well as the
    // object's own.
    CProcess::SetExpandCardType(5, 100, 60);
    frontend::ResetMainProcess();
    EXPECT_FALSE(MainProcess.m_bInit);
    EXPECT_EQ(MainProcess.m_nRotateType, 0);
    EXPECT_TRUE(MainProcess.m_vecTemplate.empty());
    EXPECT_EQ(CProcess::m_IP_nProdType, 0);
    EXPECT_EQ(CProcess::m_IP_nWidth, 0);
    EXPECT_EQ(libRURuzuKernal::CStaticTime::m_strLogPath, libRURuzuKernal::CStaticTime::kDefaultLogPath);
    // The loader looks for the image classifier library by its own name again, which is not there.
    EXPECT_EQ(MainProcess.InitRURuzu(nullptr, 1, data->WidePath().c_str()), 3);
    EXPECT_EQ(string2CString("abc"), L"abc");
}
