/*
 * Ties a template's numbered image steps to the objects that run them. A holder keeps a type
 * number and owns at most one step; a factory makes the step from the number, and the step then
 * reads its own settings from the markup. Copying a holder clones its step, so one working holder
 * can be read repeatedly while finished entries are stored in a list. Runs and setters pass
 * straight to the step, and a holder without one lets them fall through.
 */
#include "kernel/preprocess/ProcessImage.h"

#include <algorithm>

#include "foundation/text/CommanfuncRURuzu.h"
#include "kernel/preprocess/AutoCropImage.h"
#include "kernel/preprocess/AutoProcessSteps.h"
#include "kernel/preprocess/ColourSteps.h"
#include "kernel/preprocess/ContrastSteps.h"
#include "kernel/preprocess/CropSteps.h"
#include "kernel/preprocess/DLCornerSteps.h"
#include "kernel/preprocess/WarpSteps.h"
#include "kernel/preprocess/ResizeSteps.h"
#include "kernel/preprocess/RotateImage.h"
#include "kernel/preprocess/TiltCorrection.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

// ---- CStepHolder -------------------------------------------------------------------------------

CStepHolder& CStepHolder::operator=(const CStepHolder& other) {
    // Without this test a self-assignment would destroy the step in the reset below before it
    // could be cloned.
    if (this == &other) return *this;
    m_pProcess.reset();
    m_nProcessType = other.m_nProcessType;
    // The derived holders declare copying but no moving, so a vector of them that grows clones its
    // steps and destroys the old ones. A raw pointer to a step does not survive a push_back on its
    // list.
    CopyData(other, m_pProcess);
    return *this;
}

bool CStepHolder::CopyData(const CStepHolder& source, std::unique_ptr<CProcessImgBase>& step) {
    if (!source.m_pProcess) {
        step.reset();
        return false;
    }
    step = source.m_pProcess->Clone();
    return true;
}

bool CStepHolder::Convert(int width, int height) {
    if (m_pProcess) m_pProcess->Convert(width, height);
    return true;
}

int CStepHolder::ProcessImage(CRawImage& source, CRawImage& target) {
    // With the same object on both sides the step works in place; otherwise target loses its old
    // contents and source stays as it was.
    if (&source != &target) target = source;
    if (m_pProcess) m_pProcess->Process(target);
    return 0;
}

int CStepHolder::ProcessImageALL(std::vector<CRawImagePlus>& images, int index) {
    if (m_pProcess) m_pProcess->ProcessImageALL(images, index);
    return 0;
}

int CStepHolder::SetResolution(int x, int y) { return m_pProcess ? m_pProcess->SetResolution(x, y) : 1; }

void CStepHolder::RemoveTemporaryData() {
    if (m_pProcess) m_pProcess->RemoveTemporaryData();
}

// ---- CProcessImage -----------------------------------------------------------------------------

std::unique_ptr<CProcessImgBase> CProcessImage::CreateObject(PREPROCESSTYPE type) {
    // The number is looked up in this table only. CAutoProcess has its own, and the two agree on 1
    // and 21 but not on 22 and 23, so a type must go to the factory of its own holder. Numbers
    // without a case, such as 4 and 5, give null.
    switch (type) {
        case 1: return std::make_unique<CTrueColorToGrayEx>();
        case 2: return std::make_unique<CIDGrayToBinaryEx>();
        case 3: return std::make_unique<CEraseBlackBorderEx>();
        case 6: return std::make_unique<CBlurAverage>();
        case 7: return std::make_unique<CMedianFilterEx>();
        case 8: return std::make_unique<CTiltCorrection>();
        case 9: return std::make_unique<CCropImage>();
        case 10: return std::make_unique<CAutoCropInTemplate>();
        case 11: return std::make_unique<CCorrectImgShape>();
        case 12: return std::make_unique<CRotateEx>();
        case 13: return std::make_unique<CInvertImage>();
        case 14: return std::make_unique<CAutoCropImage>();
        case 15: return std::make_unique<CGaussianFilter>();
        case 16: return std::make_unique<CRotateImage>();
        case 17: return std::make_unique<CAutoRotateInTemplate>();
        case 18: return std::make_unique<CHistogramEqualization>();
        case 19: return std::make_unique<CReSizeImage>();
        case 20: return std::make_unique<COptimizeImageOnClahe>();
        case 21: return std::make_unique<CRURuzuAutoProcess>();
        case 22: return std::make_unique<CReSizeImageEx>();
        case 23: return std::make_unique<CImageResizer>();
        default: return nullptr;
    }
}

bool CProcessImage::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_PREPROCESS)) return false;
    m_nProcessType = xmlread::Int(xml, attrN_ProcessType);
    m_pProcess.reset();
    // The attribute belongs to the holder's element, so it is taken before Inside goes down to the
    // step's own element.
    const CStdStr<wchar_t> enable = xmlread::Text(xml, attrN_nEnable);
    m_pProcess = CreateObject(m_nProcessType);
    if (m_pProcess) {
        xmlread::Inside(xml, [&] { m_pProcess->Read(xml); });
        // Set after the step's Read, so a mode given here wins over one the step may have set
        // itself.
        if (!enable.empty()) m_pProcess->m_nEnable = CCommanfuncRURuzu::Wtoi(enable.c_str());
    }
    return true;
}

bool CProcessImage::ReadAllProcessInfo(CMarkup& xml, std::vector<CProcessImage>& list) {
    // One holder can serve as the working record for the whole list, because Read replaces both
    // the type and the step for each element it finds.
    CProcessImage working;
    return xmlread::List(xml, mark_vecProcessImage, list, working);
}

