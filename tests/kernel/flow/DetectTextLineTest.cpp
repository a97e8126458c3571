// The text-line detector adapter over the scripted stand-in library: where the library is
// looked for, models initialised once, the pixels handed over, the quadrilaterals and rectangles
// handed back, missing libraries and entry points, and the choice of entry and image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OutsideLibraries.h"
#include "TestSupport.h"
#include "foundation/module/SharedLibrary.h"
#include "kernel/flow/DetectTextLineProcess.h"
#include "kernel/flow/LocateLineProcess.h"

namespace {

using libRURuzuKernal::CDetectTextLine;
using libRURuzuKernal::CDetectTextLineProcess;
using libRURuzuKernal::CDLKernalInfo;
using libRURuzuKernal::CRawImagePlus;

CStdStr<wchar_t> Wide(const std::string& s) { return CStdStr<wchar_t>(std::wstring(s.begin(), s.end())); }

CDetectTextLine Entry(int type, int id, int index) {
    CDetectTextLine e;
    e.nDetectType = type;
    CDLKernalInfo model;
    model.nID = id;
    model.nIndex = index;
    e.vecDLKernalInfo.push_back(model);
    return e;
}

CRawImagePlus Plus(int light, int width = 20, int height = 10) {
    CRawImagePlus p;
    p.m_nLightType = light;
    p.m_WorkImage = testsupport::MakeImage(width, height, 8, [](int x, int y, int) { return x + 10 * y; });
    return p;
}

class DetectTextLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testsupport::StubFolder("textdetect");
        ASSERT_TRUE(stub.Open(folder + CLocateLineByDBnet::kLibraryName)) << stub.Error();
        ASSERT_TRUE(stub.Bind("TextDetectStubCalls", calls) && stub.Bind("TextDetectStubReset", reset) &&
                    stub.Bind("TextDetectStubScript", script) && stub.Bind("TextDetectStubAnswers", answers));
        reset();
    }
    void TearDown() override { reset(); }

    CSharedLibrary stub;  // the test's own hold on the stand-in, for its scripting entry points
    const char* (*calls)() = nullptr;
    void (*reset)() = nullptr;
    void (*script)(const float*, int) = nullptr;
    void (*answers)(int, int) = nullptr;
    std::string folder;  // with its trailing "/"
};

TEST_F(DetectTextLineTest, LibraryIsFoundWithOrWithoutTrailingSeparatorAndModelsLoadOnce) {
    const std::string bare = folder.substr(0, folder.size() - 1);
    for (const std::string& dir : {bare, folder}) {
        SCOPED_TRACE(dir);
        reset();
        CLocateLineByDBnet adapter;
        EXPECT_EQ(adapter.InitOneModel(3, 1, Wide(dir)), 0);
        EXPECT_TRUE(CLocateLineByDBnet::bIsDllLoaded);
        EXPECT_EQ(adapter.InitOneModel(3, 1, Wide(dir)), 0);  // not asked again
        EXPECT_EQ(adapter.InitOneModel(3, 2, Wide(dir)), 0);
        EXPECT_TRUE(adapter.CheckModelState(3, 2));
        EXPECT_EQ(std::string(calls()), "init 3 1 " + dir + "\ninit 3 2 " + dir + "\n");
    }
    EXPECT_FALSE(CLocateLineByDBnet::bIsDllLoaded);  // the adapter's end closes the library

    // Only the lowest bit of the library's answer means failure.
    for (int answer : {1, 3, 2}) {
        reset();
        answers(answer, 0);
        CLocateLineByDBnet adapter;
        EXPECT_EQ(adapter.InitOneModel(5, 0, Wide(folder)), answer & 1);
        EXPECT_EQ(adapter.CheckModelState(5, 0), (answer & 1) == 0);
    }
}

