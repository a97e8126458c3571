// The automatic card cropper of the image-processing interface, as the pre-processing steps see
// it.  The image-processing object lies above this layer; AutoCropService() answers its cropper
// (ipapi/CornerServices.h) unless a test installed another with SetAutoCropService.
#pragma once

namespace libRURuzuKernal {

class IAutoCropService {
public:
    virtual ~IAutoCropService() = default;
    // Finds the cards of a kind (0 identity card, 1 Taiwan identity card, 2 health card, 3
    // driving licence, 4 vehicle licence, ...) in the image; count becomes the number found.
    virtual int IPAutoCropImage(unsigned char** rows, int width, int height, int bitCount, int kind, int& count,
                                bool& landscape) = 0;
    // Card index of the last search: its rectangle in the image's pixels, direction and angle.
    virtual int IPGetCropRegion(int index, int& left, int& top, int& right, int& bottom, int& direction,
                                float& angle) = 0;
    // Judges the text direction of a card (type 1 portrait, 2 landscape, 3 both): non-zero when
    // judged, with direction the rotation option that turns it upright.  The base class judges
    // nothing (0).
    virtual int IPJudgeTextDirect(unsigned char**, int, int, int, int, int&) { return 0; }
};

// The installed cropper, or the image-processing object's.
IAutoCropService& AutoCropService();
// Installs a cropper (not owned; null restores the image-processing object's).
void SetAutoCropService(IAutoCropService* service);
// Back to the image-processing object's cropper.
inline void ResetAutoCropService() { SetAutoCropService(nullptr); }

}  // namespace libRURuzuKernal
