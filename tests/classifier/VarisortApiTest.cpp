// The C interface of the classifier library without a model: calling order, classifier
// descriptions and the state a prediction without a label leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "ClassifierFixtures.h"
#include "TestSupport.h"
#include "XmlSupport.h"
#include "classifier/VarisortApi.h"
#include "varisort/varisort.h"

using testsupport::SvmClassfierDocument;
using testsupport::SvmClassfierElement;
using testsupport::SvmClassId;
using testsupport::WideFromUtf8;

namespace {

// Gives each test a library without holds or registered descriptions, and a description file of
// its own. The library keeps its state in one process-wide object, so it is reset both before and
// after a test; otherwise the outcome would depend on which test ran earlier.
class VarisortApi : public ::testing::Test {
protected:
    void SetUp() override {
        varisort::ResetVarisort();
        dir = testsupport::TempDir();
        xml = WideFromUtf8(dir + "/classifiers.xml");
        // Description 3 has five classes and points to a model folder that is not created, 6 has
        // no classes, and 9 appears twice with different contents.
        ASSERT_TRUE(testsupport::WriteBytes(
            dir + "/classifiers.xml",
            SvmClassfierDocument({
                SvmClassfierElement(R"(SVMID="3" imageType="1" sizeType="2" dataPath="nomodel/")",
                                    {SvmClassId(1, 2, 10), SvmClassId(2, 2, 20), SvmClassId(3, 5, 30),
                                     SvmClassId(4, 13, 40), SvmClassId(5, 2, 50)}),
                SvmClassfierElement(R"(SVMID="6")", {}),
                SvmClassfierElement(R"(SVMID="9")", {SvmClassId(1, 7, 1)}),
                SvmClassfierElement(R"(SVMID="9" sizeType="4")", {SvmClassId(1, 8, 1), SvmClassId(2, 8, 2)}),
            })));
    }
    void TearDown() override { varisort::ResetVarisort(); }

    // Starts the library on the test's folder with description 3 registered.
    CMLProcess& StartWithDescription3() {
        EXPECT_EQ(InitVarisort(WideFromUtf8(dir + "/").c_str(), 0), 0);
        // Five classes with two numbers each, mainID and subID, need exactly 10 places.
        int capacity = 10;
        std::vector<int> pairs(10);
        EXPECT_EQ(GetVarsortInfo(xml.c_str(), 3, pairs.data(), &capacity, nullptr, nullptr), 0);
        // The reference stays good only while the library holds the object, so a test using it
        // must not give back the last hold before it is done.
        return *varisort::MainProcess();
    }

    std::string dir;
    std::wstring xml;
};

}  // namespace

TEST_F(VarisortApi, CallsBeforeInitialisationAnswerMinusOne) {
    int capacity = 0, imageType = 0, sizeType = 0, mainID = 5, subID = 6;
    unsigned char row[4] = {};
    EXPECT_EQ(GetVarsortInfo(xml.c_str(), 3, nullptr, &capacity, &imageType, &sizeType), -1);
    // A refused call leaves the caller's variables as they were: the capacity is still 0 here, and
    // mainID is still 5 below.
    EXPECT_EQ(capacity, 0);
    EXPECT_EQ(PredictImageFile(L"card.png", 3), -1);
    EXPECT_EQ(PredictImageMemory(row, 4, 1, 8, 3), -1);
    EXPECT_EQ(GetOutputID(&mainID, &subID), -1);
    EXPECT_EQ(mainID, 5);
    EXPECT_EQ(GetConf(), -1);
    // Freeing without a hold is no error, unlike the other calls before initialisation.
    EXPECT_EQ(FreeVarisort(), 0);
}

