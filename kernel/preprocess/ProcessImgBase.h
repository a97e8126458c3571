// CProcessImgBase: the base of every configurable image step of a template.
//
// A step keeps a process rectangle (read in 1/10000 of image 0's work-image width and height,
// turned into pixels by Convert), a resolution pair, an enable mode and the list of images of
// the current image set it has already handled.  Every step's ProcessImageALL follows one shape
// (RunEach below): an index outside the set answers 1 and changes nothing; otherwise each image
// not yet handled gets its work image filled from its colour image when empty, is processed in
// place and is added to the handled list.  RemoveTemporaryData empties the list, so the next run
// handles every image again.
//
// Enable modes (Check), with flag = m_nImageFlag of the image the run is for: 1 runs when the
// flag is 0, 2 runs when it is 1, 3 (the default) always runs; any other mode, 0 included,
// switches the step off by marking every image handled.  Only the border and tilt steps ask.
#pragma once

#include <memory>
#include <vector>

#include "foundation/image/Geometry.h"
#include "foundation/xml/Markup.h"
#include "kernel/preprocess/RawImagePlus.h"

namespace libRURuzuKernal {

class CProcessImgBase {
public:
    CProcessImgBase() = default;
    virtual ~CProcessImgBase() = default;

    // Reads the step's own element at the current position; false when it is not there.
    virtual bool Read(CMarkup& xml) = 0;
    // Templates are never written back: writes nothing, answers true.
    virtual bool Save(CMarkup&) { return true; }
    // Process rectangle from 1/10000 of the size to pixels (truncated toward zero); true.
    virtual bool Convert(int width, int height);
    // Processes one image in place.
    virtual int Process(CRawImage& image) = 0;
    // Processes the image set; see the file head.
    virtual int ProcessImageALL(std::vector<CRawImagePlus>& images, int index) = 0;
    // Settings of the automatic-processing steps; the base ignores them.
    virtual void SetProcessType(int, int) {}
    virtual void SetCropInfo(tagRECT, bool, float) {}
    virtual void GetAutoProcessInfo(int&, bool&, bool&) {}
    virtual void GetAutoProcessScaleInfo(int&, int&) {}
    virtual void SetFourConers(int, int, int, int, int, int, int, int) {}
    // Forgets which images were handled (and, in steps with run results, those results).
    virtual void RemoveTemporaryData() { m_vecProcessed.clear(); }
    virtual bool IsHaveProcessed(int index) const;
    virtual void SetGpuID(int) {}
    // Maps a point of the processed image back to the image before this step; the base leaves
    // the point and answers 1.
    virtual int InverseMappingPoint(std::vector<CRawImagePlus>&, tagPOINT&) { return 1; }

    // An independent copy of the step: every base field and every field of the step class.
    virtual std::unique_ptr<CProcessImgBase> Clone() const = 0;

    // Reads the next "RECT" child of the step's element (the markup stands on that element)
    // into m_rcProcess; without one the rectangle is kept.  Answers 0.
    int GetProcessRect(CMarkup& xml);
    int SetResolution(int x, int y) {
        m_nXResolution = x;
        m_nYResolution = y;
        return 0;
    }
    int GetRatio() const { return m_nProcessRatio; }
    // Applies the enable mode for a run on image index (see the file head).
    void Check(const std::vector<CRawImagePlus>& images, int index);

    tagRECT m_rcProcess;
    int m_nXResolution = 0;
    int m_nYResolution = 0;
    int m_nProcessRatio = 0;
    int m_nEnable = 3;
    std::vector<int> m_vecProcessed;

protected:
    CProcessImgBase(const CProcessImgBase&) = default;
    CProcessImgBase& operator=(const CProcessImgBase&) = default;

    // When a step fills work images.
    enum class Fill {
        All,          // every empty work image first
        WhenHandled,  // only the images about to be processed
    };
    // The shared shape of ProcessImageALL.  handles(image) says whether an image is processed and
    // marked at all (a step may leave images of another depth unmarked); null: every image.
    int RunEach(std::vector<CRawImagePlus>& images, int index, Fill fill,
                bool (*handles)(const CRawImage&) = nullptr);
    // The shape of the card steps: like RunEach (filling when handled), but each processed work
    // image is also copied into its colour image.  With stopOnFailure the run stops after the
    // first image whose Process answered non-zero and answers that; otherwise 0.
    int RunEachIntoColour(std::vector<CRawImagePlus>& images, int index, bool stopOnFailure);
    // Adds index to the handled list once.
    void MarkHandled(int index);
    // Marks every image of the set handled, in increasing order.
    void MarkAllHandled(size_t count);
    // True when index names an image of the set.
    static bool InSet(const std::vector<CRawImagePlus>& images, int index) {
        return index >= 0 && static_cast<size_t>(index) < images.size();
    }
    static void FillAll(std::vector<CRawImagePlus>& images) {
        for (CRawImagePlus& image : images) image.FillWorkImage();
    }
};

// Clone for a step class whose copy constructor copies all its fields.
template <class Step>
class CProcessStep : public CProcessImgBase {
public:
    std::unique_ptr<CProcessImgBase> Clone() const override {
        return std::make_unique<Step>(static_cast<const Step&>(*this));
    }
};

// Converts a rectangle read in 1/10000 of the size into pixels, truncated toward zero.
void ConvertRect(tagRECT& rect, int width, int height);

}  // namespace libRURuzuKernal
