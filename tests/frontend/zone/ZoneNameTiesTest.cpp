// The second look at a near tie of two name letters: when it settles the tie for the other letter;
// a letter read unsurely in a box that took in a shade's edge, read again boxed to its strokes;
// a letter read I in a box its faint foot or arms were left out of, read again boxed to them.
#include "frontend/zone/ZoneNameTies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "MrzPages.h"
#include "SampleDataZoneTest.h"
#include "MrzZones.h"
#include "cardivex/cardivex.h"
#include "frontend/Process.h"
#include "frontend/zone/ZoneParameters.h"
#include "frontend/zone/ZoneRoad.h"
#include "kernel/engines/ClassifierVarisort.h"
#include "kernel/flow/Recog.h"
#include "tools/render/GlyphRender.h"

namespace {

// A reading offering these candidates at these distances, best first.
_OCR_RESULT Reading(std::initializer_list<std::pair<char, int>> candidates) {
    _OCR_RESULT r{};
    int k = 0;
    for (const auto& [c, d] : candidates) {
        r.wCandidate[k] = static_cast<uint16_t>(c);
        r.wDistance[k] = static_cast<uint16_t>(d);
        ++k;
    }
    return r;
}

}  // namespace

// The readings of phone frames and photographs: a second look that puts the other letter first
// by a few per cent (the paper's specks darkened beside a sharp L, P or T) leaves the tie as read;
// one that puts it first by a tenth or more, or no longer offers the first letter (an M whose
// middle a blur faded), settles it.
TEST(ZoneNameTies, OnlyADecisiveSecondLookSettlesATie) {
    const struct {
        const char* what;
        _OCR_RESULT tie, again;
        bool settles;
    } cases[] = {
        {"L read U by 2 %", Reading({{'L', 345}, {'U', 357}}), Reading({{'U', 357}, {'L', 365}, {'0', 428}}), false},
        {"P read B by 4 %", Reading({{'P', 369}, {'B', 395}}), Reading({{'B', 379}, {'P', 393}, {'R', 443}}), false},
        {"T read I by 3 %", Reading({{'T', 400}, {'I', 406}}), Reading({{'I', 422}, {'T', 436}, {'0', 450}}), false},
        {"M, the V gone", Reading({{'V', 408}, {'M', 417}}), Reading({{'M', 447}, {'W', 475}, {'Y', 503}}), true},
        {"E by a tenth", Reading({{'F', 300}, {'E', 310}}), Reading({{'E', 300}, {'F', 330}}), true},
        {"the first letter kept", Reading({{'F', 300}, {'E', 310}}), Reading({{'F', 290}, {'E', 330}}), false},
        {"a third letter", Reading({{'F', 300}, {'E', 310}}), Reading({{'H', 290}, {'E', 330}}), false},
    };
    for (const auto& c : cases) EXPECT_EQ(frontend::SecondLookSettles(c.tie, c.again), c.settles) << c.what;
}

