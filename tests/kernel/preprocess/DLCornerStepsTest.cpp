// Deep-learning corner perspective steps: the kernel list and its first entry, the class-wide
// directories, the failure answers of unconnected locators, and the warp of handed-in corners.
#include <gtest/gtest.h>

#include <string>

#include "PreprocessFixtures.h"
#include "kernel/preprocess/CardLocatorService.h"
#include "kernel/preprocess/DLCornerSteps.h"

using namespace libRURuzuKernal;
using preprocesstest::Grey;
using preprocesstest::ImageSet;
using preprocesstest::ReadAuto;
using testsupport::XmlNode;

namespace {

// Two entries that differ in id, index and model, so a log line shows which one a step used: "7/2
// ... corners.bin" comes from the first, "9/4 ... other.bin" would come from the second.
XmlNode Kernels() {
    return XmlNode("vecDLKernalInfo", {},
                   {XmlNode("CDLKernalInfo", {{"nID", "7"}, {"nIndex", "2"}, {"strModel", "corners.bin"}}),
                    XmlNode("CDLKernalInfo", {{"nID", "9"}, {"nIndex", "4"}, {"strModel", "other.bin"}})});
}

// Both overrides funnel into Eight, which logs the call under the override's tag and returns the
// scripted answer. The service is registered by address, so an instance has to be unregistered
// before it goes out of scope.
class ScriptedCorners : public ICardLocatorService {
public:
    std::vector<std::string> log;
    int answer = 1;
    int Eight(const char* name, const wchar_t* dir, std::vector<CRawImage>& cards, int w, int h, int id, int index,
              int gpu, const wchar_t* model) {
        // The wide strings are narrowed one character at a time, which suits the ASCII text used
        // here. An empty directory leaves two spaces in a row, as in "four  7/2".
        log.push_back(std::string(name) + " " + std::string(dir, dir + std::wcslen(dir)) + " " + std::to_string(id) +
                      "/" + std::to_string(index) + " gpu" + std::to_string(gpu) + " " +
                      std::string(model, model + std::wcslen(model)));
        cards.clear();
        // The card has exactly the requested size, so a 100 pixel wide image afterwards shows that
        // the step took over the result. A zero or negative answer leaves the list empty.
        if (answer > 0) cards.push_back(Grey(w, h, 77));
        return answer;
    }
    int IPPTFindEightCornersDL(const wchar_t* d, std::vector<CRawImage>& c, CRawImage*, int, int w, int h, int id,
                               int index, int gpu, const wchar_t* m) override {
        return Eight("eight", d, c, w, h, id, index, gpu, m);
    }
    int IPPTFindFourPointCornersDL(const wchar_t* d, std::vector<CRawImage>& c, CRawImage*, int, int w, int h, int id,
                                   int index, int gpu, const wchar_t* m) override {
        return Eight("four", d, c, w, h, id, index, gpu, m);
    }
};

}  // namespace

