// The recognition C interface over the process-wide front end: the initialised flag, the narrow
// initialisation, the functions with constant answers and the forwarding of settings.
#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "FrontEndFixture.h"
#include "OutsideLibraries.h"
#include "cardivex/cardivex.h"
#include "foundation/text/CommanfuncRURuzu.h"
#include "ipapi/ImageProcess.h"
#include "ipapi/LocatorAdapters.h"

using fetest::FrontEnd;

namespace {

// Drives the C interface, whose functions act on the process-wide MainProcess and on the flag
// bInitRURuzu. The tests choose with one of the two helpers whether the card classifier will load,
// and then initialise.
class RecognitionApi : public FrontEnd {
protected:
    void UseWorkingMainClassifiers() { UseWorkingClassifiers(); }
    // The card classifier cannot load: the library refuses its model.
    void UseFailingMainClassifier() {
        // Starting from the working set leaves the refused model 1 as the only difference from the
        // case that succeeds.
        UseWorkingClassifiers();
        varisort->Unknown(1);
    }
};

}  // namespace

// Follows two flags that have to agree: the interface's bInitRURuzu and the front end's own
// m_bInit. Initialisation answers 0 on success and 3 on failure.
TEST_F(RecognitionApi, InitialisedFlagFollowsInitAndFree) {
    EXPECT_FALSE(bInitRURuzu);
    UseFailingMainClassifier();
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

// Fails in three ways, with a refused model, a type out of range and a missing data directory. A
// successful initialisation comes before each, so the flag was set and a clear flag afterwards is
// the work of the failed call.
TEST_F(RecognitionApi, FailedReinitialisationClearsTheInitialisedFlag) {
    UseWorkingMainClassifiers();
    ASSERT_EQ(InitRURuzu(nullptr, 1, data->WidePath().c_str()), 0);
    ASSERT_TRUE(bInitRURuzu);
    // Initialisation starts from a released front end: a failed one leaves nothing initialised.
    UseFailingMainClassifier();
    EXPECT_EQ(InitRURuzu(nullptr, 1, data->WidePath().c_str()), 3);
    EXPECT_FALSE(bInitRURuzu);
    EXPECT_FALSE(MainProcess.m_bInit);
    UseWorkingMainClassifiers();
    ASSERT_EQ(InitRURuzu(nullptr, 1, data->WidePath().c_str()), 0);
    UseWorkingMainClassifiers();
    EXPECT_EQ(InitRURuzu(nullptr, 9, data->WidePath().c_str()), 3);
    EXPECT_FALSE(bInitRURuzu);
    UseWorkingMainClassifiers();
    ASSERT_EQ(InitRURuzu(nullptr, 1, data->WidePath().c_str()), 0);
    UseWorkingMainClassifiers();
    // The narrow function is used here, so a missing folder is shown to clear the flag through
    // that entry as well.
    EXPECT_EQ(InitRURuzuANSI("", 1, (dir + "/no-such-data").c_str()), 3);
    EXPECT_FALSE(bInitRURuzu);
}

// Output-only flags are written, never read: a caller's uninitialised bool (here a byte no bool
// may hold) must not be loaded as a bool, which is undefined and stops the sanitizer build.
TEST_F(RecognitionApi, OutputOnlyFlagsAreNotReadBeforeWritten) {
    // The byte 0x55 is 85, neither 0 nor 1, so a flag that was not written fails the later check
    // for at most 1.
    const auto garbage = [](bool& flag) { std::memset(&flag, 0x55, sizeof flag); };
    // The flag is copied out as a byte: reading it as a bool would itself be the undefined load
    // this test guards against.
    const auto byteOf = [](const bool& flag) {
        unsigned char byte = 0;
        std::memcpy(&byte, &flag, 1);
        return byte;
    };
    bool found, turned;
    garbage(found);
    garbage(turned);
    int corners[8] = {}, kind = 0;
    float angle = 0;
    // With null rows and a size of 0 x 0 there is nothing to detect, yet both flags still have to
    // be written.
    DetectCardBorderEx(nullptr, 0, 0, 8, &found, &turned, &corners[0], &corners[1], &corners[2], &corners[3],
                       &corners[4], &corners[5], &corners[6], &corners[7], true, 0.5f, &kind, &angle, false);
    EXPECT_LE(byteOf(found), 1);
    EXPECT_LE(byteOf(turned), 1);

    UseWorkingMainClassifiers();
    ASSERT_EQ(InitRURuzu(nullptr, 1, data->WidePath().c_str()), 0);
    bool automatic;
    garbage(automatic);
    wchar_t name[256] = {}, region[256] = {};
    int mainID = 0, regionCode = 0, sizeType = 0;
    // The return value is ignored on purpose: whatever the answer, the flag must have been
    // written.
    GetCardInfo(0, name, region, &mainID, &regionCode, &automatic, &sizeType);
    EXPECT_LE(byteOf(automatic), 1);
}

TEST_F(RecognitionApi, NarrowInitialisationMatchesWideInitialisation) {
    // The folders are a plain name, one with a two-byte UTF-8 character (C3 A4, the letter ä) and
    // one named missing. The wide call's outcome serves as the expected value, so success and
    // failure are compared in the same way.
    for (const std::string& folder : {dir + "/data", dir + "/d\xC3\xA4ta", dir + "/missing"}) {
        SCOPED_TRACE(folder);
        UseWorkingMainClassifiers();
        const int wide = InitRURuzu(nullptr, 1, CCommanfuncRURuzu::s2ws(folder).c_str());
        // Copied into a string of its own, because the release and the second initialisation below
        // work on the same MainProcess.
        const std::wstring wideDir = MainProcess.m_strDataDir.c_str();
        const bool wideFlag = bInitRURuzu;
        // Releasing in between lets the narrow call start from a released front end, as the wide
        // one does.
        FreeRURuzu();
        UseWorkingMainClassifiers();
        EXPECT_EQ(InitRURuzuANSI("user", 1, folder.c_str()), wide);
        EXPECT_EQ(std::wstring(MainProcess.m_strDataDir.c_str()), wideDir);
        EXPECT_EQ(bInitRURuzu, wideFlag);
        FreeRURuzu();
    }
}

TEST_F(RecognitionApi, ConstantAnswersHoldBeforeAndAfterInitialisation) {
    // The initialisation stands at the end of the loop body, so round 0 asks before any
    // initialisation and round 1 after the one made by round 0.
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

        // The capacity of 4 counts the terminator. The call answers 0 and the caller's text stays
        // as it was.
        wchar_t device[4] = {L'a', L'b', L'c', 0};
        EXPECT_EQ(GetCurrentDevice(device, 4), 0);
        EXPECT_EQ(std::wstring(device), L"abc");

        // Distinct starting values show that the call leaves the outputs alone: the first and last
        // still hold 7 and 10.
        int pos[4] = {7, 8, 9, 10};
        EXPECT_EQ(GetRecogResultPos(0, 0, &pos[0], &pos[1], &pos[2], &pos[3]), 1);
        EXPECT_EQ(pos[0], 7);
        EXPECT_EQ(pos[3], 10);

        UseWorkingMainClassifiers();
        ASSERT_EQ(InitRURuzu(nullptr, 1, data->WidePath().c_str()), 0);
    }
}