namespace {

// A passport's zone whose number's and dates' check digits and composite agree.
std::vector<std::string> AgreeingPassport() {
    const auto withCheck = [](const std::string& field) {
        return field + static_cast<char>('0' + testsupport::ReferenceDigit(field));
    };
    std::string line2 = withCheck("L807982C3") + "UTO" + withCheck("800101") + "F" + withCheck("300110") +
                        "<<<<<<<<<<<<<<0";
    line2 += static_cast<char>(
        '0' + testsupport::ReferenceDigit(line2.substr(0, 10) + line2.substr(13, 7) + line2.substr(21, 22)));
    return {"P<UTOCOGGINS<<GRACE<SOPHIA<<<<<<<<<<<<<<<<<<", line2};
}

// Zone lines read as `texts`, one unit each, every character surely (200) in its own box a pitch of
// 28 along, but at `at` (line, position): read as `c` at `distance`, its box `shift` along.
std::vector<libRURuzuKernal::COutPutResult> ReadAs(const std::vector<std::string>& texts, std::pair<size_t, size_t> at,
                                                    char c, int distance, long shift = 0) {
    std::vector<libRURuzuKernal::COutPutResult> lines;
    for (size_t l = 0; l < texts.size(); ++l) {
        libRURuzuKernal::COutPutResult line;
        std::string text = texts[l];
        libRURuzuKernal::CRecogUnit unit;
        for (size_t i = 0; i < text.size(); ++i) {
            const bool here = l == at.first && i == at.second;
            if (here) text[i] = c;
            _OCR_RESULT r = Reading({{text[i], here ? distance : 200}});
            const long left = static_cast<long>(28 * i) + (here ? shift : 0);
            r.rcChar = tagRECT{left, static_cast<long>(60 * l), left + 20, static_cast<long>(60 * l + 30)};
            unit.recogInfo.vecResult.push_back(r);
        }
        line.strResult = std::wstring(text.begin(), text.end()).c_str();
        line.vecFieldUnit.push_back(std::move(unit));
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string TextOf(const libRURuzuKernal::COutPutResult& line) {
    const std::wstring text(line.strResult.c_str());
    return std::string(text.begin(), text.end());
}

}  // namespace

// A character the reading kept read unsurely takes the other reading's character of the same glyph
// where that one is a fifth nearer, the layout prints it there and the check digits agree at least
// as often (more often where one covers the place): an M of the names read H at 500, M at 350 by
// the other levelling.  Not a character read surely; not a fifth nearer; another glyph's (its box
// a third of the pitch off); a digit in the names; a covered place where the checks agree no more
// often; nor a line the other reads with another number of characters.
TEST(ZoneNameTies, AReadingNotKeptSettlesTheUnsureCharactersOfTheOneKept) {
    const std::vector<std::string> printed = AgreeingPassport();
    const std::pair<size_t, size_t> name{0, 6}, number{1, 3}, birth{1, 16};
    std::vector<std::string> numberRead = printed;
    numberRead[1][3] = 'Z';  // the 7 of the number read Z: its check digit and the composite fail
    std::vector<std::string> shorter = printed;
    shorter[0].pop_back();
    const struct {
        const char* what;
        std::vector<std::string> keptTexts, otherTexts;
        std::pair<size_t, size_t> at;
        char kept;
        int keptDistance;
        char other;
        int otherDistance;
        long shift;
        bool settles;
    } cases[] = {
        {"an M of the names read H", printed, printed, name, 'H', 500, 'M', 350, 0, true},
        {"the H read surely", printed, printed, name, 'H', 390, 'M', 250, 0, false},
        {"the M not a fifth nearer", printed, printed, name, 'H', 500, 'M', 410, 0, false},
        {"the M another glyph's", printed, printed, name, 'H', 500, 'M', 350, 10, false},
        {"a digit in the names", printed, printed, name, 'H', 500, '4', 350, 0, false},
        {"a 7 of the number read Z", numberRead, printed, number, 'Z', 480, '7', 300, 0, true},
        {"a date's digit that makes it fail", printed, printed, birth, '0', 480, '6', 300, 0, false},
        {"the other's line a character short", printed, shorter, name, 'H', 500, 'M', 350, 0, false},
    };
    for (const auto& c : cases) {
        auto kept = ReadAs(c.keptTexts, c.at, c.kept, c.keptDistance);
        const auto other = ReadAs(c.otherTexts, c.at, c.other, c.otherDistance, c.shift);
        const auto changed = frontend::SettleUnsureByOtherReading(kept, other, 2);
        std::string want = c.keptTexts[c.at.first];
        want[c.at.second] = c.settles ? c.other : c.kept;
        EXPECT_EQ(TextOf(kept[c.at.first]), want) << c.what;
        EXPECT_EQ(changed.size(), c.settles ? 1u : 0u) << c.what;
        if (c.settles) {
            EXPECT_EQ(kept[c.at.first].vecFieldUnit[0].recogInfo.vecResult[c.at.second].wDistance[0], c.otherDistance)
                << c.what;
        }
    }
}

namespace {

// A shade's edge falling smoothly across columns x0 .. x1 - 1 of an 8-bit image (every row):
// each pixel's grey scaled from `darkest` of itself at x0 up to itself at x1.
void ShadeEdge(CRawImage& image, int64_t x0, int64_t x1, double darkest) {
    for (int64_t y = 0; y < image.m_nHeight; ++y)
        for (int64_t x = std::max<int64_t>(0, x0); x < std::min<int64_t>(x1, image.m_nWidth); ++x) {
            const double scale = darkest + (1 - darkest) * static_cast<double>(x - x0) / static_cast<double>(x1 - x0);
            uint8_t& v = image.m_ppRows[y][x];
            v = static_cast<uint8_t>(v * scale);
        }
}

// The same edge falling across rows y0 .. y1 - 1 (every column), darkest at y0.
void ShadeEdgeAcross(CRawImage& image, int64_t y0, int64_t y1, double darkest) {
    for (int64_t y = std::max<int64_t>(0, y0); y < std::min<int64_t>(y1, image.m_nHeight); ++y)
        for (int64_t x = 0; x < image.m_nWidth; ++x) {
            const double scale = darkest + (1 - darkest) * static_cast<double>(y - y0) / static_cast<double>(y1 - y0);
            uint8_t& v = image.m_ppRows[y][x];
            v = static_cast<uint8_t>(v * scale);
        }
}

}  // namespace

// A glyph's box brought in to its strokes: a box widened over a shade's smooth edge (at the
// image's edge or not) and over plain paper comes back to the glyph's ink, sharp or blurred; a
// box round the ink alone stays; an image of no ink or not of 8 bits leaves the box as it was.
TEST(ZoneNameTies, StrokeBoxLeavesOutAShadesEdgeAndPaper) {
    const std::unique_ptr<render::Font> font = render::Font::Open(render::OcrBFontPath());
    if (!font) GTEST_SKIP() << "OCR-B face not installed";
    render::LineOptions options;
    options.pixelSize = 40;
    options.margin = 12;
    for (const char* text : {"C27", "W27", "L<<"})
        for (const double sigma : {0.0, 1.2}) {
            render::RenderedLine line;
            ASSERT_TRUE(render::RenderLine(*font, render::FromUtf8(text), options, line));
            const render::InkBox& ink = line.boxes.front();
            const int64_t pitch = line.boxes[1].left - ink.left;
            ShadeEdge(line.image, 0, ink.left - 1, 0.45);
            if (sigma > 0) testsupport::GaussianBlur(line.image, sigma, sigma);
            const tagRECT glyph{ink.left, ink.top, ink.right, ink.bottom};
            for (const tagRECT& box : {tagRECT{0, ink.top, ink.right + 3, ink.bottom}, tagRECT{ink.left - 6, ink.top, ink.right, ink.bottom},
                                       glyph}) {
                const tagRECT strokes = frontend::StrokeBox(line.image, box, pitch);
                EXPECT_NEAR(strokes.left, ink.left, sigma > 0 ? 2 : 1) << text << " blur " << sigma << " from " << box.left;
                EXPECT_NEAR(strokes.right, ink.right, sigma > 0 ? 2 : 1) << text << " blur " << sigma << " to " << box.right;
                EXPECT_EQ(strokes.top, box.top);
                EXPECT_EQ(strokes.bottom, box.bottom);
            }
        }
    CRawImage blank, colour;
    ASSERT_TRUE(blank.Init(60, 40, 8, 300));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) blank.m_ppRows[y][x] = 200;
    ASSERT_TRUE(colour.Init(60, 40, 24, 300));
    const tagRECT box{5, 5, 40, 35};
    for (const CRawImage* image : {&blank, &colour}) {
        const tagRECT same = frontend::StrokeBox(*image, box, 28);
        EXPECT_EQ(same.left, box.left);
        EXPECT_EQ(same.right, box.right);
    }
}

// A glyph's box brought in at its top and foot: a box taken up over a shade's smooth edge above
// the glyph, or down over plain paper, comes back to the glyph's rows, sharp or blurred, its
// columns as they were; a box round the ink alone stays.
TEST(ZoneNameTies, StrokeRowsLeavesOutAShadesEdgeAcrossTheBox) {
    const std::unique_ptr<render::Font> font = render::Font::Open(render::OcrBFontPath());
    if (!font) GTEST_SKIP() << "OCR-B face not installed";
    render::LineOptions options;
    options.pixelSize = 40;
    options.margin = 24;
    for (const char* text : {"<27", "C27"})
        for (const double sigma : {0.0, 1.2}) {
            render::RenderedLine line;
            ASSERT_TRUE(render::RenderLine(*font, render::FromUtf8(text), options, line));
            const render::InkBox& ink = line.boxes.front();
            const int64_t pitch = line.boxes[1].left - ink.left;
            ShadeEdgeAcross(line.image, 0, ink.top - 1, 0.45);
            if (sigma > 0) testsupport::GaussianBlur(line.image, sigma, sigma);
            const tagRECT glyph{ink.left, ink.top, ink.right, ink.bottom};
            for (const tagRECT& box : {tagRECT{ink.left, 0, ink.right, ink.bottom}, tagRECT{ink.left, ink.top - 8, ink.right, ink.bottom},
                                       tagRECT{ink.left, ink.top, ink.right, ink.bottom + 8}, glyph}) {
                const tagRECT strokes = frontend::StrokeRows(line.image, box, pitch);
                EXPECT_NEAR(strokes.top, ink.top, sigma > 0 ? 2 : 1) << text << " blur " << sigma << " from " << box.top;
                EXPECT_NEAR(strokes.bottom, ink.bottom, sigma > 0 ? 2 : 1) << text << " blur " << sigma << " to " << box.bottom;
                EXPECT_EQ(strokes.left, box.left);
                EXPECT_EQ(strokes.right, box.right);
            }
        }
}

// The front end opened on the sample data directory (its zone templates and recogniser).
using ZoneNameTiesReadings = SampleDataZoneTest;

namespace {

// A clean passport page of `lines` (random draws from `seed`) loaded and its zone read, the
// reading left in MainProcess's working template.
testing::AssertionResult ReadCleanPassportPage(const std::vector<std::string>& lines, unsigned seed) {
    std::mt19937 random(seed);
    const testsupport::MrzPage page = testsupport::MakeMrzPage(random, 3, lines, testsupport::CleanPageOptions());
    if (page.image.IsEmpty()) return testing::AssertionFailure() << "no page rendered";
    MainProcess.ResetImageData(0);
    if (MainProcess.LoadImageData(page.image.m_pBits, page.image.m_nWidth, page.image.m_nHeight, 8, 1, 300, 300, 0) != 0)
        return testing::AssertionFailure() << "the page did not load";
    const int read = MainProcess.RecogMRZEx();
    if (read != frontend::kTwoLinesOf44.templateID) return testing::AssertionFailure() << "the zone read as " << read;
    return testing::AssertionSuccess();
}

}  // namespace

// A passport zone whose number opens with a C, read from a clean page; then the number's first
// glyph as a phone frame's cut gave it: a shade's edge falling across the cut's start, taken into
// the glyph's box.  Read in that box the C is read unsurely as another letter; read again boxed to
// its strokes it comes back, where the check digits agree as often.  A clean reading, whose
// letters are read surely, is left as it was.
TEST_F(ZoneNameTiesReadings, ALetterReadUnsurelyInABoxTakingInAShadeIsReadAgainBoxedToItsStrokes) {
    const std::string number = "CK4217305", birth = "740812", expiry = "320415", personal = "ZE184226B<<<<<";
    auto digit = [](const std::string& field) { return std::to_string(testsupport::ReferenceDigit(field)); };
    const std::string line2 = number + digit(number) + "UTO" + birth + digit(birth) + "F" + expiry + digit(expiry) +
                              personal + digit(personal);
    const std::string composite = line2.substr(0, 10) + line2.substr(13, 7) + line2.substr(21, 22);
    const std::vector<std::string> lines = {"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<", line2 + digit(composite)};
    ASSERT_TRUE(ReadCleanPassportPage(lines, 3));
    std::vector<libRURuzuKernal::COutPutResult> read = MainProcess.m_workTemplate.vecOutPutResult;
    ASSERT_GE(read.size(), 2u);
    ASSERT_EQ(std::wstring(read[1].strResult.c_str()), testsupport::ZoneText({lines[1]}));
    EXPECT_TRUE(frontend::SettleUnsureLetters(read, 2).empty());

    // The shade's edge over the paper before the C and into its left side, the C's box taking it
    // in, read there.
    libRURuzuKernal::CRecogInfo& item = read[1].vecFieldUnit.front().recogInfo;
    ASSERT_FALSE(item.vecResult.empty());
    tagRECT& box = item.locateInfo.vecRect.front();
    const tagRECT glyph = box;
    int index = 0, kernel = item.vecKernalIndex.empty() ? 0 : item.vecKernalIndex.front().nKernal;
    _OCR_RESULT shaded{};
    libRURuzuKernal::CRecog recog;
    ShadeEdge(item.imgWork2, 0, glyph.left + 3, 0.3);
    box.left = 0;
    ASSERT_EQ(recog.RecogChar(item, index, kernel, shaded), 0);
    ASSERT_NE(shaded.wCandidate[0], 'C') << "the shade's edge leaves the C read as it is";
    ASSERT_GT(shaded.wDistance[0], frontend::kZoneRoad.unsureGlyph);
    item.vecResult.front() = shaded;
    read[1].strResult[0] = static_cast<wchar_t>(shaded.wCandidate[0]);

    const std::vector<std::pair<size_t, size_t>> changed = frontend::SettleUnsureLetters(read, 2);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed.front(), std::make_pair(size_t{1}, size_t{0}));
    EXPECT_EQ(std::wstring(read[1].strResult.c_str()), testsupport::ZoneText({lines[1]}));
    EXPECT_EQ(item.vecResult.front().wCandidate[0], 'C');
    EXPECT_LE(5 * item.vecResult.front().wDistance[0], 4 * shaded.wDistance[0]);
    // The box read stays as the reading found it.
    EXPECT_EQ(item.locateInfo.vecRect.front().left, box.left);
}

