// The image-classifier filter over the stand-in image classifier library: loading, asking the
// library about each SVM classifier once, the pixel rows it receives and the upside-down bits.
#include "ClassifierFixture.h"
#include "LogSupport.h"
#include "TestSupport.h"
#include "VarisortStub.h"
#include "kernel/engines/ClassifierVarisort.h"

namespace {

using namespace cltest;
using testsupport::SvmEntry;
using testsupport::VarisortFilter;

class VarisortTest : public ClassifierTest {
protected:
    // The stub is installed after the fixture reset the loader's path.
    void SetUp() override {
        ClassifierTest::SetUp();
        stub = std::make_unique<testsupport::VarisortStub>();
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp: the stub goes first, while the base fixture is
        // still in place.
        stub.reset();
        ClassifierTest::TearDown();
    }
    // Returns the filter's own code, so failure tests can use it as well. The fixed "/data/"
    // directory is why the stub logs model paths such as /data/a.xml.
    int Init(CVarisortLinux& filter, const std::vector<SvmEntry>& entries, int initType = 1) {
        CMarkup xml;
        Inside(xml, VarisortFilter(3, entries));
        return filter.Init(L"/data/", xml, initType);
    }
    std::unique_ptr<testsupport::VarisortStub> stub;
};

TEST_F(VarisortTest, LoadsTheLibraryAndAsksOncePerDescriptionAndModel) {
    ASSERT_TRUE(stub->Loaded());
    // Only classifier 5 is described here: three cards, image type 1 and size type 4. Classifier 6
    // keeps the stub's default answer of a single card.
    stub->Cards(5, {{2, 1}, {2, 3}, {1015, 0}}, 1, 4);
    CVarisortLinux filter(false);
    ASSERT_EQ(Init(filter, {{5, "a.xml"}, {5, "a.xml"}, {5, "b.xml"}, {6, "a.xml"}}), 0);
    EXPECT_EQ(filter.m_nLoadState, 0);
    EXPECT_TRUE(filter.m_hLibrary.IsOpen());
    // Each new pair is asked twice: first with a null buffer to learn the number of integers, then
    // with a buffer of that size. Three cards of a main and a sub identifier make 6, one card
    // makes 2.
    EXPECT_EQ(stub->Calls(),
              "InitVarisort /data/ 0\n"
              "GetVarsortInfo /data/a.xml 5 0 null\nGetVarsortInfo /data/a.xml 5 6 buffer\n"
              "GetVarsortInfo /data/b.xml 5 0 null\nGetVarsortInfo /data/b.xml 5 6 buffer\n"
              "GetVarsortInfo /data/a.xml 6 0 null\nGetVarsortInfo /data/a.xml 6 2 buffer\n");
    const std::vector<SVMClassfier>& entries = filter.m_vecSVMClassfier;
    ASSERT_EQ(entries.size(), 4u);
    ASSERT_EQ(entries[0].vecCardID.size(), 3u);
    EXPECT_EQ(entries[0].vecCardID[1].nSubID, 3);
    EXPECT_EQ(entries[0].vecCardID[2].nMainID, 1015);
    EXPECT_EQ(entries[0].nImageType, 1);
    EXPECT_EQ(entries[0].nSizeType, 4);
    EXPECT_EQ(entries[0].strConfigPath, L"a.xml");
    EXPECT_EQ(entries[0].strDataPath, L"CloudClassify/Model/");
    // The repeated pair was not asked about.
    EXPECT_TRUE(entries[1].vecCardID.empty());
    // An entry that was not asked about stays in the list, so positions still match the
    // description, and its image type stays -1.
    EXPECT_EQ(entries[1].nImageType, -1);
    EXPECT_EQ(entries[3].vecCardID.size(), 1u);

    // Free has to clear the entry points as well as close the library, since a pointer kept past
    // the close would lead into unloaded code.
    filter.Free();
    EXPECT_EQ(filter.m_nLoadState, -1);
    EXPECT_FALSE(filter.m_hLibrary.IsOpen());
    EXPECT_EQ(filter.m_pfnGetConf, nullptr);
    EXPECT_EQ(stub->Count("FreeVarisort"), 1);
}

// The library's classifier is shared by every filter in the process: a filter gives back only
// the hold its own initialisation took, so releasing one that never initialised it, or releasing
// one of two, leaves it to the other.
TEST_F(VarisortTest, ReleaseGivesBackOnlyTheFiltersOwnHold) {
    CVarisortLinux card(false), zone(true), loadedOnly(false);
    ASSERT_EQ(Init(card, {{5, "a.xml"}}), 0);
    ASSERT_EQ(Init(zone, {{6, "a.xml"}}), 0);
    // Loading by itself binds the entry points but does not call InitVarisort, so this filter
    // takes no hold.
    ASSERT_EQ(loadedOnly.ml_LoadLibrary(L"/data/"), 0);
    loadedOnly.Free();
    EXPECT_EQ(stub->Count("FreeVarisort"), 0) << "a load without InitVarisort holds nothing";
    zone.Free();
    zone.Free();
    EXPECT_EQ(stub->Count("FreeVarisort"), 1) << "a second release has no hold to give back";
    // The card filter's hold keeps the library's classifier started.
    int count = 0, imageType = -1, sizeType = -1;
    // Called straight through the bound pointer. With a null buffer the answer is the number of
    // integers needed: 2 for the default single card.
    EXPECT_EQ(card.m_pfnGetVarsortInfo(L"/data/a.xml", 5, nullptr, &count, &imageType, &sizeType), 2);
    card.Free();
    EXPECT_EQ(stub->Count("FreeVarisort"), 2);
}

TEST_F(VarisortTest, FeatureModeByInitialisationType) {
    // Indexed by type - 1: types 3 and 4 give mode 2, types 5 and 6 give mode 1, the other four
    // give 0.
    const int modes[] = {0, 0, 2, 2, 1, 1, 0, 0};
    for (int type = 1; type <= 8; ++type) {
        // Without clearing, the log would still begin with the previous type's InitVarisort line
        // and the prefix check would read that one.
        stub->Reset();
        CVarisortLinux filter(false);
        ASSERT_EQ(Init(filter, {{1, "c.xml"}}, type), 0);
        // The expected line is 22 characters long including its line break, so only the first call
        // is compared and the description queries after it are ignored.
        EXPECT_EQ(stub->Calls().substr(0, 22), "InitVarisort /data/ " + std::to_string(modes[type - 1]) + "\n");
    }
}

// Each block uses its own filter, so no state carries over. Code -3 stands for two failures, told
// apart by m_nLoadState: it stays -1 when the initialisation type is refused and becomes -3 when
// an entry point is missing.
TEST_F(VarisortTest, InitialisationFailures) {
    {
        // An initialisation type outside 1 to 8 loads nothing.
        CVarisortLinux filter(false);
        EXPECT_EQ(Init(filter, {{1, "c.xml"}}, 9), -3);
        EXPECT_EQ(Init(filter, {{1, "c.xml"}}, 0), -3);
        EXPECT_EQ(filter.m_nLoadState, -1);
        EXPECT_FALSE(filter.m_hLibrary.IsOpen());
        EXPECT_EQ(stub->Calls(), "");
    }
    {
        CVarisortLinux filter(false);
        CMarkup xml;
        // Written by hand instead of through VarisortFilter so that the entry carries nothing but
        // its SVMID. Such a description gives -1 and leaves no library open.
        Inside(xml, XmlNode("Filter", {}, {XmlNode("SVMClassfier", {{"SVMID", "1"}})}));
        EXPECT_EQ(filter.Init(L"/data/", xml, 1), -1);
        EXPECT_FALSE(filter.m_hLibrary.IsOpen());
    }
    {
        // The library does not know the SVM classifier.
        stub->Unknown(7);
        CVarisortLinux filter(false);
        // One unknown classifier is enough to make the whole initialisation answer 1, although the
        // entry before it was answered.
        EXPECT_EQ(Init(filter, {{1, "c.xml"}, {7, "c.xml"}}), 1);
    }
    {
        // Must come before Init, because that is where the filter looks for the library.
        testsupport::MissingVarisort();
        CVarisortLinux filter(false);
        // Why the load failed goes into the log, nothing onto standard output.
        const testsupport::ScopedTimingLog log(testsupport::TempDir());
        testing::internal::CaptureStdout();
        EXPECT_EQ(Init(filter, {{1, "c.xml"}}), -2);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        const std::string logged = log.Content();
        EXPECT_NE(logged.find("libVarisort.so"), std::string::npos) << logged;
        EXPECT_NE(logged.find("\r\n dlopen failed: "), std::string::npos) << logged;
        EXPECT_EQ(filter.m_nLoadState, -2);
    }
    {
        testsupport::VarisortStub partial("varisort-noconf");
        ASSERT_TRUE(partial.Loaded());
        CVarisortLinux filter(false);
        EXPECT_EQ(Init(filter, {{1, "c.xml"}}), -3);
        EXPECT_EQ(filter.m_nLoadState, -3);
        EXPECT_FALSE(filter.m_hLibrary.IsOpen());
        EXPECT_EQ(filter.m_pfnInitVarisort, nullptr);
        EXPECT_EQ(partial.Calls(), "") << "nothing is called on a library that did not bind";
    }
}

// It is the width in pixels that is padded, not the bytes of a row: 5 pixels become 8. At 24 bits
// a row is therefore 8 * 3 = 24 bytes, where padding the 15 bytes alone would give 16.
TEST_F(VarisortTest, RowsArePaddedToAMultipleOfFour) {
    stub->Cards(4, {{2, 1}});
    CVarisortLinux filter(false);
    ASSERT_EQ(Init(filter, {{4, "c.xml"}}), 0);
    struct Case {
        int bits;
        int rowLength;
    };
    for (const Case& c : {Case{8, 8}, Case{24, 24}, Case{1, 8}}) {
        SCOPED_TRACE(c.bits);
        ImageSet images(5, 3, 300, c.bits);
        // Drops the calls made by Init, so the log compared below holds this one prediction only.
        stub->Reset();
        CardID answer;
        ASSERT_EQ(filter.ProcessOnce(images.views, nullptr, 4, answer), 0);
        // A binary image is turned to grey before it is sent, so the library sees 8 bits for it.
        const int sentBits = c.bits == 1 ? 8 : c.bits;
        EXPECT_EQ(stub->Calls(), "PredictImageMemory 8 3 " + std::to_string(sentBits) + " 4\nGetOutputID\nGetConf\n");
        const std::vector<unsigned char> rows = stub->LastRows();
        ASSERT_EQ(rows.size(), 3u * c.rowLength);
        CRawImage sent = images.work;
        if (c.bits == 1) sent.BinToGray(nullptr);
        // Bytes of a row that carry pixels: 5 at 8 bits and 15 at 24 bits. Everything from there
        // to the row's end must be 0.
        const int used = 5 * sentBits / 8;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < c.rowLength; ++x) {
                const int expected = x < used ? sent.m_ppRows[y][x] : 0;
                ASSERT_EQ(rows[y * c.rowLength + x], expected) << x << "," << y;
            }
        }
    }
}

