/*
 * Runs the steps that straighten a card with deep-learning corner locators. Read takes the
 * settings and the kernel list from the XML, and Process then hands the class-wide directory, the
 * image and those settings to a locator, whose answer and card images go to KeepFirst. The two
 * list-driven steps share one template body and differ in the Locate and timer label they supply.
 * The Ex step has only its reading here.
 */
#include "kernel/preprocess/DLCornerSteps.h"

#include "foundation/log/StaticTime.h"
#include "kernel/preprocess/CardLocatorService.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

namespace {

void ReadKernels(CMarkup& xml, std::vector<CDLKernalInfo>& list) {
    xmlread::Inside(xml, [&] {
        CDLKernalInfo reader;
        reader.ReadAllKernalInfo(xml, list);
    });
}

}  // namespace

int CPerspectiveDLModel::Process(CRawImage& image) {
    CStaticTime timer("CPerspectiveDLModel::Process");
    const CStdStr<wchar_t> directory = m_DLDirectory;
    std::vector<CRawImage> cards;
    const int answer =
        CardLocatorService().IPPTFindFourCornersDL(directory.c_str(), cards, &image, m_nType, m_nWidth, m_nHeight);
    return KeepFirst(answer, cards, image);
}

template <class Step>
bool CDLCornerStep<Step>::Read(CMarkup& xml) {
    // The base settings come first; when they fail, the kernel list is not touched.
    if (!CLocatorStep<Step>::Read(xml)) return false;
    ReadKernels(xml, m_vecDLKernalInfo);
    return true;
}

template <class Step>
int CDLCornerStep<Step>::Process(CRawImage& image) {
    CStaticTime timer(Step::timer_label);
    const CStdStr<wchar_t> directory = m_DLDirectory;
    // Without a model entry no locator runs and the image stays as it was.
    if (m_vecDLKernalInfo.empty()) return -1;
    // Only the first entry counts: its ID, index and model name go to the locator, and later
    // entries have no effect.
    const CDLKernalInfo& kernel = m_vecDLKernalInfo.front();
    std::vector<CRawImage> cards;
    const int answer = Step::Locate(directory.c_str(), cards, &image, this->m_nType, this->m_nWidth,
                                    this->m_nHeight, kernel.nID, kernel.nIndex, m_nGpuID, kernel.strModel.c_str());
    return this->KeepFirst(answer, cards, image);
}

// The template bodies are defined in this source file, so each step built on them needs an
// instantiation here, or other sources fail to link.
template class CDLCornerStep<CPerspectiveEightCornersDL>;
template class CDLCornerStep<CPerspectiveFourCornersDL>;

int CPerspectiveEightCornersDL::Locate(const wchar_t* directory, std::vector<CRawImage>& cards, CRawImage* image,
                                       int kind, int width, int height, int mainType, int subType, int gpu,
                                       const wchar_t* model) {
    return CardLocatorService().IPPTFindEightCornersDL(directory, cards, image, kind, width, height, mainType,
                                                       subType, gpu, model);
}

int CPerspectiveFourCornersDL::Locate(const wchar_t* directory, std::vector<CRawImage>& cards, CRawImage* image,
                                      int kind, int width, int height, int mainType, int subType, int gpu,
                                      const wchar_t* model) {
    return CardLocatorService().IPPTFindFourPointCornersDL(directory, cards, image, kind, width, height, mainType,
                                                           subType, gpu, model);
}

bool CPerspectiveEightCornersDLEx::Read(CMarkup& xml) {
    // A missing element returns before any setting or list is changed.
    if (!xmlread::Find(xml, mark_CAutoProcess)) return false;
    ReadSizeAndOffsets(xml);
    ReadKernels(xml, m_vecDLKernalInfo);
    CalculateDestImageCrossCorners();
    return true;
}

}  // namespace libRURuzuKernal