// A passport zone whose names hold two L's and two I's, read from a clean page: its I's, boxed
// narrow, have their bars within their boxes and stay.  Then the L's boxed to their stems alone,
// as a cut gives them where a blur faded an L's foot below its cut level: read there each is an I;
// read again boxed to the strokes beside the stem they come back.
TEST_F(ZoneNameTiesReadings, ALetterReadIInABoxItsBarsWereLeftOutOfIsReadAgainBoxedToThem) {
    const std::string names = "P<UTOLITT<<ILSE";
    const std::vector<std::string> lines = {names + std::string(44 - names.size(), '<'),
                                            "L898902C36UTO7408122F1204159ZE184226B<<<<<10"};
    ASSERT_TRUE(ReadCleanPassportPage(lines, 5));
    libRURuzuKernal::COutPutResult read = MainProcess.m_workTemplate.vecOutPutResult.at(0);
    ASSERT_EQ(std::wstring(read.strResult.c_str()), testsupport::ZoneText({lines[0]}));
    EXPECT_TRUE(frontend::SettleNarrowLetters(read, 5).empty()) << "a clean reading's I's stay";

    // The item and index of the character at a place of the line.
    auto glyphAt = [&read](size_t place) {
        for (libRURuzuKernal::CRecogUnit& unit : read.vecFieldUnit) {
            libRURuzuKernal::CRecogInfo& item = unit.recogInfo;
            if (place < item.vecResult.size()) return std::make_pair(&item, place);
            place -= item.vecResult.size();
        }
        return std::make_pair(static_cast<libRURuzuKernal::CRecogInfo*>(nullptr), size_t{0});
    };
    libRURuzuKernal::CRecog recog;
    const struct {
        size_t place;
        double from, to;  // the stem's share of the glyph's box
    } stems[] = {{5, 0.0, 0.3}, {12, 0.0, 0.35}};
    for (const auto& stem : stems) {
        auto [item, j] = glyphAt(stem.place);
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(item->locateInfo.vecRect.size(), item->vecResult.size());
        tagRECT& box = item->locateInfo.vecRect[j];
        const int64_t width = box.right - box.left;
        box.left += static_cast<int64_t>(stem.from * static_cast<double>(width));
        box.right = box.left + static_cast<int64_t>((stem.to - stem.from) * static_cast<double>(width)) + 1;
        int index = static_cast<int>(j), kernel = item->vecKernalIndex.size() > j ? item->vecKernalIndex[j].nKernal : 0;
        _OCR_RESULT narrow{};
        ASSERT_EQ(recog.RecogChar(*item, index, kernel, narrow), 0);
        ASSERT_EQ(narrow.wCandidate[0], 'I') << "the stem of " << lines[0][stem.place] << " alone";
        narrow.rcChar = item->vecResult[j].rcChar;
        item->vecResult[j] = narrow;
        read.strResult[stem.place] = L'I';
    }
    const std::vector<size_t> changed = frontend::SettleNarrowLetters(read, 5);
    EXPECT_EQ(changed, (std::vector<size_t>{5, 12}));
    EXPECT_EQ(std::wstring(read.strResult.c_str()), testsupport::ZoneText({lines[0]}));
}