// Nothing is initialised in this test: the setters write into MainProcess without it.
TEST_F(RecognitionApi, SettingsReachTheFrontEnd) {
    SetPixClearEx(92);
    EXPECT_EQ(MainProcess.m_nPixClear, 92);
    SetVideoStreamCropTypeEx(2);
    EXPECT_EQ(MainProcess.m_nVideoCropType, 2);
    SetGpuID(3);
    EXPECT_EQ(MainProcess.m_nGpuID, 3);
    // Four different values make a swapped argument visible: the third one has to arrive as the
    // right edge.
    EXPECT_EQ(SetROI(1, 2, 3, 4), 0);
    EXPECT_EQ(MainProcess.m_rcROI.right, 3);
    // Main identifier 0 is refused with -1, while 1015 becomes the key under which the second
    // argument, 5, is stored. Reading the map with [] would create a missing entry as 0, so
    // finding 5 proves that it was set.
    EXPECT_EQ(SetDLRecogAttribute(0, 5, 0), -1);
    EXPECT_EQ(SetDLRecogAttribute(1015, 5, 0), 0);
    EXPECT_EQ(MainProcess.m_mapDLAttribute[1015], 5);
    DisableRejectFunction();
    EXPECT_TRUE(MainProcess.m_bRejectDisabled);

    wchar_t version[64];
    EXPECT_EQ(GetVersionInfo(version, 64), 1);
    EXPECT_NE(version[0], L'\0');

    // The corners start at 1, so the zeros checked below prove that the call clears them although
    // it answers -1.
    int corners[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(GetRealTimeFourConersEx(&corners[0], &corners[1], &corners[2], &corners[3], &corners[4], &corners[5],
                                      &corners[6], &corners[7]),
              -1);
    for (int c : corners) EXPECT_EQ(c, 0);
}

TEST_F(RecognitionApi, TextConvertersRoundTrip) {
    wchar_t wide[8];
    // The text is two characters but three bytes, as ä takes two in UTF-8. The widening call
    // answers 0 for success, while the narrowing one answers 3, the byte count without the
    // terminator.
    EXPECT_EQ(UTF8CharToWChar(wide, "a\xC3\xA4", 8), 0);
    EXPECT_EQ(std::wstring(wide), L"a\u00E4");
    char narrow[8];
    EXPECT_EQ(WCharToUTF8Char(narrow, wide, 8), 3);
    EXPECT_EQ(std::string(narrow), "a\xC3\xA4");
}

TEST_F(RecognitionApi, RecognitionCycleThroughTheInterface) {
    CRawImage image = testsupport::MakeImage(200, 137, 24, [](int x, int y, int c) { return (x * 3 + y + c) % 256; });
    const std::string path = dir + "/card.png";
    ASSERT_EQ(image.Save(CCommanfuncRURuzu::s2ws(path).c_str(), 2), 1);
    const std::wstring widePath = CCommanfuncRURuzu::s2ws(path);
    // The object is const and is passed through const_cast, so the test relies on SetRURuzuID only
    // reading the list: writing to it would be undefined.
    const int sub = 0;

    // Three full rounds of initialise, recognise and release show that a release leaves nothing
    // behind that would change the next round.
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        UseWorkingMainClassifiers();
        ASSERT_EQ(InitRURuzu(nullptr, 1, data->WidePath().c_str()), 0);
        // Neither a request nor an image exists at this point, and the answer is -5, so the
        // missing request is reported ahead of the missing image. Once a template is requested,
        // the missing image gives -4.
        EXPECT_EQ(RecogRURuzu(), -5);  // nothing requested
        ASSERT_EQ(SetRURuzuID(1015, const_cast<int*>(&sub), 1), 0);
        EXPECT_EQ(RecogRURuzu(), -4);  // no image
        ASSERT_EQ(LoadImageToMemory(widePath.c_str(), 1), 0);
        EXPECT_EQ(RecogRURuzu(), 1015);
        EXPECT_EQ(RecogRURuzuEX(1015, 0), 1015);
        // Bit 31 is the sign bit of a 32-bit int: 1u << 31 is 2147483648 and is passed as
        // -2147483648. The result is therefore compared as unsigned here and as the same negative
        // int on the next line; it is no error code.
        EXPECT_EQ(static_cast<unsigned>(Recog(static_cast<int>(1u << 31))), 0x80000000u);
        EXPECT_EQ(RecogEX(), static_cast<int>(1u << 31));
        // Identifier 0 gets its own error, -101, although an image is loaded and 1015 is
        // requested.
        EXPECT_EQ(RecogRURuzuEX(0, 0), -101);

        wchar_t name[16];
        int capacity = 16;
        EXPECT_EQ(GetRURuzuName(name, &capacity), 0);
        EXPECT_EQ(std::wstring(name), L"\u53611015");
        EXPECT_EQ(GetSubID(), 1);  // a template without sub-templates is sub-template 1
        int main = 0, subId = 0, orientation = 0;
        EXPECT_EQ(ClassifyRURuzu(2, &main, &subId, &orientation), -6);  // the scripted classifier cannot
        FreeRURuzu();
        EXPECT_EQ(RecogRURuzu(), -5);  // released: nothing requested any more
    }
}

