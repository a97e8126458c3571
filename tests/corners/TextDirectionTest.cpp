// The text direction judge: layout votes, quarter turns and the half-turn judgement's answer.
#include <gtest/gtest.h>

#include "corners/CornerPorts.h"
#include "corners/DetectDirectNew.h"

namespace {

// A half-turn judge with a scripted answer that records what it was given.
class ScriptedJudge : public corners::OrientationPort {
public:
    bool upsideDown = false;
    int calls = 0, calls2017 = 0, lastMode = -1;
    bool lastComponentsOnly = false, lastChevrons = false;
    int lastWidth = 0;

    bool Auto180Judge(bool componentsOnly, CRawImage&, CRawImage& grey, CRawImage&, CRawImage&,
                      std::vector<tagRECT>& upright, std::vector<tagRECT>& turned) override {
        ++calls;
        lastComponentsOnly = componentsOnly;
        lastWidth = grey.m_nWidth;
        upright = {tagRECT{1, 2, 3, 4}};
        turned = {tagRECT{5, 6, 7, 8}, tagRECT{9, 9, 9, 9}};
        return upsideDown;
    }
    bool Auto180Judge2017(bool chevrons, CRawImage&, CRawImage& grey, CRawImage&, CRawImage&, int mode) override {
        ++calls2017;
        lastChevrons = chevrons;
        lastMode = mode;
        lastWidth = grey.m_nWidth;
        return upsideDown;
    }
};

// Registers the judge for one test. The destructor body runs before the member is destroyed, so
// the port is replaced while the judge still exists.
struct JudgeScope {
    ScriptedJudge judge;
    JudgeScope() { corners::SetOrientationPort(&judge); }
    ~JudgeScope() { corners::ResetCornerPorts(); }
};

CRawImage Image(int w, int h, int bits) {
    CRawImage image;
    image.Init(w, h, bits, 300);
    return image;
}

libIPLayout::TextLineInfo LineOf(int w, int h, int blocks) {
    libIPLayout::TextLineInfo line;
    line.rcLine = tagRECT{0, 0, w, h};
    line.vecCharRect.assign(static_cast<size_t>(blocks), tagRECT{0, 0, 1, 1});
    return line;
}

TEST(TextDirection, LayoutVotes) {
    CDetectDirectNew judge;
    // A line's weight grows with its stretch: 500 x 100 counts 2, 400 x 100 counts 1, and a line
    // with three blocks counts nothing. Vertical needs more votes than horizontal, so a tie or an
    // empty layout gives 0.
    const struct {
        std::vector<libIPLayout::TextLineInfo> lines;
        int vertical;
    } cases[] = {
        {{LineOf(500, 100, 6), LineOf(500, 90, 6), LineOf(600, 100, 5), LineOf(30, 90, 4)}, 0},  // 6 against 1
        {{LineOf(20, 200, 3), LineOf(20, 200, 3)}, 0},                                         // too few blocks
        {{LineOf(20, 100, 4), LineOf(400, 100, 4)}, 1},                                        // 2 against 1
        {{LineOf(30, 100, 4), LineOf(400, 100, 4)}, 0},                                        // 1 against 1
        {{}, 0},
    };
    for (const auto& c : cases) {
        libIPLayout::CAutoLayout layout;
        layout.m_vecLines = c.lines;
        EXPECT_EQ(judge.JudgetCardHorOrVer(layout), c.vertical);
    }
    EXPECT_EQ(judge.CheckIsHorNew(Image(100, 100, 8)), 0);
}

TEST(TextDirection, UnfitImagesAndTheTwoJudgements) {
    JudgeScope scope;
    CDetectDirectNew judge;
    // Refused for a width of 49 and, on the next line, for 24-bit pixels. The answer 0 is also
    // that of upright text, so only the call count shows that the judge was not asked.
    EXPECT_EQ(judge.CheckDirectNew(Image(49, 200, 8), Image(49, 200, 1), false), 0);
    EXPECT_EQ(judge.CheckDirectNew(Image(200, 200, 24), Image(200, 200, 1), false), 0);
    EXPECT_EQ(scope.judge.calls, 0);
    // A blank page has no lines: horizontal, judged upright or upside down.
    scope.judge.upsideDown = true;
    EXPECT_EQ(judge.CheckDirectNew(Image(200, 120, 8), Image(200, 120, 1), true), 2);
    EXPECT_TRUE(scope.judge.lastComponentsOnly);
    std::vector<tagRECT> up, down;
    // The judgement's two lists are kept in the object and fetched afterwards, one rectangle for
    // upright and two for turned.
    judge.GetRecogUpDownRectEx(up, down);
    EXPECT_EQ(up.size(), 1u);
    EXPECT_EQ(down.size(), 2u);
    // The 2017 judgement takes small images too, with its chevron flag and mode.
    scope.judge.upsideDown = false;
    EXPECT_EQ(judge.CheckDirect2017(Image(49, 49, 8), Image(49, 49, 1), false, 7), 0);
    EXPECT_EQ(scope.judge.calls2017, 1);
    EXPECT_EQ(scope.judge.lastMode, 7);
    EXPECT_FALSE(scope.judge.lastChevrons);
    // The quarter turn makes the 60 x 80 image 80 wide before the judge sees it. Vertical text
    // that then reads upright answers 1, upside down 3.
    EXPECT_EQ(judge.JudgeDirect2017(Image(60, 80, 8), Image(60, 80, 1), 3, true, 12), 1);
    EXPECT_EQ(scope.judge.lastWidth, 80);
}

TEST(TextDirection, VerticalLayoutTurnsTheCallersImages) {
    JudgeScope scope;
    CDetectDirectNew judge;
    CRawImage grey = Image(60, 80, 8), binary = Image(60, 80, 1);
    scope.judge.upsideDown = true;
    // The turn is done in the caller's own grey and binary images, so both now measure 80 x 60 and
    // later calls start from that.
    EXPECT_EQ(judge.JudgeDirect(grey, binary, 3, false), 3);
    EXPECT_EQ(grey.m_nWidth, 80);
    EXPECT_EQ(binary.m_nWidth, 80);
    scope.judge.upsideDown = false;
    // Here 1 is the code that asks for a turn. It starts from the image already turned, so the
    // width goes back from 80 to 60.
    EXPECT_EQ(judge.JudgetCardUpOrDown(grey, binary, 1, false), 1);
    EXPECT_EQ(grey.m_nWidth, 60);
    EXPECT_EQ(judge.JudgetCardUpOrDown(grey, binary, 0, false), 0);
    EXPECT_EQ(judge.JudgetCardUpOrDown(grey, binary, 7, false), 7);
    CRawImage empty;
    EXPECT_EQ(judge.JudgetCardUpOrDown(empty, binary, 0, false), -1);
    // The two entry points answer an empty image differently: -1 above, but 0 here, which a caller
    // cannot tell from upright text.
    EXPECT_EQ(judge.JudgeDirect(empty, binary, 2, false), 0);
}

}  // namespace