int CProcessImage::ProcessImage(CRawImage& image) {
    if (m_pProcess) m_pProcess->Process(image);
    return 0;
}

int CProcessImage::GetRatio() const { return m_pProcess ? m_pProcess->GetRatio() : 1; }

int CProcessImage::InverseMappingPoint(std::vector<CRawImagePlus>& images, tagPOINT& point) {
    return m_pProcess ? m_pProcess->InverseMappingPoint(images, point) : 1;
}

void CProcessImage::InverseMappingPoints(std::vector<CProcessImage>& steps, std::vector<CRawImagePlus>& images,
                                         tagPOINT& point) {
    // The last step changed the image last, so it is undone first.
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) step->InverseMappingPoint(images, point);
}

tagRECT CProcessImage::InverseMappingRect(std::vector<CProcessImage>& steps, std::vector<CRawImagePlus>& images,
                                          const tagRECT& rect) {
    // All four corners are needed, because a step that turns or warps the image can make any of
    // them the outermost one.
    tagPOINT corners[4] = {{rect.left, rect.top}, {rect.right, rect.top}, {rect.left, rect.bottom},
                           {rect.right, rect.bottom}};
    // Starts inside out, so the first corner sets all four sides. Corners mapped to (10,40),
    // (90,20), (0,80) and (80,60) give left 0, top 20, right 90 and bottom 80.
    tagRECT box{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    for (tagPOINT& corner : corners) {
        InverseMappingPoints(steps, images, corner);
        box.left = std::min(box.left, corner.x);
        box.top = std::min(box.top, corner.y);
        box.right = std::max(box.right, corner.x);
        box.bottom = std::max(box.bottom, corner.y);
    }
    return box;
}

// ---- CAutoProcess ------------------------------------------------------------------------------

std::unique_ptr<CProcessImgBase> CAutoProcess::CreateObject(AUTOPROCESSTYPE type) {
    // Types 24 and 28 make the same class. The step is not told its number, so only the holder's
    // m_nProcessType keeps them apart.
    switch (type) {
        case 1: return std::make_unique<CTrueColorToGrayEx>();
        case 21: return std::make_unique<CRURuzuAutoProcess>();
        case 22: return std::make_unique<CRURuzuAutoProcessEx>();
        case 23: return std::make_unique<CRURuzuAutoProcessEx2>();
        case 24:
        case 28: return std::make_unique<PerspectiveTransformRURuzu>();
        case 25: return std::make_unique<CPerspectiveTransformExRURuzu>();
        case 26: return std::make_unique<CPerspectiveDLModel>();
        case 27: return std::make_unique<CPerspectiveObjDectRURuzu>();
        case 29: return std::make_unique<CPerspectiveEightCornersDL>();
        case 30: return std::make_unique<CPerspectiveEightCornersDLEx>();
        case 31: return std::make_unique<CPerspectiveFourCornersDL>();
        default: return nullptr;
    }
}

bool CAutoProcess::ReadAutoProcess(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CAutoProcess)) return false;
    m_nProcessType = xmlread::Int(xml, attrN_ProcessType);
    // The assignment also drops the step of an earlier read, even when the new type has none, so a
    // reused holder carries nothing over.
    m_pProcess = CreateObject(m_nProcessType);
    if (m_pProcess) xmlread::Inside(xml, [&] { m_pProcess->Read(xml); });
    return true;
}

bool CAutoProcess::ReadVecProcessMode(CMarkup& xml, std::vector<AutoProcessMode>& modes) {
    if (!xmlread::Find(xml, mark_vecProcessMode)) return false;
    AutoProcessMode mode;
    mode.m_nMode = xmlread::Int(xml, attrN_nMode);
    CAutoProcess working;
    // push_back clones the step, so the next read into working cannot change an entry already
    // stored. Steps keep the order of their elements, and a mode without steps is still appended.
    xmlread::Inside(xml, [&] {
        while (working.ReadAutoProcess(xml)) mode.m_vecProcess.push_back(working);
    });
    modes.push_back(std::move(mode));
    return true;
}

bool CAutoProcess::ReadVecAutoProcess(CMarkup& xml, std::vector<AutoProcessMode>& modes) {
    // Emptied before the search, so a missing element leaves no modes from an earlier template.
    modes.clear();
    if (!xmlread::Find(xml, mark_vecAutoProcess)) return false;
    xmlread::Inside(xml, [&] {
        // The call in the condition does the work: it appends one mode each time and ends the loop
        // when no further element is found.
        while (ReadVecProcessMode(xml, modes)) {
        }
    });
    return true;
}

void CAutoProcess::SetProcessType(int a, int b) {
    if (m_pProcess) m_pProcess->SetProcessType(a, b);
}

void CAutoProcess::SetCropInfo(tagRECT rect, bool flag, float value) {
    if (m_pProcess) m_pProcess->SetCropInfo(rect, flag, value);
}

void CAutoProcess::GetAutoProcessInfo(int& a, bool& b, bool& c) {
    // Without a step, or with one that keeps the base version, the arguments stay untouched, so
    // the caller must set them beforehand.
    if (m_pProcess) m_pProcess->GetAutoProcessInfo(a, b, c);
}

void CAutoProcess::GetAutoProcessScaleInfo(int& a, int& b) {
    if (m_pProcess) m_pProcess->GetAutoProcessScaleInfo(a, b);
}

void CAutoProcess::SetFourConers(int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3) {
    if (m_pProcess) m_pProcess->SetFourConers(x0, y0, x1, y1, x2, y2, x3, y3);
}

void CAutoProcess::SetGpuID(int id) {
    if (m_pProcess) m_pProcess->SetGpuID(id);
}

}  // namespace libRURuzuKernal