// A template's object-locator step (automatic processing of mode 1, type 27) asks the locator
// library (the tests' stand-in, opened as the shipped library is) for the kind's template below
// the process's working directory, and the located card replaces the image.
TEST_F(RecognitionApi, ObjectLocatorStepReadsBelowTheWorkingDirectory) {
    const std::string stub = testsupport::StubFolder("cardlocator") + "libcardlocator.so";
    CObjectDetect::SetLibraryPath(stub);
    // The same library the adapter opens: scripted before it is used, its calls read afterwards.
    void* library = dlopen(stub.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // Opening the same file twice in one process gives the same loaded instance, so what is
    // scripted through these functions is what the adapter meets.
    const auto reset = reinterpret_cast<void (*)()>(dlsym(library, "LocatorStubReset"));
    const auto locate = reinterpret_cast<void (*)(int, const int*)>(dlsym(library, "LocatorStubLocate"));
    const auto calls = reinterpret_cast<const char* (*)()>(dlsym(library, "LocatorStubCalls"));
    ASSERT_TRUE(reset && locate && calls);
    reset();
    // The card's corners clockwise from the top-left, in pixels of the 400 x 300 photograph.
    const int corners[8] = {40, 30, 360, 30, 360, 270, 40, 270};
    locate(0, corners);  // 0: a card found

    testsupport::XmlNode tmpl = testsupport::DataDirectory::CardTemplate(1015);
    testsupport::XmlNode& card = tmpl.children.front();
    card.children.insert(
        card.children.begin(),
        testsupport::XmlNode("vecAutoProcess", {},
                             {testsupport::XmlNode(
                                 "vecProcessMode", {{"nMode", "1"}},
                                 {testsupport::XmlNode("CAutoProcess", {{"processType", "27"}},
                                                       {testsupport::XmlNode("PerspectiveObjDectRURuzu",
                                                                             {{"nType", "2"},
                                                                              {"nWidth", "300"},
                                                                              {"nHeight", "190"}})})})}));
    // Has to be written before SetRURuzuID below, which reads the template from the data
    // directory; only then does it contain the locator step.
    data->Write("IDCDF/1015.xml", tmpl);
    CRawImage photo = testsupport::MakeImage(400, 300, 24, [](int x, int y, int c) { return (x + 2 * y + c) % 256; });
    const std::wstring photoPath = CCommanfuncRURuzu::s2ws(dir + "/photo.png");
    ASSERT_EQ(photo.Save(photoPath.c_str(), 2), 1);

    const std::string work = dir + "/work";
    std::filesystem::create_directories(work);
    // The working directory belongs to the whole process, so the old one is kept and restored
    // below.
    char previous[4096] = {};
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(work.c_str()), 0);
    UseWorkingMainClassifiers();
    // EXPECT and not ASSERT while the directory is changed: a failed ASSERT would leave the test
    // at once, and later tests would run in the wrong directory.
    EXPECT_EQ(InitRURuzu(nullptr, 1, data->WidePath().c_str()), 0);
    int sub = 0;
    EXPECT_EQ(SetRURuzuID(1015, &sub, 1), 0);  // loads the template
    EXPECT_EQ(LoadImageToMemory(photoPath.c_str(), 1), 0);
    SetParameter(1, 1015);
    EXPECT_EQ(AutoProcessImage(), 0);
    // Copied into a string at once, while the library that owns the text is still open and before
    // anything else can call it.
    const std::string log = calls();
    // The canonical form resolves symbolic links, as the system does when it reports the working
    // directory; a linked temporary folder would otherwise spoil the comparison.
    const std::string model = std::filesystem::canonical(work).string() + "/ObjectDetect/model";
    ASSERT_EQ(chdir(previous), 0);

    // Finding the text at position 0 makes this a prefix test: the rest of the locate line stays
    // open. The photograph reaches the library at its full 400 x 300 size and 24 bits.
    EXPECT_EQ(log.rfind("template 2 " + model + "\nlocate 2 400x300 24 ", 0), 0u) << log;
    ASSERT_FALSE(MainProcess.m_vecImage.empty());
    // The corners span 320 x 240 pixels, but the result has the 300 x 190 given by nWidth and
    // nHeight in the template's step.
    EXPECT_EQ(MainProcess.m_vecImage.front().m_ColorImage.m_nWidth, 300);
    EXPECT_EQ(MainProcess.m_vecImage.front().m_ColorImage.m_nHeight, 190);
    FreeRURuzu();
    m_gImageProcess.m_ObjectDetect.UnloadObjDetect();
    ResetLocatorAdapters();
    dlclose(library);
}

