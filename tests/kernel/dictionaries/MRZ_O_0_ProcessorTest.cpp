// The O/0 decision: position lists, image steps, features, and a small model trained on
// rendered OCR-B crops correcting held-out rendered lines.
#include "kernel/dictionaries/MRZ_O_0_Processor.h"
#include "kernel/flow/FlowPorts.h"
#include "kernel/flow/RecogUnitProcess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "TestSupport.h"
#include "tools/mrzo0/O0Samples.h"

using libRURuzuKernal::CLibsvmModel;
using libRURuzuKernal::CMRZ_O_0_Processor;
using libRURuzuKernal::CRecogInfo;

namespace {

// A recognition item over a rendered line: the line image as the grey work image, the ink boxes
// as located rectangles, and per character the given first and second candidates.
CRecogInfo ItemOf(const render::RenderedLine& line, const std::u32string& first, const std::u32string& second) {
    CRecogInfo info;
    info.imgWork2.Copy(&line.image);
    for (size_t i = 0; i < line.boxes.size(); ++i) {
        const render::InkBox& box = line.boxes[i];
        info.locateInfo.vecRect.push_back({box.left, box.top, box.right, box.bottom});
        _OCR_RESULT r{};
        r.rcChar = info.locateInfo.vecRect.back();
        r.wCandidate[0] = static_cast<uint16_t>(first[i]);
        r.wCandidate[1] = static_cast<uint16_t>(second[i]);
        for (int k = 0; k < 10; ++k) r.wDistance[k] = static_cast<uint16_t>(k + 1);
        info.vecResult.push_back(r);
    }
    return info;
}

CStdStr<wchar_t> DataDir(const std::string& dir) { return CStdStr<wchar_t>(std::wstring(dir.begin(), dir.end()) + L"/"); }

// Trains the small model of the tests and writes it where Predict looks for it.
std::string TrainSmallModel() {
    static std::string dir;
    if (!dir.empty()) return dir;
    render::O0Set set;
    if (!render::MakeO0Set(render::O0TrainingStyles(true), 2, set)) return dir;
    CLibsvmModel model;
    if (!model.Train(set.features, set.labels, render::O0TrainParams())) return dir;
    const std::string base = testsupport::TempDir();
    std::filesystem::create_directories(base + "/IDCDF");
    if (model.Save(base + "/IDCDF/O_0_model.dat")) dir = base;
    return dir;
}

}  // namespace

TEST(MRZ_O_0, PositionLists) {
    struct Case {
        const wchar_t* text;
        std::vector<int> want;
    };
    const Case cases[] = {
        {L"3", {3}},         {L"12,3", {12, 3}}, {L"1,,2", {1, 1, 2}}, {L",5", {5}},
        {L"123,4", {4}},     {L"5,", {5}},       {L"", {}},            {L"0,5,13", {0, 5, 13}},
        {L"7,123", {7, 7}},
    };
    for (const Case& c : cases) EXPECT_EQ(CMRZ_O_0_Processor::ParsePositions(c.text), c.want) << c.text;
}

TEST(MRZ_O_0, ImageSteps) {
    // Resizing a flat image keeps it flat; only the given destination size is filled.
    CRawImage flat = testsupport::MakeImage(10, 12, 8, [](int, int, int) { return 200; });
    CRawImage sized;
    ASSERT_EQ(sized.Init(33, 42, 8, 300), 1);
    CMRZ_O_0_Processor::resizeGrayImage(flat, sized);
    for (int y = 0; y < 42; ++y) {
        for (int x = 0; x < 33; ++x) ASSERT_NEAR(sized.m_ppRows[y][x], 200, 1) << x << "," << y;
    }
    // Enlarging a sharp edge stays within the grey levels.
    CRawImage edge = testsupport::MakeImage(4, 4, 8, [](int x, int, int) { return x < 1 ? 0 : 255; });
    CMRZ_O_0_Processor::resizeGrayImage(edge, sized);
    EXPECT_EQ(sized.m_ppRows[0][0], 0);

    // Smoothing: the largest of the four directional sums over 4, outside pixels 0.
    CRawImage dot = testsupport::MakeImage(3, 3, 8, [](int x, int y, int) { return x == 1 && y == 1 ? 100 : 0; });
    CRawImage smooth;
    CMRZ_O_0_Processor::smoothGrayImage(dot, smooth);
    EXPECT_EQ(smooth.m_ppRows[1][1], 50);
    EXPECT_EQ(smooth.m_ppRows[0][0], 25);
    EXPECT_EQ(smooth.m_ppRows[0][1], 25);
    CRawImage bright = testsupport::MakeImage(3, 3, 8, [](int, int, int) { return 255; });
    CMRZ_O_0_Processor::smoothGrayImage(bright, smooth);
    EXPECT_EQ(smooth.m_ppRows[1][1], 255);
    EXPECT_EQ(smooth.m_ppRows[0][0], 191);  // 2·255 + 255 + 0 = 765, / 4
}

