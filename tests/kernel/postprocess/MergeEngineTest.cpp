// The merge-rule engine: the rule loop, dispatch on the rule number, field references, the
// maker-prefix check, and the engine's place in the post-processor.
#include <memory>

#include "DataDirectory.h"
#include "DictionaryFiles.h"
#include "OcrLines.h"
#include "MergeRuleFixture.h"
#include "TestSupport.h"
#include "XmlSupport.h"
#include "kernel/postprocess/PostProcess.h"

using namespace mergerule_test;

// Checks the merge engine at three levels: single rules and whole rule lists against a fixture
// template, the prefix check alone, and a full post-processor run. In the full run, recognised
// units become field results, the template's merge rules then rewrite them, and a dictionary read
// from disk supplies the replacement text. That dictionary lives in the post-processor rather than
// the template, so the order of runs, file removal and release matters.
TEST_F(MergeRuleTest, EngineWithoutRulesOrWithoutHandlersChangesNothing) {
    F(1) = L"one", F(2) = L"two";
    CRURuzuTemplate empty;
    EXPECT_EQ(m_engine.MergeProcess(empty, L"/x/"), 1);
    EXPECT_EQ(m_engine.m_pCurTemplate, &empty);

    // Numbers without a handler do nothing and answer 0; MergeProcess still answers 1.
    m_engine.m_pCurTemplate = &m_tpl;
    for (int op : {0, 3, 9, 34, 48, -1, 1000}) {
        EXPECT_FALSE(Run(Rule(op, 1, kField, 2, kField, L"", L"new", -1, 1, 1))) << op;
        m_tpl.vecMergeUnit.push_back(Rule(op, 1, kField, 2, kField, L"", L"new", -1, 1, 1));
    }
    EXPECT_EQ(m_engine.MergeProcess(m_tpl, L"/x/"), 1);
    EXPECT_EQ(F(1), L"one");
    EXPECT_EQ(F(2), L"two");
}

TEST(MergeEngine, MakerPrefixMayStartAtPositionZeroToTwo) {
    libRURuzuKernal::COutputOptimizationProcess engine;
    // The match must begin at index 0, 1 or 2: "xxWDB" starts at 2 and passes, while "ab LA" has
    // its LA at 3 and fails.
    struct Case {
        const wchar_t* text;
        bool found;
    } cases[] = {{L"LDC123", true}, {L"xLDC1", true}, {L"xxWDB", true}, {L"xxxLFV", false},
                 {L"", false},      {L"L", false},    {L"ab LA", false}, {L"1LA", true}};
    for (const Case& c : cases) EXPECT_EQ(engine.IsFind(c.text), c.found) << testsupport::Utf8FromWide(c.text);
}

TEST(MergeEngine, PostProcessorRunsTheEngineWhichDispatchesTheCommercialCodeRules) {
    testsupport::DataDirectory data(testsupport::TempDir());
    data.WriteRaw("IDCDF/chinese_commercial_code.dat", testsupport::Utf16LeLines({L"0001,一,壹", L"0007,七,柒"}));
    libRURuzuKernal::CPostProcess post;
    // Each call builds a new template but shares post, so only the loaded table can carry over
    // from one run to the next.
    auto run = [&] {
        libRURuzuKernal::CRURuzuTemplate tpl;
        tpl.vecOutPutResult.resize(2);
        tpl.vecOutPutResult[0].nIndex = 1, tpl.vecOutPutResult[1].nIndex = 2;
        tpl.vecRegion.resize(1);
        tpl.vecRegion[0].vecLine.resize(1);
        for (auto [index, text] : {std::pair<int, const wchar_t*>{1, L"0001 0007"}, {2, L"一X八"}}) {
            libRURuzuKernal::CRecogUnit unit;
            unit.nIndex = index;
            unit.recogInfo.vecResult = testsupport::OcrLine(text);
            tpl.vecRegion[0].vecLine[0].vecRecogUnit.push_back(unit);
        }
        // Rule 38 comes first so that it meets the recognised text: two codes give two characters
        // against the three of "一X八". Rule 37 then replaces the field with the third-column
        // characters, 0001 giving 壹 and 0007 giving 柒.
        tpl.vecMergeUnit = {Rule(38, 1, kField, 2, kField), Rule(37, 1, kField, 2, kField)};
        EXPECT_EQ(post.RecogResultProcess(tpl, testsupport::WideFromUtf8(data.Path())), 1);
        return std::pair<std::wstring, std::wstring>(tpl.vecOutPutResult[0].strResult,
                                                     tpl.vecOutPutResult[1].strResult);
    };
    // 38 leaves field 2 (the lengths differ), 37 writes it.
    EXPECT_EQ(run(), (std::pair<std::wstring, std::wstring>(L"00010007", L"壹柒")));
    // The table stays loaded until FreeDicData releases it.
    data.Remove("IDCDF/chinese_commercial_code.dat");
    EXPECT_EQ(run().second, L"壹柒");
    post.FreeDicData();
    // With both table and file gone, neither rule can translate the codes, so field 2 keeps its
    // recognised text.
    EXPECT_EQ(run().second, L"一X八");
}