// The same passport zone, a filler of its names as a phone frame's cut gave one: a shade's edge
// falling over its foot and the rows under it, taken into its box.  Read in that box the filler is
// read unsurely as an S; read again boxed to its strokes' rows it is a filler again.  Boxed so, a
// letter is not taken: its faint top or foot left out reads as another letter.
TEST_F(ZoneNameTiesReadings, AFillerReadAsALetterInABoxTakingInAShadeUnderItIsReadAgainBoxedToItsRows) {
    const std::vector<std::string> lines = {"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<",
                                            "L898902C36UTO7408122F1204159ZE184226B<<<<<10"};
    ASSERT_TRUE(ReadCleanPassportPage(lines, 3));
    std::vector<libRURuzuKernal::COutPutResult> read = MainProcess.m_workTemplate.vecOutPutResult;
    ASSERT_GE(read.size(), 2u);
    ASSERT_EQ(std::wstring(read[0].strResult.c_str()), testsupport::ZoneText({lines[0]}));
    EXPECT_TRUE(frontend::SettleUnsureLetters(read, 2).empty()) << "a clean reading stays";

    libRURuzuKernal::CRecogInfo& item = read[0].vecFieldUnit.front().recogInfo;
    constexpr size_t kPlace = 27;
    ASSERT_GT(item.vecResult.size(), kPlace);
    ASSERT_EQ(item.locateInfo.vecRect.size(), item.vecResult.size());
    tagRECT& box = item.locateInfo.vecRect[kPlace];
    const tagRECT glyph = box;
    CRawImage& grey = item.imgWork2;
    const int64_t from = glyph.bottom - 6, last = grey.m_nHeight - 1;
    ASSERT_GT(last, glyph.bottom);
    // The edge darkest at the item's last row, fading to nothing 6 rows over the filler's foot.
    for (int64_t y = from; y <= last; ++y)
        for (int64_t x = 0; x < grey.m_nWidth; ++x) {
            const double scale = 0.3 + 0.7 * static_cast<double>(last - y) / static_cast<double>(last - from);
            grey.m_ppRows[y][x] = static_cast<uint8_t>(grey.m_ppRows[y][x] * scale);
        }
    box.bottom = last + 1;
    int index = static_cast<int>(kPlace), kernel = item.vecKernalIndex.size() > kPlace ? item.vecKernalIndex[kPlace].nKernal : 0;
    _OCR_RESULT shaded{};
    libRURuzuKernal::CRecog recog;
    ASSERT_EQ(recog.RecogChar(item, index, kernel, shaded), 0);
    ASSERT_EQ(shaded.wCandidate[0], 'S') << "the shade's edge leaves the filler read as it is";
    ASSERT_GT(shaded.wDistance[0], frontend::kZoneRoad.unsureGlyph);
    shaded.rcChar = item.vecResult[kPlace].rcChar;
    item.vecResult[kPlace] = shaded;
    read[0].strResult[kPlace] = L'S';

    const std::vector<std::pair<size_t, size_t>> changed = frontend::SettleUnsureLetters(read, 2);
    EXPECT_EQ(changed, (std::vector<std::pair<size_t, size_t>>{{0, kPlace}}));
    EXPECT_EQ(std::wstring(read[0].strResult.c_str()), testsupport::ZoneText({lines[0]}));
    EXPECT_EQ(item.vecResult[kPlace].wCandidate[0], '<');
    EXPECT_LE(5 * item.vecResult[kPlace].wDistance[0], 4 * shaded.wDistance[0]);
    EXPECT_EQ(item.locateInfo.vecRect[kPlace].bottom, last + 1) << "the box read stays as the reading found it";
}

