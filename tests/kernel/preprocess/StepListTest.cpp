// Step holders and lists: reading every step type, the enable attribute, holders without a
// step, copies, unit conversion, handled lists, the automatic-processing modes, and mapping
// points back through a list.
#include <cmath>
#include <typeinfo>

#include <gtest/gtest.h>

#include "PreprocessFixtures.h"
#include "kernel/preprocess/AutoCropImage.h"
#include "kernel/preprocess/AutoProcessSteps.h"
#include "kernel/preprocess/ColourSteps.h"
#include "kernel/preprocess/ContrastSteps.h"
#include "kernel/preprocess/CropSteps.h"
#include "kernel/preprocess/WarpSteps.h"
#include "kernel/preprocess/ResizeSteps.h"
#include "kernel/preprocess/RotateImage.h"
#include "kernel/preprocess/TiltCorrection.h"
#include "kernel/template/RURuzuTemplate.h"

using namespace libRURuzuKernal;
using preprocesstest::Holder;
using preprocesstest::ImageSet;
using preprocesstest::ReadSteps;
using testsupport::Vec;
using testsupport::XmlNode;

namespace {

// Builds lists of preprocessing steps from XML and drives them as a caller would. Each holder has
// a type number and owns a step through m_pProcess, which is null for types without one. Tests
// read the holders, turn their rectangles into pixels with Convert, run ProcessImageALL over an
// image set and look for the result in m_WorkImage. A step's m_vecProcessed lists the images
// already handled, so a repeated run does nothing until RemoveTemporaryData. Points travel the
// other way, from the last step back to the first.
struct TypeCase {
    int type;
    const char* element;           // the step's element ("" none)
    const std::type_info* step;    // the class made, null for none
};

}  // namespace

// All holders are read in one pass, so a type that left the XML position wrong would spoil the
// types after it. Types without a step still take a place, which keeps steps[i] in line with
// cases[i].
TEST(StepList, EveryTypeReadsAndTheListGoesOn) {
    const TypeCase cases[] = {
        {1, "CTrueColorToGrayEx", &typeid(CTrueColorToGrayEx)},
        {2, "CGrayToBinaryEx", &typeid(CIDGrayToBinaryEx)},
        {3, "CEraseBlackBorderEx", &typeid(CEraseBlackBorderEx)},
        {4, "", nullptr},
        {5, "", nullptr},
        {6, "CBlurAverage", &typeid(CBlurAverage)},
        {7, "CMedianFilterEx", &typeid(CMedianFilterEx)},
        {8, "CTiltCorrection", &typeid(CTiltCorrection)},
        {9, "CCropImage", &typeid(CCropImage)},
        {10, "CAutoCropInTemplate", &typeid(CAutoCropInTemplate)},
        {11, "CCorrectImgShape", &typeid(CCorrectImgShape)},
        {12, "CRotateEx", &typeid(CRotateEx)},
        {13, "CInvertImage", &typeid(CInvertImage)},
        {14, "CAutoCropImage", &typeid(CAutoCropImage)},
        {15, "CGaussianFilter", &typeid(CGaussianFilter)},
        {16, "CRotateImage", &typeid(CRotateImage)},
        {17, "CAutoRotateInTemplate", &typeid(CAutoRotateInTemplate)},
        {18, "CHistogramEqualization", &typeid(CHistogramEqualization)},
        {19, "CReSizeImage", &typeid(CReSizeImage)},
        {20, "COptimizeImageOnClahe", &typeid(COptimizeImageOnClahe)},
        {21, "CRURuzuAutoProcess", &typeid(CRURuzuAutoProcess)},
        {22, "CReSizeImageEx", &typeid(CReSizeImageEx)},
        {23, "CImageResizer", &typeid(CImageResizer)},
        {99, "", nullptr},
    };
    std::vector<XmlNode> holders;
    for (const TypeCase& c : cases) {
        std::vector<XmlNode> inside;
        // The same nWidth goes into every named element; the CReSizeImage check below picks it up.
        if (*c.element) inside.push_back(XmlNode(c.element, {{"nWidth", "640"}}));
        holders.push_back(Holder(c.type, inside));
    }
    // A last grey step whose filter shows that the reading position came through intact.
    holders.push_back(Holder(1, {XmlNode("CTrueColorToGrayEx", {{"nFilter", "5"}})}));
    bool found = false;
    std::vector<CProcessImage> steps = ReadSteps(holders, &found);
    ASSERT_TRUE(found);
    // One more than the table, for the grey step added last.
    ASSERT_EQ(steps.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].type);
        EXPECT_EQ(steps[i].m_nProcessType, cases[i].type);
        if (cases[i].step) {
            // ASSERT stops the test here, because the next line dereferences the pointer.
            ASSERT_TRUE(steps[i].m_pProcess);
            // typeid reports the actual class only through a reference to the object; asked about
            // the pointer it would give the pointer's own type.
            const auto& step = *steps[i].m_pProcess;
            EXPECT_EQ(typeid(step), *cases[i].step);
        } else {
            EXPECT_FALSE(steps[i].m_pProcess);
        }
    }
    // Types 1 to 23 run without a gap from index 0, so type 19 sits at index 18. A cast to a
    // reference throws when the class differs, which fails the test.
    EXPECT_EQ(dynamic_cast<CReSizeImage&>(*steps[18].m_pProcess).m_nWidth, 640);
    EXPECT_EQ(dynamic_cast<CTrueColorToGrayEx&>(*steps.back().m_pProcess).m_nFilter, 5);

    libRURuzuKernal::CMarkup xml;
    // The list starts with two entries to show that a document without the list empties it instead
    // of leaving old steps behind.
    std::vector<CProcessImage> list(2);
    ASSERT_TRUE(testsupport::EnterDoc(xml, {XmlNode("Other")}));
    EXPECT_FALSE(CProcessImage::ReadAllProcessInfo(xml, list));
    EXPECT_TRUE(list.empty());
}

