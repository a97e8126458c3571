/* Cardivex: the image-processing interface over the library's one image-processing object.
 *
 * Every function forwards to that object and answers its result; the object keeps everything a
 * later call reads (the loaded image, settings, crop lists, corners, regions, flags), and the last
 * call wins.  Images passed as a pixel block are the rows laid end to end, top row first, each row
 * padded to a multiple of 4 bytes (IPGetRegionGradient reads 8-bit rows of exactly width bytes);
 * row tables hold one pointer per row.  Every image built from caller pixels is at 300 dpi.
 *
 * Outputs are written through pointers; a null output pointer is allowed (that value is dropped).
 * Corner outputs come in the order x1, y1, x2, y2, x3, y3, x4, y4 (top-left, top-right,
 * bottom-left, bottom-right); rectangles as left, top, right, bottom.  Directories are wide text
 * with a trailing "/".
 *
 * The card-kind roads take and fill the library's own image objects (CRawImage) and image lists
 * (std::vector<CRawImage>), which only C++ code built against the library can make; C code sees
 * them as opaque pointers.
 *
 * Result codes: -1 bad argument, -100 kind not supported by the road or outside locator not
 * available, -101 image missing or size below 1, -140 image too small, -143 frame too blurred,
 * -144 no corrected card image, -301 outside deep-learning locator not prepared.
 *
 * Threads: one process-wide object without locks; call from one thread at a time.  No function
 * throws; an unexpected internal failure answers the function's failure code.
 */
#ifndef CARDIVEX_IMAGE_PROCESS_H
#define CARDIVEX_IMAGE_PROCESS_H

#include <wchar.h>

#include "cardivex/export.h"

#ifdef __cplusplus
#include <vector>
class CRawImage;
typedef CRawImage CardivexImage;
typedef std::vector<CRawImage> CardivexImageList;
typedef std::vector<int> CardivexIntList;
#else
#include <stdbool.h>
typedef struct CardivexImage CardivexImage;
typedef struct CardivexImageList CardivexImageList;
typedef struct CardivexIntList CardivexIntList;
#endif

/* Image intake: 1 loaded, 0 for null pixels or a size below 1. */
CARDIVEX_API int IPLoadImageData(unsigned char* pixels, int width, int height, int bitCount);
CARDIVEX_API int IPLoadImageDataBackGround(unsigned char** rows, int width, int height, int bitCount);

/* Settings */
CARDIVEX_API int IPSetKernalDirectory(wchar_t* directory);
CARDIVEX_API int IPSetParameter(int key, int value, int unused);
CARDIVEX_API void IPResetInit(void);
CARDIVEX_API int IPSetROI(int left, int top, int right, int bottom);
CARDIVEX_API int IPSetMinRegionInfo(int width, int height, double factor);
CARDIVEX_API int IPSetGradientRegion(int left, int top, int right, int bottom);
CARDIVEX_API int IPSetDetectSideLineMethod(int method);
/* 0 for kinds 0, 1, 2, 3 and 6; -1 otherwise (the kind is stored either way). */
CARDIVEX_API int IPSetVideoStreamDetectSideLineMethod(int kind);
CARDIVEX_API int IPSetRURuzuType(int type);
CARDIVEX_API int IPSetTiltCorrectionInfo(float minAngle, float maxAngle, int option1, int option2);
CARDIVEX_API void IPSetExpandCardType(int prodType, int width, int height);
CARDIVEX_API int IPSetDeviceAttribute(int attr1, int attr2, int attr3);
CARDIVEX_API void IPSetPixClear(int threshold);
CARDIVEX_API void IPSetCardScale(int width, int height);
CARDIVEX_API void IPSetBCRatio(float ratio);
CARDIVEX_API int IPSetCardOrBCPlatform(int platform);
/* Only the low byte of flag counts. */
CARDIVEX_API int IPIsDetectRegionValid(int flag);
CARDIVEX_API int IPIsDetect180Rotate(int flag);
CARDIVEX_API int IPIsRotateConfirmRegion(bool* rotated);

/* Automatic crop and photo-side crop */
CARDIVEX_API int IPAutoCropImage(unsigned char** rows, int width, int height, int bitCount, int kind, int* count,
                                 bool* flag);
CARDIVEX_API int IPGetCropRegion(int index, int* left, int* top, int* right, int* bottom, int* direction,
                                 float* angle);
/* 1 found, 0 not found, -1 bad input, -2 image too small. */
CARDIVEX_API int IPConfirmPhotoSide(unsigned char* pixels, int width, int height, int bitCount);
CARDIVEX_API int IPGetConfirmPhotoInfo(int* left, int* top, int* right, int* bottom, int* direction, float* angle);

/* Side-line confirmation and image checks */
CARDIVEX_API int IPSkewImage(unsigned char** rows, int width, int height, int bitCount, float* angle,
                             int binarisation);
CARDIVEX_API int IPConfirmSideLine(unsigned char* pixels, int width, int height, int bitCount, float* angle1,
                                   float* angle2, float* angle3, float* angle4);
