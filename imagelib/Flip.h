// Mirrors: CFlipHorizon (left-right) and CFlipVert (top-bottom).  ProcessTo writes the mirrored
// source into a destination of the source's size and depth (1 bit by bit, 8 bits by byte,
// 24 bits by pixel with the channel order kept); 0 for an empty source, a missing destination
// or one that cannot be initialised at that depth.  Process mirrors in place and returns 1.
#pragma once

#include "imagelib/ImageProcessor.h"

class CFlipHorizon : public CImageProcessor {
public:
    explicit CFlipHorizon(CRawImage* source) : CImageProcessor(source) {}
    int ProcessTo(CRawImage* dst) override;
    int Process() override { return RunFromSourceAlone(*this); }
};

class CFlipVert : public CImageProcessor {
public:
    explicit CFlipVert(CRawImage* source) : CImageProcessor(source) {}
    int ProcessTo(CRawImage* dst) override;
    int Process() override { return RunFromSourceAlone(*this); }
};
