// Recognition settings: the region-type list, the missing-image query and the setters.
#include <vector>

#include "FrontEndFixture.h"

using fetest::FrontEnd;

// The tests drive a fixture's process object through its setters and then compare return codes and
// fields. The region-type list, the light types of the loaded images and the current template
// together decide which image types are reported missing. Order matters within a test: list calls
// build on each other, and the automatic template is prepared only after initialisation and
// template loading.
TEST_F(FrontEnd, RegionTypesEnterByTheRules) {
    struct Step {
        int type;
        int answer;
        std::vector<int> list;
    };
    // From an empty list, one call after the other.
    const std::vector<Step> steps = {
        {2, -101, {}},           {3, -101, {}},           {1, 0, {1, 0, 2, 3}},       {1, 0, {1, 0, 2, 3}},
        {5, 0, {1, 0, 2, 3, 5}}, {7, -101, {1, 0, 2, 3, 5}}, {-1, 0, {}},            {0, 0, {0}},
        {0xffff, 0, {0, 1, 2, 3, 4, 6, 5}},                {-2, -101, {0, 1, 2, 3, 4, 6, 5}},
    };
    // The object is not reset between steps, so reordering rows changes the results. Types 2 and 3
    // are refused on an empty list, a repeated 1 adds nothing, and 0xffff keeps the 0 already
    // there in front of the types it adds.
    for (const Step& step : steps) {
        EXPECT_EQ(process->SetCurrentRegionType(step.type), step.answer) << step.type;
        EXPECT_EQ(process->m_vecRegionType, step.list) << step.type;
    }
    EXPECT_TRUE(process->IsHitRegionType(6));
    EXPECT_FALSE(process->IsHitRegionType(7));
}

TEST_F(FrontEnd, MissingImageTypes) {
    const auto setLightTypes = [&](const std::vector<int>& types) {
        process->m_vecImage.clear();
        for (int t : types) {
            frontend::ImageSetEntry entry;
            entry.m_nLightType = t;
            process->m_vecImage.push_back(entry);
        }
    };
    struct Row {
        std::vector<int> lightTypes;
        int kind1, kind3;
    };
    // The kind 1 answers equal 6 minus every 2 and 4 present, duplicates counted: {2, 2, 4} gives
    // 6 - 8 = -2. The kind 3 answers equal 1 minus the number of 1s, so {1, 1} gives -1.
    const std::vector<Row> rows = {
        {{}, 6, 1}, {{1, 2}, 4, 0}, {{1, 1}, 6, -1}, {{2, 4}, 0, 1}, {{2, 2, 4}, -2, 1}, {{0, 1, 4}, 2, 0},
    };
    for (const Row& row : rows) {
        setLightTypes(row.lightTypes);
        EXPECT_EQ(process->GetRequiredImageType(1), row.kind1);
        EXPECT_EQ(process->GetRequiredImageType(3), row.kind3);
        EXPECT_EQ(process->GetRequiredImageType(0), 0);
        EXPECT_EQ(process->GetRequiredImageType(4), 0);
    }

    // Kind 2: the first light type of every processed region that no image provides, once each.
    libRURuzuKernal::CRURuzuTemplate& work = process->m_workTemplate;
    const auto region = [](int regionType, std::vector<int> lightTypes) {
        libRURuzuKernal::CRegion r;
        r.nRegionType = regionType;
        r.vecImageLightType = std::move(lightTypes);
        return r;
    };
    work.vecRegion = {region(1, {2, 4}), region(4, {4}), region(6, {2}), region(5, {}), region(3, {4}),
                      region(0, {1})};
    process->SetCurrentRegionType(0xffff);
    setLightTypes({1});
    // With a zero document identifier the answer is 0, although regions still lack images.
    work.nMainDocumentID = 0;
    EXPECT_EQ(process->GetRequiredImageType(2), 0);
    work.nMainDocumentID = 1015;
    // The first light types are 2, 4, 2, none, 4 and 1. Type 1 is loaded and repeats count once,
    // leaving 2 + 4 = 6.
    EXPECT_EQ(process->GetRequiredImageType(2), 6);
    setLightTypes({1, 4});
    EXPECT_EQ(process->GetRequiredImageType(2), 2);
    // Clearing comes first because adding 0 to the full list would leave the other regions
    // processed. Region 0 needs only light type 1, which is loaded.
    process->SetCurrentRegionType(-1);
    process->SetCurrentRegionType(0);
    EXPECT_EQ(process->GetRequiredImageType(2), 0);
}

TEST_F(FrontEnd, SimpleSetters) {
    EXPECT_EQ(process->SetDLRecogAttribute(0, 2), -1);
    EXPECT_EQ(process->SetDLRecogAttribute(-3, 2), -1);
    EXPECT_EQ(process->SetDLRecogAttribute(1015, 5), 0);
    EXPECT_EQ(process->SetDLRecogAttribute(1015, 2), 0);
    // The second call replaced the value under the same key. The size is checked before the lookup
    // below, since operator[] would insert a missing key.
    EXPECT_EQ(process->m_mapDLAttribute.size(), 1u);
    EXPECT_EQ(process->m_mapDLAttribute[1015], 2);

    process->SetReadAllDG(1);
    process->SetReadAllDG(2);
    EXPECT_TRUE(process->m_bReadAllDG);
    process->SetReadAllDG(0);
    EXPECT_FALSE(process->m_bReadAllDG);

    EXPECT_EQ(process->SetLanguage(9), 0);
    EXPECT_EQ(process->m_nLanguage, 9);
    EXPECT_EQ(process->SetRotateType(-4), 0);
    EXPECT_EQ(process->m_nRotateType, -4);
    process->DisableRejectionFunction();
    EXPECT_TRUE(process->m_bRejectDisabled);
    CProcess::SetExpandCardType(3, 856, 540);
    EXPECT_EQ(CProcess::m_IP_nProdType, 3);
    EXPECT_EQ(CProcess::m_IP_nHeight, 540);

    // Automatic-processing settings change only once initialised.
    process->SetParameter(1, 1015);
    // Without initialisation both calls leave the earlier values in place.
    process->SetProcessType(3, 4);
    EXPECT_EQ(process->m_nProcessMode, -1);
    EXPECT_EQ(process->m_nProcessMainID, 0);
    EXPECT_EQ(process->m_nProcessType, 7);
    EXPECT_EQ(process->m_nProcessSubType, 1);
}

TEST_F(FrontEnd, ProcessTypePreparesTheAutomaticTemplate) {
    Init(1);
    process->SetParameter(2, 1015);
    EXPECT_EQ(process->m_nProcessMode, 2);
    process->SetProcessType(3, 4);  // template not loaded yet
    EXPECT_EQ(process->m_nProcessType, 3);
    EXPECT_EQ(process->m_nProcessSubType, 4);
    EXPECT_FALSE(process->m_bProcessTypeSet);

    ASSERT_EQ(process->CheckTemplateExist(1015), 1);
    ASSERT_EQ(process->AddSingleTemplate(process->m_strTemplatePath), 0);
    // Repeating the call after loading fills the automatic template and raises the flag; the
    // earlier call only stored the two types.
    process->SetProcessType(5, 6);
    EXPECT_TRUE(process->m_bProcessTypeSet);
    EXPECT_EQ(process->m_autoTemplate.nMainDocumentID, 1015);
    // Even unchanged parameters drop the flag.
    process->SetParameter(2, 1015);
    EXPECT_FALSE(process->m_bProcessTypeSet);
}
