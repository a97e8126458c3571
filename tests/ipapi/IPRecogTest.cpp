#include "ipapi/IPRecog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "IPRecogFixture.h"
#include "TestSupport.h"
#include "ipapi/IPCommanfunc.h"
#include "kernel/engines/KernalEngine.h"
#include "kernel/engines/OcrRegionImage.h"

namespace {

using iprecogtest::KernelSettings;
using libRURuzuKernal::Kernal;

class IPRecogBridge : public ::testing::Test {
protected:
    void SetUp() override {
        CIPRecog::ResetState();
        libRURuzuKernal::ResetKernal();
    }
    void TearDown() override {
        CIPRecog::ResetState();
        libRURuzuKernal::ResetKernal();
    }
    // Hands the kernel the folder of the cards' dictionary (sub types 7 and 12); false without
    // the fonts.
    static bool UseCardDictionary() {
        const std::string dir = iprecogtest::WriteCardDictionary();
        if (dir.empty()) return false;
        CIPRecog::SetEngineDirectory(CIPCommanfunc::s2ws(dir).c_str());
        return true;
    }
};

TEST_F(IPRecogBridge, BusinessCardPlatformReadsSubType12) {
    if (!UseCardDictionary()) GTEST_SKIP() << "fonts not installed";
    CIPRecog::m_nKernalSubType = 7;
    CIPRecog recog;
    EXPECT_EQ(recog.SetPlatformRecogInfo(), 1);
    EXPECT_EQ(KernelSettings(), "1 7 257 1");
    EXPECT_EQ(Kernal().generalRecog.Status(7), 0);   // loaded from the directory handed over
    EXPECT_EQ(Kernal().generalRecog.Status(12), -1);
    EXPECT_EQ(CIPRecog::SetPlatform(PLATFORM_BUSINESSCARD), 1);
    EXPECT_EQ(recog.SetPlatformRecogInfo(), 1);
    EXPECT_EQ(KernelSettings(), "1 12 257 1");
    EXPECT_EQ(Kernal().generalRecog.Status(12), 0);
    EXPECT_EQ(CIPRecog::SetPlatform(static_cast<enPlatform>(2)), 0);
    EXPECT_EQ(CIPRecog::m_currPlatform, 1u);
    EXPECT_TRUE(CIPRecog::m_bInit);
    recog.ReInit();
    EXPECT_FALSE(CIPRecog::m_bInit);
    // A folder without the dictionary: the kernel cannot be prepared.
    libRURuzuKernal::ResetKernal();
    CIPRecog::SetEngineDirectory(L"/nonexistent/");
    EXPECT_EQ(recog.SetPlatformRecogInfo(), 0);
    EXPECT_FALSE(CIPRecog::m_bInit);
}

// Until a sub type is written the kernel refuses -1 and nothing is read.
TEST_F(IPRecogBridge, UnsetSubTypeReadsNothing) {
    UseCardDictionary();
    CIPRecog recog;
    EXPECT_EQ(recog.SetPlatformRecogInfo(), 0);
    EXPECT_EQ(KernelSettings(), "1 -1 -1 -1");  // not selected
    EXPECT_FALSE(CIPRecog::m_bInit);
    iprecogtest::RenderedText text = iprecogtest::RenderText(U"K", 0);
    if (text.boxes.empty()) GTEST_SKIP() << "fonts not installed";
    OCR_RESULT result{};
    result.wCandidate[0] = 'q';
    EXPECT_EQ(recog.RecogChar2017(&text.image, result, text.boxes[0].rect, -1), 1);
    EXPECT_EQ(result.wCandidate[0], 'q');  // not read
    EXPECT_EQ(result.rcChar.right, 0);
}

TEST_F(IPRecogBridge, ReadingsAndTheirSenses) {
    if (!UseCardDictionary()) GTEST_SKIP() << "fonts not installed";
    CIPRecog::m_nKernalSubType = iprecogtest::kCardSubType;
    CIPRecog recog;
    ASSERT_EQ(recog.SetPlatformRecogInfo(), 1);
    iprecogtest::RenderedText text = iprecogtest::RenderText(U"7K3", 0);
    ASSERT_EQ(text.boxes.size(), 3u);
    const tagRECT k = text.boxes[1].rect;
    OCR_RESULT result{};
    result.wCandidate[0] = 'q';
    // An empty rectangle answers 2 and leaves the result alone.
    EXPECT_EQ(recog.RecogChar(&text.image, result, tagRECT{k.left, k.top, k.left, k.bottom}), 2);
    EXPECT_EQ(recog.RecogChar(&text.image, result, tagRECT{k.left, k.bottom, k.right, k.bottom}), 2);
    EXPECT_EQ(result.wCandidate[0], 'q');

    // The region handed to the kernel is the image's rectangle: the character there is read and
    // the result carries the rectangle.
    EXPECT_EQ(recog.RecogChar(&text.image, result, k), 0);
    EXPECT_EQ(result.wCandidate[0], 'K');
    EXPECT_EQ(result.rcChar.left, k.left);
    EXPECT_EQ(result.rcChar.bottom, k.bottom);
    EXPECT_EQ(recog.RecogChar(&text.image, result, text.boxes[2].rect), 0);
    EXPECT_EQ(result.wCandidate[0], '3');
    // The kernel's own code comes back: a reading without an image, or with an engine that reads
    // nothing, fails with the kernel's 1 (the rectangle is still set).
    EXPECT_EQ(recog.RecogChar(nullptr, result, k), 1);
    EXPECT_EQ(result.rcChar.right, k.right);
    EXPECT_EQ(recog.RecogChar2017(&text.image, result, k, 12), 0);
    EXPECT_EQ(KernelSettings(), "1 12 257 1");
    EXPECT_EQ(result.wCandidate[0], 'K');

    EXPECT_EQ(recog.RecogKernerInit(KERNAL_SVM, 3, 1, 0), 1);
    EXPECT_EQ(KernelSettings(), "10 3 1 0");
    // The SVM recogniser holds no model: its own failure comes back.
    const OCR_REGION region = OcrRegionOf(text.image, k);
    OCR_RESULT direct{};
    const int code = KernalRecogChar(&region, &direct);
    EXPECT_NE(code, 0);
    EXPECT_NE(code, 1);
    EXPECT_EQ(recog.RecogChar(&text.image, result, k), code);
    EXPECT_EQ(recog.RecogInit(KERNAL_GRAY, 7), 0);
    EXPECT_EQ(recog.SetRecogParameter(KERNAL_GRAY, 7, 1, 1), 0);
    EXPECT_EQ(KernelSettings(), "1 7 1 1");
    // Sub type 9 has no dictionary in the folder; main type 3 is no engine.
    EXPECT_EQ(recog.RecogKernerInit(KERNAL_GRAY, 9, 1, 1), 0);
    EXPECT_EQ(recog.RecogInit(KERNAL_GRAY, 9), 1);
    EXPECT_EQ(recog.RecogKernerInit(static_cast<KERNALMAINTYPE>(3), 7, 1, 1), 0);
    EXPECT_EQ(recog.RecogInit(static_cast<KERNALMAINTYPE>(3), 7), 1);
    EXPECT_EQ(recog.RecogChar2017(&text.image, result, k, 9), 1);
    recog.SetType(17);
    EXPECT_EQ(CIPRecog::m_nKernalSubType, 17);
}

// The directory keeps at most 1023 bytes, cut before a character that does not fit whole.
TEST_F(IPRecogBridge, LongDirectoryIsCutAtACharacter) {
    std::wstring dir(1022, L'a');
    dir += L"\u00E9\u00E9";
    CIPRecog::SetEngineDirectory(dir.c_str());
    EXPECT_EQ(std::strlen(CIPRecog::lpInstallDir), 1022u);
    dir = std::wstring(1021, L'a') + L"\u00E9";
    CIPRecog::SetEngineDirectory(dir.c_str());
    EXPECT_EQ(std::strlen(CIPRecog::lpInstallDir), 1023u);
}

// Through the real kernel with a dictionary made by the dictionary writer.
TEST_F(IPRecogBridge, ReadsRenderedCharactersThroughTheKernel) {
    if (!UseCardDictionary()) GTEST_SKIP() << "fonts not installed";
    CIPRecog::m_nKernalSubType = iprecogtest::kCardSubType;
    CIPRecog recog;
    ASSERT_EQ(recog.SetPlatformRecogInfo(), 1);
    iprecogtest::RenderedText text = iprecogtest::RenderText(U"7K3XQ", 0);
    ASSERT_EQ(text.boxes.size(), 5u);
    for (const iprecogtest::Box& box : text.boxes) {
        OCR_RESULT result{};
        EXPECT_EQ(recog.RecogChar(&text.image, result, box.rect), 0);
        EXPECT_EQ(result.wCandidate[0], box.code);
    }
}

}  // namespace
