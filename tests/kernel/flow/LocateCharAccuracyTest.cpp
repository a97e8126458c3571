// Character locating and reading on rendered lines with known ink boxes: OCR-B zone lines,
// DejaVu Sans dates and numbers and Noto CJK names, clean, drawn tight (touching glyphs), thinned
// (broken strokes), emboldened and noised.  The figures are printed; the counts are held to what
// the locator must reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "LocateCharFixture.h"
#include "kernel/engines/KernalEngine.h"
#include "kernel/flow/LocateChar.h"
#include "kernel/preprocess/ColourSteps.h"
#include "tests/kernel/engines/GrayLibFixture.h"
#include "tests/support/GreyCharKernel.h"
#include "tools/render/GlyphRender.h"

namespace {

using namespace libRURuzuKernal;
using namespace locatechartest;

// Renders random text whose ink boxes are known, alters it by style, locates the characters and
// measures how far the found boxes lie from the ink. Render makes a sample, ItemFor derives locate
// limits from its size, and Locate compares and counts into a Tally. Two tests also install a
// small dictionary first, so that a recogniser can take part in the merging or read the located
// characters. Seeds are fixed and one generator feeds text, size and noise, so adding or
// reordering a draw changes the samples that follow.
enum class Style { Clean, Tight, Thin, Bold, Noisy };
const char* Name(Style s) {
    switch (s) {
        case Style::Clean: return "clean";
        case Style::Tight: return "tight";
        case Style::Thin: return "thin";
        case Style::Bold: return "bold";
        case Style::Noisy: return "noisy";
    }
    // Not reached for the styles listed; it gives the function a value on every path.
    return "";
}

// The rendered line carries the true ink boxes, and the size is kept because the locate limits are
// fractions of it.
struct Sample {
    std::u32string text;
    render::RenderedLine line;
    int size = 0;
};

// The locate settings a template would give such a line, in pixels of an em of `size`.
CRecogInfo ItemFor(const Sample& s, bool cjk) {
    const int n = static_cast<int>(s.text.size());
    CRecogInfo item = ItemWithBoxes({}, n);
    CLocateInfo& info = item.locateInfo;
    info.nMaxElementNum = n;
    // Ideographs are wide: two narrow halves of one (left and right radicals) join.
    info.nMinWidth = cjk ? s.size * 55 / 100 : 2;
    info.bWidth = cjk;
    // Limits are percentages in integer arithmetic. An em of 40 allows widths up to 44 for
    // ideographs and 30 otherwise, and heights from 16 to 46 or from 10 to 40.
    info.nMaxWidth = s.size * (cjk ? 110 : 75) / 100;
    info.nMinHeight = s.size * (cjk ? 40 : 25) / 100;
    info.nMaxHeight = s.size * (cjk ? 115 : 100) / 100;
    // A negative minimum lets neighbouring boxes overlap by up to 3 pixels, which tight or
    // emboldened glyphs can do.
    info.nMinSpace = -3;
    info.nMaxSpace = s.size;
    info.nMinWHRatio = 5;
    info.nMaxWHRatio = cjk ? 140 : 120;
    info.rcLocate = tagRECT{0, 0, s.line.image.m_nWidth, s.line.image.m_nHeight};
    info.vecCLocateMethod = {ComponentMethod()};
    return item;
}

void AddNoise(CRawImage& image, std::mt19937& rng, int amplitude) {
    // The range includes both ends. Each pixel takes one draw, so a noisy line advances the
    // generator by its whole area.
    std::uniform_int_distribution<int> d(-amplitude, amplitude);
    for (int y = 0; y < image.m_nHeight; ++y)
        for (int x = 0; x < image.m_nWidth; ++x)
            image.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp(image.m_ppRows[y][x] + d(rng), 0, 255));
}

// Answers false if the line can't be rendered; text and size are already stored by then.
bool Render(const render::Font& font, const std::u32string& text, int size, Style style, std::mt19937& rng,
            Sample& out) {
    render::LineOptions options;
    options.pixelSize = size;
    // Spacing shrinks with the size, 2 pixels at 24 and 4 at 40; the lower limit of 1 keeps even
    // very small text tighter than normal.
    if (style == Style::Tight) options.extraSpacing = -std::max(1, size / 10);
    if (style == Style::Thin) options.boldness = -0.6;
    if (style == Style::Bold) options.boldness = 1.2;
    out.text = text;
    out.size = size;
    if (!render::RenderLine(font, text, options, out.line)) return false;
    // Noise comes after rendering, so the ink boxes still describe the glyphs as drawn and remain
    // the truth to compare with.
    if (style == Style::Noisy) AddNoise(out.line.image, rng, 50);
    return true;
}