namespace {

// An item's grey and one-bit images given `rows` more rows of paper above and below (the paper's
// grey taken from the grey's first row), its boxes moved with them: room for print over and under
// the line.
void GiveRoom(libRURuzuKernal::CRecogInfo& item, int rows) {
    CRawImage& grey = item.imgWork2;
    CRawImage& binary = item.imgWork3;
    CRawImage tallGrey, tallBinary;
    ASSERT_EQ(tallGrey.Init(grey.m_nWidth, grey.m_nHeight + 2 * rows, 8, 300), 1);
    ASSERT_EQ(tallBinary.Init(binary.m_nWidth, binary.m_nHeight + 2 * rows, 1, 300), 1);
    tallGrey.m_nLightType = grey.m_nLightType;
    tallBinary.m_nLightType = binary.m_nLightType;
    for (int y = 0; y < tallGrey.m_nHeight; ++y) {
        const int from = std::clamp(y - rows, 0, grey.m_nHeight - 1);
        for (int x = 0; x < grey.m_nWidth; ++x)
            tallGrey.m_ppRows[y][x] = y - rows == from ? grey.m_ppRows[from][x] : grey.m_ppRows[0][x];
    }
    for (int y = 0; y < binary.m_nHeight; ++y)
        for (int x = 0; x < (binary.m_nWidth + 7) / 8; ++x) tallBinary.m_ppRows[y + rows][x] = binary.m_ppRows[y][x];
    grey = std::move(tallGrey);
    binary = std::move(tallBinary);
    for (tagRECT& box : item.locateInfo.vecRect) {
        box.top += rows;
        box.bottom += rows;
    }
}

// The zone of a clean passport page of `lines` read (ReadCleanPassportPage, seed 3) into `read`,
// its line `line` read as printed; item: that line's item, holding `place`, its boxes one for one
// with its characters and its one-bit image.
void ReadLineItem(const std::vector<std::string>& lines, size_t line, size_t place,
                  std::vector<libRURuzuKernal::COutPutResult>& read, libRURuzuKernal::CRecogInfo*& item) {
    ASSERT_TRUE(ReadCleanPassportPage(lines, 3));
    read = MainProcess.m_workTemplate.vecOutPutResult;
    ASSERT_GE(read.size(), 2u);
    ASSERT_EQ(std::wstring(read[line].strResult.c_str()), testsupport::ZoneText({lines[line]}));
    item = &read[line].vecFieldUnit.front().recogInfo;
    ASSERT_GT(item->vecResult.size(), place);
    ASSERT_EQ(item->locateInfo.vecRect.size(), item->vecResult.size());
    ASSERT_EQ(item->imgWork3.m_nBitCount, 1);
}

// Glyph `place` of `item` read again as its box and images now stand, by the kernel that read it:
// the reading takes the first one's place (its character box kept) and the line's text takes it.
void ReadAgainInPlace(libRURuzuKernal::CRecogInfo& item, size_t place, libRURuzuKernal::COutPutResult& line) {
    int index = static_cast<int>(place);
    int kernel = item.vecKernalIndex.size() > place ? item.vecKernalIndex[place].nKernal : 0;
    _OCR_RESULT again{};
    libRURuzuKernal::CRecog recog;
    ASSERT_EQ(recog.RecogChar(item, index, kernel, again), 0);
    again.rcChar = item.vecResult[place].rcChar;
    item.vecResult[place] = again;
    line.strResult[place] = static_cast<wchar_t>(again.wCandidate[0]);
}

}  // namespace

