// The automatic card cropper of the image-processing interface, as the pre-processing steps see
// it.  The image-processing object is not part of this layer: it connects itself through
// SetAutoCropService.  Until it does (and after ResetAutoCropService), AutoCropService() answers
// a cropper that finds nothing: IPAutoCropImage answers 0 and leaves count and landscape as they
// were, IPGetCropRegion answers 1 and leaves its outputs.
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
    // judged, with direction the rotation option that turns it upright.  Until the
    // image-processing object connects, nothing is judged (0).
    virtual int IPJudgeTextDirect(unsigned char**, int, int, int, int, int&) { return 0; }
};

// The connected cropper, or the one that finds nothing.
IAutoCropService& AutoCropService();
// Connects a cropper (not owned; null disconnects).
void SetAutoCropService(IAutoCropService* service);
// Back to the cropper that finds nothing.
inline void ResetAutoCropService() { SetAutoCropService(nullptr); }

}  // namespace libRURuzuKernal
