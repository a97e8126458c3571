// The front end's link to the image-processing interface, a small abstract class holding only
// the calls the front end makes, whose default in force is the real code:
//
//   ImageSidePort       the image-processing interface (process-wide): each call goes to the IP
//                       function or the m_gImageProcess member of the same name.
//
// SetImageSidePort installs another image side (a null pointer puts the default back);
// ResetFrontEndPorts puts the default back.  Left on the link: the whole flow's corner finders
// (the deep-learning and photograph finders) with their crop positions.  Called directly: the
// video side-line road with its corners and its eight-corner locator, the passport reader's border
// detection, the deep-learning crop's corners, the recognition kernel (the engine directories, the
// recognition engines, the text-line detector), the image-processing side's directory,
// re-initialisation, turned-region flag and settings (m_gImageProcess's setters), the hand-over of
// the loaded image, the sharpness measures, the still side-line confirmation with its region and
// side lines, the automatic crop and its region, the PDF renderer, and the card classifiers
// (CProcess owns the kernel's CClassifierLight for cards and for machine-readable zones).
#pragma once

#include <memory>
#include <vector>

#include "foundation/text/StdStr.h"
#include "foundation/image/RawImage.h"

namespace frontend {

using WideText = CStdStr<wchar_t>;

// The calls the front end makes on the image-processing side (IP... functions).
class ImageSidePort {
public:
    virtual ~ImageSidePort() = default;

    // ---- The deep-learning and photograph corner finders --------------------------------------
    // IPGetCropPos: the crop positions the last corner search left.
    virtual void GetCropPos(std::vector<int>& positions);
    // The corner finders: crops receives one straightened card per card found; the number of
    // cards, 0 for none or a negative failure.
    virtual int PTFindFourCorners(std::vector<CRawImage>& crops, CRawImage& image, int kind, int width, int height);
    virtual int PTFindFourCornersDL(const WideText& directory, std::vector<CRawImage>& crops, CRawImage& image,
                                    int kind, int width, int height);
    virtual int PTFindFourCornersObjDet(const WideText& directory, std::vector<CRawImage>& crops, CRawImage& image,
                                        int kind, int width, int height);
    virtual int PTFindEightCornersDL(const WideText& directory, std::vector<CRawImage>& crops, CRawImage& image,
                                     int kind, int width, int height, int mainType, int subType, int option,
                                     const WideText& text);
    virtual int PTFindFourPointCornersDL(const WideText& directory, std::vector<CRawImage>& crops, CRawImage& image,
                                         int kind, int width, int height, int mainType, int subType, int option,
                                         const WideText& text);
};

ImageSidePort& ImageSide();
void SetImageSidePort(std::unique_ptr<ImageSidePort> port);
void ResetFrontEndPorts();

}  // namespace frontend