TEST_F(VarisortTest, UpsideDownBits) {
    CVarisortLinux filter(false);
    ASSERT_EQ(Init(filter, {{4, "c.xml"}}), 0);
    struct Case {
        int mainID, subID, expectedSub, rotation;
    };
    // The mark counts only when the upper 16 bits are exactly 1: 0x10005 becomes 5 with rotation
    // 2, while 0x30005 stays although its bit 16 is set too. -0xFFFB is 0xFFFF0005 in 32 bits and
    // also stays. Main identifier 13 keeps even a marked value.
    const Case cases[] = {
        {2, 0x10005, 5, 2},        {13, 0x10005, 0x10005, 0}, {2, 0x20005, 0x20005, 0},
        {2, 0x30005, 0x30005, 0},  {2, 5, 5, 0},              {2, -0xFFFB, -0xFFFB, 0},
        {1015, 0x1FFFF, 0xFFFF, 2},
    };
    ImageSet images(16, 8, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subID);
        // The rotation is a static member shared by all filters, so each case starts it at 0 and a
        // 2 can only come from its own prediction.
        CIDClassifierBase::m_nImageRoate = 0;
        stub->Predict(1, true, c.mainID, c.subID);
        CardID answer;
        ASSERT_EQ(filter.ProcessOnce(images.views, nullptr, 4, answer), 0);
        EXPECT_EQ(answer.nMainID, c.mainID);
        EXPECT_EQ(answer.nSubID, c.expectedSub);
        EXPECT_EQ(CIDClassifierBase::m_nImageRoate, c.rotation);
    }
    // The run logs the identifier as received, then its own line.
    const std::string text = log->Content();
    // 131071 is 0x1FFFF from the last case, so the log shows the value before its upper half is
    // removed.
    EXPECT_NE(text.find(" 131071: "), std::string::npos) << text;
    EXPECT_GT(text.rfind("CVarisort::Process"), text.rfind(" 131071: "));
}

