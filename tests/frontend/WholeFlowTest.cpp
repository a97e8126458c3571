// The whole-flow entries on hand-made templates, a scripted corner finder and a scripted card
// classifier: answer codes, the crops as image sets, the choice of template, the two-card rule.
#include <memory>
#include <vector>

#include "RecogFixture.h"
#include "kernel/preprocess/DLCornerSteps.h"

namespace fetest {
namespace {

class WholeFlow : public RecogFixture {
protected:
    void SetUp() override {
        RecogFixture::SetUp();
        UseScriptedClassifiers();
        side = &UseImageSide();
        process->m_bInit = true;
        process->m_bImageLoaded = true;
        process->m_vecCID = {{5, {1}}};
        AddGroup({Card(5, 1)});
    }
    // Puts a corner-finder step of that type first in mode 0 of the group of main identifier 5,
    // which the automatic processing is asked for.
    void UseFinderStep(int type, bool kernels = true) {
        libRURuzuKernal::CAutoProcess step;
        step.m_nProcessType = type;
        if (type == 26) {
            step.m_pProcess = std::make_unique<libRURuzuKernal::CPerspectiveDLModel>();
        } else {
            auto eight = std::make_unique<libRURuzuKernal::CPerspectiveEightCornersDL>();
            if (kernels) eight->m_vecDLKernalInfo.resize(1);
            step.m_pProcess = std::move(eight);
        }
        libRURuzuKernal::CAutoProcess::AutoProcessMode mode;
        mode.m_vecProcess.push_back(std::move(step));
        process->m_vecTemplate.front().front().vecAutoProcess = {};
        process->m_vecTemplate.front().front().vecAutoProcess.push_back(std::move(mode));
        process->m_nProcessMainID = 5;
    }
    static CRawImage Crop(int width) {
        CRawImage crop = Marked();
        CRawImage out;
        tagRECT r;
        r.right = width;
        r.bottom = crop.m_nHeight;
        crop.Crop(&out, r);
        return out;
    }
    // Two output fields, the first with text.
    static libRURuzuKernal::CRURuzuTemplate WithFields(int mainID, int subID, int fields) {
        libRURuzuKernal::CRURuzuTemplate tmpl = Card(mainID, subID);
        tmpl.vecOutPutResult.resize(static_cast<size_t>(fields));
        return tmpl;
    }
    ScriptedImageSide* side = nullptr;
};

TEST_F(WholeFlow, AnswerCodes) {
    process->m_bImageLoaded = false;
    EXPECT_EQ(process->RecogRURuzuID(), -1);
    EXPECT_EQ(process->RecogRURuzuIDSFZ(), -1);
    EXPECT_EQ(process->RecogRURuzuIDW(), -1);
    process->m_bImageLoaded = true;
    process->m_vecCID.clear();
    EXPECT_EQ(process->RecogRURuzuID(), -4);
    EXPECT_EQ(process->RecogRURuzuIDW(), -4);
    process->m_vecCID = {{5, {1}}};

    UseFinderStep(29, false);  // seen, but no kernel entry to run
    EXPECT_EQ(process->RecogRURuzuID(), -2);
    EXPECT_EQ(process->m_nProcessMode, -1);
    EXPECT_EQ(process->m_nProcessMainID, 0);
    EXPECT_TRUE(sideLog->calls.empty());

    UseFinderStep(26);
    side->finder = 0;
    EXPECT_EQ(process->RecogRURuzuID(), -3);
    side->finder = -7;
    process->m_nProcessMainID = 5;  // each run uses the request up
    EXPECT_EQ(process->RecogRURuzuID(), -2);
    EXPECT_TRUE(process->m_vecRecogResult.empty());
}

TEST_F(WholeFlow, WithoutFinderThePhotographIsTheCard) {
    process->m_nProcessMainID = 77;
    EXPECT_EQ(process->RecogRURuzuID(), 5);
    EXPECT_EQ(card->calls, 0);  // one requested card with one template: chosen directly
    EXPECT_EQ(process->m_nProcessMode, 0);
    EXPECT_EQ(process->m_nProcessMainID, 5);
    ASSERT_EQ(process->m_vecRecogResult.size(), 1u);
    EXPECT_EQ(process->m_vecRegionPos.size(), 1u);
    EXPECT_EQ(process->m_vecRecogUnit.size(), 1u);
    EXPECT_EQ(process->m_vecImage.size(), 1u);
    EXPECT_EQ(process->m_vecImage.front().m_nLightType, 0);
}

TEST_F(WholeFlow, TwoCardsOfOneKindKeepTheFullerOne) {
    process->m_vecTemplate = {{WithFields(5, 1, 2), WithFields(5, 2, 1)}};
    UseFinderStep(26);
    side->finder = 2;
    side->finderCrops = {Crop(150), Crop(120)};
    int call = 0;
    card->during = [&](libRURuzuKernal::CClassifierHost*) { card->Answer(0, 5, ++call == 1 ? 1 : 2); };
    EXPECT_EQ(process->RecogRURuzuID(), 5);
    ASSERT_EQ(process->m_vecRecogResult.size(), 1u);
    // Sub-template 2 leaves one empty text against two: the second card is kept.
    EXPECT_EQ(process->m_vecRecogResult.front().vecResult.size(), 1u);
    ASSERT_EQ(process->m_vecRegionPos.size(), 1u);
    EXPECT_EQ(process->m_vecRegionPos.front().vecImage.front().m_ColorImage.m_nWidth, 120);
    EXPECT_EQ(process->m_vecImage.front().m_ColorImage.m_nWidth, 120);

    // A tie keeps the first.
    call = 0;
    process->m_nProcessMainID = 5;
    card->during = [&](libRURuzuKernal::CClassifierHost*) { card->Answer(0, 5, 1); };
    EXPECT_EQ(process->RecogRURuzuID(), 5);
    ASSERT_EQ(process->m_vecRegionPos.size(), 1u);
    EXPECT_EQ(process->m_vecRegionPos.front().vecImage.front().m_ColorImage.m_nWidth, 150);
}

TEST_F(WholeFlow, UnrequestedKind) {
    AddGroup({Card(9, 1)});
    UseFinderStep(26);
    side->finder = 2;
    side->finderCrops = {Crop(150), Crop(120)};
    card->Answer(0, 9, 1);
    EXPECT_EQ(process->RecogRURuzuID(), -3);  // both crops skipped
    EXPECT_TRUE(process->m_vecRecogResult.empty());

    side->finder = 1;
    side->finderCrops = {Crop(150)};
    process->m_nProcessMainID = 5;
    process->m_vecTemplate.front().push_back(Card(5, 2));  // no direct choice
    EXPECT_EQ(process->RecogRURuzuID(), 5);  // one card: the first requested identifier
}

TEST_F(WholeFlow, IdentityCardFlow) {
    AddGroup({Card(2, 0)});
    AddGroup({Card(3, 0)});
    AddGroup({Card(4, 0)});
    card->Answer(-4, 0, 0);
    EXPECT_EQ(process->RecogRURuzuIDSFZ(), -5);
    ASSERT_EQ(process->m_vecCID.size(), 3u);
    EXPECT_EQ(process->m_vecCID[2].m_nMainID, 4);

    process->m_vecImage = {};
    AddImage(1);
    process->m_bImageLoaded = true;
    card->Answer(0, 3, 0);
    EXPECT_EQ(process->RecogRURuzuIDSFZ(), 3);
    ASSERT_EQ(process->m_vecRecogResult.size(), 1u);
    EXPECT_EQ(process->m_vecRecogResult.front().nMainID, 3);
}

TEST_F(WholeFlow, ShortRoad) {
    card->Answer(-4, 0, 0);
    EXPECT_EQ(process->RecogRURuzuIDW(), -5);
    EXPECT_EQ(side->args.front(), (std::vector<int>{99, 896, 569}));
    card->Answer(0, 5, 1);
    EXPECT_EQ(process->RecogRURuzuIDW(), 5);  // nothing found: the loaded set is recognised
    EXPECT_EQ(process->m_vecRecogResult.size(), 1u);
    EXPECT_TRUE(process->m_vecRegionPos.empty());
}

TEST_F(WholeFlow, DeepLearningCropCheck) {
    CRawImage head;
    std::vector<tagRECT> margins(2);
    EXPECT_EQ(process->ProcessImgAfterDlCrop(CRawImage(), 100, 100, head, margins), -2);
    EXPECT_EQ(margins.size(), 2u);
    EXPECT_EQ(process->ProcessImgAfterDlCrop(Marked(), 400, 300, head, margins), -2);  // no template 2
    EXPECT_TRUE(margins.empty());
    EXPECT_TRUE(process->m_vecImage.empty());

    tagRECT a, b;
    a.right = 10, a.bottom = 10;
    b.right = 20, b.bottom = 4;
    EXPECT_TRUE(CProcess::sort_Area(a, b));
    EXPECT_FALSE(CProcess::sort_Area(b, a));
}

}  // namespace
}  // namespace fetest
