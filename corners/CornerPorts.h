// Seams through which the corner confirmation and the region checks reach services of the
// image-processing interface, which lies above them: its orientation judge and its character
// reader.  (The side-line detectors lie below and are called directly.)
//
// Each seam is an abstract class.  The defaults in force are the real services, the
// image-processing interface's judge and reader (ipapi/CornerServices.h), reached on first use.  The base classes' own members answer the
// service's failure ("could not judge", "nothing read") for tests that override only part of a
// seam.  Set* installs one (not owned, null restores the default) and ResetCornerPorts restores
// all defaults, for tests.
#pragma once

#include <vector>

#include "detect/LineRecords.h"
#include "detect/layout/AutoLayout.h"
#include "foundation/image/RawImage.h"
#include "kernel/engines/OcrRegion.h"

class CQXLineDetector;
class CConfirmRURuzuCorners;

namespace corners {

using Lines = std::vector<LIINE_INFO>;

// The orientation judge of the image-processing interface and the text-line direction helpers.
class OrientationPort {
public:
    virtual ~OrientationPort() = default;
    // Merges vertically split characters in place; the default leaves the list as it is.
    virtual void MergeCharVertical(std::vector<tagRECT>& rects);
    // Appends the text lines of the characters; the default appends none.
    virtual void GenerateTextLines(CRawImage& image, std::vector<tagRECT>& rects,
                                   std::vector<std::vector<tagRECT>>& lines);
    // Whether a judgement was possible; sets turned when upside down.  Default: false.
    virtual bool Evaluate180OrientationByTextLines(CRawImage& image, CRawImage& turned,
                                                   std::vector<std::vector<tagRECT>>& lines, bool& upsideDown);
    virtual bool Evaluate180OrientationByCCN(CRawImage& image, CRawImage& turned, std::vector<tagRECT>& rects,
                                             bool& upsideDown);
    // Upright or upside down by hint (2: 0 or 2; 3: 1 or 3); the default answers 0.
    virtual int JudgeDirectBc(CRawImage& grey, int hint);
    // True when the image is upside down; the default answers false.  upright and turned receive
    // the character rectangles read each way (the default gives none).
    virtual bool Auto180Judge(bool componentsOnly, CRawImage& whole, CRawImage& grey, CRawImage& turned,
                              CRawImage& binary, std::vector<tagRECT>& upright, std::vector<tagRECT>& turnedRects);
    virtual bool Auto180Judge2017(bool chevrons, CRawImage& whole, CRawImage& grey, CRawImage& turned,
                                  CRawImage& binary, int mode);
    // The general direction judge by hint (2: 0 or 2; 3: any of 0 to 3, possibly turning the image
    // a quarter in place); the default answers -1 (not judged).
    virtual int JudgeDirect(CRawImage& image, int hint);
    // The direction of an identity card's back from its character blocks; default -1.
    virtual int JudgeDirectExForRURuzuBack(CRawImage& image, int flag, std::vector<tagRECT>& blocks);
};

// The character reader of the image-processing interface.
class RecogPort {
public:
    virtual ~RecogPort() = default;
    // 1 when the kernel is ready; the default answers 0.
    virtual int RecogKernerInit(int mainType, int subType, int filter, int filling);
    // 0 when a character was read into result; the default answers -1 (nothing read).
    virtual int RecogChar(CRawImage& image, OCR_RESULT& result, tagRECT box);
};

OrientationPort& Orientation();
RecogPort& Recog();
void SetOrientationPort(OrientationPort* port);
void SetRecogPort(RecogPort* port);
void ResetCornerPorts();

}  // namespace corners
