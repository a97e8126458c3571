// Character and region reading: the hyphen decision, pattern correction, kernel choice per
// character and whole-line readings through scripted engines in the kernel's slots.
#include <gtest/gtest.h>

#include "FlowFixture.h"
#include "LocateCharFixture.h"
#include "kernel/flow/Recog.h"

namespace {

using namespace libRURuzuKernal;
using namespace locatechartest;

// Results of the given codes, widths and pitch 40.
std::vector<_OCR_RESULT> Chars(const std::vector<std::pair<uint16_t, int>>& codes) {
    // Each character starts at 40 times its index, so the widths set only the gaps. With r
    // value-initialised, all further candidates and distances are 0.
    std::vector<_OCR_RESULT> out;
    int64_t x = 0;
    for (const auto& [code, width] : codes) {
        _OCR_RESULT r{};
        r.rcChar = {x, 0, x + width, 30};
        r.wCandidate[0] = code;
        out.push_back(r);
        x += 40;
    }
    return out;
}

// Each case holds three characters and checks the one at index at. Both the code of a hyphen and
// that of the ideograph are fed in, because the decision rests on the width compared with the
// neighbours and not on which of the two was read. With '4' and '5' 10 wide, for example, a third
// character 30 wide stays 0x4E00, while one 11 wide becomes '-'.
TEST(RecogSpecialChar, HyphenAgainstTheIdeographForOne) {
    CRecog recog;
    CRecogInfo item;
    // The pattern is the same for all the cases, so only the characters and their widths can
    // change the outcome.
    item.charOrder = L"\\S+-\\D+";
    struct Case {
        std::vector<std::pair<uint16_t, int>> chars;
        size_t at;
        uint16_t expected;
    } cases[] = {
        {{{'1', 12}, {0x4E00, 30}, {'2', 12}}, 1, '-'},                      // between narrow characters
        {{{0x4E00, 28}, {0x4E8C, 30}, {'3', 12}}, 0, 0x4E00},                // first, as wide as the wide ones
        {{{'-', 13}, {0x4E8C, 30}, {'3', 12}}, 0, '-'},                      // first, as narrow as the narrow ones
        {{{'4', 10}, {'5', 10}, {0x4E00, 30}}, 2, 0x4E00},                   // only narrow ones, far wider
        {{{'4', 10}, {'5', 10}, {0x4E00, 11}}, 2, '-'},                      // only narrow ones, as wide
        {{{0x4E8C, 30}, {0x4E09, 30}, {'-', 10}}, 2, '-'},                   // only wide ones, far narrower
        {{{0x4E8C, 30}, {0x4E09, 30}, {'-', 29}}, 2, 0x4E00},                // only wide ones, as wide
    };
    for (const Case& c : cases) {
        // The decision is written into wCandidate[0] in place, so every case needs a newly built
        // list.
        item.vecResult = Chars(c.chars);
        recog.ConFirmSpecialChar(item);
        EXPECT_EQ(item.vecResult[c.at].wCandidate[0], c.expected) << c.at;
    }
    // Without "\S", or with "-" only as "-1", nothing changes.
    for (const wchar_t* pattern : {L"\\D-\\D", L"\\S-1"}) {
        item.charOrder = pattern;
        // These are the characters of the first case above, where the middle one became '-'. Only
        // the pattern differs now, so the pattern alone must hold the change back.
        item.vecResult = Chars({{'1', 12}, {0x4E00, 30}, {'2', 12}});
        recog.ConFirmSpecialChar(item);
        EXPECT_EQ(item.vecResult[1].wCandidate[0], 0x4E00) << std::wstring(pattern).size();
    }
}

// The pattern is applied position by position: 'A' already fits, 'X' gives way to the literal B,
// and the third place needs a digit, which is looked for among that character's own candidates.
TEST(RecogPattern, TheOnlyAllowedCharacterOrAFittingCandidateIsWritten) {
    CRecog recog;
    CRecogInfo item;
    item.bMatchRegExp = true;
    item.charOrder = L"AB\\D";
    item.vecResult = Chars({{'A', 10}, {'X', 10}, {'O', 10}});
    // 'Q' is no digit either, so the search has to go on past it to slot 2.
    item.vecResult[2].wCandidate[1] = 'Q';
    item.vecResult[2].wCandidate[2] = '0';
    item.vecResult[2].wDistance[0] = 5;
    item.vecResult[2].wDistance[2] = 40;
    EXPECT_EQ(recog.ProcessRecogResult(item), 1);
    EXPECT_EQ(flowtest::Text(item.vecResult), L"AB0");
    // The fitting candidate changes places with the first one instead of overwriting it, and its
    // distance of 40 moves along with it.
    EXPECT_EQ(item.vecResult[2].wCandidate[2], 'O');
    EXPECT_EQ(item.vecResult[2].wDistance[0], 40);
    // No candidate fits: 0, the text stays.
    item.vecResult = Chars({{'A', 10}, {'B', 10}, {'O', 10}});
    // Chars fills only the first candidate, so 'O' has no digit to fall back on.
    EXPECT_EQ(recog.ProcessRecogResult(item), 0);
    // Too few characters: 0 before anything is looked at.
    item.locateInfo.nMinElementNum = 4;
    EXPECT_EQ(recog.ProcessRecogResult(item), 0);
}

// The shape is judged as width × 100 / height. The second box is 45 × 30, which gives 150 and
// still passes, while the first gives 200 and loses its kernel index.
TEST(RecogAllChar, KernelChoiceIsForgottenForOddShapes) {
    ScriptedEngineGuard engine;
    CRecog recog;
    CRecogInfo item = ItemWithBoxes({{10, 10, 70, 40}, {80, 10, 125, 40}}, 1);
    item.imgWork2 = Paper(200, 50);
    item.rcItem = {100, 200, 300, 250};
    item.vecKernal = {ScriptedKernel(0, 100), ScriptedKernel(0, 150)};
    // Both characters start out with kernel 1, so a -1 afterwards can only have been set by the
    // call.
    item.vecKernalIndex.assign(2, KERNALINDEX{10, 1, 0, 50});
    EXPECT_EQ(recog.RecogAllChar(item, false), 0);
    EXPECT_EQ(item.vecKernalIndex[0].nKernal, -1);  // 60 × 30: ratio 200
    EXPECT_EQ(item.vecKernalIndex[1].nKernal, 1);   // ratio 150 keeps its kernel
    // This is rcItem.left alone and not 80 + 100 = 180, so the second box has not been written to
    // its result in this pass. After the pass with true, the first result does hold its box: 10 +
    // 100 = 110.
    EXPECT_EQ(item.vecResult[1].rcChar.left, 100);  // moved by rcItem
    EXPECT_EQ(recog.RecogAllChar(item, true), 0);
    EXPECT_EQ(item.vecResult[0].wCandidate[0], 'A');
    EXPECT_EQ(item.vecResult[0].rcChar.left, 110);
    // The index that was reset to -1 is filled again once the character has been read.
    EXPECT_GE(item.vecKernalIndex[0].nKernal, 0);
    CRecogInfo bare = item;
    // The copy keeps its boxes and image, so the 1 comes from the empty kernel list.
    bare.vecKernal.clear();
    EXPECT_EQ(recog.RecogAllChar(bare, true), 1);
}

// The return values tell the failures apart: 2 for a box without area, 1 for a character index
// past the end or a kernel that does not fit. Clipping goes to the last pixel, so an image of 100
// × 50 ends at 99 and 49.
TEST(RecogChar, RectanglesAreClippedAndKernelsChecked) {
    ScriptedEngineGuard engine;
    CRecog recog;
    CRecogInfo item = ItemWithBoxes({{-5, -3, 500, 60}, {30, 10, 30, 20}}, 1);
    item.imgWork2 = Paper(100, 50);
    item.vecKernal = {ScriptedKernel(0, 100)};
    _OCR_RESULT out{};
    int index = 0, kernel = 0;
    EXPECT_EQ(recog.RecogChar(item, index, kernel, out), 0);
    EXPECT_EQ(out.rcChar.left, 0);
    EXPECT_EQ(out.rcChar.top, 0);
    EXPECT_EQ(out.rcChar.right, 99);
    EXPECT_EQ(out.rcChar.bottom, 49);
    index = 1;
    EXPECT_EQ(recog.RecogChar(item, index, kernel, out), 2);
    index = 2;
    EXPECT_EQ(recog.RecogChar(item, index, kernel, out), 1);
    index = 0;
    // Box 0 was read without trouble above, so only the changed recognition type can cause the 1.
    item.vecKernal[0].nRecogType = 0;
    EXPECT_EQ(recog.RecogChar(item, index, kernel, out), 1);
}

// A whole-line engine answering a fixed text, one result per character.
class LineEngine : public CKernalEngine {
public:
    explicit LineEngine(std::wstring text) : m_text(std::move(text)) {}
    int Init(const KernalGlobals&, int, const char*, const char*) override { return 0; }
    // The region is ignored and out is replaced as a whole. The results start at (0, 0), which
    // makes the shift by the item's rectangle visible to the test.
    int RecogRegion(const KernalGlobals&, const OCR_REGION&, std::vector<_OCR_RESULT>& out) override {
        out = flowtest::Results(m_text, 0, 0);
        return 0;
    }

private:
    std::wstring m_text;
};

// The attribute decides which of the listed kernels reads: 4144959 leads to main type 4 and 2
// leads to main type 5, whatever their order in the list.
TEST(RecogRegion, AttributeFilterAndCountLimits) {
    // The engine slots are shared by the whole process, so they are emptied before the test fills
    // them and again at its end. Otherwise these fixed texts could reach other tests.
    ResetKernal();
    SetKernalEngine(5, std::make_unique<LineEngine>(L"A1B2"));
    SetKernalEngine(4, std::make_unique<LineEngine>(L"123"));
    CRecog recog;
    CRegionRecogInfo item;
    item.imgGrey = Paper(100, 30);
    item.rcItem = {50, 60, 150, 90};
    item.nMaxElementNum = -1;
    auto kernel = [](int main) {
        CRegionKernalInfo k;
        k.kernalMainType = main;
        k.nKernalSubType = 0;
        k.nRecogType = 0;
        k.vecDLKernalInfo.resize(1);
        k.vecDLKernalInfo[0].nRecogImgeType = 0;
        return k;
    };
    item.vecRegionKernal = {kernel(5), kernel(4)};
    EXPECT_EQ(recog.RecogRegionWithDL(item, 4144959), 0);
    EXPECT_EQ(flowtest::Text(item.vecResult), L"123");
    ASSERT_EQ(item.vecKernalIndex.size(), 3u);
    EXPECT_EQ(item.vecKernalIndex[0].nMainType, 4);
    // nKernal is the position in vecRegionKernal, where the kernel of main type 4 stands second,
    // while nMainType names the engine slot.
    EXPECT_EQ(item.vecKernalIndex[0].nKernal, 1);
    EXPECT_EQ(item.vecResult[0].rcChar.left, 50);  // moved by the item's rectangle
    EXPECT_EQ(item.vecResult[0].rcChar.top, 60);
    EXPECT_EQ(recog.RecogRegionWithDL(item, 2), 0);
    EXPECT_EQ(flowtest::Text(item.vecResult), L"A1B2");

    // A digit filter keeps two; more than the maximum fails and leaves the results.
    item.vecRegionKernal = {kernel(5)};
    item.vecRegionKernal[0].strFilterPlus = L"0123456789";
    EXPECT_EQ(recog.RecogRegionWithDL(item, 2), 0);
    EXPECT_EQ(flowtest::Text(item.vecResult), L"12");
    item.nMaxElementNum = 1;
    EXPECT_EQ(recog.RecogRegion(item, item.vecRegionKernal[0]), 3);
    EXPECT_EQ(flowtest::Text(item.vecResult), L"12");
    item.nMaxElementNum = -1;
    // The count is taken after the filter: the engine answers four characters, which would satisfy
    // a minimum of 3, but only "12" is left.
    item.nMinElementNum = 3;
    EXPECT_EQ(recog.RecogRegion(item, item.vecRegionKernal[0]), 3);
    item.vecRegionKernal.clear();
    EXPECT_EQ(recog.RecogRegionWithDL(item, 2), 1);
    // A kernel is listed this time, but its main type is not one of the two slots filled above.
    // The answer is 2, distinct from the 1 for an empty list.
    item.vecRegionKernal = {kernel(3)};
    EXPECT_EQ(recog.RecogRegionWithDL(item, 2), 2);
    ResetKernal();
}

}  // namespace
