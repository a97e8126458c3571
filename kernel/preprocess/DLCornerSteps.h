// Automatic-processing steps that straighten a card with the deep-learning corner locators:
//
//   CPerspectiveDLModel           (type 26) the deep-learning cropper hands back the card image
//   CPerspectiveEightCornersDL    (type 29) the eight-corner locator, model by the first entry of
//                                 the step's kernel list
//   CPerspectiveFourCornersDL     (type 31) the same over the four-point locator
//   CPerspectiveEightCornersDLEx  (type 30) settings of the front end's own eight-corner run; the
//                                 step warps the corners handed in, as PerspectiveTransformRURuzu
//
// Each class keeps its own directory (m_DLDirectory, set by SetEngineDirectory) for the locators.
// A list-driven step with an empty kernel list answers -1.
#pragma once

#include <vector>

#include "kernel/preprocess/WarpSteps.h"
#include "kernel/template/DetectTextLine.h"

namespace libRURuzuKernal {

class CPerspectiveDLModel : public CLocatorStep<CPerspectiveDLModel> {
public:
    static inline const wchar_t* const mark_CAutoProcess = L"PerspectiveDLModel";
    static inline CStdStr<wchar_t> m_DLDirectory;
    static void SetEngineDirectory(const CStdStr<wchar_t>& directory) {
        if (&directory != &m_DLDirectory) m_DLDirectory = directory;
    }
    CPerspectiveDLModel() : CLocatorStep(1036, 1472, 0) {}
    int Process(CRawImage& image) override;
};

// The eight- and four-point locator steps: the locator's settings plus a kernel list and a GPU.
template <class Step>
class CDLCornerStep : public CLocatorStep<Step> {
public:
    static inline CStdStr<wchar_t> m_DLDirectory;
    static inline int DLKernalInfoType = -1;
    static void SetEngineDirectory(const CStdStr<wchar_t>& directory) {
        if (&directory != &m_DLDirectory) m_DLDirectory = directory;
    }
    static void SetDLKernalInfoType(int type) { DLKernalInfoType = type; }

    // The settings, then the kernel list when the element holds one.
    bool Read(CMarkup& xml) override;
    void SetGpuID(int id) override { m_nGpuID = id; }
    int Process(CRawImage& image) override;

    int m_nGpuID = 0;
    std::vector<CDLKernalInfo> m_vecDLKernalInfo;

protected:
    CDLCornerStep() : CLocatorStep<Step>(1036, 1472, 0) {}
};

class CPerspectiveEightCornersDL : public CDLCornerStep<CPerspectiveEightCornersDL> {
public:
    static inline const wchar_t* const mark_CAutoProcess = L"PerspectiveEightCornersDL";
    static inline const char* const timer_label = "CPerspectiveEightCornersDL::Process";
    static int Locate(const wchar_t* directory, std::vector<CRawImage>& cards, CRawImage* image, int kind, int width,
                      int height, int mainType, int subType, int gpu, const wchar_t* model);
};

class CPerspectiveFourCornersDL : public CDLCornerStep<CPerspectiveFourCornersDL> {
public:
    static inline const wchar_t* const mark_CAutoProcess = L"PerspectiveFourCornersDL";
    static inline const char* const timer_label = "CPerspectiveFourCornersDL::Process";
    static int Locate(const wchar_t* directory, std::vector<CRawImage>& cards, CRawImage* image, int kind, int width,
                      int height, int mainType, int subType, int gpu, const wchar_t* model);
};

class CPerspectiveEightCornersDLEx : public PerspectiveTransformRURuzu {
public:
    static inline const wchar_t* const mark_CAutoProcess = L"PerspectiveEightCornersDLEx";
    static inline CStdStr<wchar_t> m_DLDirectory;
    static inline int DLKernalInfoType = -1;
    static void SetEngineDirectory(const CStdStr<wchar_t>& directory) {
        if (&directory != &m_DLDirectory) m_DLDirectory = directory;
    }
    static void SetDLKernalInfoType(int type) { DLKernalInfoType = type; }

    bool Read(CMarkup& xml) override;
    // Writes nType; the two flags stay as the caller set them.
    void GetAutoProcessInfo(int& type, bool&, bool&) override { type = m_nType; }
    void SetGpuID(int) override {}
    std::unique_ptr<CProcessImgBase> Clone() const override {
        return std::make_unique<CPerspectiveEightCornersDLEx>(*this);
    }

    std::vector<CDLKernalInfo> m_vecDLKernalInfo;
};

}  // namespace libRURuzuKernal
