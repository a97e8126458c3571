// The commercial-code table and merge rules 37 and 38.
#include "kernel/postprocess/ChineseCommercialCode.h"

#include <gtest/gtest.h>

#include <memory>

#include "DataDirectory.h"
#include "DictionaryFiles.h"
#include "TestSupport.h"
#include "XmlSupport.h"

using libRURuzuKernal::CMergeUnit;
using libRURuzuKernal::COutPutResult;
using libRURuzuKernal::CRecogUnit;
using libRURuzuKernal::CRURuzuTemplate;
namespace mergerule = libRURuzuKernal::mergerule;

namespace {

const char* const kTable = "IDCDF/chinese_commercial_code.dat";

class CommercialCodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_data = std::make_unique<testsupport::DataDirectory>(testsupport::TempDir());
        m_dir = m_data->Path();
        WriteTable({
            L"0001,一,壹",
            L"0002,二,",     // no second form
            L"0003,,叁",     // no first form
            L"0001,X,Y",     // a repeated key: the first line wins
            L"004,四,肆",    // first comma elsewhere than at 4
            L"0005,五,,伍",  // last comma at 7
            L"0006\r七,柒",  // a lone CR is an ordinary character: first comma not at 4
            L"0007,七,柒",
        });
        m_template.vecOutPutResult.resize(2);
        m_template.vecOutPutResult[0].nIndex = 1;
        m_template.vecOutPutResult[1].nIndex = 2;
        m_template.m_vecAllRecogUnit.resize(1);
        m_template.m_vecAllRecogUnit[0].nIndex = 7;
    }
    void WriteTable(const std::vector<std::wstring>& lines, bool closeLast = false) {
        m_data->WriteRaw(kTable, testsupport::Utf16LeLines(lines, closeLast));
    }
    static CMergeUnit Rule(int type, int src, int srcType, int dest, int destType) {
        CMergeUnit rule;
        rule.nOperateType = type;
        rule.nSrcUnitIndex = src, rule.nSrcUnitType = srcType, rule.nDestUnitIndex = dest, rule.nDestUnitType = destType;
        return rule;
    }
    CStdStr<wchar_t>& Field(int i) { return m_template.vecOutPutResult[static_cast<size_t>(i)].strResult; }
    bool Run(int type, const std::wstring& source, const std::wstring& dest) {
        Field(0) = source;
        Field(1) = dest;
        CStdStr<wchar_t> path = testsupport::WideFromUtf8(m_dir);
        const CMergeUnit rule = Rule(type, 1, 4, 2, 4);
        return type == 37 ? mergerule::transChineseCommercialCode(m_template, m_table, rule, path)
                          : mergerule::correctChineseByCommercialCode(m_template, m_table, rule, path);
    }

    std::unique_ptr<testsupport::DataDirectory> m_data;
    std::string m_dir;
    CRURuzuTemplate m_template;
    CChineseCommercialCode m_table;
};

}  // namespace

TEST_F(CommercialCodeTest, TableLinesAndCodeMapping) {
    CStdStr<wchar_t> path = testsupport::WideFromUtf8(m_dir + kTable);
    ASSERT_EQ(m_table.loadData(path.c_str()), 1);
    EXPECT_EQ(m_table.m_mapCodeTable.size(), 4u);
    EXPECT_EQ(m_table.m_mapCodeTable[L"0001"], L"一壹");
    EXPECT_EQ(m_table.m_mapCodeTable[L"0002"], L"二 ");
    EXPECT_EQ(m_table.m_mapCodeTable[L"0003"], L" 叁");
    EXPECT_EQ(m_table.m_mapCodeTable[L"0007"], L"七柒");

    CStdStr<wchar_t> code = L"abc12300020003", out;
    EXPECT_TRUE(m_table.mapCode(code, 0, out));  // eleven digits: the first three go
    EXPECT_EQ(code, L"00020003");
    EXPECT_EQ(out, L"二 ");
    code = L"0001 9999 0007";  // a group the table does not hold adds nothing
    EXPECT_TRUE(m_table.mapCode(code, 1, out));
    EXPECT_EQ(out, L"壹柒");
    code = L"0001";
    EXPECT_FALSE(m_table.mapCode(code, 1, out));
    EXPECT_EQ(code, L"");
    code = L"00010002";
    EXPECT_FALSE(m_table.mapCode(code, 2, out));
    EXPECT_EQ(code, L"00010002");

    // Loaded once until Free; a missing file is tried again.
    WriteTable({L"0001,甲,乙"});
    EXPECT_EQ(m_table.loadData(path.c_str()), 1);
    EXPECT_EQ(m_table.m_mapCodeTable[L"0001"], L"一壹");
    m_table.Free();
    EXPECT_FALSE(m_table.m_bCodeTableLoaded);
    EXPECT_EQ(m_table.loadData(path.c_str()), 1);
    EXPECT_EQ(m_table.m_mapCodeTable[L"0001"], L"甲乙");
    m_table.Free();
    CStdStr<wchar_t> missing = path + L".none";
    EXPECT_EQ(m_table.loadData(missing.c_str()), 0);
    EXPECT_FALSE(m_table.m_bCodeTableLoaded);
}

TEST_F(CommercialCodeTest, RuleThirtySevenWritesTheSecondForms) {
    EXPECT_TRUE(Run(37, L"0001 0007", L"old"));
    EXPECT_EQ(Field(0), L"00010007");
    EXPECT_EQ(Field(1), L"壹柒");
    EXPECT_TRUE(Run(37, L"0001", L"old"));  // fewer than eight digits: the source empties
    EXPECT_EQ(Field(0), L"");
    EXPECT_EQ(Field(1), L"old");

    // A type-2 source is the unit copy in the template's list; other types are not found.
    m_template.m_vecAllRecogUnit[0].strResult = L"00010003";
    CStdStr<wchar_t> path = testsupport::WideFromUtf8(m_dir);
    EXPECT_TRUE(mergerule::transChineseCommercialCode(m_template, m_table, Rule(37, 7, 2, 2, 4), path));
    EXPECT_EQ(Field(1), L"壹叁");
    EXPECT_FALSE(mergerule::transChineseCommercialCode(m_template, m_table, Rule(37, 7, 5, 2, 4), path));
    EXPECT_FALSE(mergerule::transChineseCommercialCode(m_template, m_table, Rule(37, 1, 4, 9, 4), path));

    // Without the table file nothing changes.
    m_table.Free();
    std::remove((m_dir + kTable).c_str());
    EXPECT_FALSE(Run(37, L"00010007", L"old"));
    EXPECT_EQ(Field(0), L"00010007");
    EXPECT_EQ(Field(1), L"old");
}

TEST_F(CommercialCodeTest, RuleThirtyEightCorrectsAgainstBothForms) {
    // Same lengths: a character matching neither form takes the second form, never a blank.
    EXPECT_TRUE(Run(38, L"000100020007", L"一X八"));
    EXPECT_EQ(Field(1), L"一X柒");
    EXPECT_EQ(Field(0), L"000100020007");
    // A code missing from the table: the lengths differ, and a second form without blanks
    // leaves the text alone.
    EXPECT_TRUE(Run(38, L"000199990007", L"一X八"));
    EXPECT_EQ(Field(1), L"一X八");
    // A longer second form with a blank replaces the text.
    EXPECT_TRUE(Run(38, L"000100020007", L"一X"));
    EXPECT_EQ(Field(1), L"壹 柒");
}