// Without a step each call has a neutral answer, so callers can run a whole list without testing
// m_pProcess themselves.
TEST(StepList, AHolderWithoutAStepDoesNothing) {
    std::vector<CProcessImage> steps = ReadSteps({Holder(4), Holder(0)});
    ASSERT_EQ(steps.size(), 2u);
    std::vector<CRawImagePlus> images = ImageSet({preprocesstest::Grey(8, 6, 40)});
    for (CProcessImage& holder : steps) {
        EXPECT_EQ(holder.SetResolution(300, 300), 1);
        EXPECT_EQ(holder.GetRatio(), 1);
        EXPECT_TRUE(holder.Convert(1000, 500));
        EXPECT_EQ(holder.ProcessImageALL(images, 0), 0);
        CRawImage image = preprocesstest::Grey(4, 4, 9);
        EXPECT_EQ(holder.ProcessImage(image), 0);
        EXPECT_EQ(image.m_ppRows[0][0], 9);
        tagPOINT point{5, 7};
        // The point is changed in place, so leaving it alone makes this holder an identity in a
        // chain of mappings.
        EXPECT_EQ(holder.InverseMappingPoint(images, point), 1);
        EXPECT_EQ(point.x, 5);
        EXPECT_EQ(point.y, 7);
        holder.RemoveTemporaryData();
        // Copying a holder clones its step, so the copy has to cope with a null one.
        CProcessImage copy = holder;
        EXPECT_FALSE(copy.m_pProcess);
    }
    // The work image is not even filled from the colour image, whereas a tilt step that is
    // switched off does fill it.
    EXPECT_TRUE(images[0].m_WorkImage.IsEmpty());
}

// Mode 0 switches a step off, so "0" has to stay distinct from the first two rows, which both end
// in mode 3.
TEST(StepList, EnableAttribute) {
    struct Case {
        const char* enable;
        int mode;
    } cases[] = {{"-", 3}, {"", 3}, {"0", 0}, {"2", 2}, {"1", 1}};
    for (const Case& c : cases) {
        std::vector<CProcessImage> steps = ReadSteps({Holder(8, {XmlNode("CTiltCorrection")}, c.enable)});
        ASSERT_EQ(steps.size(), 1u);
        ASSERT_TRUE(steps[0].m_pProcess);
        EXPECT_EQ(steps[0].m_pProcess->m_nEnable, c.mode) << c.enable;
    }
}

