// The outside locator adapters over the scripted stand-in libraries: what they prepare, when
// they reach the library, and how they fail without it.
#include <dlfcn.h>

#include <string>

#include <gtest/gtest.h>

#include "OutsideLibraries.h"
#include "ipapi/LocatorAdapters.h"

namespace {

// Checks that the adapters load a stub shared library, prepare models by kind or by number pair,
// and pass images through only once the matching model is ready. The stub writes a text log of the
// calls that reach it, and the tests compare that log with the adapter's return codes and recorded
// kinds or keys. A test picks a library path through the class first, then opens the library, and
// only then can script or reset the stub, because those entry points are looked up in the open
// handle. Paths and loaded flags are reached through the classes, not the objects, so the fixtures
// reset the adapters around each test.
const std::string kData = "/data/idc/";

// The file name stays the same for each variant; only the folder decides which stub is opened.
std::string LocatorLibrary(const std::string& variant) { return testsupport::StubFolder(variant) + "libcardlocator.so"; }
std::string CornerLibrary(const std::string& variant) { return testsupport::StubFolder(variant) + "libdeepkernel.so"; }

template <class Function>
Function StubEntry(const CSharedLibrary& library, const char* name) {
    // dlsym yields null for a name the library does not export, so the log and reset helpers test
    // the pointer before calling it.
    return reinterpret_cast<Function>(dlsym(library.Handle(), name));
}

std::string LocatorCalls(const CObjectDetect& detect) {
    auto calls = StubEntry<const char* (*)()>(detect.m_hLibrary, "LocatorStubCalls");
    return calls ? calls() : "";
}

std::string CornerCalls(const CCornerModelAdapter& adapter) {
    auto calls = StubEntry<const char* (*)()>(adapter.m_hLibrary, "CornerStubCalls");
    return calls ? calls() : "";
}

// An image of width x height at bitCount whose first byte is 77.
CRawImage Image(int width, int height, int bitCount) {
    CRawImage image;
    image.Init(width, height, bitCount, 300);
    // The stub logs this value as "first 77", which shows that the pixel data itself arrived and
    // not just the dimensions.
    image.m_ppRows[0][0] = 77;
    return image;
}

class LocatorAdaptersTest : public ::testing::Test {
protected:
    // Resetting on both sides keeps a path or flag set by one test from reaching the next,
    // whichever order they run in.
    void SetUp() override { ResetLocatorAdapters(); }
    void TearDown() override { ResetLocatorAdapters(); }
};

// The stub's state lives as long as the library stays loaded: each test starts it afresh.
void ResetLocatorStub(const CObjectDetect& detect) {
    if (auto reset = StubEntry<void (*)()>(detect.m_hLibrary, "LocatorStubReset")) reset();
}

TEST_F(LocatorAdaptersTest, PairedKindsArePreparedTogetherAndOnce) {
    CObjectDetect::SetLibraryPath(LocatorLibrary("cardlocator"));
    CObjectDetect detect;
    // Asking for 28 alone also prepares its partner 5, and 5 goes first, as the log and the
    // recorded kinds below both show.
    ASSERT_EQ(detect.InitObjectDetect(L"/data/idc/", 28), 0);
    ASSERT_TRUE(detect.m_hLibrary.IsOpen());
    EXPECT_EQ(LocatorCalls(detect), "template 5 " + kData + "ObjectDetect/model\ntemplate 28 " + kData +
                                        "ObjectDetect/model\n");
    EXPECT_EQ(detect.m_vecLoadedKind, (std::vector<int>{5, 28}));
    // Kind 5 came with 28: nothing reaches the library.
    ResetLocatorStub(detect);
    EXPECT_EQ(detect.InitObjectDetect(L"/data/idc/", 5), 0);
    EXPECT_EQ(LocatorCalls(detect), "");

    // Kinds 6 and 30 likewise, in the same library (opened once).
    void* handle = detect.m_hLibrary.Handle();
    EXPECT_EQ(detect.InitObjectDetect(L"/data/idc/", 30), 0);
    EXPECT_EQ(detect.m_hLibrary.Handle(), handle);
    // Kinds are appended in the order of preparation, so the second pair follows the first, again
    // with the partner ahead of the requested kind.
    EXPECT_EQ(detect.m_vecLoadedKind, (std::vector<int>{5, 28, 6, 30}));
    ResetLocatorStub(detect);
}

TEST_F(LocatorAdaptersTest, LocateReachesTheLibraryOnlyForPreparedKinds) {
    CObjectDetect::SetLibraryPath(LocatorLibrary("cardlocator"));
    CObjectDetect detect;
    // Kind 1 is recorded by this call, which is why it leads the list expected further down.
    ASSERT_EQ(detect.InitObjectDetect(L"", 1), 0);  // opens the library
    ResetLocatorStub(detect);
    auto templateAnswer = StubEntry<void (*)(int, int)>(detect.m_hLibrary, "LocatorStubTemplateAnswer");
    auto locate = StubEntry<void (*)(int, const int*)>(detect.m_hLibrary, "LocatorStubLocate");
    ASSERT_TRUE(templateAnswer && locate);
    templateAnswer(14, 0);   // an answer of 0 is no failure: the kind is prepared
    templateAnswer(22, -4);  // a failed template leaves its kind unprepared
    EXPECT_EQ(detect.InitObjectDetect(L"/d/", 14), 0);
    // The library's own -4 is not passed on: the adapter reports a refused template as -3.
    EXPECT_EQ(detect.InitObjectDetect(L"/d/", 22), -3);
    EXPECT_EQ(detect.m_vecLoadedKind, (std::vector<int>{1, 14}));

    const int corners[8] = {1, 2, 30, 4, 5, 60, 70, 80};
    locate(9, corners);
    CRawImage image = Image(10, 6, 24);
    int out[8] = {};
    // The scripted 9 comes back as the result, and the eight corner values land both in the
    // caller's array and in m_nLastCorners.
    EXPECT_EQ(detect.LocateProcess(image, 14, out), 9);
    EXPECT_EQ(std::vector<int>(out, out + 8), std::vector<int>(corners, corners + 8));
    EXPECT_EQ(std::vector<int>(detect.m_nLastCorners, detect.m_nLastCorners + 8), std::vector<int>(out, out + 8));
    EXPECT_EQ(detect.LocateProcess(image, 22, out), -3);
    // Template 22 is logged because the library was asked and refused, but there is no locate line
    // for it. The 32 is the row size: 10 pixels of 24 bits take 30 bytes, rounded up to a multiple
    // of 4.
    EXPECT_EQ(LocatorCalls(detect), "template 14 /d/ObjectDetect/model\ntemplate 22 /d/ObjectDetect/model\n"
                                    "locate 14 10x6 24 32 first 77\n");
    ResetLocatorStub(detect);
}

TEST_F(LocatorAdaptersTest, ObjectLocatorFailuresWithoutLibraryOrEntryPoint) {
    CObjectDetect::SetLibraryPath(testsupport::StubFolder("nowhere") + "libcardlocator.so");
    CObjectDetect missing;
    // The codes separate the causes: -1 when the library cannot be opened, -2 when an entry point
    // is absent. Locating with a kind that was never prepared gives -3.
    EXPECT_EQ(missing.InitObjectDetect(L"/d/", 3), -1);
    CRawImage image = Image(8, 8, 24);
    int out[8] = {};
    EXPECT_EQ(missing.LocateProcess(image, 3, out), -3);

    const std::string path = LocatorLibrary("cardlocator-nolocate");
    CObjectDetect::SetLibraryPath(path);
    CObjectDetect incomplete;
    EXPECT_EQ(incomplete.InitObjectDetect(L"/d/", 3), -2);
    // A library lacking an entry point is closed again at once, so nothing half bound stays behind
    // and no kind is recorded.
    EXPECT_FALSE(incomplete.m_hLibrary.IsOpen());
    EXPECT_FALSE(testsupport::LibraryLoaded(path));
    EXPECT_TRUE(incomplete.m_vecLoadedKind.empty());
}

TEST_F(LocatorAdaptersTest, OverLongDataDirectoryIsRefused) {
    CObjectDetect::SetLibraryPath(LocatorLibrary("cardlocator"));
    CObjectDetect detect;
    // 241 + "ObjectDetect/model" (18) = 259 bytes fits; one more does not.
    const std::wstring fits = L"/" + std::wstring(240, L'a');
    EXPECT_EQ(detect.InitObjectDetect(fits.c_str(), 2), 0);
    ResetLocatorStub(detect);
    // 242 + 18 = 260 bytes, so the call is refused before the library is asked; the log stays
    // empty.
    EXPECT_EQ(detect.InitObjectDetect((fits + L"b").c_str(), 3), -3);
    EXPECT_EQ(LocatorCalls(detect), "");

    CCornerModelAdapter::SetLibraryPath(CornerLibrary("cornermodel"));
    CFourCornersCrop four;
    // The corner adapters append "DLKernel/" (9), so 251 + 9 = 260 is again one byte too long;
    // here the refusal is reported as 1.
    EXPECT_EQ(four.InitFourCornersLocate(1, 2, (std::wstring(251, L'x')).c_str(), L"", false, 0), 1);
    EXPECT_EQ(CornerCalls(four), "");
    four.Free();
}

class CornerModelTest : public LocatorAdaptersTest {
protected:
    void SetUp() override {
        // The base reset runs first; done after the path is chosen, it could undo that choice.
        LocatorAdaptersTest::SetUp();
        CCornerModelAdapter::SetLibraryPath(CornerLibrary("cornermodel"));
    }
    static void ResetStub(const CCornerModelAdapter& adapter) {
        if (auto reset = StubEntry<void (*)()>(adapter.m_hLibrary, "CornerStubReset")) reset();
    }
};

TEST_F(CornerModelTest, EachPairIsPreparedOnceAndRunsOnColourImagesOnly) {
    CEightCornersCrop eight;
    // Opening the library ahead of the first preparation lets the stub be reset before anything
    // worth logging happens.
    ASSERT_TRUE(eight.LoadDll());
    ResetStub(eight);
    EXPECT_EQ(eight.InitEightCornersLocate(3, 4, L"/m/", L"ignored", true, 9), 0);
    // The pair 3, 4 alone identifies the model: another folder and other trailing arguments still
    // return 0, and the log shows no second init.
    EXPECT_EQ(eight.InitEightCornersLocate(3, 4, L"/other/", nullptr, false, 0), 0);
    EXPECT_TRUE(CEightCornersCrop::bIsDllLoaded);

    int out[18] = {};
    const int script[3] = {0, -1, 64};
    StubEntry<void (*)(const int*, int)>(eight.m_hLibrary, "CornerStubOutput")(script, 3);
    CRawImage grey = Image(10, 5, 8);
    // An 8-bit image gives 1 even though the pair is prepared, while a colour image with the
    // unprepared pair 3, 5 gives 2. Neither reaches the library, so the log holds a single
    // recognize line.
    EXPECT_EQ(eight.ProcessEightCornersLocate(grey, 3, 4, out), 1);
    CRawImage colour = Image(10, 5, 24);
    EXPECT_EQ(eight.ProcessEightCornersLocate(colour, 3, 5, out), 2);
    EXPECT_EQ(eight.ProcessEightCornersLocate(colour, 3, 4, out), 0);
    EXPECT_EQ(out[2], 64);
    EXPECT_EQ(CornerCalls(eight), "init ep 3 4 /m/DLKernel/\nrecognize ep 3 4 10x5 32 first 77\n");

    // Free releases every model and the library; the class's flag goes with it.
    ResetStub(eight);
    const std::string path = CornerLibrary("cornermodel");
    EXPECT_EQ(eight.Free(), 0);
    EXPECT_FALSE(CEightCornersCrop::bIsDllLoaded);
    EXPECT_TRUE(eight.m_vecModelKey.empty());
    EXPECT_FALSE(testsupport::LibraryLoaded(path));
    // With the keys gone, the pair that ran a moment ago counts as unprepared and gives 2.
    EXPECT_EQ(eight.ProcessEightCornersLocate(colour, 3, 4, out), 2);
}

TEST_F(CornerModelTest, RefusedModelIsNotRecorded) {
    CFourCornersCrop four;
    ASSERT_TRUE(four.LoadDll());
    ResetStub(four);
    StubEntry<void (*)(int)>(four.m_hLibrary, "CornerStubInitAnswer")(-7);
    // Unlike the object locator, this adapter hands the library's own failure code through
    // unchanged, and the pair stays out of the recorded keys, so processing it gives 2.
    EXPECT_EQ(four.InitFourCornersLocate(1, 1, L"/m/", L"", false, 0), -7);
    EXPECT_TRUE(four.m_vecModelKey.empty());
    CRawImage colour = Image(4, 4, 24);
    int out[10] = {};
    EXPECT_EQ(four.ProcessFourCornersLocate(colour, 1, 1, out), 2);
    ResetStub(four);
    four.Free();
}

TEST_F(CornerModelTest, MissingEntryPointClosesTheLibrary) {
    const std::string path = CornerLibrary("cornermodel-noep");
    CCornerModelAdapter::SetLibraryPath(path);
    CEightCornersCrop eight;
    // The corner adapters answer 1 both for a missing entry point and, at the end of this test,
    // for a library that cannot be opened.
    EXPECT_EQ(eight.InitEightCornersLocate(1, 1, L"/m/", L"", false, 0), 1);
    EXPECT_FALSE(eight.m_hLibrary.IsOpen());
    EXPECT_FALSE(CEightCornersCrop::bIsDllLoaded);
    EXPECT_FALSE(testsupport::LibraryLoaded(path));
    // The four-corner entry points are all there.
    CFourCornersCrop four;
    // Each class binds only the entry points it needs, so the same library that fails for eight
    // corners works for four.
    EXPECT_EQ(four.InitFourCornersLocate(1, 1, L"/m/", L"", false, 0), 0);
    EXPECT_TRUE(CFourCornersCrop::bIsDllLoaded);
    ResetStub(four);
    four.Free();

    CCornerModelAdapter::SetLibraryPath(testsupport::StubFolder("nowhere") + "libdeepkernel.so");
    CFourCornersCrop absent;
    EXPECT_EQ(absent.InitFourCornersLocate(1, 1, L"/m/", L"", false, 0), 1);
}

TEST_F(CornerModelTest, AnotherAdapterGoneLeavesPreparedModelsUsable) {
    CFourCornersCrop four;
    ASSERT_TRUE(four.LoadDll());
    ResetStub(four);
    ASSERT_EQ(four.InitFourCornersLocate(2, 7, L"/m/", L"", false, 0), 0);
    { CFourCornersCrop passing; }  // a short-lived adapter of the same class clears the class's flag
    // The flag belongs to the class while the recorded models belong to the object, so it can be
    // false although this adapter still has its model.
    EXPECT_FALSE(CFourCornersCrop::bIsDllLoaded);
    // The next preparation binds again and finds its model recorded; the model still runs.
    EXPECT_EQ(four.InitFourCornersLocate(2, 7, L"/m/", L"", false, 0), 0);
    EXPECT_TRUE(CFourCornersCrop::bIsDllLoaded);
    CRawImage colour = Image(6, 3, 24);
    int out[10] = {};
    EXPECT_EQ(four.ProcessFourCornersLocate(colour, 2, 7, out), 0);
    // One init line for two preparations shows the recorded key was found again. Rows are 6 * 3 =
    // 18 bytes, padded to 20.
    EXPECT_EQ(CornerCalls(four), "init fu 2 7 /m/DLKernel/\nrecognize fu 2 7 6x3 20 first 77\n");
    ResetStub(four);
}

TEST(DLCropSlot, NeverReady) {
    CSIDDLCrop crop;
    EXPECT_EQ(crop.InitDL(L"/d/"), 0);
    int out[8] = {};
    // InitDL reports success, yet cropping still answers -3, so a caller cannot take the 0 as a
    // sign of readiness.
    EXPECT_EQ(crop.AutoCrop(nullptr, 100, 100, 3, out), -3);
    EXPECT_EQ(crop.UnloadDL(), 0);
    // The key joins both numbers as 12 * 100 + 3 = 1203.
    EXPECT_EQ(CCornerModelAdapter::CreatKey(12, 3), 1203);
}

}  // namespace
