// Every rule number over empty, one-character and 1,000-character texts and operands, with
// positions and counts at and beyond the ends: no rule hangs, reads out of bounds (sanitizer
// build) or lets a text grow without bound.
#include <climits>
#include <string>

#include "DataDirectory.h"
#include "DictionaryFiles.h"
#include "MergeRuleFixture.h"
#include "TestSupport.h"

using namespace mergerule_test;

namespace {

std::wstring LongText() {
    std::wstring text;
    const wchar_t pattern[] = L"ab $中c<>/Za1 ";
    for (size_t i = 0; text.size() < 1000; ++i) text += pattern[i % (sizeof(pattern) / sizeof(pattern[0]) - 1)];
    return text;
}

}  // namespace

TEST_F(MergeRuleTest, NoRuleHangsOrReadsOutOfBoundsOnShortAndLongTexts) {
    testsupport::DataDirectory data(testsupport::TempDir());
    data.WriteRaw("IDCDF/IssueAndBirth.dat", testsupport::Utf16LeLines({L"北京/BEIJING", L"ab/c"}));
    data.WriteRaw("IDCDF/chinese_commercial_code.dat", testsupport::Utf16LeLines({L"0001,一,壹"}));
    const CStdStr<wchar_t> dir = testsupport::WideFromUtf8(data.Path());

    const std::wstring texts[] = {L"", L"a", LongText()};
    const std::wstring operands[] = {L"", L"a", L"a$", L"$ab$", L"<$>", LongText()};
    struct Numbers {
        int pos, meet, sync, start, end;
    } numbers[] = {{0, 1, 1, 0, 0},          {-1, 0, 1, -1, -2},      {1, 1, 0, 2, -1},
                   {10, 2, 2, 1, 1000},     {999, -1, -1, -1000, 5}, {1000, 1, 1, 1, 2},
                   {-2, 1000, 1000, 3, 2},  {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MIN},
                   {INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MAX}};
    for (int op = -1; op <= 48; ++op) {
        for (const std::wstring& source : texts) {
            for (const std::wstring& dest : texts) {
                for (size_t o = 0; o < sizeof(operands) / sizeof(operands[0]); ++o) {
                    for (const Numbers& n : numbers) {
                        for (bool same : {false, true}) {
                            F(1) = source, F(2) = dest;
                            U(0) = dest;
                            m_tpl.vecOutPutResult[0].vecFieldUnit.resize(1);
                            m_tpl.vecOutPutResult[0].vecFieldUnit[0].strRawResult = source;
                            // S the raw text of field 1's unit (type 5) or field 1 itself; D a unit
                            CMergeUnit rule = Rule(op, 1, same ? kField : 5, same ? 1 : 7, same ? kField : kUnit,
                                                   operands[o], operands[(o + 1) % 6], n.pos, n.meet, n.sync);
                            if (op % 2 == 0 && !same) {  // field to field for the even numbers
                                rule.nSrcUnitType = kField;
                                rule.nDestUnitIndex = 2, rule.nDestUnitType = kField;
                            }
                            rule.nSrcUintStart = n.start, rule.nSrcUintEnd = n.end;
                            m_engine.MergeUnitProcess(rule, dir);
                            for (int i : {1, 2}) ASSERT_LT(F(i).size(), 2000000u) << "rule " << op;
                            ASSERT_LT(U(0).size(), 2000000u) << "rule " << op;
                        }
                    }
                }
            }
        }
    }
}