TEST(DLCornerSteps, KernelListAndLocators) {
    CAutoProcess bare = ReadAuto(29, "PerspectiveEightCornersDL", {{"nType", "2"}});
    CRawImage image = Grey(300, 200, 10);
    EXPECT_EQ(bare.m_pProcess->Process(image), -1);  // no kernel list
    std::vector<CRawImagePlus> set = ImageSet({image, image});
    EXPECT_EQ(bare.m_pProcess->ProcessImageALL(set, 0), -1);
    // The set holds two images, yet the failed run leaves a single entry.
    EXPECT_EQ(bare.m_pProcess->m_vecProcessed, std::vector<int>{0});

    CAutoProcess eight = ReadAuto(29, "PerspectiveEightCornersDL", {{"nWidth", "100"}, {"nHeight", "60"}}, {Kernels()});
    CAutoProcess four = ReadAuto(31, "PerspectiveFourCornersDL", {{"nWidth", "100"}, {"nHeight", "60"}}, {Kernels()});
    // Unconnected: the locators cannot be loaded.
    EXPECT_EQ(eight.m_pProcess->Process(image), -301);
    // The failed step must leave the image untouched; the same 300 x 200 image is the input of the
    // successful run below.
    EXPECT_EQ(image.m_nWidth, 300);

    ScriptedCorners locator;
    SetCardLocatorService(&locator);
    CPerspectiveEightCornersDL::SetEngineDirectory(CStdStr<wchar_t>(L"/data/"));
    // Different numbers per holder let the log show that each step passes on its own GPU id.
    eight.SetGpuID(3);
    four.SetGpuID(1);
    // The locator's positive answer 1 becomes 0, the step's success value.
    EXPECT_EQ(eight.m_pProcess->Process(image), 0);
    EXPECT_EQ(image.m_nWidth, 100);
    CRawImage other = Grey(300, 200, 10);
    EXPECT_EQ(four.m_pProcess->Process(other), 0);
    // A negative answer comes back from the step unchanged, and the image keeps its width of 300.
    locator.answer = -140;
    CRawImage kept = Grey(300, 200, 10);
    EXPECT_EQ(four.m_pProcess->Process(kept), -140);
    EXPECT_EQ(kept.m_nWidth, 300);
    // The locator is a local object, so it is disconnected before the test ends; its log stays
    // readable.
    SetCardLocatorService(nullptr);
    // The directory belongs to the class, not to one step, so it would otherwise carry over into
    // later tests.
    CPerspectiveEightCornersDL::SetEngineDirectory(CStdStr<wchar_t>());
    // The first entry only; the four-point step's directory was never set.
    EXPECT_EQ(locator.log, (std::vector<std::string>{"eight /data/ 7/2 gpu3 corners.bin", "four  7/2 gpu1 corners.bin",
                                                     "four  7/2 gpu1 corners.bin"}));

    // The deep-learning cropper is never connected here: -100 (or -101 for a bad size).
    CAutoProcess model = ReadAuto(26, "PerspectiveDLModel", {{"nWidth", "100"}, {"nHeight", "60"}});
    EXPECT_EQ(model.m_pProcess->Process(image), -100);
    CRawImage empty;
    EXPECT_EQ(model.m_pProcess->Process(empty), -101);
}

TEST(DLCornerSteps, EightCornersExWarpsHandedInCorners) {
    CPerspectiveEightCornersDLEx fresh;
    EXPECT_EQ((std::vector<int>{fresh.m_nDstX2, fresh.m_nDstY3, fresh.m_nDstX4, fresh.m_nDstY4}),
              (std::vector<int>{1003, 637, 1003, 637}));
    CAutoProcess holder =
        ReadAuto(30, "PerspectiveEightCornersDLEx", {{"nType", "5"}, {"nWidth", "120"}, {"nHeight", "80"}}, {Kernels()});
    // The holder keeps ownership, so the pointer is good only while the holder lives. The cast
    // gives null if type 30 made another class, and the assertion then stops the test before any
    // use.
    auto* step = dynamic_cast<CPerspectiveEightCornersDLEx*>(holder.m_pProcess.get());
    ASSERT_TRUE(step);
    EXPECT_EQ(step->m_vecDLKernalInfo.size(), 2u);
    int type = 0, w = 0, h = 0;
    bool a = true, b = true;
    holder.GetAutoProcessInfo(type, a, b);
    EXPECT_EQ(type, 5);
    EXPECT_TRUE(a && b);
    holder.GetAutoProcessScaleInfo(w, h);
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 80);
    // The corners go in as x, y pairs in the order top-left (10, 10), top-right (200, 20),
    // bottom-left (15, 150), bottom-right (210, 160). They must be set before Process, which warps
    // this quadrilateral to 120 x 80.
    holder.SetFourConers(10, 10, 200, 20, 15, 150, 210, 160);
    // Grey rises by 1 per column and 2 per row, so a value reveals its source position: (10, 10)
    // holds 10 + 2 x 10 = 30. The tolerance of 1 below therefore allows a shift of about one
    // column or half a row.
    CRawImage image = testsupport::MakeImage(260, 200, 8, [](int x, int y, int) { return (x + 2 * y) % 256; });
    EXPECT_EQ(holder.m_pProcess->Process(image), 0);
    EXPECT_EQ(image.m_nWidth, 120);
    EXPECT_EQ(image.m_nHeight, 80);
    EXPECT_NEAR(image.m_ppRows[0][0], (10 + 20) % 256, 1);  // the top-left corner lands at (0, 0)
}