TEST_F(DetectTextLineTest, MissingLibraryOrEntryPointGivesNoQuadrilaterals) {
    CDetectTextLineProcess process;
    std::vector<std::vector<tagPOINT>> quads;
    const std::vector<CRawImagePlus> images = {Plus(1)};
    for (const std::string& dir : {std::string("/nonexistent/"), testsupport::StubFolder("textdetect-nofree")}) {
        SCOPED_TRACE(dir);
        EXPECT_EQ(process.m_locateLineByDBnet.InitOneModel(1, 0, Wide(dir)), 1);
        EXPECT_FALSE(CLocateLineByDBnet::bIsDllLoaded);
        EXPECT_EQ(process.Process({Entry(1, 1, 0)}, images, Wide(dir), quads), 0);
        EXPECT_TRUE(quads.empty());
    }
    // A model never initialised is not detected with.
    EXPECT_EQ(process.m_locateLineByDBnet.GetTextLine(images[0].m_WorkImage, 1, 0, quads), 1);
}

TEST_F(DetectTextLineTest, RowsArePaddedToFourPixelsWithZeroBytes) {
    CLocateLineByDBnet adapter;
    ASSERT_EQ(adapter.InitOneModel(1, 0, Wide(folder)), 0);
    // 24 bits, 5 pixels wide: 15 bytes of the image in rows of 24, handed over as width 8.
    const CRawImage colour = testsupport::MakeImage(5, 3, 24, [](int x, int y, int c) { return 1 + x + 10 * y + c; });
    std::vector<std::vector<tagPOINT>> quads;
    EXPECT_EQ(adapter.GetTextLine(colour, 1, 0, quads), 0);
    int width = 0, height = 0, bpp = 0, bytes = 0;
    auto last = reinterpret_cast<const unsigned char* (*)(int*, int*, int*, int*)>(stub.Symbol("TextDetectStubLastImage"));
    const unsigned char* pixels = last(&width, &height, &bpp, &bytes);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(bpp, 24);
    ASSERT_EQ(bytes, 72);
    for (int y = 0; y < 3; ++y)
        for (int b = 0; b < 24; ++b) {
            const unsigned char want = b < 15 ? colour.m_ppRows[y][b] : 0;
            EXPECT_EQ(pixels[24 * y + b], want) << y << " " << b;
        }
}

TEST_F(DetectTextLineTest, QuadrilateralsAreTruncatedAndRectanglesBoundTheLine) {
    const float lines[] = {
        2.9f,  3.5f, 30.2f, 1.0f, 31.7f, 9.9f, 1.5f, 11.2f,   // slightly turned line
        -4.0f, -2.0f, 9.0f, -1.0f, 9.0f, 4.0f, -3.0f, 4.0f,  // over the top-left corner
        15.0f, 5.0f, 15.0f, 5.0f, 15.0f, 5.0f, 15.0f, 5.0f,  // a point: no rectangle
        10.0f, 2.0f, 40.0f, 2.0f, 40.0f, 30.0f, 10.0f, 30.0f,  // beyond the right and bottom
    };
    script(lines, 4);
    CLocateLineByDBnet adapter;
    ASSERT_EQ(adapter.InitOneModel(2, 0, Wide(folder)), 0);
    const CRawImagePlus image = Plus(1, 30, 20);  // passed with width 32
    std::vector<std::vector<tagPOINT>> quads;
    ASSERT_EQ(adapter.GetTextLine(image.m_WorkImage, 2, 0, quads), 0);
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_EQ(quads[0][0].x, 2);
    EXPECT_EQ(quads[0][0].y, 3);
    EXPECT_EQ(quads[0][2].x, 31);
    EXPECT_EQ(quads[0][3].y, 11);
    EXPECT_EQ(quads[1][0].x, -4);

    std::vector<tagRECT> rects;
    ASSERT_EQ(adapter.GetTextLine(image.m_WorkImage, 2, 0, rects), 0);
    ASSERT_EQ(rects.size(), 3u);
    const int64_t want[3][4] = {{1, 1, 31, 11}, {0, 0, 9, 4}, {10, 2, 32, 20}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rects[i].left, want[i][0]) << i;
        EXPECT_EQ(rects[i].top, want[i][1]) << i;
        EXPECT_EQ(rects[i].right, want[i][2]) << i;
        EXPECT_EQ(rects[i].bottom, want[i][3]) << i;
    }

    // The detector's failure: 2 and nothing added.
    answers(0, 7);
    quads.clear();
    EXPECT_EQ(adapter.GetTextLine(image.m_WorkImage, 2, 0, quads), 2);
    EXPECT_TRUE(quads.empty());
}

