// The two bases of every image operation.
//
// A processor is bound to one source image, configured with its setters, run once, and
// destroyed.  ProcessTo(dst) reads the source and (re)initialises and fills dst, which must be
// another image; it returns 1 on success and 0 when the source does not qualify.  Process()
// works in place: it runs a fresh processor of the same class from a temporary copy of the
// source back into the source (or, where ProcessTo depends on the source alone, into a new image
// that then takes the source's place, without the copy), and returns 1 whatever that reported.
//
// An analyser is bound to one source image and produces a measurement through Analyse.
#pragma once

#include <algorithm>
#include <iterator>
#include <utility>

#include "foundation/image/RawImage.h"

// Whether an image has pixels to work on: present, allocated and at least 1 x 1, and (when
// bitCount is not 0) of that bit count.  The one test every processor and analyser starts from.
inline bool HasUsablePixels(const CRawImage* image, int bitCount = 0) {
    return image && !image->IsEmpty() && image->m_nWidth > 0 && image->m_nHeight > 0 &&
           (bitCount == 0 || image->m_nBitCount == bitCount);
}

// Gives image the path, resolution (and whether it came from the file) and light type of
// source: what a processor writing a new image from source does not set stays source's own.
inline void TakeImageAttributes(const CRawImage& source, CRawImage& image) {
    std::copy(std::begin(source.m_szPath), std::end(source.m_szPath), std::begin(image.m_szPath));
    image.m_nXDpi = source.m_nXDpi;
    image.m_nYDpi = source.m_nYDpi;
    image.m_bResolutionFromFile = source.m_bResolutionFromFile;
    image.m_nLightType = source.m_nLightType;
}

class CImageProcessor {
public:
    explicit CImageProcessor(CRawImage* source) : m_pSource(source) {}
    // Forms that record no source; kept for callers that construct processors from raw rows.
    CImageProcessor(int /*width*/, int /*height*/, int /*bitCount*/, unsigned char** /*rows*/) {}
    CImageProcessor(int /*width*/, int /*height*/, int /*bitCount*/, unsigned char* /*bits*/) {}
    virtual ~CImageProcessor() = default;

    virtual int ProcessTo(CRawImage* dst) = 0;
    virtual int Process() = 0;

protected:
    // Processors copy only their settings: RunInPlace makes its worker this way.
    CImageProcessor(const CImageProcessor&) = default;
    CImageProcessor& operator=(const CImageProcessor&) = default;

    // The in-place contract: copy the source, run a processor with self's settings from the
    // copy back into the source.  Processor is the concrete class; its copy carries the settings.
    template <typename Processor>
    static int RunInPlace(const Processor& self) {
        if (!self.m_pSource) return 1;
        CRawImage temporary(*self.m_pSource);
        Processor worker(self);
        worker.m_pSource = &temporary;
        worker.ProcessTo(self.m_pSource);
        return 1;
    }

    // The same contract without the copy, for processors whose ProcessTo writes every pixel and
    // the geometry of its destination from the source alone: the worker writes a new image,
    // which then takes the source's place (its pixels handed over).  The new image starts with
    // the source's path, resolution (and whether it came from the file) and light type, so that
    // what the processor does not set stays as it was; when the source does not qualify it is
    // left as it was.
    template <typename Processor>
    static int RunIntoNewImage(const Processor& self) {
        return RunIntoNew(self, false);
    }

    // The in-place contract without the copy, for processors whose ProcessTo reads only the
    // source and, when it writes its destination at all, first gives it its geometry with
    // CDib::Init or InitForOverwrite: as RunIntoNewImage, ending as RunInPlace would leave the
    // source.  A destination left unwritten (a source that does not qualify, nothing to do)
    // leaves the source as it was, whatever was returned; one written and then refused is taken
    // all the same, as it would have been written over the source.  Written at the source's own
    // sides and depth, the source keeps its resolution, as Init keeps it on the allocation it
    // keeps.
    template <typename Processor>
    static int RunFromSourceAlone(const Processor& self) {
        return RunIntoNew(self, true);
    }

    // The work of both: asWritten takes the new image whenever it was written, else only when
    // ProcessTo reported success.
    template <typename Processor>
    static int RunIntoNew(const Processor& self, bool asWritten) {
        CRawImage* source = self.m_pSource;
        if (!source) return 1;
        CRawImage result;
        TakeImageAttributes(*source, result);
        Processor worker(self);
        const bool done = worker.ProcessTo(&result) != 0;
        if (asWritten ? result.IsEmpty() : !done) return 1;
        if (asWritten && !source->IsEmpty() && source->m_nImageType == 1 && result.m_nWidth == source->m_nWidth &&
            result.m_nHeight == source->m_nHeight && result.m_nBitCount == source->m_nBitCount) {
            result.m_nXDpi = source->m_nXDpi;
            result.m_nYDpi = source->m_nYDpi;
        }
        *source = std::move(result);
        return 1;
    }

    CRawImage* m_pSource = nullptr;
};

class CImageAnalyzer {
public:
    explicit CImageAnalyzer(CRawImage* source) : m_pSource(source) {}
    virtual ~CImageAnalyzer() = default;

    CImageAnalyzer(const CImageAnalyzer&) = delete;
    CImageAnalyzer& operator=(const CImageAnalyzer&) = delete;

    virtual int Analyse(void* result) = 0;

protected:
    CRawImage* m_pSource = nullptr;
};