TEST_F(VarisortApi, DescriptionsAnswerTheirCodesAndRegisterOnTheWay) {
    ASSERT_EQ(InitVarisort(WideFromUtf8(dir + "/").c_str(), 0), 0);
    int capacity = 0, imageType = -1, sizeType = -1;
    // Five classes: the capacity needed is 10.
    EXPECT_EQ(GetVarsortInfo(xml.c_str(), 3, nullptr, &capacity, &imageType, &sizeType), 2);
    EXPECT_EQ(capacity, 10);
    EXPECT_EQ(varisort::MainProcess()->m_mapClassfier.count(3), 1u);  // registered already
    // The capacity now holds the 10 written by the call before. It is large enough, so the missing
    // buffer is what gets reported, with 3.
    EXPECT_EQ(GetVarsortInfo(xml.c_str(), 3, nullptr, &capacity, &imageType, &sizeType), 3);
    // A negative capacity is treated as too small and replaced by 10 in the same way.
    capacity = -4;
    EXPECT_EQ(GetVarsortInfo(xml.c_str(), 3, nullptr, &capacity, &imageType, &sizeType), 2);
    EXPECT_EQ(capacity, 10);

    // One pair more than needed, prefilled with -7. The call must set the two spare places to 0,
    // which the prefill makes visible.
    std::vector<int> pairs(12, -7);
    capacity = 12;
    EXPECT_EQ(GetVarsortInfo(xml.c_str(), 3, pairs.data(), &capacity, &imageType, &sizeType), 0);
    EXPECT_EQ(pairs, (std::vector<int>{2, 10, 2, 20, 5, 30, 13, 40, 2, 50, 0, 0}));
    EXPECT_EQ(imageType, 1);
    EXPECT_EQ(sizeType, 2);

    // No classes: a null buffer answers 3; a buffer answers 0 and gets no pair.
    capacity = 0;
    // With no classes the capacity needed is 0, so 0 is not too small and the answer is 3 rather
    // than 2.
    EXPECT_EQ(GetVarsortInfo(xml.c_str(), 6, nullptr, &capacity, &imageType, &sizeType), 3);
    EXPECT_EQ(GetVarsortInfo(xml.c_str(), 6, pairs.data(), &capacity, &imageType, &sizeType), 0);
    // Still the first value written for description 3, so the call did not touch it.
    EXPECT_EQ(pairs[0], 2);

    // The later of two descriptions with one id wins.
    capacity = 0;
    EXPECT_EQ(GetVarsortInfo(xml.c_str(), 9, nullptr, &capacity, nullptr, nullptr), 2);
    // The later description has two classes and so needs 4 places; the earlier one, with a single
    // class, would have asked for 2.
    EXPECT_EQ(capacity, 4);
    EXPECT_EQ(varisort::MainProcess()->m_mapClassfier.at(9).nSizeType, 4);

    // The codes for failed lookups: 4 when the file has no description with that id, 1 when the
    // file does not load or the path is null, and -1 when the capacity pointer is null.
    EXPECT_EQ(GetVarsortInfo(xml.c_str(), 42, nullptr, &capacity, &imageType, &sizeType), 4);
    EXPECT_EQ(GetVarsortInfo(WideFromUtf8(dir + "/missing.xml").c_str(), 3, nullptr, &capacity, &imageType, &sizeType),
              1);
    EXPECT_EQ(GetVarsortInfo(nullptr, 3, nullptr, &capacity, &imageType, &sizeType), 1);
    EXPECT_EQ(GetVarsortInfo(xml.c_str(), 3, pairs.data(), nullptr, &imageType, &sizeType), -1);

    // A path too long for the library is refused whole, never read cut: here its first 1023
    // bytes name a valid description file.
    std::string folder = dir;
    while (folder.size() + 201 < 1023 - 20) folder += "/" + std::string(200, 'd');
    std::filesystem::create_directories(folder);
    const std::string cut = folder + "/" + std::string(1023 - folder.size() - 1, 'x');
    ASSERT_EQ(cut.size(), 1023u);
    std::filesystem::copy_file(dir + "/classifiers.xml", cut);
    capacity = 0;
    // A path of exactly 1023 bytes is still accepted and answers 2, as the short path did.
    EXPECT_EQ(GetVarsortInfo(WideFromUtf8(cut).c_str(), 3, nullptr, &capacity, nullptr, nullptr), 2);
    // With the ending the path has 1027 bytes and names no file. Cut to 1023 it would name the
    // copy made above and answer 2, so the 1 shows that it was refused.
    EXPECT_EQ(GetVarsortInfo(WideFromUtf8(cut + ".xml").c_str(), 3, nullptr, &capacity, nullptr, nullptr), 1);
}

TEST_F(VarisortApi, InitialisationKeepsItsObjectUntilTheLastHoldIsGivenBack) {
    // Two users (two copies of the recognition library, say) each take a hold.
    ASSERT_EQ(InitVarisort(L"/first/", 1), 0);
    // The second call succeeds and adds a hold, but its folder and mode are ignored: the object
    // keeps "/first/" and mode 1.
    EXPECT_EQ(InitVarisort(L"/second/", 2), 0);
    // This copy of the pointer keeps the object alive after the library has let go of it, so its
    // state can still be examined below.
    std::shared_ptr<CMLProcess> first = varisort::MainProcess();
    EXPECT_EQ(first->m_strDataDir, L"/first/");
    EXPECT_EQ(first->m_nFeatureMode, 1);
    int capacity = 10;
    std::vector<int> pairs(10);
    ASSERT_EQ(GetVarsortInfo(xml.c_str(), 3, pairs.data(), &capacity, nullptr, nullptr), 0);

    // One lets go: the other still has the classifier and what it registered.
    EXPECT_EQ(FreeVarisort(), 0);
    EXPECT_EQ(varisort::MainProcess(), first);
    EXPECT_EQ(first->m_mapClassfier.count(3), 1u);
    EXPECT_EQ(GetVarsortInfo(xml.c_str(), 3, pairs.data(), &capacity, nullptr, nullptr), 0) << "still started";

    // The last releases it; a free without a hold changes nothing more.
    EXPECT_EQ(FreeVarisort(), 0);
    // Release empties the registered descriptions but leaves the data folder as it was set.
    EXPECT_TRUE(first->m_mapClassfier.empty());
    EXPECT_EQ(first->m_strDataDir, L"/first/");
    EXPECT_EQ(GetVarsortInfo(xml.c_str(), 3, pairs.data(), &capacity, nullptr, nullptr), VARISORT_FAILED);
    EXPECT_EQ(FreeVarisort(), 0);

    ASSERT_EQ(InitVarisort(L"/second/", 2), 0);
    // The comparison is reliable because first still owns the old object, so the new one cannot
    // have been given the same address.
    EXPECT_NE(varisort::MainProcess(), first);
    EXPECT_EQ(varisort::MainProcess()->m_strDataDir, L"/second/");
    // The fresh object knows no description.
    unsigned char row[4] = {};
    // The library is started but does not know id 3, which is a different answer from the
    // VARISORT_FAILED given below once the last hold is gone.
    EXPECT_EQ(PredictImageMemory(row, 4, 1, 8, 3), VARISORT_UNREGISTERED);
    // Its one hold given back, it is released at once.
    EXPECT_EQ(FreeVarisort(), 0);
    EXPECT_EQ(PredictImageMemory(row, 4, 1, 8, 3), VARISORT_FAILED);
}