CARDIVEX_API int IPConfirmSideLineEx(int colour, float* out);
CARDIVEX_API int IPGetConfirmRegion(int* left, int* top, int* right, int* bottom);
CARDIVEX_API int IPConfirmSideByID(unsigned char* pixels, int width, int height, int bitCount, float* angle);
/* Four lines of x1, y1, x2, y2: left, right, top, bottom.  1 at least one line, 0 none. */
CARDIVEX_API int IPGetSideLine(int* l1, int* l2, int* l3, int* l4, int* r1, int* r2, int* r3, int* r4, int* t1,
                               int* t2, int* t3, int* t4, int* b1, int* b2, int* b3, int* b4);
CARDIVEX_API int IPEvaluateBinary(unsigned char** rows, int width, int height, int bitCount, int parameter);
CARDIVEX_API int IPJudgeTextDirect(unsigned char* pixels, int width, int height, int bitCount, int kind,
                                   int* direction);
/* In: search rectangle; out: the glare spot.  1 touching the region of interest, 2 elsewhere,
 * 0 none, -1 bad input. */
CARDIVEX_API int IPDetectLightspot(int* left, int* top, int* right, int* bottom);
CARDIVEX_API int IPDetectCardBorderEx(unsigned char** rows, int width, int height, int bitCount,
                                      bool* cornersValid, bool* special, int* x1, int* y1, int* x2, int* y2, int* x3,
                                      int* y3, int* x4, int* y4, bool scaleImage, float scale, bool frameFilter);
CARDIVEX_API int IPGetProdDirectAngle(int* direction, float* angle);

/* Sharpness: 0 when the gradient region is under 3 pixels wide or high. */
CARDIVEX_API int IPGetRegionGradient(unsigned char* pixels, int width, int height, int bitCount, int method);
CARDIVEX_API int IPGetRegionGradientEx(int method);

/* Corner finding on the loaded image */
CARDIVEX_API int IPGetFourCorners(int* x1, int* y1, int* x2, int* y2, int* x3, int* y3, int* x4, int* y4);
CARDIVEX_API int IPGetFourCornersRT(int* x1, int* y1, int* x2, int* y2, int* x3, int* y3, int* x4, int* y4);
/* 1 when the last video-frame search stored four corners, else 0 with the outputs 0. */
CARDIVEX_API int IPGetDrawCorners(int* x1, int* y1, int* x2, int* y2, int* x3, int* y3, int* x4, int* y4);
CARDIVEX_API int IPGetPerspectiveImgData(CardivexImage* out, int* width, int* height, int* bitCount);
CARDIVEX_API int IPGetBCDirect(void);

/* Card-kind and deep-learning corner roads: the number of cropped images, or a negative code.
 * width and height are the wanted size of each cropped card. */
CARDIVEX_API int IPPTFindFourCorners(CardivexImageList* out, CardivexImage* image, int kind, int width, int height);
CARDIVEX_API int IPPTFindFourCornersDL(const wchar_t* directory, CardivexImageList* out, CardivexImage* image,
                                       int kind, int width, int height);
CARDIVEX_API int IPPTFindEightCornersDL(const wchar_t* directory, CardivexImageList* out, CardivexImage* image,
                                        int kind, int width, int height, int mainType, int subType, int option,
                                        const wchar_t* text);
CARDIVEX_API int IPPTFindFourPointCornersDL(const wchar_t* directory, CardivexImageList* out, CardivexImage* image,
                                            int kind, int width, int height, int mainType, int subType, int option,
                                            const wchar_t* text);
CARDIVEX_API int IPPTFindFourCornersObjDet(const wchar_t* directory, CardivexImageList* out, CardivexImage* image,
                                           int kind, int width, int height);
CARDIVEX_API int IPPTFindFourCornersObjDetPhone(const wchar_t* directory, CardivexImage* image, int kind, int width,
                                                int height);
/* 1 with the 9 or 18 crop positions the last road recorded, else 0; they are forgotten either way. */
CARDIVEX_API int IPGetCropPos(CardivexIntList* out);
/* Always 0; out receives eight ints. */
CARDIVEX_API int GetDlCropPos(int* out);
CARDIVEX_API int GetObjDetCropPos(int* out);
CARDIVEX_API int IPGetPTFourCorners(int* x1, int* y1, int* x2, int* y2, int* x3, int* y3, int* x4, int* y4);
/* Corners of an invoice (-140 under 400 pixels on a side), a health card or a business card
 * (-140 under 100). */
CARDIVEX_API int IPVATCloud(unsigned char* pixels, int width, int height, int bitCount, int kind, int* x1, int* y1,
                            int* x2, int* y2, int* x3, int* y3, int* x4, int* y4);
CARDIVEX_API int IPHCPCloud(unsigned char* pixels, int width, int height, int bitCount, int kind, int* x1, int* y1,
                            int* x2, int* y2, int* x3, int* y3, int* x4, int* y4);
CARDIVEX_API int IPBCCloud(unsigned char* pixels, int width, int height, int bitCount, int kind, bool* flag,
                           float* angle, int* x1, int* y1, int* x2, int* y2, int* x3, int* y3, int* x4, int* y4);

#endif /* CARDIVEX_IMAGE_PROCESS_H */