// The same passport zone, glyphs as a card's cut gives them with other print touching them: a
// stroke of lettering over a glyph's top (or under its foot), joined to it in the one-bit image and
// taken into its box.  Read in that box the glyph is read unsurely as another character; read
// again kept to the line's glyph rows it comes back, a letter of the names, a digit of a date and
// of the number alike.  The box read stays as the reading found it.
TEST_F(ZoneNameTiesReadings, AGlyphReadUnsurelyInABoxTakingInPrintTouchingItIsReadAgainInTheLinesRows) {
    const std::vector<std::string> lines = {"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<",
                                            "L898902C36UTO7408122F1204159ZE184226B<<<<<10"};
    struct Case {
        size_t line, place;
        bool over;  // the print over the glyph's top, else under its foot
    };
    const Case cases[] = {{0, 6, true}, {0, 20, false}, {1, 14, true}, {1, 3, false}};
    for (const Case& c : cases) {
        std::vector<libRURuzuKernal::COutPutResult> read;
        libRURuzuKernal::CRecogInfo* line = nullptr;
        ASSERT_NO_FATAL_FAILURE(ReadLineItem(lines, c.line, c.place, read, line));
        libRURuzuKernal::CRecogInfo& item = *line;
        ASSERT_EQ(item.imgWork3.m_nWidth, item.imgWork2.m_nWidth);
        GiveRoom(item, 20);
        tagRECT& box = item.locateInfo.vecRect[c.place];
        // The glyph's ink rows in the one-bit image (its box keeps a margin under them).
        tagRECT glyph = box;
        auto inkRow = [&](int64_t y) {
            for (int64_t x = box.left; x < box.right; ++x)
                if (item.imgWork3.m_ppRows[y][x >> 3] & (0x80 >> (x & 7))) return true;
            return false;
        };
        while (glyph.top + 1 < glyph.bottom && !inkRow(glyph.top)) ++glyph.top;
        while (glyph.bottom - 1 > glyph.top && !inkRow(glyph.bottom - 1)) --glyph.bottom;
        // A bar of ink half the glyph's height tall, a little wider than the glyph, meeting it.
        const int64_t height = glyph.bottom - glyph.top, half = height / 2;
        const int64_t top = c.over ? std::max<int64_t>(0, glyph.top - half) : glyph.bottom - 1;
        const int64_t bottom = c.over ? glyph.top + 1 : std::min<int64_t>(item.imgWork2.m_nHeight, glyph.bottom + half);
        ASSERT_GT(bottom - top, height / 3) << "the line's image leaves room for the print";
        for (int64_t y = top; y < bottom; ++y)
            for (int64_t x = std::max<int64_t>(0, glyph.left - 2); x < std::min<int64_t>(item.imgWork2.m_nWidth, glyph.right + 2); ++x) {
                item.imgWork2.m_ppRows[y][x] = 40;
                item.imgWork3.m_ppRows[y][x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            }
        box.top = std::min(box.top, top);
        box.bottom = std::max(box.bottom, bottom);
        ASSERT_NO_FATAL_FAILURE(ReadAgainInPlace(item, c.place, read[c.line]));
        const char printed = lines[c.line][c.place];
        const _OCR_RESULT& touched = item.vecResult[c.place];
        ASSERT_NE(touched.wCandidate[0], printed) << "the print leaves " << printed << " read as it is";
        ASSERT_GT(touched.wDistance[0], frontend::kZoneRoad.unsureGlyph);

        const std::vector<std::pair<size_t, size_t>> changed = frontend::SettleUnsureLetters(read, 2);
        EXPECT_EQ(changed, (std::vector<std::pair<size_t, size_t>>{{c.line, c.place}})) << printed;
        EXPECT_EQ(std::wstring(read[c.line].strResult.c_str()), testsupport::ZoneText({lines[c.line]}));
        EXPECT_EQ(item.vecResult[c.place].wCandidate[0], printed);
        EXPECT_EQ(item.locateInfo.vecRect[c.place].top, box.top) << "the box read stays as the reading found it";
    }
}

// The same passport zone, glyphs as a cut gives them where part of a glyph was printed faint (a
// J's stem, an N's or a 7's foot): the one-bit image holds the rest alone, and the glyph's box
// stands short of the line's glyphs.  Read in that box the glyph is another character; read again
// over the line's rows it comes back.  An O of the names so cut reads a 0 over the line's rows,
// which the names do not print: it stays as read.  The box read stays as the reading found it.
TEST_F(ZoneNameTiesReadings, AGlyphBoxedShortWherePartOfItIsFaintIsReadAgainOverTheLinesRows) {
    const std::vector<std::string> lines = {"P<UTOJOHANSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<",
                                            "L898902C36UTO7408122F1204159ZE184226B<<<<<10"};
    struct Case {
        size_t line, place;
        bool top;        // the glyph's upper half printed faint, else its lower half
        bool comesBack;  // the printed character is read again
    };
    const Case cases[] = {{0, 5, true, true}, {0, 9, false, true}, {1, 13, false, true}, {0, 6, true, false}};
    for (const Case& c : cases) {
        std::vector<libRURuzuKernal::COutPutResult> read;
        libRURuzuKernal::CRecogInfo* line = nullptr;
        ASSERT_NO_FATAL_FAILURE(ReadLineItem(lines, c.line, c.place, read, line));
        libRURuzuKernal::CRecogInfo& item = *line;
        tagRECT& box = item.locateInfo.vecRect[c.place];
        const tagRECT glyph = box;
        auto inkRow = [&](int64_t y) {
            for (int64_t x = glyph.left; x < glyph.right; ++x)
                if (item.imgWork3.m_ppRows[y][x >> 3] & (0x80 >> (x & 7))) return true;
            return false;
        };
        int64_t inkTop = glyph.top, inkBottom = glyph.bottom;
        while (inkTop + 1 < inkBottom && !inkRow(inkTop)) ++inkTop;
        while (inkBottom - 1 > inkTop && !inkRow(inkBottom - 1)) --inkBottom;
        // Half the glyph's rows printed faint: two fifths of their darkness left in the grey, none
        // in the one-bit image; the box holds the rest.
        const int64_t half = (inkBottom - inkTop) / 2;
        const int64_t from = c.top ? inkTop : inkBottom - half, to = c.top ? inkTop + half : inkBottom;
        const int paper = item.imgWork2.m_ppRows[0][glyph.left];
        for (int64_t y = from; y < to; ++y)
            for (int64_t x = glyph.left; x < glyph.right; ++x) {
                uint8_t& v = item.imgWork2.m_ppRows[y][x];
                v = static_cast<uint8_t>(paper - 2 * (paper - std::min<int>(paper, v)) / 5);
                item.imgWork3.m_ppRows[y][x >> 3] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
            }
        if (c.top) box.top = to - 1;
        else box.bottom = from + 1;
        ASSERT_NO_FATAL_FAILURE(ReadAgainInPlace(item, c.place, read[c.line]));
        const char printed = lines[c.line][c.place];
        const _OCR_RESULT cut = item.vecResult[c.place];
        ASSERT_NE(cut.wCandidate[0], printed) << "the faint half leaves " << printed << " read as it is";
        const tagRECT boxRead = box;

        const std::vector<std::pair<size_t, size_t>> changed = frontend::SettleUnsureLetters(read, 2);
        if (c.comesBack) {
            EXPECT_EQ(changed, (std::vector<std::pair<size_t, size_t>>{{c.line, c.place}})) << printed;
            EXPECT_EQ(std::wstring(read[c.line].strResult.c_str()), testsupport::ZoneText({lines[c.line]}));
            EXPECT_EQ(item.vecResult[c.place].wCandidate[0], printed);
        } else {
            EXPECT_TRUE(changed.empty()) << printed;
            EXPECT_EQ(item.vecResult[c.place].wCandidate[0], cut.wCandidate[0]) << printed;
        }
        EXPECT_EQ(box.top, boxRead.top) << "the box read stays as the reading found it";
        EXPECT_EQ(box.bottom, boxRead.bottom);
    }
}

// The same passport zone, the number's 0 as a phone frame gives it under a shadow's edge falling
// sharply across its middle: read in its grey the 0 is a Q, unsurely, the number's check digit
// failing.  Read again on the line's ink alone (each pixel's darkness below the paper beside it,
// the shadow's edge weighing nothing) it is the 0 again, and the check digit agrees.
TEST_F(ZoneNameTiesReadings, AGlyphReadUnsurelyUnderAShadowsEdgeIsReadAgainOnItsInkAlone) {
    const std::vector<std::string> lines = {"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<",
                                            "L898902C36UTO7408122F1204159ZE184226B<<<<<10"};
    constexpr size_t kPlace = 5;
    for (const double darkest : {0.25, 0.35}) {
        std::vector<libRURuzuKernal::COutPutResult> read;
        libRURuzuKernal::CRecogInfo* line = nullptr;
        ASSERT_NO_FATAL_FAILURE(ReadLineItem(lines, 1, kPlace, read, line));
        libRURuzuKernal::CRecogInfo& item = *line;
        const tagRECT box = item.locateInfo.vecRect[kPlace];
        const int64_t middle = (box.left + box.right) / 2;
        ShadeEdge(item.imgWork2, middle, middle + 2 * (box.right - box.left), darkest);
        ASSERT_NO_FATAL_FAILURE(ReadAgainInPlace(item, kPlace, read[1]));
        const _OCR_RESULT shaded = item.vecResult[kPlace];
        ASSERT_EQ(shaded.wCandidate[0], 'Q') << "the shadow's edge leaves the 0 read as it is";
        ASSERT_GT(shaded.wDistance[0], frontend::kZoneRoad.unsureGlyph);

        const std::vector<std::pair<size_t, size_t>> changed = frontend::SettleUnsureLetters(read, 2);
        EXPECT_EQ(changed, (std::vector<std::pair<size_t, size_t>>{{1, kPlace}})) << darkest;
        EXPECT_EQ(std::wstring(read[1].strResult.c_str()), testsupport::ZoneText({lines[1]}));
        EXPECT_EQ(item.vecResult[kPlace].wCandidate[0], '0');
        EXPECT_EQ(item.vecResult[kPlace].rcChar.left, shaded.rcChar.left);
        EXPECT_EQ(item.locateInfo.vecRect[kPlace].left, box.left) << "the box read stays as the reading found it";
    }
}
