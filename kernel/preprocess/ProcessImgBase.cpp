/*
 * Gives the image steps their shared run over an image set. The list of handled indexes controls
 * it: Check can fill the list beforehand to switch a step off, and the run loops skip what is
 * listed and add what they process. Until the list is emptied, a second run does nothing to those
 * images.
 */
#include "kernel/preprocess/ProcessImgBase.h"

#include <algorithm>

#include "kernel/template/RectInfo.h"

namespace libRURuzuKernal {

void ConvertRect(tagRECT& rect, int width, int height) {
    // Multiplying first keeps the fraction: 2500 at width 800 gives 200. The result overwrites the
    // input, so a second call would scale pixels again.
    rect.left = rect.left * width / 10000;
    rect.top = rect.top * height / 10000;
    rect.right = rect.right * width / 10000;
    rect.bottom = rect.bottom * height / 10000;
}

bool CProcessImgBase::Convert(int width, int height) {
    ConvertRect(m_rcProcess, width, height);
    return true;
}

bool CProcessImgBase::IsHaveProcessed(int index) const {
    return std::find(m_vecProcessed.begin(), m_vecProcessed.end(), index) != m_vecProcessed.end();
}

int CProcessImgBase::GetProcessRect(CMarkup& xml) {
    xmlread::Inside(xml, [&] { CRectInfo::Read(xml, m_rcProcess); });
    return 0;
}

void CProcessImgBase::MarkHandled(int index) {
    if (!IsHaveProcessed(index)) m_vecProcessed.push_back(index);
}

void CProcessImgBase::MarkAllHandled(size_t count) {
    for (size_t i = 0; i < count; ++i) MarkHandled(static_cast<int>(i));
}

void CProcessImgBase::Check(const std::vector<CRawImagePlus>& images, int index) {
    if (!InSet(images, index)) return;
    // One image's flag decides for the whole set: mode 1 with flag 1 marks every image.
    const int flag = images[index].m_nImageFlag;
    if (m_nEnable == 3) return;
    if (m_nEnable == 1 && flag == 0) return;
    if (m_nEnable == 2 && flag == 1) return;
    MarkAllHandled(images.size());
}

int CProcessImgBase::RunEach(std::vector<CRawImagePlus>& images, int index, Fill fill,
                             bool (*handles)(const CRawImage&)) {
    if (!InSet(images, index)) return 1;
    if (fill == Fill::All) FillAll(images);
    for (size_t i = 0; i < images.size(); ++i) {
        if (IsHaveProcessed(static_cast<int>(i))) continue;
        CRawImagePlus& image = images[i];
        // Filled before the test below, which looks at the work image.
        if (fill == Fill::WhenHandled) image.FillWorkImage();
        if (handles && !handles(image.m_WorkImage)) continue;
        Process(image.m_WorkImage);
        MarkHandled(static_cast<int>(i));
    }
    return 0;
}

int CProcessImgBase::RunEachIntoColour(std::vector<CRawImagePlus>& images, int index, bool stopOnFailure) {
    if (!InSet(images, index)) return 1;
    for (size_t i = 0; i < images.size(); ++i) {
        if (IsHaveProcessed(static_cast<int>(i))) continue;
        CRawImagePlus& image = images[i];
        image.FillWorkImage();
        const int answer = Process(image.m_WorkImage);
        image.m_ColorImage = image.m_WorkImage;
        MarkHandled(static_cast<int>(i));
        // The failed image is already copied and marked; later ones stay unmarked for another run.
        if (stopOnFailure && answer != 0) return answer;
    }
    return 0;
}

}  // namespace libRURuzuKernal