// Holds counts rather than percentages, so that tallies of different sizes can be summed. The
// pixel classes are nested: a box within 1 pixel is also counted within 2 and 3. Boxes are counted
// only on lines whose number of characters came out right.
struct Tally {
    int lines = 0, countRight = 0, allWithin3 = 0, boxes = 0, within1 = 0, within2 = 0, within3 = 0;
    void Print(const char* what) const {
        // Each divisor is at least 1, so a tally without lines or boxes prints 0% instead of
        // dividing by zero.
        std::printf("%-28s lines %4d  count right %6.2f%%  every box within 3 px %6.2f%%  boxes within 1 px %6.2f%%, "
                    "2 px %6.2f%%, 3 px %6.2f%%\n",
                    what, lines, 100.0 * countRight / std::max(lines, 1), 100.0 * allWithin3 / std::max(lines, 1),
                    100.0 * within1 / std::max(boxes, 1),
                    100.0 * within2 / std::max(boxes, 1), 100.0 * within3 / std::max(boxes, 1));
    }
    void Add(const Tally& t) {
        lines += t.lines;
        countRight += t.countRight;
        allWithin3 += t.allWithin3;
        boxes += t.boxes;
        within1 += t.within1;
        within2 += t.within2;
        within3 += t.within3;
    }
};

// Locates the characters of a rendered line; compares the boxes with the ink boxes (the largest
// difference of the left and right edges).
void Locate(const Sample& s, bool cjk, Tally& tally, CRecogInfo* located = nullptr) {
    CLocateChar locator;
    locator.SetFullImage(s.line.image);
    CRecogInfo item = ItemFor(s, cjk);
    // ItemFor builds a new item without kernels, so those of the caller are carried over before
    // locating.
    if (located) item.vecKernal = located->vecKernal;
    // The answer is not checked: a failure shows up as a wrong number of boxes and lowers the
    // count.
    locator.LocateChar(item, false, false);
    ++tally.lines;
    const auto& boxes = item.locateInfo.vecRect;
    // Boxes are paired by index, which makes sense only if both lists are equally long. A line
    // with a missing or extra box is therefore counted as a line but adds nothing to the box
    // figures.
    if (boxes.size() == s.line.boxes.size()) {
        ++tally.countRight;
        bool all = true;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const render::InkBox& t = s.line.boxes[i];
            // The worse of the two edges decides: ink 10..20 found as 11..17 differs by 1 and 3,
            // so it counts within 3 pixels only. Top and bottom aren't compared.
            const int64_t d = std::max(std::llabs(boxes[i].left - t.left), std::llabs(boxes[i].right - t.right));
            ++tally.boxes;
            tally.within1 += d <= 1;
            tally.within2 += d <= 2;
            tally.within3 += d <= 3;
            all = all && d <= 3;
        }
        tally.allWithin3 += all;
    }
    // Done last, since boxes refers into the item being moved away. The caller gets the whole
    // item, ready for reading.
    if (located) *located = std::move(item);
}

std::u32string RandomText(std::mt19937& rng, const std::u32string& alphabet, size_t length) {
    // Both ends are included, hence size - 1. The alphabet must not be empty, or the subtraction
    // would wrap around.
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::u32string s;
    for (size_t i = 0; i < length; ++i) s += alphabet[pick(rng)];
    return s;
}

class LocateCharAccuracy : public ::testing::Test {
protected:
    void SetUp() override {
        // All three fonts are required, even by the tests that draw with just one of them.
        if (render::OcrBFontPath().empty() || render::DejaVuSansPath().empty() || render::NotoSansCjkPath().empty())
            GTEST_SKIP() << "fonts not installed";
    }
};

const std::u32string kZone = U"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ<";
const std::u32string kDigits = U"0123456789";
// With char32_t each ideograph is one element, so the text length is the number of characters and
// serves as the expected box count.
const std::u32string kNames = U"王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤";

