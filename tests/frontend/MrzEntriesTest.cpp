// The machine-readable-zone entries of the front end on rendered frames: the acquisition signals
// and their frame counters, the zone search that crops the image set, the frame-region
// recognition, the zone text analysis and the template-free zone reading.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "FrontEndFixture.h"
#include "MrzPages.h"
#include "MrzZones.h"
#include "ZoneDictionary.h"
#include "cardivex/recognition.h"
#include "frontend/Process.h"
#include "tools/render/GlyphRender.h"

namespace fetest {
namespace {

using testsupport::MakeMrzPage;
using testsupport::MrzPage;
using testsupport::MrzPageOptions;

// A clean grey frame showing the given zone lines (no other text, no turn, no noise).
MrzPage Frame(const std::vector<std::string>& lines, int width = 800, int height = 300, int kind = 3) {
    // Turn, noise and other text are switched off and the seed is fixed, so a test gets the same
    // frame on each run and can state exact answers. Kind 3 stands for two long lines, 2 for two
    // 36-character lines and 1 for three short ones.
    MrzPageOptions options;
    options.width = width;
    options.height = height;
    options.maxAngleDegrees = 0;
    options.noise = 0;
    options.jpegQuality = 0;
    options.otherText = false;
    std::mt19937 random(5);
    return MakeMrzPage(random, kind, lines, options);
}

// The frame's pixels without row padding.
std::vector<unsigned char> Packed(const CRawImage& image) {
    std::vector<unsigned char> out;
    // Copies by row pointer and width, because the rows in memory may be padded while the frame
    // entries get just a width and height. It takes one byte per pixel, so it suits 8-bit images.
    for (int y = 0; y < image.m_nHeight; ++y) out.insert(out.end(), image.m_ppRows[y], image.m_ppRows[y] + image.m_nWidth);
    return out;
}

class MrzEntries : public FrontEnd {
protected:
    void SetUp() override {
        FrontEnd::SetUp();
        // The pages are drawn with this face. Skipping here, after the base set-up, keeps the test
        // bodies from running on empty pages.
        if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
        // One generator feeds the three pages in turn, so changing their order changes their text.
        std::mt19937 random(35);
        passport = Frame(testsupport::RandomZoneLines(random, 3));
        card36 = Frame(testsupport::RandomZoneLines(random, 2), 800, 300, 2);
        card30 = Frame(testsupport::RandomZoneLines(random, 1), 800, 300, 1);
    }
    int SignalEx(const MrzPage& frame, int rotation = 0) {
        const std::vector<unsigned char> grey = Packed(frame.image);
        // The region is passed as left, right, top, bottom, here the whole frame. RecogMRZ takes
        // left, top, right, bottom instead.
        return process->GetAcquireMRZSignalEx(grey.data(), frame.image.m_nWidth, frame.image.m_nHeight, 0,
                                              frame.image.m_nWidth, 0, frame.image.m_nHeight, rotation);
    }
    // All frames go to the same object, so the counters carry over from frame to frame and also
    // from one call of this helper to the next.
    std::vector<int> Signals(const std::vector<const MrzPage*>& frames) {
        std::vector<int> answers;
        for (const MrzPage* f : frames) answers.push_back(SignalEx(*f));
        return answers;
    }
    MrzPage passport, card36, card30;
};

TEST_F(MrzEntries, SignalReportsAKindOnTheFourthFrameInARow) {
    const MrzPage* p = &passport;
    // The fourth frame reports the kind and clears the count; the fifth starts again, which is why
    // the counter ends at 1.
    EXPECT_EQ(Signals({p, p, p, p, p}), (std::vector<int>{0, 0, 0, 1, 0}));
    EXPECT_EQ(process->m_nMRZ44Frames, 1);
}

TEST_F(MrzEntries, SignalCountsEachKindApartAndRestartsOnAnotherKind) {
    const MrzPage *p = &passport, *m = &card36, *s = &card30;
    // Three long-line frames, then a three-line card: its own count starts, the long count is gone.
    EXPECT_EQ(Signals({p, p, p, s}), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(process->m_nMRZ44Frames, 0);
    EXPECT_EQ(process->m_nMRZ30Frames, 1);
    // The long count was lost to the card frame, so four more frames are needed. They also clear
    // the card's count of 1; otherwise the last row below would report on its third frame.
    EXPECT_EQ(Signals({p, p, p, p}), (std::vector<int>{0, 0, 0, 1}));
    EXPECT_EQ(Signals({m, m, m, m}), (std::vector<int>{0, 0, 0, 2}));
    // Signals are numbered the other way round from page kinds: kind 3 is reported as 1 and kind 1
    // as 3.
    EXPECT_EQ(Signals({s, s, s, s}), (std::vector<int>{0, 0, 0, 3}));
}

TEST_F(MrzEntries, SignalCountsOneLongAndOneShortLineAsALongZone) {
    std::mt19937 random(8);
    const std::vector<std::string> zone = testsupport::RandomZoneLines(random, 3);
    // The second line is cut from 44 to 28 characters, yet the pair still has to count as the long
    // kind.
    const MrzPage mixed = Frame({zone[0], zone[1].substr(0, 28)});
    const MrzPage* f = &mixed;
    EXPECT_EQ(Signals({f, f, f, f}), (std::vector<int>{0, 0, 0, 1}));
}

TEST_F(MrzEntries, SignalFromColourRowsMatchesTheGreyCall) {
    const CRawImage& grey = passport.image;
    // Sized up front, and a row's address is taken only after its last insert, because growing a
    // vector may move its bytes and leave the pointer stale.
    std::vector<std::vector<unsigned char>> bgr(static_cast<size_t>(grey.m_nHeight));
    std::vector<unsigned char*> rows;
    for (int y = 0; y < grey.m_nHeight; ++y) {
        // Equal blue, green and red values turn back into the same grey, so the answers should
        // match those of the grey call.
        for (int x = 0; x < grey.m_nWidth; ++x) bgr[y].insert(bgr[y].end(), 3, grey.m_ppRows[y][x]);
        rows.push_back(bgr[y].data());
    }
    std::vector<int> answers;
    for (int i = 0; i < 4; ++i)
        answers.push_back(process->GetAcquireMRZSignalIOS(rows.data(), grey.m_nWidth, grey.m_nHeight, 0,
                                                          grey.m_nWidth, 0, grey.m_nHeight, 0));
    EXPECT_EQ(answers, (std::vector<int>{0, 0, 0, 1}));
}

TEST_F(MrzEntries, SignalRefusesMissingFramesAndClampsRegions) {
    const std::vector<unsigned char> grey = Packed(passport.image);
    const int w = passport.image.m_nWidth, h = passport.image.m_nHeight;
    // Starting from 2 shows that refused calls neither advance nor clear the count. The valid
    // frame at the end raises it to 3, one short of a report, hence its answer of 0.
    process->m_nMRZ44Frames = 2;
    EXPECT_EQ(process->GetAcquireMRZSignalEx(nullptr, w, h, 0, w, 0, h, 0), 0);
    EXPECT_EQ(process->GetAcquireMRZSignalEx(grey.data(), 0, h, 0, w, 0, h, 0), 0);
    // The region starts at x = w, one past the last column, so nothing is left once it is limited
    // to the frame.
    EXPECT_EQ(process->GetAcquireMRZSignalEx(grey.data(), w, h, w, w + 50, 0, h, 0), 0);  // nothing inside
    EXPECT_EQ(process->GetAcquireMRZSignalIOS(nullptr, w, h, 0, w, 0, h, 0), 0);
    EXPECT_EQ(process->m_nMRZ44Frames, 2);
    // A region reaching beyond the frame is read as far as the frame goes.
    EXPECT_EQ(process->GetAcquireMRZSignalEx(grey.data(), w, h, -40, w + 40, -40, h + 4000, 0), 0);
    EXPECT_EQ(process->m_nMRZ44Frames, 3);
}

TEST_F(MrzEntries, ZoneRectangleOfATallFrameIsScaledBackAndKeptInside) {
    const MrzPage tall = Frame(passport.lines, 1200, 600);
    const std::vector<unsigned char> grey = Packed(tall.image);
    int l = 0, t = 0, r = 0, b = 0;
    ASSERT_EQ(process->GetAcquireMRZSignal(grey.data(), 1200, 600, l, t, r, b), 1);
    EXPECT_LE(l, tall.zone.left);
    EXPECT_LE(t, tall.zone.top);
    // The bottom may fall up to two pixels short of the drawn zone, while left and top must not
    // cut into it.
    EXPECT_GE(b, tall.zone.bottom - 2);
    EXPECT_LE(r, 1199);
    EXPECT_LE(b, 599);
    // Without this bound, an answer covering the whole frame would pass the checks above.
    EXPECT_GE(t, tall.zone.top - 40);
    EXPECT_EQ(process->GetAcquireMRZSignal(nullptr, 1200, 600, l, t, r, b), 0);
    const MrzPage blank = Frame({"<"}, 1200, 600);
    // The packed copy is a temporary, but it lives until the call has returned, so the pointer
    // stays valid.
    EXPECT_EQ(process->GetAcquireMRZSignal(Packed(blank.image).data(), 1200, 600, l, t, r, b), 0);
}

TEST_F(MrzEntries, ZoneEntriesCropTheImageSetToTheZone) {
    // Other text is left at its default here, unlike in Frame, since the portrait above the zone
    // is checked later.
    MrzPageOptions options;
    options.maxAngleDegrees = 0;
    options.jpegQuality = 0;
    std::mt19937 random(11);
    const MrzPage page = MakeMrzPage(random, 3, options);
    EXPECT_EQ(process->RecogMRZEx(), -1);
    EXPECT_EQ(process->RecogMRZ(0, 0, 10, 10, true), -1);
    // The caller's rectangle serves as zone and as portrait rectangle.
    {
        CRawImage source(page.image);
        // The image set and the loaded flag are written directly, so the entry is exercised
        // without a loader or an initialisation.
        process->m_vecImage.assign(1, frontend::ImageSetEntry());
        process->m_vecImage[0].m_ColorImage = source;
        process->m_bImageLoaded = true;
        // With false the given rectangle is used as it stands: 400 - 100 = 300 wide and 250 - 50 =
        // 200 high. The result of the recognition itself is not checked.
        process->RecogMRZ(100, 50, 400, 250, false);
        EXPECT_EQ(process->m_vecImage[0].m_ColorImage.m_nWidth, 300);
        EXPECT_EQ(process->m_vecImage[0].m_ColorImage.m_nHeight, 200);
        EXPECT_EQ(process->m_imgHead.m_nWidth, 300);
        process->m_bImageLoaded = false;
        // Emptied so that the portrait found further down must come from the zone search.
        process->m_imgHead.Unload();
    }
    // The set still holds an image but the loaded flag is down, which gives -2; an empty set gives
    // -1, as the last check shows.
    EXPECT_EQ(process->RecogIDNumber(), -2);

    auto load = [&](const CRawImage& image) {
        process->m_vecImage.assign(1, frontend::ImageSetEntry());
        process->m_vecImage[0].m_ColorImage = image;
        process->m_bImageLoaded = true;
    };
    load(page.image);
    // With true the zone is searched for, so the zero rectangle does not matter. Only -10, the
    // answer for no zone, is ruled out.
    EXPECT_NE(process->RecogMRZ(0, 0, 0, 0, true), -10);
    // The set holds the zone cut out at the templates' pitch: the page's zone scaled to it.
    const CRawImage& zone = process->m_vecImage[0].m_ColorImage;
    // The cut aims at cutPitch pixels per character, so 44 characters divided by the drawn zone's
    // width give the scale. The height check is loose, from 0.9 to 2 times the scaled height, to
    // leave room for a margin.
    const double scale = frontend::kZoneRoad.cutPitch * 44.0 / static_cast<double>(page.zone.right - page.zone.left);
    const double zoneHeight = static_cast<double>(page.zone.bottom - page.zone.top) * scale;
    EXPECT_GE(zone.m_nHeight, 0.9 * zoneHeight);
    EXPECT_LE(zone.m_nHeight, 2 * zoneHeight);
    EXPECT_FALSE(process->m_imgHead.IsEmpty());  // the portrait above the zone

    // Without a zone the set stays as it was.
    CRawImage blank;
    ASSERT_TRUE(blank.Init(900, 600, 8, 300));
    // Filling by row bytes whitens any padding as well as the pixels.
    std::fill(blank.m_pBits, blank.m_pBits + blank.m_nRowBytes * 600, 255);
    // The three entries share one signature, so a member pointer runs them through the same check.
    // The image is loaded afresh for each.
    for (auto entry : {&CProcess::RecogMRZEx, &CProcess::RecogThreeLinesMRZ, &CProcess::RecogTwoLines36MRZ}) {
        load(blank);
        EXPECT_EQ((process.get()->*entry)(), -10);
        EXPECT_EQ(process->m_vecImage[0].m_ColorImage.m_nWidth, 900);
    }
    load(blank);
    EXPECT_EQ(process->RecogIDNumber(), -10);
    process->m_vecImage.clear();
    EXPECT_EQ(process->RecogIDNumber(), -1);
}

TEST_F(MrzEntries, FrameRegionBecomesTheImageSet) {
    const std::vector<unsigned char> grey = Packed(passport.image);
    const int w = passport.image.m_nWidth, h = passport.image.m_nHeight;
    EXPECT_EQ(process->RecogNV21ImageEx(nullptr, w, h, 0, w, 0, h, 0, 13, 1), 0);
    EXPECT_EQ(process->RecogNV21ImageEx(grey.data(), w, 0, 0, w, 0, h, 0, 13, 1), 0);
    // Columns 10 to 110 and rows 20 to 70 make a region 100 wide and 50 high; the quarter turn
    // swaps the two sides.
    process->RecogNV21ImageEx(grey.data(), w, h, 10, 110, 20, 70, 1, 13, 1);
    ASSERT_EQ(process->m_vecImage.size(), 1u);
    EXPECT_TRUE(process->m_bImageLoaded);
    EXPECT_EQ(process->m_vecImage[0].m_ColorImage.m_nWidth, 50);  // turned by a quarter
    EXPECT_EQ(process->m_vecImage[0].m_ColorImage.m_nHeight, 100);
}

TEST_F(MrzEntries, ZoneTextAnalysisHandsOutNamedFields) {
    // The two lines are joined without a separator, unlike the text from DetectRecogMRZ, which has
    // two characters between them.
    const std::wstring zone = std::wstring(testsupport::kPassportLine1) + testsupport::kPassportLine2;
    EXPECT_EQ(process->Analyse_MRZ(zone.c_str(), 13, 1), 0);
    wchar_t buffer[64];
    int capacity = 64;
    EXPECT_EQ(process->GetAnalyseMRZResult(0, buffer, capacity), 0);
    EXPECT_GT(capacity, 0);
    // The capacity is set back to 64 before each call, because a call may have replaced it.
    capacity = 64;
    EXPECT_EQ(process->GetAnalyseMRZFieldName(0, buffer, capacity), 0);
    capacity = 64;
    // An index past the last field answers 3, while a text too short to be a zone makes the
    // analysis itself answer 1.
    EXPECT_EQ(process->GetAnalyseMRZResult(99, buffer, capacity), 3);
    EXPECT_EQ(process->Analyse_MRZ(L"P<UTO", 13, 1), 1);
}

TEST_F(MrzEntries, ZoneReadingNeedsInitialisationAndRoomForTheTerminator) {
    const MrzPage page = Frame(passport.lines, 1200, 900);
    const CRawImage& image = page.image;
    wchar_t buffer[128];
    int capacity = 128;
    EXPECT_EQ(DetectRecogMRZ(image.m_ppRows, image.m_nWidth, image.m_nHeight, 8, buffer, &capacity), -1);

    testsupport::WriteZoneDictionary(dir + "/");
    // The C entry depends on the process-wide object, so its flag is raised directly once the
    // dictionary is in place.
    MainProcess.m_bInit = true;
    // Two lines of 44 characters with a two-character line break make 90, not counting the
    // terminator.
    const int text = 44 + 2 + 44;
    struct Case {
        int capacity, answer, written;
    };
    // A capacity of 90 is refused because the terminator needs a place of its own, and 91
    // succeeds. All three cases report 90, so a refused caller can retry with the reported number
    // plus one.
    for (const Case& c : {Case{text, 255, text}, Case{text + 1, 1, text}, Case{10, 255, text}}) {
        capacity = c.capacity;
        std::fill(std::begin(buffer), std::end(buffer), L'#');
        EXPECT_EQ(DetectRecogMRZ(image.m_ppRows, image.m_nWidth, image.m_nHeight, 8, buffer, &capacity), c.answer)
            << c.capacity;
        EXPECT_EQ(capacity, c.written) << c.capacity;
        if (c.answer == 1) {
            EXPECT_EQ(std::wstring(buffer, static_cast<size_t>(text)), testsupport::ZoneText(page.lines));
            EXPECT_EQ(buffer[text], L'\0');
        } else {
            // On refusal the buffer stays as the caller left it, with no partial text.
            EXPECT_EQ(buffer[0], L'#');
        }
    }
    EXPECT_EQ(DetectRecogMRZ(image.m_ppRows, image.m_nWidth, image.m_nHeight, 8, buffer, nullptr), 255);
    // The flag was raised on an object shared by the whole process, so it must be cleared before
    // other tests run.
    frontend::ResetMainProcess();
}

}  // namespace
}  // namespace fetest