// Rectangles are stored in ten-thousandths of the image, x against the width and y against the
// height. Left is 2500 * 1000 / 10000 = 250 and top is 1000 * 500 / 10000 = 50.
TEST(StepList, ConvertTurnsTenThousandthsIntoPixels) {
    std::vector<CProcessImage> steps =
        ReadSteps({Holder(13, {XmlNode("CInvertImage", {}, {preprocesstest::Rect(2500, 1000, 7500, 9999)})}),
                   Holder(13, {XmlNode("CInvertImage")})});
    ASSERT_EQ(steps.size(), 2u);
    // Convert overwrites m_rcProcess in place; the pixel values are read from the same field that
    // held the ten-thousandths.
    for (CProcessImage& step : steps) step.Convert(1000, 500);
    const tagRECT& rect = steps[0].m_pProcess->m_rcProcess;
    EXPECT_EQ(rect.left, 250);
    EXPECT_EQ(rect.top, 50);
    EXPECT_EQ(rect.right, 750);
    // 9999 * 500 / 10000 is 499.95, so the fraction is cut off and not rounded up to 500.
    EXPECT_EQ(rect.bottom, 499);
    const tagRECT& none = steps[1].m_pProcess->m_rcProcess;
    // The OR is 0 only when all four sides are 0, while a sum could cancel out.
    EXPECT_EQ(none.left | none.top | none.right | none.bottom, 0);
}

TEST(StepList, EachImageIsProcessedOnceUntilReset) {
    std::vector<CProcessImage> steps = ReadSteps({Holder(13, {XmlNode("CInvertImage")})});
    ASSERT_EQ(steps.size(), 1u);
    std::vector<CRawImagePlus> images = ImageSet({preprocesstest::Grey(8, 4, 10), preprocesstest::Grey(6, 6, 20)});
    EXPECT_EQ(steps[0].ProcessImageALL(images, 5), 0);  // outside the set: nothing happens
    EXPECT_TRUE(images[0].m_WorkImage.IsEmpty());
    // Called directly, the step reports an index outside the set with 1, where the holder above
    // answers 0. With two images, 2 is the first index past the end.
    EXPECT_EQ(steps[0].m_pProcess->ProcessImageALL(images, 2), 1);
    EXPECT_EQ(steps[0].m_pProcess->ProcessImageALL(images, -1), 1);

    // The index names the reference image, yet one call handles the whole set: 255 - 10 = 245 and
    // 255 - 20 = 235.
    steps[0].ProcessImageALL(images, 0);
    EXPECT_EQ(images[0].m_WorkImage.m_ppRows[0][0], 245);
    EXPECT_EQ(images[1].m_WorkImage.m_ppRows[0][0], 235);
    EXPECT_EQ(images[0].m_ColorImage.m_ppRows[0][0], 10);  // the colour image never changes
    // Both images are in the handled list now; a second inversion would have brought back 10.
    steps[0].ProcessImageALL(images, 0);
    EXPECT_EQ(images[0].m_WorkImage.m_ppRows[0][0], 245);
    // This forgets which images were handled but leaves the work images as they are.
    steps[0].RemoveTemporaryData();
    steps[0].ProcessImageALL(images, 1);
    // The step goes on from the existing work image: 255 - 245 = 10. Starting again from the
    // colour image would have given 245.
    EXPECT_EQ(images[0].m_WorkImage.m_ppRows[0][0], 10);
    EXPECT_EQ(images[1].m_WorkImage.m_ppRows[0][0], 20);
}

