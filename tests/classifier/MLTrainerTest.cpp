// Training and testing runs: sample lists and labels, report texts, run results and where the
// run's files land.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "XmlSupport.h"
#include "classifier/MLTrainer.h"
#include "classifier/SampleList.h"

using testsupport::ReadBytes;
using testsupport::WideFromUtf8;
using testsupport::WriteBytes;

namespace {

const std::string kCountHeading = "证件类型\t样本个数\n";
const std::string kResultHeading = "证件类型\t测试样本个数\t测试准确个数\t测试准确率\t分类平均时间\n";

// Every entry of a folder, recursively, relative to it.
std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        names.push_back(std::filesystem::relative(entry.path(), dir).string());
    std::sort(names.begin(), names.end());
    return names;
}

CMLTrainer HogTrainer() {
    CMLTrainer trainer;
    EXPECT_EQ(trainer.SetParams(IMAGEFEATURE_HOG, static_cast<IMAGESIZEYPE>(0)), 0);
    return trainer;
}

}  // namespace

TEST(SampleList, LabelIsTheDigitRunAtTheByteAfterTheListsFolder) {
    const std::string dir = testsupport::TempDir();
    const std::string list = dir + "/list.txt";
    struct Case {
        std::string line;
        int32_t label;
    };
    const std::string shorter = dir.substr(0, dir.size() - 1);
    const std::vector<Case> cases = {
        {dir + "/12/a.png", 12},
        {dir + "/007/b.png", 7},
        {dir + "/x1/c.png", 0},
        {shorter + "/34/d.png", 4},   // one byte shorter: the label's place holds the "4"
        {dir + "x/5/e.png", 0},       // one byte longer: '/' stands there
        {dir + "/99999999999/f", INT32_MAX},
        {"", 0},                      // an empty line is a sample too
        {dir + "/8/g.png\r", 8},      // nothing is trimmed
        {dir + "/3/last", 3},         // a last line without a line end counts
    };
    std::string text;
    for (size_t i = 0; i < cases.size(); ++i) text += cases[i].line + (i + 1 < cases.size() ? "\n" : "");
    ASSERT_TRUE(WriteBytes(list, text));

    CMLTrainer trainer = HogTrainer();
    ASSERT_EQ(trainer.GetImageData(WideFromUtf8(list).c_str(), WideFromUtf8(dir).c_str(), 0), 0);
    ASSERT_EQ(trainer.m_vecSampleLabel.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(trainer.m_vecSampleLabel[i], cases[i].label) << cases[i].line;
        EXPECT_EQ(trainer.m_vecSamplePath[i], WideFromUtf8(cases[i].line));
    }
    EXPECT_EQ(trainer.m_vecClassLabel, (std::vector<int32_t>{12, 7, 0, 4, INT32_MAX, 8, 3}));

    // A backslash counts as the list's folder separator too.
    ASSERT_TRUE(WriteBytes(dir + "/in\\list.txt", dir + "/in\\42/a.png\n"));
    ASSERT_EQ(trainer.GetImageData(WideFromUtf8(dir + "/in\\list.txt").c_str(), WideFromUtf8(dir).c_str(), 0), 0);
    EXPECT_EQ(trainer.m_vecSampleLabel, std::vector<int32_t>{42});
}

TEST(SampleList, CountReportFollowsFirstAppearance) {
    const std::string dir = testsupport::TempDir();
    ASSERT_TRUE(WriteBytes(dir + "/list.txt", dir + "/5/a\n" + dir + "/3/b\n" + dir + "/5/c\n"));
    CMLTrainer trainer = HogTrainer();
    ASSERT_EQ(trainer.GetImageData(WideFromUtf8(dir + "/list.txt").c_str(), WideFromUtf8(dir).c_str(), 1), 0);
    EXPECT_EQ(ReadBytes(dir + "/TestImageInfo.txt"), kCountHeading + "5\t2\n3\t1\n");
    EXPECT_FALSE(std::filesystem::exists(dir + "/TrainImageInfo.txt"));
}

TEST(TrainerReports, ResultRowsAreExact) {
    // Label 5: 2 of 3 right, ticks (3 + 0) + (3 + 1) + (3 + 0) = 10, 10 / 3 = 3.  Label 3: all
    // right.  Label 9: none right, and its last sample has no prediction and no ticks at all.
    const std::vector<int32_t> samples = {5, 3, 5, 9, 3, 5, 9};
    const std::vector<int32_t> classes = {5, 3, 9};
    const std::vector<int32_t> predicted = {5, 3, 9, 5, 3, 5};
    const std::vector<int> featureTicks = {3, 7, 3, 4, 7, 3};
    const std::vector<int32_t> predictTicks = {0, 1, 1, 2, 0, 0};
    EXPECT_EQ(CMLTrainer::PredictResultReport(samples, classes, predicted, featureTicks, predictTicks),
              kResultHeading +
                  "5\t\t3\t\t2\t\t66.6667\t\t3\n"
                  "3\t\t2\t\t2\t\t100\t\t7\n"
                  "9\t\t2\t\t0\t\t0\t\t3\n");
    EXPECT_EQ(varisort::SampleCountReport(samples, classes), kCountHeading + "5\t3\n3\t2\n9\t2\n");
}