TEST(MRZ_O_0, Features) {
    CRawImage ring = testsupport::MakeImage(20, 30, 8, [](int x, int y, int) {
        const double dx = (x - 9.5) / 8, dy = (y - 14.5) / 12;
        const double r = dx * dx + dy * dy;
        return r > 0.5 && r < 1.0 ? 0 : 255;
    });
    std::vector<double> features;
    ASSERT_TRUE(CMRZ_O_0_Processor::ComputeFeatures(ring, 20, 30, features));
    ASSERT_EQ(features.size(), 97u);
    EXPECT_DOUBLE_EQ(features[72], 20.0 / 30.0);
    double energy = 0;
    for (int i = 0; i < 72; ++i) energy += features[i];
    EXPECT_GT(energy, 1.0);
    // The outer ring (142 pixels) lies on white paper: about 255 · 142 / 142 / 1000.
    EXPECT_NEAR(features[81], 0.2, 0.06);
    // A box wider than 255 pixels enters the aspect as 255.
    ASSERT_TRUE(CMRZ_O_0_Processor::ComputeFeatures(ring, 300, 100, features));
    EXPECT_DOUBLE_EQ(features[72], 2.55);
    EXPECT_FALSE(CMRZ_O_0_Processor::ComputeFeatures(CRawImage(), 10, 10, features));
    EXPECT_FALSE(CMRZ_O_0_Processor::ComputeFeatures(ring, 0, 10, features));
}

TEST(MRZ_O_0, WithoutTheModelNothingChanges) {
    const std::unique_ptr<render::Font> font = render::Font::Open(render::OcrBFontPath());
    ASSERT_TRUE(font);
    render::RenderedLine line;
    ASSERT_TRUE(render::RenderNoisyLine(*font, U"AB0O", {32, 0.0, 0, 1}, line));
    CRecogInfo info = ItemOf(line, U"AB0O", U"<<O0");
    const std::vector<_OCR_RESULT> before = info.vecResult;
    CMRZ_O_0_Processor processor;
    const std::string dir = testsupport::TempDir();
    CStdStr<wchar_t> positions = L"2,3";
    CStdStr<wchar_t> data = DataDir(dir);
    EXPECT_EQ(processor.Predict(positions, info, data), 0);
    EXPECT_EQ(processor.Predict(positions, info, data), 0);  // a failed load is tried again, still 0
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(std::memcmp(&before[i], &info.vecResult[i], sizeof(_OCR_RESULT)), 0) << i;
    }
    EXPECT_EQ(processor.LoadModel((std::wstring(1100, L'a')).c_str()), 0);
    EXPECT_EQ(processor.LoadModel(nullptr), 0);
}

namespace {

// Renders held-out lines with every O and 0 read as the other one (the right one second), lets
// the model of the data directory decide them again and answers the share decided right.
double HeldOutLineAccuracy(const std::string& dataDir) {
    const std::unique_ptr<render::Font> font = render::Font::Open(render::OcrBFontPath());
    EXPECT_TRUE(font);
    if (!font) return 0;
    CMRZ_O_0_Processor processor;
    CStdStr<wchar_t> data = DataDir(dataDir);
    std::mt19937 random(99);
    int decided = 0, right = 0;
    for (const render::CropStyle& style : render::O0HeldOutStyles()) {
        std::u32string truth;
        for (int i = 0; i < 24; ++i) truth += U"O0O0AD<7"[random() % 8];
        render::RenderedLine line;
        EXPECT_TRUE(render::RenderNoisyLine(*font, truth, style, line));
        std::u32string first = truth, second(truth.size(), U'<');
        CStdStr<wchar_t> positions;
        for (size_t i = 0; i < truth.size(); ++i) {
            if (!positions.empty()) positions += L',';
            positions += std::to_wstring(i);
            if (truth[i] == U'O' || truth[i] == U'0') {
                first[i] = truth[i] == U'O' ? U'0' : U'O';
                second[i] = truth[i];
            }
        }
        CRecogInfo info = ItemOf(line, first, second);
        EXPECT_EQ(processor.Predict(positions, info, data), 1);
        for (size_t i = 0; i < truth.size(); ++i) {
            const _OCR_RESULT& r = info.vecResult[i];
            if (truth[i] != U'O' && truth[i] != U'0') {
                EXPECT_EQ(r.wCandidate[0], static_cast<uint16_t>(truth[i])) << "left alone";
                continue;
            }
            ++decided;
            if (r.wCandidate[0] == truth[i]) {
                ++right;
                EXPECT_EQ(r.wCandidate[1], static_cast<uint16_t>(first[i]));  // the candidates traded places
            }
            EXPECT_EQ(r.wDistance[0], 1);
        }
    }
    return decided ? static_cast<double>(right) / decided : 0;
}

}  // namespace