TEST_F(DetectTextLineTest, ProcessRunsTheFirstUsableEntryOnTheFirstVisibleLightImage) {
    const float line[] = {1, 1, 9, 1, 9, 5, 1, 5};
    script(line, 1);
    CDetectTextLineProcess process;
    std::vector<std::vector<tagPOINT>> quads = {{}};
    const CStdStr<wchar_t> dir = Wide(folder);
    EXPECT_EQ(process.Process({}, {Plus(1)}, dir, quads), -1);
    EXPECT_TRUE(quads.empty());
    EXPECT_EQ(process.Process({Entry(1, 1, 0)}, {}, dir, quads), -2);

    // Entries of another type or without a model are skipped; the infrared image is passed over
    // for the white-light one (20 pixels wide, handed over as 20).
    CDetectTextLine noModel;
    noModel.nDetectType = 1;
    EXPECT_EQ(process.Process({Entry(0, 9, 9), noModel, Entry(1, 4, 2)}, {Plus(2, 12), Plus(1, 20)}, dir, quads), 0);
    EXPECT_EQ(quads.size(), 1u);
    EXPECT_EQ(std::string(calls()), "init 4 2 " + folder + "\ndetect 4 2 20x10x8\n");

    // Only infrared and ultraviolet images: the model is readied but nothing is detected.
    reset();
    EXPECT_EQ(process.Process({Entry(1, 6, 0)}, {Plus(2), Plus(4)}, dir, quads), 0);
    EXPECT_TRUE(quads.empty());
    EXPECT_EQ(std::string(calls()), "init 6 0 " + folder + "\n");

    // Models are released one by one or all together, each once.
    reset();
    EXPECT_EQ(process.m_locateLineByDBnet.FreeOneModel(6, 0), 0);
    EXPECT_EQ(process.m_locateLineByDBnet.FreeOneModel(6, 0), 1);
    EXPECT_EQ(process.m_locateLineByDBnet.FreeAllModel(), 0);
    EXPECT_EQ(std::string(calls()), "free 6 0\nfree 4 2\n");
    EXPECT_FALSE(CLocateLineByDBnet::bIsDllLoaded);
}

TEST_F(DetectTextLineTest, DetectedLinesReachTheTemplateLinesThroughTheDetectorMethod) {
    // Two lines inside the region, one outside it.
    const float lines[] = {20.5f, 30, 180, 30, 180, 50, 20.5f, 50,  //
                           20, 70, 180, 72, 180, 92, 20, 90,        //
                           300, 30, 380, 30, 380, 50, 300, 50};
    script(lines, 3);
    CDetectTextLineProcess process;
    std::vector<std::vector<tagPOINT>> quads;
    ASSERT_EQ(process.Process({Entry(1, 1, 0)}, {Plus(1, 400, 200)}, Wide(folder), quads), 0);
    ASSERT_EQ(quads.size(), 3u);

    libRURuzuKernal::CLocateLineProcess locator;
    locator.SetTextLinesRect(quads);
    libRURuzuKernal::CRegion region;
    region.rcRegion = {10, 10, 200, 150};
    for (int i = 0; i < 3; ++i) {
        libRURuzuKernal::CLine line;
        line.nIndex = i;
        region.vecLine.push_back(line);
    }
    ASSERT_EQ(locator.LocateLineByDBnet(region), 0);
    ASSERT_EQ(region.vecLine.size(), 2u);  // one template line a detected line
    EXPECT_EQ(region.vecLine[0].rcLine.left, 20);
    EXPECT_EQ(region.vecLine[0].rcLine.top, 30);
    EXPECT_EQ(region.vecLine[1].rcLine.top, 70);
    EXPECT_EQ(region.vecLine[1].rcLine.bottom, 92);
}

}  // namespace