TEST_F(LocateCharAccuracy, RenderedLinesGiveOneBoxPerCharacter) {
    auto ocrb = render::Font::Open(render::OcrBFontPath());
    auto sans = render::Font::Open(render::DejaVuSansPath());
    auto cjk = render::Font::Open(render::NotoSansCjkPath(), render::kNotoSansCjkScFace);
    ASSERT_TRUE(ocrb && sans && cjk);
    std::mt19937 rng(20261212);
    std::uniform_int_distribution<int> sizes(24, 40);
    const Style styles[] = {Style::Clean, Style::Tight, Style::Thin, Style::Bold, Style::Noisy};
    Tally total;
    for (int family = 0; family < 3; ++family) {
        for (Style style : styles) {
            Tally t;
            // 500 lines: 40 zone, 30 date or number and 30 name lines per style.
            const int count = family == 0 ? 40 : 30;
            for (int k = 0; k < count; ++k) {
                Sample s;
                std::u32string text;
                if (family == 0) {
                    text = RandomText(rng, kZone, 44);
                } else if (family == 1) {
                    // Odd k gives a date, even k a plain number. As k is then even, k % 4 is 0 or
                    // 2 and the numbers have 9 or 11 digits.
                    if (k % 2) {
                        // One draw per statement: the operands of + have no order.
                        const std::u32string day = RandomText(rng, kDigits, 2), month = RandomText(rng, kDigits, 2);
                        text = day + U"/" + month + U"/" + RandomText(rng, kDigits, 4);
                    } else {
                        text = RandomText(rng, kDigits, 9 + k % 4);
                    }
                } else {
                    text = RandomText(rng, kNames, 2 + k % 3);
                }
                const render::Font& font = family == 0 ? *ocrb : family == 1 ? *sans : *cjk;
                // The size is drawn before Render runs, and the noise is drawn inside it, so the
                // sequence is fixed.
                ASSERT_TRUE(Render(font, text, sizes(rng), style, rng, s));
                Locate(s, family == 2, t);
            }
            const std::string what = std::string(family == 0 ? "OCR-B zone" : family == 1 ? "DejaVu dates/numbers" : "Noto CJK names") +
                                     " " + Name(style);
            t.Print(what.c_str());
            total.Add(t);
        }
    }
    total.Print("all");
    // Only the number of boxes is enforced: of 500 lines at least 490 must have it right. The
    // pixel distances are just printed.
    EXPECT_GE(total.countRight, total.lines * 98 / 100);
}

// Names with the recognition-backed merging: a small dictionary of the name characters reads
// the candidate groups, and the segmentation that reads best joins the radicals of an ideograph.
TEST_F(LocateCharAccuracy, NamesAreSegmentedByReading) {
    // Kernel state outlives a test. It is cleared here and again at the end, so this dictionary
    // neither meets an earlier one nor stays behind for the next test.
    libRURuzuKernal::ResetKernal();
    const std::string dir = graylibtest::DataDir();
    libmaker::MakeOptions options;
    options.styles = libmaker::StyleGrid({24, 32, 40}, {0.0, 0.6}, {0.0}, {0.0});
    options.prototypes = 1;
    std::vector<libmaker::CharEntry> chars;
    // Every name character goes into the dictionary, so no drawn name contains one that the
    // recogniser has no entry for.
    for (char32_t c : kNames) chars.push_back(libmaker::CharEntry{c, libmaker::kMaskChinese});
    const auto model =
        libmaker::MakeGrayLibModel({{render::NotoSansCjkPath(), render::kNotoSansCjkScFace, chars}}, options);
    graylibtest::WriteLib(model, dir, "pntQXPENPDA.lib");
    // Set after the library file has been written to the folder. The path is widened byte by byte,
    // so it has to be plain ASCII.
    CRecog::SetEngineDirectory(std::wstring(dir.begin(), dir.end()).c_str());
    auto cjk = render::Font::Open(render::NotoSansCjkPath(), render::kNotoSansCjkScFace);
    ASSERT_TRUE(cjk);
    const CKernalInfo kernel = testsupport::GreyCharKernel(7, 511, 1, 100);
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> sizes(26, 40);
    Tally all;
    for (Style style : {Style::Clean, Style::Tight, Style::Thin, Style::Bold, Style::Noisy}) {
        Tally t;
        for (int k = 0; k < 30; ++k) {
            Sample s;
            const std::u32string text = RandomText(rng, kNames, 2 + k % 3);  // before the size, on every compiler
            ASSERT_TRUE(Render(*cjk, text, sizes(rng), style, rng, s));
            CRecogInfo item;
            // Locate copies this kernel into the item it locates with, and that is what lets the
            // locator read candidate groups.
            item.vecKernal = {kernel};
            Locate(s, true, t, &item);
        }
        t.Print((std::string("Noto CJK names read ") + Name(style)).c_str());
        all.Add(t);
    }
    // The figures are for comparison with the run without reading; no minimum is demanded of them.
    all.Print("Noto CJK names read, all");
    CRecog::ResetRecogState();
    libRURuzuKernal::ResetKernal();
}