TEST_F(VarisortTest, PredictionsWithoutAnAnswer) {
    stub->Cards(4, {{2, 1}}, 2);  // wants infrared images
    CVarisortLinux filter(false);
    ASSERT_EQ(Init(filter, {{4, "c.xml"}}), 0);
    ImageSet white(16, 8, 300, 8, 1);
    CardID answer;
    EXPECT_EQ(filter.ProcessOnce(white.views, nullptr, 4, answer), 1) << "no image of a wanted light type";
    EXPECT_EQ(stub->Count("PredictImageMemory"), 0);
    ImageSet any(16, 8, 300, 8, 0);  // light type 0 serves every classifier
    // A prediction result of 0 or below means no answer: the filter returns 1 and the card stays
    // at -1.
    for (const int result : {0, -1}) {
        stub->Predict(result, true, 2, 1);
        EXPECT_EQ(filter.ProcessOnce(any.views, nullptr, 4, answer), 1);
        EXPECT_EQ(answer.nMainID, -1);
    }
    EXPECT_EQ(filter.ProcessOnce(any.views, nullptr, 5, answer), 1) << "an identifier the description lacks";
    // A positive result without an output identifier still counts as success, but the card is set
    // to -1, -1.
    stub->Predict(3, false, 0, 0);
    EXPECT_EQ(filter.ProcessOnce(any.views, nullptr, 4, answer), 0);
    EXPECT_EQ(answer.nMainID, -1);
    EXPECT_EQ(answer.nSubID, -1);
    // Identifier -1 predicts nothing and leaves the answer alone.
    answer = CardID{7, 7};
    stub->Reset();
    EXPECT_EQ(filter.ProcessOnce(any.views, nullptr, -1, answer), 0);
    EXPECT_EQ(answer.nMainID, 7);
    EXPECT_EQ(stub->Calls(), "");
    // An empty work image is no image.
    any.work.Unload();
    EXPECT_EQ(filter.ProcessOnce(any.views, nullptr, 4, answer), 1);
    // Released: no library to ask.
    filter.Free();
    ImageSet again(16, 8, 300, 8, 0);
    EXPECT_EQ(filter.ProcessOnce(again.views, nullptr, 4, answer), 1);
    // The stub was last reset before the identifier -1 call, so this zero covers the emptied image
    // and the released filter as well.
    EXPECT_EQ(stub->Count("PredictImageMemory"), 0);
}

