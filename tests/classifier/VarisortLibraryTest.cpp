// The built libVarisort.so as the card classifier meets it: opened at run time, every export
// bound by name, a model trained by its own TrainImage on rendered card kinds, tested by
// TestImage, and held-out photographs of five kinds classified through PredictImageMemory.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "CardKinds.h"
#include "ClassifierFixtures.h"
#include "TestSupport.h"
#include "XmlSupport.h"
#include "foundation/module/SharedLibrary.h"
#include "varisort/varisort.h"

using testsupport::ReadBytes;
using testsupport::WideFromUtf8;

namespace {

constexpr int kWidth = 321, kHeight = 200;  // an odd width: rows carry padding

// Every export of the library, bound by name.
struct Library {
    bool Open() {
        return so.Open(VARISORT_LIBRARY) && so.Bind("InitVarisort", init) && so.Bind("FreeVarisort", free) &&
               so.Bind("GetVarsortInfo", info) && so.Bind("PredictImageFile", predictFile) &&
               so.Bind("PredictImageMemory", predictMemory) && so.Bind("GetOutputID", outputId) &&
               so.Bind("GetConf", conf) && so.Bind("TrainImage", train) && so.Bind("TestImage", test) &&
               so.Bind("ConvertImageFormat", convertFile) && so.Bind("ConverImageBuffer", convertBuffer);
    }
    CSharedLibrary so;
    decltype(&::InitVarisort) init = nullptr;
    decltype(&::FreeVarisort) free = nullptr;
    decltype(&::GetVarsortInfo) info = nullptr;
    decltype(&::PredictImageFile) predictFile = nullptr;
    decltype(&::PredictImageMemory) predictMemory = nullptr;
    decltype(&::GetOutputID) outputId = nullptr;
    decltype(&::GetConf) conf = nullptr;
    decltype(&::TrainImage) train = nullptr;
    decltype(&::TestImage) test = nullptr;
    decltype(&::ConvertImageFormat) convertFile = nullptr;
    decltype(&::ConverImageBuffer) convertBuffer = nullptr;
};

struct Sample {
    int folder;  // the label folder it is filed under
    int kind;
    unsigned variant;
};

std::vector<unsigned char> CardRows(int kind, unsigned variant, int bitCount) {
    return testsupport::CardKindRows(kind, kWidth, kHeight, variant, bitCount);
}

// Writes each sample as root/<folder>/<kind>_<variant>.png and the list root/list.txt.
std::string WriteSampleTree(const std::string& root, const std::vector<Sample>& samples) {
    std::string list;
    for (const Sample& s : samples) {
        const std::string folder = root + "/" + std::to_string(s.folder);
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/" + std::to_string(s.kind) + "_" + std::to_string(s.variant) + ".png";
        const std::vector<unsigned char> rows = CardRows(s.kind, s.variant, 8);
        CRawImage image;
        image.Init(kWidth, kHeight, 8, 300);
        std::copy(rows.begin(), rows.end(), image.m_pBits);
        EXPECT_TRUE(image.Save(path.c_str(), 2));
        list += path + "\n";
    }
    EXPECT_TRUE(testsupport::WriteBytes(root + "/list.txt", list));
    return root + "/list.txt";
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// A result row: the given columns, then a whole number of ticks.
bool RowWithTicks(const std::string& row, const std::string& columns) {
    if (row.compare(0, columns.size(), columns) != 0 || row.size() == columns.size()) return false;
    return std::all_of(row.begin() + columns.size(), row.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

TEST(VarisortLibrary, TrainsOnRenderedCardKindsAndClassifiesHeldOutPhotographs) {
    Library lib;
    ASSERT_TRUE(lib.Open()) << lib.so.Error();
    const std::string root = testsupport::TempDir();
    const std::string data = root + "/data/", model = data + "cards";
    std::filesystem::create_directories(model);

    // Training: 20 photographs of each kind, filed under labels 11 .. 15.
    std::vector<Sample> training;
    for (int kind = 0; kind < testsupport::kCardKinds; ++kind)
        for (unsigned v = 0; v < 20; ++v) training.push_back({11 + kind, kind, v});
    const std::string trainList = WriteSampleTree(root + "/train", training);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(lib.train(WideFromUtf8(trainList).c_str(), WideFromUtf8(model).c_str(), 0, VARISORT_FEATURE_HOG), 0);
    const double trainSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(ReadBytes(model + "/TrainImageInfo.txt"),
              "证件类型\t样本个数\n11\t20\n12\t20\n13\t20\n14\t20\n15\t20\n");
    const std::vector<std::string> debugList = Lines(ReadBytes(model + "/HOGMLProcess.txt"));
    ASSERT_EQ(debugList.size(), training.size());
    EXPECT_EQ(debugList[99], root + "/train/15/4_19.png99");

    // Testing: label 11 holds two cards of its kind and one of kind 1, so 2 of 3 are right.
    const std::vector<Sample> testing = {{11, 0, 500}, {11, 0, 501}, {11, 1, 502},
                                         {12, 1, 503}, {12, 1, 504}, {12, 1, 505}};
    const std::string testList = WriteSampleTree(root + "/test", testing);
    ASSERT_EQ(lib.test(WideFromUtf8(testList).c_str(), WideFromUtf8(model).c_str(), true, 0, VARISORT_FEATURE_HOG), 0);
    EXPECT_EQ(ReadBytes(model + "/TestImageInfo.txt"), "证件类型\t样本个数\n11\t3\n12\t3\n");
    const std::vector<std::string> result = Lines(ReadBytes(model + "/PredictResult.txt"));
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0], "证件类型\t测试样本个数\t测试准确个数\t测试准确率\t分类平均时间");
    // The last column is the average clock ticks of a sample, which vary from run to run.
    EXPECT_TRUE(RowWithTicks(result[1], "11\t\t3\t\t2\t\t66.6667\t\t")) << result[1];
    EXPECT_TRUE(RowWithTicks(result[2], "12\t\t3\t\t3\t\t100\t\t")) << result[2];
    EXPECT_EQ(ReadBytes(model + "/error.txt"), root + "/test/11/1_502.png\t12\n");
    EXPECT_TRUE(std::filesystem::exists(model + "/SVM_PREDICT.txt"));

    // Every file of both runs lies in the model folder.
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(data)) written.push_back(entry.path().string());
    EXPECT_EQ(written, std::vector<std::string>{model});
    written.clear();
    for (const auto& entry : std::filesystem::directory_iterator(model)) written.push_back(entry.path().filename());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"HOGMLProcess.txt", "PredictResult.txt", "SVM_DATA.xml",
                                                 "SVM_PREDICT.txt", "TestImageInfo.txt", "TrainImageInfo.txt",
                                                 "error.txt", "pcaconfig.yml"}));

    // The card classifier's calls.  Description 7 names the five kinds; 8 leaves out label 11;
    // 9 reads its model from a folder that is empty at first.
    std::vector<std::string> ids7, ids8;
    for (int kind = 0; kind < testsupport::kCardKinds; ++kind) {
        ids7.push_back(testsupport::SvmClassId(11 + kind, 2, kind + 1));
        if (kind > 0) ids8.push_back(testsupport::SvmClassId(11 + kind, 2, kind + 1));
    }
    ASSERT_TRUE(testsupport::WriteBytes(
        data + "classifiers.xml",
        testsupport::SvmClassfierDocument({
            testsupport::SvmClassfierElement(R"(SVMID="7" imageType="1" sizeType="0" dataPath="cards")", ids7),
            testsupport::SvmClassfierElement(R"(SVMID="8" sizeType="0" dataPath="cards")", ids8),
            testsupport::SvmClassfierElement(R"(SVMID="9" sizeType="0" dataPath="later")", ids7),
        })));
    const std::wstring xml = WideFromUtf8(data + "classifiers.xml");
    ASSERT_EQ(lib.init(WideFromUtf8(data).c_str(), 0), 0);
    int capacity = 0, imageType = -1, sizeType = -1;
    EXPECT_EQ(lib.info(xml.c_str(), 7, nullptr, &capacity, &imageType, &sizeType), VARISORT_INFO_BUFFER_TOO_SMALL);
    EXPECT_EQ(capacity, 10);
    std::vector<int> pairs(static_cast<size_t>(capacity));
    ASSERT_EQ(lib.info(xml.c_str(), 7, pairs.data(), &capacity, &imageType, &sizeType), VARISORT_OK);
    EXPECT_EQ(pairs, (std::vector<int>{2, 1, 2, 2, 2, 3, 2, 4, 2, 5}));
    EXPECT_EQ(imageType, 1);
    EXPECT_EQ(sizeType, 0);

    // Held-out photographs: 40 of each kind with new text, tones, shifts, turns and noise, half
    // of them handed over in colour.
    int right = 0, total = 0;
    for (int kind = 0; kind < testsupport::kCardKinds; ++kind) {
        for (unsigned v = 1000; v < 1040; ++v) {
            const int bitCount = v % 2 ? 24 : 8;
            std::vector<unsigned char> rows = CardRows(kind, v, bitCount);
            const int label = lib.predictMemory(rows.data(), kWidth, kHeight, bitCount, 7);
            ++total;
            if (label != 11 + kind) continue;
            int mainID = 0, subID = 0;
            EXPECT_EQ(lib.outputId(&mainID, &subID), 0);
            EXPECT_EQ(mainID, 2);
            EXPECT_EQ(subID, kind + 1);
            EXPECT_GE(lib.conf(), 1);
            EXPECT_LE(lib.conf(), 100);
            ++right;
        }
    }
    const double accuracy = double(right) / total;
    std::printf("held-out accuracy %d/%d = %.2f %%; training on %zu images took %.2f s (sanitizer build)\n", right,
                total, 100.0 * accuracy, training.size(), trainSeconds);
    RecordProperty("held_out_accuracy_percent", std::to_string(100.0 * accuracy));
    EXPECT_GE(accuracy, 0.98);

    // Colour rows answer as their grey conversion (filter 16, written out here) does through the
    // grey road: the same label and the same confidence.
    const int greyStride = (kWidth + 3) / 4 * 4, colourStride = (3 * kWidth + 3) / 4 * 4;
    for (int kind = 0; kind < testsupport::kCardKinds; ++kind) {
        std::vector<unsigned char> colour = CardRows(kind, 3000 + kind, 24);
        std::vector<unsigned char> grey(static_cast<size_t>(greyStride) * kHeight, 0);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const unsigned char* p = &colour[static_cast<size_t>(y) * colourStride + 3 * x];
                grey[static_cast<size_t>(y) * greyStride + x] =
                    static_cast<unsigned char>((4899 * p[2] + 9617 * p[1] + 1868 * p[0]) >> 14);
            }
        }
        const int colourLabel = lib.predictMemory(colour.data(), kWidth, kHeight, 24, 7);
        const int colourConf = lib.conf();
        EXPECT_EQ(lib.predictMemory(grey.data(), kWidth, kHeight, 8, 7), colourLabel) << kind;
        EXPECT_EQ(lib.conf(), colourConf) << kind;
    }

    // A label no class of the description carries: the label, but no ids.
    std::vector<unsigned char> kind0 = CardRows(0, 2000, 8);
    capacity = 8;
    ASSERT_EQ(lib.info(xml.c_str(), 8, pairs.data(), &capacity, nullptr, nullptr), VARISORT_OK);
    EXPECT_EQ(lib.predictMemory(kind0.data(), kWidth, kHeight, 8, 8), 11);
    int mainID = -5, subID = -5;
    EXPECT_EQ(lib.outputId(&mainID, &subID), -1);
    EXPECT_EQ(mainID, -5);
    EXPECT_GE(lib.conf(), 1);

    // An unregistered id gives its own code and no ids from the photograph before it.
    EXPECT_EQ(lib.predictMemory(kind0.data(), kWidth, kHeight, 8, 7), 11);
    EXPECT_EQ(lib.predictMemory(kind0.data(), kWidth, kHeight, 8, 42), VARISORT_UNREGISTERED);
    EXPECT_EQ(lib.outputId(&mainID, &subID), -1);
    EXPECT_EQ(lib.conf(), -1);

    // A model that is missing answers -1, and the next prediction reads it once it is there.
    capacity = 10;
    ASSERT_EQ(lib.info(xml.c_str(), 9, pairs.data(), &capacity, nullptr, nullptr), VARISORT_OK);
    EXPECT_EQ(lib.predictMemory(kind0.data(), kWidth, kHeight, 8, 9), -1);
    std::filesystem::create_directories(data + "later");
    for (const char* name : {"/SVM_DATA.xml", "/pcaconfig.yml"})
        std::filesystem::copy_file(model + name, data + "later" + name);
    EXPECT_EQ(lib.predictMemory(kind0.data(), kWidth, kHeight, 8, 9), 11);

    // From a file: a training photograph of kind 3.
    EXPECT_EQ(lib.predictFile(WideFromUtf8(root + "/train/14/3_0.png").c_str(), 7), 14);
    const int confidence = lib.conf();
    EXPECT_GE(confidence, 1);

    // Freed: the confidence stays readable, predictions answer -1.
    EXPECT_EQ(lib.free(), 0);
    EXPECT_EQ(lib.conf(), confidence);
    EXPECT_EQ(lib.predictMemory(kind0.data(), kWidth, kHeight, 8, 7), -1);
    EXPECT_EQ(lib.outputId(&mainID, &subID), -1);
}