TEST(MRZ_O_0, SmallModelCorrectsHeldOutLines) {
    const std::string dir = TrainSmallModel();
    ASSERT_FALSE(dir.empty()) << "OCR-B face missing or training failed";
    const double accuracy = HeldOutLineAccuracy(dir);
    RecordProperty("o0_heldout_accuracy_small", std::to_string(accuracy));
    std::printf("O/0 held-out accuracy of the small model: %.4f\n", accuracy);
    EXPECT_GE(accuracy, 0.97);
}

TEST(MRZ_O_0, ShippedModelCorrectsHeldOutLines) {
    const double accuracy = HeldOutLineAccuracy(std::string(CARDIVEX_SOURCE_DIR) + "/samples");
    RecordProperty("o0_heldout_accuracy_shipped", std::to_string(accuracy));
    std::printf("O/0 held-out accuracy of the shipped model: %.4f\n", accuracy);
    EXPECT_GE(accuracy, 0.98);
}

TEST(MRZ_O_0, PositionsOutsideTheLineAreSkipped) {
    const std::string dir = TrainSmallModel();
    ASSERT_FALSE(dir.empty());
    const std::unique_ptr<render::Font> font = render::Font::Open(render::OcrBFontPath());
    render::RenderedLine line;
    ASSERT_TRUE(render::RenderNoisyLine(*font, U"O0", {30, 0.0, 0, 1}, line));
    CRecogInfo info = ItemOf(line, U"O0", U"<<");
    info.locateInfo.vecRect.pop_back();  // the second character has no rectangle
    CMRZ_O_0_Processor processor;
    CStdStr<wchar_t> data = DataDir(dir);
    CStdStr<wchar_t> positions = L"1,5,99";
    EXPECT_EQ(processor.Predict(positions, info, data), 1);
    EXPECT_EQ(info.vecResult[1].wCandidate[0], L'0');
    CStdStr<wchar_t> none;
    EXPECT_EQ(processor.ReClassifyOand0(none, info, CLibsvmModel()), 0);
}

// A unit that takes its line's reading gets the O/0 decision of the flow's own link: the shipped
// model of the sample data directory turns the misread letters and digits back.
TEST(MRZ_O_0, UnitOfTheFlowIsDecidedByTheShippedModel) {
    libRURuzuKernal::ResetFlowPorts();
    const std::unique_ptr<render::Font> font = render::Font::Open(render::OcrBFontPath());
    ASSERT_TRUE(font);
    render::RenderedLine rendered;
    const std::u32string truth = U"P<UTOO0AD0O7";
    ASSERT_TRUE(render::RenderNoisyLine(*font, truth, {32, 0.0, 0, 1}, rendered));
    libRURuzuKernal::CLine line;
    line.recogInfo = ItemOf(rendered, U"P<UT00OADO07", U"<<<<OO0<<0O<");
    line.recogInfo.nKernelType = 0;
    line.rcLine = {0, 0, rendered.image.m_nWidth, rendered.image.m_nHeight};
    libRURuzuKernal::CRecogUnit unit;
    unit.nIndex = 3;
    ASSERT_EQ(libRURuzuKernal::CRecogUnitProcess::SetEngineDirectory(DataDir(std::string(CARDIVEX_SOURCE_DIR) + "/samples")), 0);
    libRURuzuKernal::CRecogUnitProcess process;
    std::vector<libRURuzuKernal::CAnchor> anchors;
    EXPECT_EQ(process.Process(line, unit, anchors, 3, L"4,5,6,9,10"), 0);
    libRURuzuKernal::CRecogUnitProcess::ResetEngineDirectory();
    std::u32string read;
    for (const _OCR_RESULT& r : unit.recogInfo.vecResult) read += static_cast<char32_t>(r.wCandidate[0]);
    EXPECT_EQ(read, truth);
}