TEST_F(VarisortTest, ProcessChoosesTheIdentifier) {
    ImageSet images(16, 8, 300);
    std::vector<CID> cids;
    {
        CVarisortLinux filter(false);
        ASSERT_EQ(Init(filter, {{4, "c.xml"}, {9, "c.xml"}}), 0);
        std::vector<CIDClassTemplate*> none;
        CardID answer{3, 3};
        // Set to 2 beforehand to show that Process puts the rotation back to 0 even when it has no
        // identifier to ask with.
        CIDClassifierBase::m_nImageRoate = 2;
        EXPECT_EQ(filter.Process(none, images.views, nullptr, cids, answer), 0) << "no identifier set";
        EXPECT_EQ(answer.nMainID, 3);
        EXPECT_EQ(CIDClassifierBase::m_nImageRoate, 0);
        filter.m_nSVMID = 9;
        // The marked sub identifier 0x10001 must come back as 1, which shows that Process handles
        // the upside-down mark just as ProcessOnce does.
        stub->Predict(1, true, 2, 0x10001);
        EXPECT_EQ(filter.Process(none, images.views, nullptr, cids, answer), 0);
        EXPECT_NE(stub->Calls().find("PredictImageMemory 16 8 8 9\n"), std::string::npos);
        EXPECT_EQ(answer.nSubID, 1);
    }
    {
        // A zone classifier asks with the first candidate's image-classifier feature.
        CVarisortLinux filter(true);
        ASSERT_EQ(Init(filter, {{4, "c.xml"}, {9, "c.xml"}}), 0);
        CIDClassTemplate passport;
        auto text = std::make_unique<CMLInfoFeature>();
        text->m_nType = 2;  // not an image-classifier feature by its type
        text->m_nClassfierID = 9;
        passport.AddClassFeature(std::move(text));
        std::vector<CIDClassTemplate*> candidates = {&passport};
        stub->Reset();
        CardID answer;
        EXPECT_EQ(filter.Process(candidates, images.views, nullptr, cids, answer), 0);
        EXPECT_EQ(stub->Calls(), "");
        // This feature is added second, yet its identifier 4 is the one asked: the choice goes by
        // type, not by position. As 9 is also a loaded classifier, a wrong choice would show up in
        // the log as a prediction with 9.
        auto svm = std::make_unique<CMLInfoFeature>();
        svm->m_nType = 3;
        svm->m_nClassfierID = 4;
        passport.AddClassFeature(std::move(svm));
        EXPECT_EQ(filter.Process(candidates, images.views, nullptr, cids, answer), 0);
        EXPECT_NE(stub->Calls().find("PredictImageMemory 16 8 8 4\n"), std::string::npos);
        EXPECT_EQ(candidates.size(), 1u) << "the filter does not narrow";
    }
}

}  // namespace
