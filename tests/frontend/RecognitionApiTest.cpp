// The recognition C interface over the process-wide front end: the initialised flag, the narrow
// initialisation, the functions with constant answers and the forwarding of settings.
#include <string>

#include "FrontEndFixture.h"
#include "cardivex/cardivex.h"
#include "foundation/text/CommanfuncRURuzu.h"

using fetest::FrontEnd;
using fetest::ScriptedClassifier;

namespace {

class RecognitionApi : public FrontEnd {
protected:
    void UseWorkingMainClassifiers() {
        MainProcess.SetClassifiers(std::make_unique<ScriptedClassifier>(cardLog),
                                   std::make_unique<ScriptedClassifier>(mrzLog));
    }
};

}  // namespace

TEST_F(RecognitionApi, InitialisedFlagFollowsInitAndFree) {
    EXPECT_FALSE(bInitRURuzu);
    MainProcess.SetClassifiers(std::make_unique<ScriptedClassifier>(cardLog, true), nullptr);
    EXPECT_EQ(InitRURuzu(nullptr, 1, data->WidePath().c_str()), 3);
    EXPECT_FALSE(bInitRURuzu);

    UseWorkingMainClassifiers();
    EXPECT_EQ(InitRURuzu(L"user", 1, data->WidePath().c_str()), 0);
    EXPECT_TRUE(bInitRURuzu);
    EXPECT_TRUE(MainProcess.m_bInit);

    FreeRURuzu();
    EXPECT_FALSE(bInitRURuzu);
    EXPECT_FALSE(MainProcess.m_bInit);

    // Initialisation may follow a release; a type outside 1 to 8 fails and leaves the flag clear.
    UseWorkingMainClassifiers();
    EXPECT_EQ(InitRURuzu(nullptr, 9, data->WidePath().c_str()), 3);
    EXPECT_FALSE(bInitRURuzu);
    EXPECT_EQ(InitRURuzu(nullptr, 1, data->WidePath().c_str()), 0);
    EXPECT_TRUE(bInitRURuzu);
}

TEST_F(RecognitionApi, NarrowInitialisationMatchesWideInitialisation) {
    for (const std::string& folder : {dir + "/data", dir + "/d\xC3\xA4ta", dir + "/missing"}) {
        SCOPED_TRACE(folder);
        UseWorkingMainClassifiers();
        const int wide = InitRURuzu(nullptr, 1, CCommanfuncRURuzu::s2ws(folder).c_str());
        const std::wstring wideDir = MainProcess.m_strDataDir.c_str();
        const bool wideFlag = bInitRURuzu;
        FreeRURuzu();
        UseWorkingMainClassifiers();
        EXPECT_EQ(InitRURuzuANSI("user", 1, folder.c_str()), wide);
        EXPECT_EQ(std::wstring(MainProcess.m_strDataDir.c_str()), wideDir);
        EXPECT_EQ(bInitRURuzu, wideFlag);
        FreeRURuzu();
    }
}

TEST_F(RecognitionApi, ConstantAnswersHoldBeforeAndAfterInitialisation) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (int (*f)(void) : {RecogBusinessCard, GetBusinessCardResult, GetBusinessCardFieldName,
                               GetBusinessCardPosition, GetBusinessCardResultCount, RecogBusinessImage,
                               GetBCardCharCount, GetBCardCharPosition, SetBCardSaveImagePath, GetButtonDownType,
                               GetGrabSignalType, IsCardOn, GetClassifyResult})
            EXPECT_EQ(f(), -1);
        EXPECT_EQ(InheritCurrentAnchors(), 0);
        EXPECT_EQ(CheckDeviceOnline(), 0);
        EXPECT_EQ(SetIOStatus(3, true), 1);
        EXPECT_EQ(AcquireAndRecogRURuzu(1, 2, 3), -4);

        wchar_t device[4] = {L'a', L'b', L'c', 0};
        EXPECT_EQ(GetCurrentDevice(device, 4), 0);
        EXPECT_EQ(std::wstring(device), L"abc");

        int pos[4] = {7, 8, 9, 10};
        EXPECT_EQ(GetRecogResultPos(0, 0, &pos[0], &pos[1], &pos[2], &pos[3]), 1);
        EXPECT_EQ(pos[0], 7);
        EXPECT_EQ(pos[3], 10);

        UseWorkingMainClassifiers();
        ASSERT_EQ(InitRURuzu(nullptr, 1, data->WidePath().c_str()), 0);
    }
}

TEST_F(RecognitionApi, SettingsReachTheFrontEnd) {
    SetPixClear(91);
    EXPECT_EQ(MainProcess.m_nPixClear, 91);
    SetPixClearEx(92);
    EXPECT_EQ(MainProcess.m_nPixClear, 92);
    SetVideoStreamCropTypeEx(2);
    EXPECT_EQ(MainProcess.m_nVideoCropType, 2);
    SetGpuID(3);
    EXPECT_EQ(MainProcess.m_nGpuID, 3);
    EXPECT_EQ(SetROI(1, 2, 3, 4), 0);
    EXPECT_EQ(MainProcess.m_rcROI.right, 3);
    EXPECT_EQ(SetDLRecogAttribute(0, 5, 0), -1);
    EXPECT_EQ(SetDLRecogAttribute(1015, 5, 0), 0);
    EXPECT_EQ(MainProcess.m_mapDLAttribute[1015], 5);
    DisableRejectFunction();
    EXPECT_TRUE(MainProcess.m_bRejectDisabled);

    wchar_t version[64];
    EXPECT_EQ(GetVersionInfo(version, 64), 1);
    EXPECT_NE(version[0], L'\0');

    int corners[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(GetRealTimeFourConersEx(&corners[0], &corners[1], &corners[2], &corners[3], &corners[4], &corners[5],
                                      &corners[6], &corners[7]),
              -1);
    for (int c : corners) EXPECT_EQ(c, 0);
}

TEST_F(RecognitionApi, TextConvertersRoundTrip) {
    wchar_t wide[8];
    EXPECT_EQ(UTF8CharToWChar(wide, "a\xC3\xA4", 8), 0);
    EXPECT_EQ(std::wstring(wide), L"a\u00E4");
    char narrow[8];
    EXPECT_EQ(WCharToUTF8Char(narrow, wide, 8), 3);
    EXPECT_EQ(std::string(narrow), "a\xC3\xA4");
}
