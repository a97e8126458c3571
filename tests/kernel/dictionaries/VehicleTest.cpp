/*
 * Checks how CVehicle loads a vehicle-type list, scores a recognised text against its entries and
 * picks the best one, first directly and then through merge rule 40. The list and its loaded flag
 * are static, so a list loaded in one test would still answer in the next. The fixture therefore
 * frees them before and after each test and writes every dictionary into a temporary data
 * directory.
 */
#include <gtest/gtest.h>

#include <memory>

#include "DataDirectory.h"
#include "DictionaryFiles.h"
#include "TestSupport.h"
#include "kernel/dictionaries/Vehicle.h"
#include "kernel/postprocess/OutputOptimizationProcess.h"

using namespace libRURuzuKernal;

namespace {

CWideChars W(const std::wstring& s) { return CWideChars(s.begin(), s.end()); }

class VehicleTest : public ::testing::Test {
protected:
    void SetUp() override {
        CVehicle::Free();
        m_data = std::make_unique<testsupport::DataDirectory>(testsupport::TempDir());
    }
    void TearDown() override { CVehicle::Free(); }
    // With closeLast false the last entry is left unterminated. The default name is the one merge
    // rule 40 finds under the data path, so the two must stay in step.
    CStdStr<wchar_t> Write(const std::vector<std::wstring>& lines, bool closeLast = true,
                           const char* name = "IDCDF/VehicleType.dat") {
        return CStdStr<wchar_t>(testsupport::WriteDictionary(*m_data, name, lines, closeLast));
    }

    std::unique_ptr<testsupport::DataDirectory> m_data;
    CVehicle m_vehicle;
};

}  // namespace

TEST_F(VehicleTest, FileEntries) {
    ASSERT_EQ(m_vehicle.LoadVehicleType(Write({L"小型 轿车", L"", L"A\rB", L"重型货车"}, false)), 1);
    // Spaces inside an entry are dropped, while an empty entry and an inner carriage return
    // survive. The unterminated fourth entry is not loaded.
    EXPECT_EQ(CVehicle::m_vecRightType, (std::vector<CWideChars>{W(L"小型轿车"), W(L""), W(L"A\rB")}));
    // While loaded another path is not read.
    EXPECT_EQ(m_vehicle.LoadVehicleType(Write({L"其他"}, true, "IDCDF/Other.dat")), 1);
    EXPECT_EQ(CVehicle::m_vecRightType.size(), 3u);
    CVehicle::Free();
    EXPECT_EQ(m_vehicle.LoadVehicleType(L"/nowhere/VehicleType.dat"), 0);
    EXPECT_FALSE(CVehicle::bLoadVehicleTypeFile);
    EXPECT_TRUE(CVehicle::m_vecRightType.empty());
}

TEST_F(VehicleTest, TypeScoreAndChoice) {
    // m x (a + b) / max(a x b, 1): 小型轿车 against 小型轿车 is 400 x 8 / 16.
    EXPECT_EQ(CVehicle::TypeScore(L"小型轿车", W(L"小型轿车")), 200);
    // Three characters are shared (小, 型, 车), so 300 x 10 / 24 gives 125.
    EXPECT_EQ(CVehicle::TypeScore(L"小型轿车", W(L"小型普通客车")), 300 * 10 / 24);
    EXPECT_EQ(CVehicle::TypeScore(L"小型轿车", W(L"")), 0);
    EXPECT_EQ(CVehicle::TypeScore(L"", W(L"轿车")), 0);

    ASSERT_EQ(m_vehicle.LoadVehicleType(Write({L"小型普通客车", L"小型轿车", L"小型轿车", L"重型半挂牵引车"})), 1);
    struct Case {
        const wchar_t* text;
        int threshold;
        const wchar_t* expected;
    };
    // 小型矫车 scores 125 against 小型普通客车 and 150 against 小型轿车, so a threshold of 150 is still met. A
    // score of 0 never wins, even with a threshold of -5.
    const Case cases[] = {
        {L"小型矫车", 0, L"小型轿车"},      // the first of the highest score
        {L"小型矫车", 150, L"小型轿车"},    // 300 x 8 / 16
        {L"小型矫车", 151, L"小型矫车"},    // below the threshold: kept as recognised
        {L"摩托", 1, L"摩托"},             // no entry scores above 0
        {L"摩托", -5, L"摩托"},
        {L"重型半挂", 0, L"重型半挂牵引车"},
    };
    for (const Case& c : cases) EXPECT_EQ(m_vehicle.GetMaxMatchVehicleType(c.text, c.threshold), c.expected) << c.threshold;
    CVehicle::Free();
    EXPECT_EQ(m_vehicle.GetMaxMatchVehicleType(L"小型轿车", 0), L"小型轿车");  // empty list
}

TEST_F(VehicleTest, MergeRuleFortyReplacesTheDestination) {
    // The returned path is not needed: the rule loads the list itself from the data path.
    Write({L"小型轿车", L"大型货车"});
    CRURuzuTemplate tpl;
    COutPutResult source, dest;
    source.nIndex = 1;
    source.strResult = L"小型矫车";
    dest.nIndex = 2;
    dest.strResult = L"?";
    tpl.vecOutPutResult = {source, dest};
    CMergeUnit rule;
    rule.nOperateType = 40;
    rule.nSrcUnitIndex = 1;
    rule.nSrcUnitType = 4;
    rule.nDestUnitIndex = 2;
    rule.nDestUnitType = 4;
    rule.nProcessPos = 100;
    tpl.vecMergeUnit = {rule};
    COutputOptimizationProcess engine;
    engine.m_pCurTemplate = &tpl;
    CStdStr<wchar_t> dataPath(m_data->WidePath().c_str());
    EXPECT_TRUE(engine.MergeUnitProcess(rule, dataPath));
    EXPECT_EQ(tpl.vecOutPutResult[1].strResult, L"小型轿车");

    // Free releases the list; a data directory without the file then fails the rule.
    engine.Free();
    EXPECT_FALSE(CVehicle::bLoadVehicleTypeFile);
    tpl.vecOutPutResult[1].strResult = L"?";
    EXPECT_FALSE(engine.MergeUnitProcess(rule, L"/nowhere/"));
    EXPECT_EQ(tpl.vecOutPutResult[1].strResult, L"?");
    // The data path is valid again here, so the failure comes from the source index, which matches
    // no field.
    rule.nSrcUnitIndex = 9;  // a missing text
    EXPECT_FALSE(engine.MergeUnitProcess(rule, dataPath));
}
