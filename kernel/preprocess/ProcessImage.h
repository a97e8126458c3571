// The holders of a template's image steps and their factories.
//
//   CProcessImage   one entry of a pre-processing list ("vecProcessImage" / "CProcessImage"):
//                   the step type number and the step it made.  Global lists (the template list
//                   file), card templates, regions, lines, units and locating elements hold them.
//   CAutoProcess    one entry of an automatic-processing mode ("vecAutoProcess" /
//                   "vecProcessMode" / "CAutoProcess"); AutoProcessMode is one numbered mode.
//
// A holder reads its type, makes the step through its factory, lets the step read its own
// element, deep-copies the step when the template is copied, and forwards runs and setters.  A
// type without a class (or one whose class is not part of this build yet) gives a holder without
// a step: it keeps its place in the list, SetResolution answers 1, GetRatio answers 1, and every
// other operation does nothing.  The holders hide the steps' answers: ProcessImage and
// ProcessImageALL always answer 0.
//
// Pre-processing types made here: 1, 2, 3, 6, 7, 8, 9, 10, 11, 13, 14, 19, 22, 23.  Types 12, 15
// to 18, 20 and 21 (rotation and orientation, smoothing and contrast, the card's automatic
// processing) and the automatic-processing types 21 to 31 have no class in this build and give
// holders without a step.
#pragma once

#include <memory>
#include <vector>

#include "foundation/image/Geometry.h"
#include "foundation/xml/Markup.h"
#include "kernel/preprocess/ProcessImgBase.h"
#include "kernel/preprocess/RawImagePlus.h"

namespace libRURuzuKernal {

typedef int PREPROCESSTYPE;
typedef int AUTOPROCESSTYPE;

// What both holders share: the type, the owned step, copying and the forwarded operations.
class CStepHolder {
public:
    CStepHolder() = default;
    virtual ~CStepHolder() = default;

    // Converts the step's template units to pixels; true.
    bool Convert(int width, int height);
    // Copies source into target and runs the step on target; 0.
    int ProcessImage(CRawImage& source, CRawImage& target);
    // The step's run over the image set; 0 whatever the step answered.
    int ProcessImageALL(std::vector<CRawImagePlus>& images, int index);
    // The step's SetResolution (0), or 1 without a step.
    int SetResolution(int x, int y);
    // Forgets the images the step handled (the step's own run results too).
    void RemoveTemporaryData();

    // Makes step an exact copy of source's step (every base and step field, the handled list
    // included): true; false (step emptied) when source has none.
    static bool CopyData(const CStepHolder& source, std::unique_ptr<CProcessImgBase>& step);

    int m_nProcessType = 0;
    std::unique_ptr<CProcessImgBase> m_pProcess;

protected:
    CStepHolder(const CStepHolder& other) { *this = other; }
    CStepHolder& operator=(const CStepHolder& other);
};

class CProcessImage : public CStepHolder {
public:
    static inline const wchar_t* const mark_vecProcessImage = L"vecProcessImage";
    static inline const wchar_t* const mark_PREPROCESS = L"CProcessImage";
    static inline const wchar_t* const attrN_ProcessType = L"processType";
    static inline const wchar_t* const attrN_nEnable = L"nEnable";

    CProcessImage() = default;
    CProcessImage(const CProcessImage&) = default;
    CProcessImage& operator=(const CProcessImage&) = default;

    // The step of a pre-processing type, or null.
    static std::unique_ptr<CProcessImgBase> CreateObject(PREPROCESSTYPE type);

    // Reads the next "CProcessImage" element: its type, the step's own element and "nEnable"
    // (an empty or missing one keeps the step's mode).  True whenever the element was found.
    bool Read(CMarkup& xml);
    bool Save(CMarkup&) { return true; }
    // Empties list and reads the "vecProcessImage" element into it; false when it is missing.
    static bool ReadAllProcessInfo(CMarkup& xml, std::vector<CProcessImage>& list);
    static bool SaveAllProcessInfo(CMarkup&, std::vector<CProcessImage>&) { return true; }

    using CStepHolder::ProcessImage;
    // The step on one image in place; 0.
    int ProcessImage(CRawImage& image);
    // The step's ratio, or 1 without a step.
    int GetRatio() const;
    // The step's mapping of a point back through it; 1 (point kept) without a step.
    int InverseMappingPoint(std::vector<CRawImagePlus>& images, tagPOINT& point);

    // Maps a point of the image after the whole list back to the image before it: through the
    // steps from the last to the first, each undoing its own change.
    static void InverseMappingPoints(std::vector<CProcessImage>& steps, std::vector<CRawImagePlus>& images,
                                     tagPOINT& point);
    // The bounding rectangle of the four corners of rect mapped back through the list.
    static tagRECT InverseMappingRect(std::vector<CProcessImage>& steps, std::vector<CRawImagePlus>& images,
                                      const tagRECT& rect);
};

class CAutoProcess : public CStepHolder {
public:
    static inline const wchar_t* const mark_vecAutoProcess = L"vecAutoProcess";
    static inline const wchar_t* const mark_vecProcessMode = L"vecProcessMode";
    static inline const wchar_t* const attrN_nMode = L"nMode";
    static inline const wchar_t* const mark_CAutoProcess = L"CAutoProcess";
    static inline const wchar_t* const attrN_ProcessType = L"processType";

    // One numbered process mode and its steps in template order.
    struct AutoProcessMode {
        int m_nMode = 0;
        std::vector<CAutoProcess> m_vecProcess;
    };

    CAutoProcess() = default;
    CAutoProcess(const CAutoProcess&) = default;
    CAutoProcess& operator=(const CAutoProcess&) = default;

    // The step of an automatic-processing type, or null.
    static std::unique_ptr<CProcessImgBase> CreateObject(AUTOPROCESSTYPE type);

    // Empties modes and reads "vecAutoProcess" into it; false when it is missing.
    static bool ReadVecAutoProcess(CMarkup& xml, std::vector<AutoProcessMode>& modes);
    // Reads the next "vecProcessMode" (its number and steps) and appends it; false when none.
    static bool ReadVecProcessMode(CMarkup& xml, std::vector<AutoProcessMode>& modes);
    // Reads the next "CAutoProcess" element into this holder; false when none.
    bool ReadAutoProcess(CMarkup& xml);

    void SetProcessType(int a, int b);
    void SetCropInfo(tagRECT rect, bool flag, float value);
    void GetAutoProcessInfo(int& a, bool& b, bool& c);
    void GetAutoProcessScaleInfo(int& a, int& b);
    void SetFourConers(int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3);
    void SetGpuID(int id);
};

}  // namespace libRURuzuKernal