TEST_F(LocateCharAccuracy, ZoneLinesAreReadThroughTheKernel) {
    libRURuzuKernal::ResetKernal();
    const std::string dir = graylibtest::DataDir();
    graylibtest::WriteLib(graylibtest::ZoneModel(), dir, "KAVEL_ocrb.lib");
    CRecog::SetEngineDirectory(std::wstring(dir.begin(), dir.end()).c_str());
    auto ocrb = render::Font::Open(render::OcrBFontPath());
    ASSERT_TRUE(ocrb);
    const CKernalInfo kernel = testsupport::GreyCharKernel(23, -1, 0, 70);
    std::mt19937 rng(44);
    std::uniform_int_distribution<int> sizes(26, 36);
    for (Style style : {Style::Clean, Style::Noisy}) {
        int chars = 0, right = 0, lines = 0, located = 0;
        // An ordered map, so the misreadings print in the same order on each run.
        std::map<std::pair<char32_t, uint16_t>, int> confusions;  // (truth, read) -> count
        for (int k = 0; k < 30; ++k) {
            Sample s;
            const std::u32string text = RandomText(rng, kZone, 44);  // before the size, on every compiler
            ASSERT_TRUE(Render(*ocrb, text, sizes(rng), style, rng, s));
            CRecogInfo item;
            item.vecKernal = {kernel};
            // Serves only to satisfy Locate; the counts of this test are kept in the variables
            // above.
            Tally t;
            Locate(s, false, t, &item);
            ++lines;
            // Added before the check on the number of boxes, so all 44 characters of a line that
            // isn't located count as not read right.
            chars += static_cast<int>(s.text.size());
            if (item.locateInfo.vecRect.size() != s.text.size()) continue;
            ++located;
            // Reads from the item that Locate handed back, giving one result per located box; this
            // is why the box count had to match first.
            CRecog().RecogAllChar(item, true);
            for (size_t i = 0; i < s.text.size(); ++i) {
                const uint16_t read = item.vecResult[i].wCandidate[0];
                // Only the first candidate counts; a right character further down the list is a
                // misreading.
                if (read == s.text[i]) ++right;
                else ++confusions[{s.text[i], read}];
            }
        }
        std::printf("OCR-B zone %s: %d/%d lines located, %.2f%% of %d characters read right; misreadings:",
                    Name(style), located, lines, 100.0 * right / std::max(chars, 1), chars);
        for (const auto& c : confusions)
            std::printf(" %c as %c %d,", static_cast<char>(c.first.first), static_cast<char>(c.first.second), c.second);
        std::printf("%s\n", confusions.empty() ? " none" : "");
        if (style == Style::Clean) {
            EXPECT_EQ(located, lines);
            // 30 lines of 44 make 1320 characters, of which at least 1306 must be right. Noisy
            // lines are measured but not held to a limit.
            EXPECT_GE(right, chars * 99 / 100);
        }
    }
    CRecog::ResetRecogState();
    libRURuzuKernal::ResetKernal();
}

}  // namespace

namespace {

// The template's own binarisation step (type 2) prepares the line image and the characters of a
// zone line are located.
TEST(LocateCharFlow, TheTemplateStepsPrepareTheLineForTheDefaultLocator) {
    auto ocrb = render::Font::Open(render::OcrBFontPath());
    // This test doesn't use the fixture above, so it has to check for its font itself.
    if (!ocrb) GTEST_SKIP() << "fonts not installed";
    Sample s;
    std::mt19937 rng(7);
    // The size is fixed and clean lines draw no noise, so the generator is used for the text
    // alone.
    ASSERT_TRUE(Render(*ocrb, RandomText(rng, kZone, 44), 32, Style::Clean, rng, s));
    CRecogInfo item = ItemFor(s, false);
    CLocateMethod& method = item.locateInfo.vecCLocateMethod[0];
    // A step holder without a step keeps the grey line (the reading image), then the block
    // contrast binarisation.
    method.vecProcessImage.resize(1);
    method.vecProcessImage.push_back(testsupport::BinariseStep(6));
    CLocateChar locator;
    locator.SetFullImage(s.line.image);
    EXPECT_EQ(locator.LocateChar(item, false, false), 0);
    EXPECT_EQ(item.locateInfo.vecRect.size(), 44u);
    // The two work images show that both steps ran in order: one holds the black-and-white result
    // used for locating, the other still has the 8-bit grey line for reading.
    EXPECT_EQ(item.imgWork3.m_nBitCount, 1);
    EXPECT_EQ(item.imgWork2.m_nBitCount, 8);
}

}  // namespace
