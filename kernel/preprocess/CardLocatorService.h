// The card locators of the image-processing interface, as the perspective steps see them: each
// finds the card of a kind in a photograph, straightens it and hands back card images of the
// asked size.  The image-processing object lies above this layer; CardLocatorService() answers
// its locators (ipapi/CornerServices.h) unless a test installed others.  The base class's
// locators answer -101 for a size below 1 or an image without pixels and -100 otherwise (the
// locator cannot be used).
//
// Answers: the number of card images put into cards (above 0), 0 when none was found, negative
// codes for failures.  cards is cleared first.
#pragma once

#include <string>
#include <vector>

#include "foundation/image/RawImage.h"

namespace libRURuzuKernal {

class ICardLocatorService {
public:
    virtual ~ICardLocatorService() = default;
    virtual int IPPTFindFourCorners(std::vector<CRawImage>& cards, CRawImage* image, int kind, int width, int height);
    // The deep-learning cropper and the object locator load their models from directory.
    virtual int IPPTFindFourCornersDL(const wchar_t* directory, std::vector<CRawImage>& cards, CRawImage* image,
                                      int kind, int width, int height);
    virtual int IPPTFindFourCornersObjDet(const wchar_t* directory, std::vector<CRawImage>& cards, CRawImage* image,
                                          int kind, int width, int height);
    // The eight- and four-point corner locators: model mainType / subType / name below
    // directory's "DLKernel/" folder, run on gpu.  The base class: -301 (locator not loadable).
    virtual int IPPTFindEightCornersDL(const wchar_t* directory, std::vector<CRawImage>& cards, CRawImage* image,
                                       int kind, int width, int height, int mainType, int subType, int gpu,
                                       const wchar_t* model);
    virtual int IPPTFindFourPointCornersDL(const wchar_t* directory, std::vector<CRawImage>& cards, CRawImage* image,
                                           int kind, int width, int height, int mainType, int subType, int gpu,
                                           const wchar_t* model);
};

// The installed locators, or the image-processing object's.
ICardLocatorService& CardLocatorService();
// Installs locators (not owned; null restores the image-processing object's).
void SetCardLocatorService(ICardLocatorService* service);

}  // namespace libRURuzuKernal