TEST_F(VarisortApi, OutputIdsNeedALabelOfTheDescriptionWithConfidence) {
    CMLProcess& process = StartWithDescription3();
    struct Case {
        int label, conf, answer, mainID, subID;
    };
    const Case cases[] = {
        {4, 80, 0, 13, 40},  // a class of the description
        {4, 0, -1, 0, 0},    // confidence 0 never yields ids
        {77, 90, -1, 0, 0},  // a label no class carries
        {-1, 0, -1, 0, 0},   // no label
    };
    for (const Case& c : cases) {
        // Setting the three fields by hand stands in for a finished prediction, so the lookup can
        // be tested without a model.
        process.m_nCurSVMID = 3;
        process.m_nLabel = c.label;
        process.m_nConf = c.conf;
        int mainID = 0, subID = 0;
        // The label is matched against the classes of the current description: label 4 finds the
        // class with mainID 13 and subID 40.
        EXPECT_EQ(GetOutputID(&mainID, &subID), c.answer) << c.label << " " << c.conf;
        EXPECT_EQ(mainID, c.mainID);
        EXPECT_EQ(subID, c.subID);
        // The confidence depends on the label's sign alone. Label 77 has no ids but still reports
        // 90, and label 4 with confidence 0 reports 0 and not -1.
        EXPECT_EQ(GetConf(), c.label >= 0 ? c.conf : -1);
    }
    EXPECT_EQ(GetOutputID(nullptr, nullptr), -1);
}

TEST_F(VarisortApi, PredictionsWithoutALabelClearTheLastOne) {
    CMLProcess& process = StartWithDescription3();
    // An image of 8 by 8 pixels at 8 bits takes 64 bytes. The 16 bit case, 4 wide and 8 high,
    // fills the same 64, so it is the depth that is refused and not the size.
    std::vector<unsigned char> rows(8 * 8, 128);
    const std::wstring missingFile = WideFromUtf8(dir + "/missing.png");
    struct Case {
        const char* what;
        std::function<int()> predict;
        int answer;
    };
    // The second case has both an unregistered id and a missing file, and answers -1. The last one
    // passes valid pixels and a registered id, and fails only because the model folder does not
    // exist.
    const Case cases[] = {
        {"unregistered id", [&] { return PredictImageMemory(rows.data(), 8, 8, 8, 99); }, VARISORT_UNREGISTERED},
        {"unregistered id, file", [&] { return PredictImageFile(missingFile.c_str(), 99); }, -1},
        {"16 bits", [&] { return PredictImageMemory(rows.data(), 4, 8, 16, 3); }, -1},
        {"no width", [&] { return PredictImageMemory(rows.data(), 0, 8, 8, 3); }, -1},
        {"no rows", [&] { return PredictImageMemory(nullptr, 8, 8, 8, 3); }, -1},
        {"file missing", [&] { return PredictImageFile(missingFile.c_str(), 3); }, -1},
        {"model missing", [&] { return PredictImageMemory(rows.data(), 8, 8, 8, 3); }, -1},
    };
    for (const Case& c : cases) {
        // Plants a result that would be answered with ids 2 and 10 and confidence 90. If a failing
        // prediction left it in place, a caller would take the previous image's result for the new
        // one.
        process.m_nCurSVMID = 3;
        process.m_nLabel = 1;
        process.m_nConf = 90;
        EXPECT_EQ(c.predict(), c.answer) << c.what;
        int mainID = 0, subID = 0;
        EXPECT_EQ(GetOutputID(&mainID, &subID), -1) << c.what;
        EXPECT_EQ(GetConf(), -1) << c.what;
    }
    // The failed attempt to load the model must not leave an entry behind.
    EXPECT_TRUE(process.m_mapSVMModel.empty());
}