// Copying a list clones every step, so converting and running the copy must not reach the source's
// rectangles or handled lists.
TEST(StepList, ACopiedListRunsIndependently) {
    std::vector<CProcessImage> source =
        ReadSteps({Holder(13, {XmlNode("CInvertImage", {}, {preprocesstest::Rect(0, 0, 5000, 10000)})}),
                   Holder(19, {XmlNode("CReSizeImage", {{"nWidth", "16"}, {"nHeight", "8"}})})});
    ASSERT_EQ(source.size(), 2u);
    std::vector<CProcessImage> copy = source;
    ASSERT_TRUE(copy[0].m_pProcess && copy[1].m_pProcess);
    EXPECT_NE(copy[0].m_pProcess.get(), source[0].m_pProcess.get());
    EXPECT_EQ(copy[0].m_pProcess->m_rcProcess.right, 5000);
    EXPECT_EQ(dynamic_cast<CReSizeImage&>(*copy[1].m_pProcess).m_nWidth, 16);

    std::vector<CRawImagePlus> images = ImageSet({preprocesstest::Grey(8, 4, 10)});
    for (CProcessImage& step : copy) {
        // Conversion comes before the run because it makes the rectangle pixels: in an 8 x 4
        // image, right 5000 becomes 4 and bottom 10000 becomes 4.
        step.Convert(8, 4);
        step.ProcessImageALL(images, 0);
    }
    EXPECT_EQ(images[0].m_WorkImage.m_nWidth, 16);
    for (CProcessImage& step : source) EXPECT_TRUE(step.m_pProcess->m_vecProcessed.empty());
    EXPECT_EQ(source[0].m_pProcess->m_rcProcess.right, 5000);  // not converted with the copy

    // Assignment replaces the step; a copy of a run step carries its handled list.
    CProcessImage assigned = source[1];
    // The target held a resize step until now, so both the type number and the step have to
    // change.
    assigned = copy[0];
    EXPECT_EQ(assigned.m_nProcessType, 13);
    EXPECT_EQ(assigned.m_pProcess->m_vecProcessed, std::vector<int>{0});
}

// Reads vecAutoProcess, a list of modes that each own a list of steps. These holders know a
// different set of types from the plain step list.
TEST(StepList, AutomaticProcessingModes) {
    libRURuzuKernal::CMarkup xml;
    auto autoStep = [](int type, std::vector<XmlNode> inside = {}) {
        return XmlNode("CAutoProcess", {{"processType", std::to_string(type)}}, std::move(inside));
    };
    ASSERT_TRUE(testsupport::EnterDoc(
        xml, {XmlNode("vecAutoProcess", {},
                      {XmlNode("vecProcessMode", {{"nMode", "2"}},
                               {autoStep(1, {XmlNode("CTrueColorToGrayEx", {{"nFilter", "3"}})}), autoStep(2),
                                autoStep(20), autoStep(24), autoStep(28)}),
                       XmlNode("vecProcessMode", {{"nMode", "5"}})})}));
    // Three old modes go in and two come out, so reading replaces the contents and does not
    // append.
    std::vector<CAutoProcess::AutoProcessMode> modes(3);
    ASSERT_TRUE(CAutoProcess::ReadVecAutoProcess(xml, modes));
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].m_nMode, 2);
    ASSERT_EQ(modes[0].m_vecProcess.size(), 5u);
    auto* grey = dynamic_cast<CTrueColorToGrayEx*>(modes[0].m_vecProcess[0].m_pProcess.get());
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->m_nFilter, 3);
    // Types 2 and 20 make steps in a plain list but none here. Types 24 and 28 make one even
    // though no element is inside them.
    for (size_t i = 1; i < 3; ++i) EXPECT_FALSE(modes[0].m_vecProcess[i].m_pProcess) << i;
    for (size_t i = 3; i < 5; ++i)
        EXPECT_TRUE(dynamic_cast<PerspectiveTransformRURuzu*>(modes[0].m_vecProcess[i].m_pProcess.get())) << i;
    // Both types give the same class, so the holder's type number is what tells them apart.
    EXPECT_EQ(modes[0].m_vecProcess[3].m_nProcessType, 24);
    EXPECT_EQ(modes[1].m_nMode, 5);
    EXPECT_TRUE(modes[1].m_vecProcess.empty());

    // The setters reach nothing on a holder without a step and leave the outputs.
    CAutoProcess& none = modes[0].m_vecProcess[1];
    // Values other than 0 show whether a getter wrote to them; a passes through both getters and
    // must still be 7.
    int a = 7, b = 8;
    bool c = true, d = false;
    none.GetAutoProcessInfo(a, c, d);
    none.GetAutoProcessScaleInfo(a, b);
    none.SetCropInfo(tagRECT{}, true, 1.0f);
    none.SetFourConers(0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 8);
    EXPECT_EQ(none.SetResolution(1, 1), 1);

    libRURuzuKernal::CMarkup empty;
    ASSERT_TRUE(testsupport::EnterDoc(empty, {XmlNode("Other")}));
    // This call empties modes, and none refers to an element inside it, so none must not be used
    // from here on.
    EXPECT_FALSE(CAutoProcess::ReadVecAutoProcess(empty, modes));
    EXPECT_TRUE(modes.empty());
}

