// Perspective correction steps: destination corners, the warp of a slanted card against OpenCV,
// the locator steps with a scripted locator, and the object locator's directory.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "PreprocessFixtures.h"
#include "kernel/preprocess/CardLocatorService.h"
#include "kernel/preprocess/WarpSteps.h"

#ifdef CARDIVEX_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

using namespace libRURuzuKernal;
using preprocesstest::Grey;
using preprocesstest::ImageSet;
using preprocesstest::ReadAuto;
using testsupport::XmlNode;

namespace {

// Checks the steps that turn a photographed card into an image of a set size, by two routes.
// PerspectiveTransformRURuzu warps from corners given through SetFourConers to destination corners
// worked out from its attributes. The locator steps ask the service installed with
// SetCardLocatorService and take over the card it returns. ScriptedLocator plays that service and
// records its arguments, while the scope structs put back the service and working directory, which
// the whole process shares. The test photos vary slowly between grey values 28 and 228, so small
// sampling differences change a pixel little.
CRawImage Smooth(int width, int height) {
    return testsupport::MakeImage(width, height, 8, [](int x, int y, int) {
        return static_cast<int>(128 + 100 * std::sin(x / 13.0) * std::cos(y / 17.0));
    });
}

// Answers scripted: count card images of the asked size (grey value 50 + call number), or the
// code when it is not positive; remembers the last directory.
class ScriptedLocator : public ICardLocatorService {
public:
    int answer = 1;
    int calls = 0;
    int kind = -1, width = 0, height = 0;
    std::wstring directory;
    // Both overrides end here, so calls counts them together and a card's grey value tells which
    // call made it: 51 for the first, 52 for the second.
    int Answer(std::vector<CRawImage>& cards, int k, int w, int h) {
        ++calls;
        kind = k;
        width = w;
        height = h;
        // Clearing first means that an answer of 0 or below hands back no cards at all, since the
        // loop then never runs.
        cards.clear();
        for (int i = 0; i < answer; ++i) cards.push_back(Grey(w, h, 50 + calls));
        return answer;
    }
    int IPPTFindFourCorners(std::vector<CRawImage>& cards, CRawImage*, int k, int w, int h) override {
        return Answer(cards, k, w, h);
    }
    int IPPTFindFourCornersObjDet(const wchar_t* dir, std::vector<CRawImage>& cards, CRawImage*, int k, int w,
                                  int h) override {
        // Recorded by this override alone, so the directory shows that the object locator was the
        // one asked.
        directory = dir;
        return Answer(cards, k, w, h);
    }
};

// Clears the service even when an ASSERT leaves the test early, so no pointer to a dead locator
// stays installed.
struct LocatorScope {
    explicit LocatorScope(ICardLocatorService* s) { SetCardLocatorService(s); }
    ~LocatorScope() { SetCardLocatorService(nullptr); }
};

// Runs the test's part in another working directory and comes back.
struct WorkingDirectoryScope {
    explicit WorkingDirectoryScope(const std::string& folder) {
        // The old directory has to be saved before chdir. EXPECT is used because ASSERT returns
        // from the function, which a constructor or destructor does not allow.
        EXPECT_NE(getcwd(previous, sizeof previous), nullptr);
        EXPECT_EQ(chdir(folder.c_str()), 0) << folder;
    }
    // getcwd gave an absolute path, so the way back works even when the current folder has been
    // removed.
    ~WorkingDirectoryScope() { EXPECT_EQ(chdir(previous), 0); }
    char previous[4096] = {};
};

}  // namespace