namespace {

// Calls the image functions with no image loaded and nothing initialised by the test. The answers
// follow no common scheme: 0, 1, 2 and -1 all occur, so each function is checked against its own
// value.
TEST_F(RecognitionApi, ImageFunctionsForwardAndTolerateNullOutputs) {
    MainProcess.m_bImageLoaded = false;
    EXPECT_EQ(ProcessImage(4), 1);
    EXPECT_EQ(AutoCropImage(2), 0);
    EXPECT_EQ(SaveImage(L"/nowhere/a.jpg"), 1);
    EXPECT_EQ(SaveHeadImage(L"/nowhere/h.jpg"), 2);
    // Both head image getters have to accept null for every output; they differ only in the
    // answer, 1 for the data and 0 for the position.
    EXPECT_EQ(GetHeadImageData(nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(GetHeadImagePos(nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(CroppingImagePassportReader(), 1);
    EXPECT_EQ(RecogRURuzuID(), -1);
    EXPECT_EQ(RecogRURuzuIDSFZ(), -1);
    EXPECT_EQ(RecogRURuzuIDW(), -1);
    EXPECT_EQ(ConfirmSideLineEx(0), -1);
    EXPECT_EQ(CropBySideLine(), -1);
    EXPECT_EQ(GetRealTimeFourConersEx(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(GetAcquireSignalTypeExt(nullptr, 4, 4, 3), 0);
    // Border detection without rows finds no border and leaves the corners alone.
    int corners[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_LE(DetectCardBorderEx(nullptr, 0, 0, 8, nullptr, nullptr, &corners[0], &corners[1], &corners[2],
                                 &corners[3], &corners[4], &corners[5], &corners[6], &corners[7], true, 0.5f, nullptr,
                                 nullptr, false),
              0);
    EXPECT_EQ(corners[7], 8);
    EXPECT_EQ(SetParameterCommon(0, 3, 1, 1), 0);
    EXPECT_EQ(SetIOStatus(0, false), 1);
    EXPECT_EQ(IsCardOn(), -1);
}

}  // namespace