TEST(StepList, PointsMapBackThroughTheStepsInReverseOrder) {
    // A border step that kept (30, 40, ...) and then a tilt step that turned the image by 0.1.
    std::vector<CProcessImage> steps(2);
    auto border = std::make_unique<CEraseBlackBorderEx>();
    border->m_rcErased = tagRECT{30, 40, 230, 190};
    // No step runs in this test, so the handled lists are filled by hand, as a run over one image
    // would leave them.
    border->m_vecProcessed = {0};
    auto tilt = std::make_unique<CTiltCorrection>();
    // The band runs from 0.01 to 0.3 radians and has to contain the angle 0.1, since a tilt
    // outside it leaves points unmapped.
    tilt->SetParams(0.01, 0.3, 1);
    tilt->m_dAngle = 0.1;
    tilt->m_vecProcessed = {0};
    steps[0].m_pProcess = std::move(border);
    steps[1].m_pProcess = std::move(tilt);
    std::vector<CRawImagePlus> images = ImageSet({preprocesstest::Grey(201, 151, 200)});
    // The work image is likewise set by hand, because only a run would fill it.
    images[0].m_WorkImage = images[0].m_ColorImage;

    tagPOINT point{10, 10};
    CProcessImage::InverseMappingPoints(steps, images, point);
    tagPOINT expected{10, 10};
    steps[1].InverseMappingPoint(images, expected);  // undo the tilt first
    steps[0].InverseMappingPoint(images, expected);  // then the crop
    EXPECT_EQ(point.x, expected.x);
    EXPECT_EQ(point.y, expected.y);
    // The opposite order must give another point. A shift and a turn do not commute, and if both
    // orders agreed here the checks above would prove nothing about order.
    tagPOINT forward{10, 10};
    steps[0].InverseMappingPoint(images, forward);
    steps[1].InverseMappingPoint(images, forward);
    EXPECT_FALSE(forward.x == point.x && forward.y == point.y);

    // Both corners are the same point, so each side of the mapped box can be compared with the
    // single point found above.
    const tagRECT box = CProcessImage::InverseMappingRect(steps, images, tagRECT{10, 10, 10, 10});
    EXPECT_EQ(box.left, point.x);
    EXPECT_EQ(box.bottom, point.y);
}

// Reads the steps through a template list file, to show that this way in builds real step objects
// too.
TEST(StepList, TemplatesHoldRealSteps) {
    const std::string dir = testsupport::TempDir();
    const std::wstring path = testsupport::WriteXmlFile(
        dir, "list.xml",
        testsupport::Root({Vec("vecProcessImage", {Holder(3, {XmlNode("CEraseBlackBorderEx")}), Holder(4)}),
                           testsupport::TemplatePath("a.xml")}));
    std::vector<CProcessImage> steps;
    std::vector<CStdStr<wchar_t>> paths;
    CRURuzuTemplate reader;
    reader.SetCurrentPath(testsupport::Wide(dir + "/"));
    ASSERT_EQ(reader.ReadTemplateList(path.c_str(), steps, paths), 0);
    // The type 4 holder has no step but is still counted.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_TRUE(dynamic_cast<CEraseBlackBorderEx*>(steps[0].m_pProcess.get()));
    EXPECT_FALSE(steps[1].m_pProcess);
}