TEST(TrainerRuns, ResultCodesAndReportsOfRunsThatCannotTrain) {
    const std::string dir = testsupport::TempDir();
    const std::wstring wdir = WideFromUtf8(dir);

    // No folder separator in the list path: the testing run answers 2 and writes nothing.
    CMLTrainer trainer = HogTrainer();
    EXPECT_EQ(trainer.TestImage(L"list.txt", wdir.c_str(), true, 0), 2);
    EXPECT_TRUE(Entries(dir).empty());

    // A list that does not exist: both reports with their headings only, and 0.
    const std::wstring missing = WideFromUtf8(dir + "/missing.txt");
    EXPECT_EQ(trainer.TestImage(missing.c_str(), wdir.c_str(), true, 0), 0);
    EXPECT_EQ(ReadBytes(dir + "/TestImageInfo.txt"), kCountHeading);
    EXPECT_EQ(ReadBytes(dir + "/PredictResult.txt"), kResultHeading);
    EXPECT_EQ(ReadBytes(dir + "/error.txt"), "");

    // Feature type 2 answers 1 after the sample-count report.
    ASSERT_TRUE(WriteBytes(dir + "/list.txt", dir + "/4/a.png\n"));
    const std::wstring list = WideFromUtf8(dir + "/list.txt");
    CMLTrainer type2;
    EXPECT_EQ(type2.SetParams(static_cast<IMAGEFEATURETYPE>(2), static_cast<IMAGESIZEYPE>(0)), 0);
    EXPECT_EQ(type2.TrainImage(list.c_str(), wdir.c_str()), 1);
    EXPECT_EQ(ReadBytes(dir + "/TrainImageInfo.txt"), kCountHeading + "4\t1\n");

    // A HOG setup refused for a negative size type leaves no feature type: 1.
    CMLTrainer refused;
    EXPECT_EQ(refused.SetParams(IMAGEFEATURE_HOG, static_cast<IMAGESIZEYPE>(-1)), 1);
    EXPECT_EQ(refused.SetParams(static_cast<IMAGEFEATURETYPE>(-1), static_cast<IMAGESIZEYPE>(0)), 1);
    EXPECT_EQ(refused.m_nFeatureType, 0);
    EXPECT_EQ(refused.TestImage(list.c_str(), wdir.c_str(), true, 0), 1);

    // No folder: nothing can be written, -1.
    EXPECT_EQ(HogTrainer().TrainImage(list.c_str(), nullptr), -1);
    EXPECT_EQ(HogTrainer().TrainImage(list.c_str(), L""), -1);
    EXPECT_EQ(HogTrainer().TestImage(list.c_str(), L"", true, 0), -1);
    // Training with no samples trains nothing.
    EXPECT_EQ(HogTrainer().TrainImage(missing.c_str(), wdir.c_str()), -1);
    EXPECT_FALSE(std::filesystem::exists(dir + "/SVM_DATA.xml"));
}

TEST(TrainerRuns, ImageThatDoesNotLoadEndsTrainingAndEveryFileStaysInsideTheFolder) {
    const std::string root = testsupport::TempDir();
    const std::string dir = root + "/run";
    std::filesystem::create_directories(dir + "/1");
    CRawImage card = testsupport::MakeImage(64, 40, 8, [](int x, int y, int) { return (x * 3 + y) % 256; });
    ASSERT_TRUE(card.Save((dir + "/1/a.png").c_str(), 2));
    // CR LF line ends: the carriage return stays in the path, so the first image does not load.
    ASSERT_TRUE(WriteBytes(dir + "/list.txt", dir + "/1/a.png\r\n" + dir + "/1/a.png\r\n"));
    CMLTrainer trainer = HogTrainer();
    EXPECT_EQ(trainer.TrainImage(WideFromUtf8(dir + "/list.txt").c_str(), WideFromUtf8(dir).c_str()), -1);
    EXPECT_EQ(ReadBytes(dir + "/HOGMLProcess.txt"), dir + "/1/a.png\r0\n");
    EXPECT_EQ(Entries(root), (std::vector<std::string>{"run", "run/1", "run/1/a.png", "run/HOGMLProcess.txt",
                                                       "run/TrainImageInfo.txt", "run/list.txt"}));
}