TEST(PerspectiveTransformStep, DestinationCornersAndSettings) {
    PerspectiveTransformRURuzu fresh;
    // Corners go top left, top right, bottom left, bottom right. 1003 and 637 are the last column
    // and row of a 1004 x 638 card.
    EXPECT_EQ((std::vector<int>{fresh.m_nDstX1, fresh.m_nDstY1, fresh.m_nDstX2, fresh.m_nDstY2, fresh.m_nDstX3,
                                fresh.m_nDstY3, fresh.m_nDstX4, fresh.m_nDstY4}),
              (std::vector<int>{0, 0, 1003, 0, 0, 637, 1003, 637}));

    CAutoProcess holder = ReadAuto(24, "PerspectiveTransform",
                                   {{"nType", "3"}, {"nWidth", "1004"}, {"nHeight", "638"}, {"nOffsetRight", "-10"},
                                    {"nOffsetTop", "5"}, {"bIs180Rotate", "2"}});
    auto* step = dynamic_cast<PerspectiveTransformRURuzu*>(holder.m_pProcess.get());
    ASSERT_TRUE(step);
    // 1004 - 1 - 10 = 993: the right offset is added to the last column and moves both right
    // corners. The absent bottom offset leaves Y3 at 638 - 1 = 637.
    EXPECT_EQ(step->m_nDstX2, 993);
    EXPECT_EQ(step->m_nDstX4, 993);
    EXPECT_EQ(step->m_nDstY1, 5);
    EXPECT_EQ(step->m_nDstY3, 637);
    int type = 0, w = 0, h = 0;
    // Each variable starts at a value other than the one expected, so the checks show that the
    // getters really wrote them.
    bool rotate = false, valid = true;
    holder.GetAutoProcessInfo(type, rotate, valid);
    EXPECT_EQ(type, 3);
    // The attribute is 2, so any value but 0 counts as true here.
    EXPECT_TRUE(rotate);
    EXPECT_FALSE(valid);
    holder.GetAutoProcessScaleInfo(w, h);
    EXPECT_EQ(w, 1004);
    EXPECT_EQ(h, 638);

    // Absent attributes read as 0 over the defaults; type 28 is the same class.
    CAutoProcess bare = ReadAuto(28, "PerspectiveTransform", {});
    auto* zero = dynamic_cast<PerspectiveTransformRURuzu*>(bare.m_pProcess.get());
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->m_nWidth, 0);
    // A width of 0 puts the last column at 0 - 1 = -1.
    EXPECT_EQ(zero->m_nDstX2, -1);
}

TEST(PerspectiveTransformStep, WarpAgreesWithOpenCV) {
    const CRawImage photo = Smooth(420, 320);
    CAutoProcess holder = ReadAuto(24, "PerspectiveTransform", {{"nWidth", "240"}, {"nHeight", "152"}});
    // The corners of the slanted card in the same row by row order as the destination, not around
    // its outline.
    const int src[8] = {60, 40, 350, 70, 45, 260, 370, 290};
    holder.SetFourConers(src[0], src[1], src[2], src[3], src[4], src[5], src[6], src[7]);
    std::vector<CRawImagePlus> images = ImageSet({photo});
    EXPECT_EQ(holder.m_pProcess->ProcessImageALL(images, 0), 0);
    const CRawImage& card = images[0].m_WorkImage;
    ASSERT_EQ(card.m_nWidth, 240);
    ASSERT_EQ(card.m_nHeight, 152);
    // The colour image is replaced by the card too, so later steps see the new size in both.
    EXPECT_TRUE(testsupport::SamePixels(images[0].m_ColorImage, card));
    // The set has one image, so index 1 is outside it.
    EXPECT_EQ(holder.m_pProcess->ProcessImageALL(images, 1), 1);
#ifdef CARDIVEX_HAVE_OPENCV
    // cv::Mat takes rows before columns. Pixels are copied through the row pointers, which needs
    // no assumption about how the rows lie in memory.
    cv::Mat in(photo.m_nHeight, photo.m_nWidth, CV_8UC1);
    for (int y = 0; y < photo.m_nHeight; ++y)
        for (int x = 0; x < photo.m_nWidth; ++x) in.at<uchar>(y, x) = photo.m_ppRows[y][x];
    const cv::Point2f from[4] = {{60, 40}, {350, 70}, {45, 260}, {370, 290}};
    // The targets are the last pixels, 239 and 151, and not the sizes 240 and 152, to match the
    // step's own corners.
    const cv::Point2f to[4] = {{0, 0}, {239, 0}, {0, 151}, {239, 151}};
    cv::Mat out;
    cv::warpPerspective(in, out, cv::getPerspectiveTransform(from, to), cv::Size(240, 152), cv::INTER_LINEAR);
    int worst = 0;
    // The outermost rows and columns are not compared, so the limit of 3 grey levels speaks for
    // the inner pixels.
    for (int y = 1; y < 151; ++y)
        for (int x = 1; x < 239; ++x) worst = std::max(worst, std::abs(card.m_ppRows[y][x] - out.at<uchar>(y, x)));
    EXPECT_LE(worst, 3);
#endif
}

