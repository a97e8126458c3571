// Character-insertion rules on character results.
#include <gtest/gtest.h>

#include "FlowFixture.h"
#include "kernel/template/InsertChar.h"

namespace {

using flowtest::Results;
using flowtest::Text;
using libRURuzuKernal::CInsertChar;

// Builds insertion rules, applies them to freshly made character records and checks the resulting
// text and the geometry of the added records. InSertChar edits the list it is given, so a check
// that needs "ABC" again has to rebuild it first. Gap limits are compared as they stand unless
// Convert has scaled them, which is why most rules here work directly in pixels.
CInsertChar Rule(int type, int position, const wchar_t* insert, int minSpace = 1, int maxSpace = 100) {
    CInsertChar rule;
    rule.nInsertType = type;
    rule.nCharPos = position;
    rule.strInsert = insert;
    rule.nMinSpace = minSpace;
    rule.nMaxSpce = maxSpace;
    return rule;
}

struct Case {
    const char* name;
    CInsertChar rule;
    std::wstring expected;
};

// A negative position counts back from the slot after the last character: slot = 3 + 1 + position,
// so -1 gives 3, -4 gives 0 and -5 falls outside. A positive 3 is refused although -1 reaches that
// same slot. The gap cases turn on the 2-pixel gap, which a minimum of 3 or a maximum of 1
// excludes.
TEST(InsertChar, FixedPositionAndGapRulesOnThreeCharacters) {
    // "ABC" with gaps of 2 pixels (width 8, pitch 10).
    const Case cases[] = {
        {"type 2 at 0", Rule(2, 0, L"xy"), L"xyABC"},
        {"type 2 at 1", Rule(2, 1, L"-"), L"A-BC"},
        {"type 2 after the last", Rule(2, -1, L"xy"), L"ABCxy"},
        {"type 2 before the last", Rule(2, -2, L"-"), L"AB-C"},
        {"type 2 before the first", Rule(2, -4, L"-"), L"-ABC"},
        {"type 2 beyond the start", Rule(2, -5, L"-"), L"ABC"},
        {"type 2 beyond the end", Rule(2, 3, L"-"), L"ABC"},
        {"type 1 first gap", Rule(1, 0, L" "), L"A BC"},
        {"type 0 every gap", Rule(0, 0, L" "), L"A B C"},
        {"type 0 two characters", Rule(0, 0, L"<>"), L"A<>B<>C"},
        {"type 3 position below count", Rule(3, 2, L" "), L"A BC"},
        {"type 3 position at count", Rule(3, 3, L" "), L"ABC"},
        {"gap too narrow", Rule(0, 0, L" ", 3, 100), L"ABC"},
        {"gap too wide", Rule(0, 0, L" ", 1, 1), L"ABC"},
        {"unconverted rule inserts once per gap", Rule(0, 0, L" ", 0, 100), L"A B C"},
    };
    for (const Case& c : cases) {
        std::vector<_OCR_RESULT> results = Results(L"ABC");
        // The answer is true even for rules that insert nothing, so only the text comparison tells
        // the cases apart.
        EXPECT_TRUE(c.rule.InSertChar(results)) << c.name;
        EXPECT_EQ(Text(results), c.expected) << c.name;
    }
}

TEST(InsertChar, InsertedRecordsCopyTheirModel) {
    std::vector<_OCR_RESULT> results = Results(L"ABC");
    // Two records go in front, which moves the original A to index 2, the model for both.
    Rule(2, 0, L"xy").InSertChar(results);
    for (int i : {0, 1}) {
        EXPECT_EQ(results[i].rcChar.left, results[2].rcChar.left);
        EXPECT_EQ(results[i].wDistance[0], results[2].wDistance[0]);
    }
    results = Results(L"ABC");
    Rule(2, -2, L"-").InSertChar(results);  // before the last, carrying the first character
    EXPECT_EQ(results[2].rcChar.left, results[0].rcChar.left);
    EXPECT_EQ(results[2].wDistance[0], results[0].wDistance[0]);
    results = Results(L"ABC");
    Rule(1, 0, L" ").InSertChar(results);  // a gap record spans the gap, at the next character's height
    EXPECT_EQ(results[1].rcChar.left, results[0].rcChar.right);
    EXPECT_EQ(results[1].rcChar.right, results[2].rcChar.left);
    EXPECT_EQ(results[1].rcChar.top, results[2].rcChar.top);
}

TEST(InsertChar, EmptyListsTouchingCharactersAndTheLineReader) {
    std::vector<_OCR_RESULT> none;
    // An empty list is refused for each type, even for position 0, which is valid on "ABC".
    for (int type : {0, 1, 2, 3}) {
        EXPECT_FALSE(Rule(type, 0, L"-").InSertChar(none));
        EXPECT_TRUE(none.empty());
    }
    // Touching characters (pitch equal to width) never get an insertion from a converted rule.
    CInsertChar fromZero = Rule(0, 0, L" ", 0, 100);
    // The minimum of 0 scales to 0 and is raised to 1, so the gap of 0 between touching characters
    // falls below it.
    fromZero.Convert(1000, 600);
    EXPECT_EQ(fromZero.nMinSpace, 1);
    std::vector<_OCR_RESULT> touching = Results(L"ABC", 10, 5, 10, 12, 10);
    fromZero.InSertChar(touching);
    EXPECT_EQ(Text(touching), L"ABC");

    libRURuzuKernal::CRecogInfo info;
    info.vecResult = Results(L"ABC");
    Rule(0, 0, L" ").InSertCharEx(info);  // no kernel choices: nothing
    EXPECT_EQ(Text(info.vecResult), L"ABC");
    info.vecKernalIndex.assign(3, libRURuzuKernal::KERNALINDEX{4, 0, -1, -1});
    Rule(0, 0, L" ").InSertCharEx(info);  // the line reader takes type-2 rules only
    EXPECT_EQ(Text(info.vecResult), L"ABC");
    Rule(2, -1, L".").InSertCharEx(info);
    EXPECT_EQ(Text(info.vecResult), L"ABC.");
    // The full stop made the text four characters long, hence four entries. With another main type
    // the gap rule works again.
    info.vecKernalIndex.assign(4, libRURuzuKernal::KERNALINDEX{1, 0, -1, -1});
    Rule(1, 0, L" ").InSertCharEx(info);
    EXPECT_EQ(Text(info.vecResult), L"A BC.");
}

TEST(InsertChar, ConvertScalesByTheWidth) {
    CInsertChar rule = Rule(0, 0, L" ", 50, 300);
    // Limits are ten-thousandths of the first argument: 50 * 1000 / 10000 = 5 and 300 * 1000 /
    // 10000 = 30. The second argument plays no part.
    rule.Convert(1000, 50);
    EXPECT_EQ(rule.nMinSpace, 5);
    EXPECT_EQ(rule.nMaxSpce, 30);
    CInsertChar small = Rule(0, 0, L" ", 9, 9);
    small.Convert(1000, 50);
    EXPECT_EQ(small.nMinSpace, 1);  // 9000 is below 10000
    EXPECT_EQ(small.nMaxSpce, 0);
}

}  // namespace
