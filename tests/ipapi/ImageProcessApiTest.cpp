// The image-processing C interface as a C++ caller of the shared library meets it: the built
// libCardivex.so opened with dlopen and the card-kind road's answers through it with the library's
// own image objects (tests/capi/image_process_dlopen.c resolves every entry point from C).
#include <dlfcn.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../corners/CornerDoubles.h"
#include "cardivex/image_process.h"
#include "ipapi/ImageProcess.h"
#include "ipapi/ImageProcessApi.h"

namespace {

// Checks the exported functions from two sides: the fixture calls them through pointers looked up
// in the loaded shared library, while the plain test calls them directly and sets up or inspects
// the global object linked into this program. The fixture opens the library before its test and
// closes it afterwards, so bound pointers are valid only within the test body. The direct test
// changes state that outlives it.
class ImageProcessLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        m_lib = dlopen(CARDIVEX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_lib, nullptr) << dlerror();
    }
    void TearDown() override {
        // A failed load still reaches this teardown, with the handle null.
        if (m_lib) dlclose(m_lib);
    }
    template <class Fn>
    Fn* Bind(const char* name) {
        return reinterpret_cast<Fn*>(dlsym(m_lib, name));
    }
    void* m_lib = nullptr;
};

TEST_F(ImageProcessLibrary, CardKindRoadAnswersThroughTheLibrary) {
    auto* find = Bind<decltype(IPPTFindFourCorners)>("IPPTFindFourCorners");
    auto* cropPos = Bind<decltype(IPGetCropPos)>("IPGetCropPos");
    // dlsym gives null for a name the library does not export, so stop before calling through it.
    ASSERT_TRUE(find && cropPos);
    CRawImage photo = cornertest::Grey(400, 300, 128), narrow = cornertest::Grey(50, 2000, 128);
    std::vector<CRawImage> list(2);
    // The width of 50 is refused before the kind is looked at, leaving the list alone; the
    // unsupported kind 1 below empties it.
    EXPECT_EQ(find(&list, &narrow, 0, 896, 569), -140);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(find(&list, &photo, 1, 896, 569), -100);
    EXPECT_TRUE(list.empty());
    std::vector<int> positions = {7};
    EXPECT_EQ(cropPos(&positions), 0);
    EXPECT_EQ(cropPos(&positions), 0);
    EXPECT_EQ(positions, std::vector<int>{7});
}

// The functions of the interface on the object in this program.
TEST(ImageProcessApi, FlagsGettersAndTheCxxLinkageFunctions) {
    CImageProcess::ResetShared();
    IPIsDetectRegionValid(1);
    EXPECT_TRUE(m_gImageProcess.m_bDetectRegionValid);
    EXPECT_EQ(IPIsDetectRegionValid(256), 0);  // only the low byte counts
    EXPECT_FALSE(m_gImageProcess.m_bDetectRegionValid);
    // The low byte of 0x101 is 1, so the flag goes on.
    IPIsDetect180Rotate(0x101);
    EXPECT_TRUE(m_gImageProcess.m_bDetect180Rotate);
    IPIsDetect180Rotate(0);

    std::vector<CRawImage> images(3);
    EXPECT_EQ(IPGetPTImgResult(images), 1);
    EXPECT_EQ(images.size(), 3u);
    CRawImage photo = cornertest::Grey(400, 300, 128);
    EXPECT_EQ(IPPTFindFourCornersDLModel(images, &photo, 4, 896, 569), -100);
    EXPECT_TRUE(images.empty());

    // Starting from ones shows that the zeros were really written.
    int dl[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(GetDlCropPos(dl), 0);
    for (int v : dl) EXPECT_EQ(v, 0);
    m_gImageProcess.m_vecCropPos.assign(18, 3);
    std::vector<int> positions;
    EXPECT_EQ(IPGetCropPos(&positions), 1);
    EXPECT_EQ(positions.size(), 18u);
    // The first call handed the positions over and emptied the store.
    EXPECT_EQ(IPGetCropPos(&positions), 0);

    m_gImageProcess.m_vecDrawCorners.clear();
    int c[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(IPGetDrawCorners(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]), 0);
    for (int v : c) EXPECT_EQ(v, 0);
    m_gImageProcess.m_vecDrawCorners = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    // A null output is skipped while the other seven are still filled.
    EXPECT_EQ(IPGetDrawCorners(&c[0], nullptr, &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]), 1);
    EXPECT_EQ(c[0], 1);
    EXPECT_EQ(c[7], 8);
    m_gImageProcess.m_vecDrawCorners.clear();
}

}  // namespace