TEST(LocatorSteps, ScriptedLocator) {
    ScriptedLocator locator;
    // Declared after the locator and so destroyed before it, which uninstalls the service while
    // the object still exists.
    LocatorScope scope(&locator);
    CAutoProcess ex = ReadAuto(25, "PerspectiveTransformEx", {{"nType", "2"}, {"nWidth", "300"}, {"nHeight", "190"}});
    ASSERT_TRUE(dynamic_cast<CPerspectiveTransformExRURuzu*>(ex.m_pProcess.get()));
    std::vector<CRawImagePlus> images = ImageSet({Smooth(400, 300), Smooth(400, 300)});
    EXPECT_EQ(ex.m_pProcess->ProcessImageALL(images, 0), 0);
    EXPECT_EQ(locator.kind, 2);
    EXPECT_EQ(images[1].m_ColorImage.m_nWidth, 300);
    // 50 + 2: the locator was asked once for each image, and the second call made this card.
    EXPECT_EQ(images[1].m_WorkImage.m_ppRows[0][0], 52);

    // The first failure stops the run; the failed image is marked and kept as it was.
    locator.answer = -140;
    // Images 0 and 1 are marked from the first run; without the reset the new set would be skipped
    // and the failure never reached.
    ex.m_pProcess->RemoveTemporaryData();
    std::vector<CRawImagePlus> failing = ImageSet({Smooth(400, 300), Smooth(400, 300)});
    EXPECT_EQ(ex.m_pProcess->ProcessImageALL(failing, 0), -140);
    EXPECT_EQ(ex.m_pProcess->m_vecProcessed, std::vector<int>{0});
    EXPECT_EQ(failing[0].m_ColorImage.m_nWidth, 400);
    EXPECT_TRUE(failing[1].m_WorkImage.IsEmpty());

    // The object locator finds its models below the process's working directory.
    CPerspectiveObjDectRURuzu objdet;
    EXPECT_EQ(objdet.m_nWidth, 1039);
    EXPECT_EQ(objdet.m_nType, 6);
    CRawImage image = Smooth(400, 300);
    locator.answer = 1;
    const std::string work = testsupport::TempDir() + "/locator-work";
    std::filesystem::create_directories(work);
    {
        WorkingDirectoryScope inside(work);
        EXPECT_EQ(objdet.Process(image), 0);
    }
    // getcwd returns a path with symbolic links resolved, so the expected one is made canonical.
    // The step adds the closing slash.
    EXPECT_EQ(locator.directory, testsupport::Wide(std::filesystem::canonical(work).string() + "/"));
    EXPECT_EQ(image.m_nWidth, 1039);
    locator.answer = 0;
    // An answer of 0 brings no card, and the step still returns 0.
    EXPECT_EQ(objdet.Process(image), 0);

    // Without a working directory (removed under the process) the step leaves the image as it is.
    const std::string gone = testsupport::TempDir() + "/locator-gone";
    std::filesystem::create_directories(gone);
    const int before = locator.calls;
    CRawImage kept = Smooth(400, 300);
    // Set back to 1 so that an unwanted call would show twice, in the counter and in the image
    // width.
    locator.answer = 1;
    {
        WorkingDirectoryScope inside(gone);
        // Linux lets a process's current folder be removed; getcwd fails from then on.
        std::filesystem::remove(gone);
        EXPECT_EQ(objdet.Process(kept), 0);
    }
    EXPECT_EQ(locator.calls, before);
    EXPECT_EQ(kept.m_nWidth, 400);
}

TEST(LocatorSteps, UnavailableLocatorAnswersFailure) {
    // The plain base class serves as a locator that cannot answer: a usable image gives -100,
    // while an empty image or a zero width gives -101.
    ICardLocatorService unavailable;
    SetCardLocatorService(&unavailable);
    CPerspectiveTransformExRURuzu ex;
    CRawImage image = Smooth(200, 150);
    EXPECT_EQ(ex.Process(image), -100);
    EXPECT_EQ(image.m_nWidth, 200);
    CRawImage empty;
    EXPECT_EQ(ex.Process(empty), -101);
    ex.m_nWidth = 0;
    // The image itself is fine, so -101 comes from the width of 0 alone.
    EXPECT_EQ(ex.Process(image), -101);
    // There is no LocatorScope in this test, so the service is cleared by hand before the local
    // object goes away.
    SetCardLocatorService(nullptr);
}
