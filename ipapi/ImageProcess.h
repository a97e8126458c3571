// CImageProcess: the object behind the image-processing C interface.  One instance,
// m_gImageProcess, serves every call; the card-kind locator builds a short-lived one of its own.
// It holds the caller's loaded image, the settings the setters store, the border-detection
// cropper and the outside-locator adapters it owns, and the results the getters hand out.
//
//   ImageProcess.cpp         members, image intake, plain setters and getters, the reset
//   ImageProcessChecks.cpp   side-line confirmation, ID-number side check, skew, binarisation
//                            judgement, text direction, four side lines, glare spot, border
//                            detection on a background
//   ImageProcessCrop.cpp     automatic crop and photo-side crop with their mapping back
//   ImageProcessCorners.cpp  sharpness measures and the sharpness gate, corner finding in still
//                            images and video frames
//   ImageProcessRoads.cpp    the card-kind and deep-learning corner roads
//
// Images handed in as pixels are copied (rows of the container's padded length, 300 dpi);
// nothing the caller passes is held by pointer.  The class-wide members (the ID-card miss counter
// and the sharpness history) are shared by every instance; ResetShared puts them back for tests.
// One caller at a time: nothing here is locked.
#pragma once

#include <vector>

#include "corners/WorkImages.h"
#include "crop/AutoCrop.h"
#include "detect/layout/AutoLayout.h"
#include "detect/LineRecords.h"
#include "foundation/image/RawImage.h"
#include "ipapi/LocatorAdapters.h"

class CImageProcess {
public:
    CImageProcess() = default;
    ~CImageProcess() = default;
    CImageProcess(const CImageProcess&) = delete;
    CImageProcess& operator=(const CImageProcess&) = delete;

    // ---- image intake ----
    // 1 loaded; 0 for null pixels, a size below 1 or an unusable bit count (any image loaded
    // before is unloaded first).  Rows are read with the container's padded row length.
    long LoadImageData(unsigned char* pixels, int width, int height, int bitCount);
    // The background of the border detection, kept by the cropper: its answer.
    int LoadImageDataBackGround(unsigned char** rows, int width, int height, int bitCount);

    // ---- plain setters and getters ----
    int SetDeviceAttribute(int attr1, int attr2, int attr3);
    int GetProdDirectAngle(int& direction, float& angle);
    void SetExpandCardType(int type, int width, int height);
    long SetKernalDirectory(wchar_t* directory);
    long SetCardOrBCPlatform(int platform);
    // Key 0: the cropper's verification flag; other keys change nothing.  0.
    long SetParameter(int key, int value, int);
    // Re-initialises the recognition bridge, unloads the deep-learning cropper and frees the
    // eight-corner model; the four-corner and object locators stay loaded.
    void ResetInit();
    long SetROI(int left, int top, int right, int bottom);
    long SetMinRegionInfo(int width, int height, double factor);
    long GetConfirmRegion(int& left, int& top, int& right, int& bottom);
    long SetDetectSideLineMethod(int method);
    // Stores the kind; 0 for kinds 0, 1, 2, 3 and 6, -1 for any other.
    long SetVideoStreamDetectSideLineMethod(int kind);
    // 5 for type 2, 4 for type 1, else 0.
    long SetRURuzuType(int type);
    void SetCardScale(int width, int height);
    void SetBCRatio(float ratio);
    long SetGradientRegion(int left, int top, int right, int bottom);
    void SetPixClear(int threshold);
    long SetTiltCorrectionInfo(float minAngle, float maxAngle, int option1, int option2);
    // Region-of-interest ratios (four doubles each); the min and max forms clamp the first two
    // values to at least 0 and the last two to at most 1.  1.
    int SetROI_Ratio(double a, double b, double c, double d);
    int SetMinROI_Ratio(double a, double b, double c, double d);
    int SetMaxROI_Ratio(double a, double b, double c, double d);
    void SetEvaluateInfo(int a, int b, int c, int d, int e, int f);
    int SetKernalType(int) { return 1; }
    // The recognition bridge's sub type of the corner searches by document kind.
    void SetSubKernalTypeVS(int kind);
    // The recognition bridge's sub type: 18 for kind 0, 17 for kind 4, else 7.
    void SetSubKernalTypeTY(int kind);
    // 18 for kind 0, else 7.
    void SetSubKernalTypeCloud(int kind);

    // ---- side-line confirmation and image checks ----
    int ConfirmSideLine(unsigned char* pixels, int width, int height, int bitCount, float& angle1, float& angle2,
                        float& angle3, float& angle4);
    int ConfirmSideLine(int colour, float& out);
    int ConfirmSideByID(CRawImage& grey, bool& rotated, float& out, int marginDivisor, bool force);
    int ConfirmSideByID(unsigned char* pixels, int width, int height, int bitCount, float& angle);
    long SkewImage(unsigned char** rows, int width, int height, int bitCount, float& angle, int binarisation);
    int EvaluateBinary(unsigned char** rows, int width, int height, int bitCount, int parameter);
    int JudgeTextDirect(unsigned char* pixels, int width, int height, int bitCount, int kind, int& direction);
    bool GetSideLine(int& l1, int& l2, int& l3, int& l4, int& r1, int& r2, int& r3, int& r4, int& t1, int& t2,
                     int& t3, int& t4, int& b1, int& b2, int& b3, int& b4);
    int DetectLightspot(int& left, int& top, int& right, int& bottom);
    int DetectCardBorder(unsigned char** rows, int width, int height, int bitCount, bool& cornersValid,
                         bool& special, int& x1, int& y1, int& x2, int& y2, int& x3, int& y3, int& x4, int& y4,
                         bool scaleImage, float scale, bool frameFilter);
    // Side lines on 8-bit pixels (driving-licence detector for methods 1 and 2, the general one
    // otherwise, margin divisor 16, no side check): 1 found with m_rcConfirm the corners'
    // midpoint rectangle, 0 not; the four line angles are written either way.
    int ConfirmSideLine(unsigned char* pixels, int width, int height, float& angle1, float& angle2, float& angle3,
                        float& angle4);
    // The same on rows of any depth, converted to grey.
    int ConfirmSideLineEx(unsigned char** rows, int width, int height, int bitCount, float& angle1, float& angle2,
                          float& angle3, float& angle4);
    // Copies 24-bit rows into an image: 1; -1 for bad input.
    int ColorSegment(unsigned char** rows, int width, int height, int bitCount);
    bool fullImage(CRawImage& binary, libIPLayout::CAutoLayout& layout, tagRECT region, bool useRegion);
    long GetFourLine(LIINE_INFO* lines);
    long GetFrameLine(std::vector<LIINE_INFO>& hor, std::vector<LIINE_INFO>& ver);
    // 1 when either side is under 100 or the area under 40,000, else 0.
    static int JudgeInputImg(int width, int height);

    // ---- automatic crop and photo-side crop ----
    long AutoCropImage(unsigned char** rows, int width, int height, int bitCount, int kind, int& count, bool& flag);
    // 0; the entry's values, or -1 everywhere (angle 0) for an index outside the lists.
    long GetCropRegion(int index, int& left, int& top, int& right, int& bottom, int& direction, float& angle);
    int ConfirmPhotoSide(unsigned char* pixels, int width, int height, int bitCount);
    int GetConfirmPhotoInfo(int& left, int& top, int& right, int& bottom, int& direction, float& angle);
    // Cuts every crop rectangle from image and turns it by its direction code and angle into
    // m_vecCropImage (see ImageProcessCrop.cpp).
    void CropPostProcess(CRawImage& image, bool upright);
    void CropPostProcessForDVL(CRawImage& image, bool upright);
    // The first crop rectangle turned by type into m_imgConfirm.
    void PhotoCropPostProcess(CRawImage& image, bool flag, int type);
    // Cropped image index: its size, bit count and (when rows is given) its rows; flag =
    // direction index != 0.  0 (sizes 0 for an index outside the list).
    long GetCropImage(int index, unsigned char** rows, int& width, int& height, int& bitCount, bool& flag);
    // 0 when m_imgConfirm is empty; else its size, bit count and (when rows is given) rows; 1.
    long GetConfirmImage(unsigned char** rows, int& width, int& height, int& bitCount);
    // Crops deskewed by the post-processing (class-wide).
    static int m_nDeskewCount;

    // ---- sharpness (ImageProcessCorners.cpp) ----
    // The measure of m_rcGradient on the caller's pixels: 24-bit rows padded to 4 bytes, 8-bit
    // rows exactly width bytes; 0 when the region is under 3 pixels wide or high.
    int GetRegionGradient(unsigned char* pixels, int width, int height, int bitCount, int method);
    // The same on a grey copy of the loaded image; 0 without image.
    int GetRegionGradient(int method);
    // The gate of the corner searches on rect of image: true passes (history cleared), false
    // refuses (history shifted, the count grows).  The threshold relaxes to 0.85 of the sharpest
    // of the last three refused frames after more than three refusals in a row.
    bool PassSharpnessGate(const CRawImage& image, tagRECT rect);
    // The gate's decision on a measured sharpness, with the history update.
    bool JudgeSharpness(int sharpness);

    // ---- corner finding (ImageProcessCorners.cpp) ----
    // Still image: the confirmer's answer after mapping; -1 kind not accepted; -101 no image;
    // -143 blurred.
    int FindRURuzuCorners(int& x1, int& y1, int& x2, int& y2, int& x3, int& y3, int& x4, int& y4);
    // Video frame: the confirmer's answer after mapping; -101 no image; -143 blurred.
    int RTFindFourConers(int& x1, int& y1, int& x2, int& y2, int& x3, int& y3, int& x4, int& y4);
    // True with the four corners of the last video search; false with all outputs 0.
    bool GetDrawCorners(int& x1, int& y1, int& x2, int& y2, int& x3, int& y3, int& x4, int& y4);
    // 1 with a copy of the corrected card; -144 when none is stored (width and height 0).
    int GetPerspectiveImgData(CRawImage& out, int& width, int& height, int& bitCount);
    int GetBCDirect() const { return m_nBCDirect; }
    // 0, or -101 without working image; scales m_imgCornerWork for the still road.
    int VsPreProcess(bool& scaled, double& factor);
    // 1, or -101 without a loaded image; m_imgCornerWork becomes the video road's working image
    // (a large frame in grey and reduced; otherwise a copy of the loaded image).
    int RTPreProcess(bool& scaled, double& factor);
    void VSGetFourPoints(bool scaled, double& factor, std::vector<tagPOINT>& corners, int& x1, int& y1, int& x2,
                         int& y2, int& x3, int& y3, int& x4, int& y4);
    void RTGetFourPoints(bool scaled, double factor, std::vector<tagPOINT>& corners);
    // 1..6 become 13, 1010, 1013, 2, 3, 6; every other answer passes.
    static int RTGetRet(int answer);
    // The four points of corners (exactly four) in the card's order by direction code d.
    static bool RTGetRectCorners(std::vector<tagPOINT>& corners, int d);

    // ---- card-kind and deep-learning corner roads (ImageProcessRoads.cpp) ----
    using Images = std::vector<CRawImage>;
    int CloudPTFindCorners(Images& out, CRawImage* image, int kind, int width, int height);
    int CloudPTFindCorners(CImageProcess& unused, Images& out, CRawImage* image, int kind, int width, int height);
    int CloudPTFindCornersDL(const wchar_t* directory, Images& out, CRawImage* image, int kind, int width, int height);
    int CloudPTFindEightCornersDL(const wchar_t* directory, Images& out, CRawImage* image, int kind, int width,
                                  int height, int mainType, int subType, int option, const wchar_t* text);
    int CloudPTFindFourCornersDL(const wchar_t* directory, Images& out, CRawImage* image, int kind, int width,
                                 int height, int mainType, int subType, int option, const wchar_t* text);
    int CloudPTFindCornersObjDetect(const wchar_t* directory, Images& out, CRawImage* image, int kind, int width,
                                    int height);
    int PhonePTFindCornersObjDetect(const wchar_t* directory, CRawImage* image, int kind, int width, int height);
    int CloudHCPFindCorners(unsigned char* pixels, int width, int height, int bitCount, int kind, int& x1, int& y1,
                            int& x2, int& y2, int& x3, int& y3, int& x4, int& y4);
    int CloudBCFindCorners(unsigned char* pixels, int width, int height, int bitCount, int kind, bool& flag,
                           float& angle, int& x1, int& y1, int& x2, int& y2, int& x3, int& y3, int& x4, int& y4);
    int VATCloud(unsigned char* pixels, int width, int height, int bitCount, int kind, int& x1, int& y1, int& x2,
                 int& y2, int& x3, int& y3, int& x4, int& y4);
    // 1 with a copy of the crop positions when there are 9 or 18, else 0; emptied either way.
    int GetCropPos(std::vector<int>& out);
    long GetDlCropPoint(int* out);
    long GetObjDetCropPoint(int* out);
    // 0 when m_vecPTCorners is empty, else its first four points and 1.
    int GetCloudPTFourCorners(int& x1, int& y1, int& x2, int& y2, int& x3, int& y3, int& x4, int& y4);

    // ---- members ----
    tagRECT m_rcROI{};
    LIINE_INFO m_lineSide[4];
    std::vector<LIINE_INFO> m_vecHorFrameLine, m_vecVerFrameLine;
    int m_nMinRegionWidth = 0, m_nMinRegionHeight = 0;
    double m_dMinRegionFactor = 1.0;
    tagRECT m_rcGradient{};
    tagRECT m_rcConfirm{};
    int m_nSideLineMethod = 0;
    bool m_bDetectRegionValid = false;
    bool m_bDetect180Rotate = false;
    bool m_bRotateConfirmRegion = false;
    int m_nRURuzuType = 0;
    int m_nVideoKind = 0;
    bool m_bROISet = false;
    std::vector<tagPOINT> m_vecPTCorners;
    std::vector<tagPOINT> m_vecDrawCorners;
    int m_nBCDirect = 0;
    std::vector<tagRECT> m_vecCropRect;
    std::vector<int> m_vecCropDirect;
    std::vector<float> m_vecCropAngle;
    std::vector<CRawImage> m_vecCropImage;
    float m_fTiltMin = 0.01f, m_fTiltMax = 0.5f;
    int m_nTiltParam1 = 1, m_nTiltParam2 = 1;
    CRawImage m_imgConfirm;
    CRawImage m_imgCornerWork;
    CRawImage m_imgInput;
    // Work images the corner searches reuse from frame to frame: a frame in grey before it is
    // reduced (also the sharpness gate's grey image), and the video road's grey and text-gate
    // images.
    CRawImage m_imgFrameGrey;
    RTWorkImages m_rtWork;
    double m_dROIRatio[4] = {}, m_dMinROIRatio[4] = {}, m_dMaxROIRatio[4] = {};
    CAutoCrop m_AutoCrop;
    CSIDDLCrop m_SIDDLCrop;
    CObjectDetect m_ObjectDetect;
    CEightCornersCrop m_EightCornersCrop;
    CFourCornersCrop m_FourCornersCrop;
    int m_nPixClear = 80;
    CRawImage m_imgPerspective;
    int m_nCardScaleW = 0, m_nCardScaleH = 0;
    float m_fBCRatio = 0.15f;
    int m_nExpandCardType = 0, m_nExpandWidth = 0, m_nExpandHeight = 0;
    std::vector<int> m_vecCropPos;
    int m_nEvaluateInfo[6] = {};

    // Class-wide: consecutive misses of the ID-card side-line detector, and the corner
    // searches' sharpness history.
    static int m_nCount;
    static int m_nPix1, m_nPix2, m_nPix3, m_nPixFalseNum;
    // For tests: the class-wide members as at load.
    static void ResetShared();

private:
    // A grey copy of m_imgInput (1-bit expanded, 24-bit converted, 8-bit copied); false when
    // nothing is loaded.
    bool InputGrey(CRawImage& grey) const;
    // The side-line confirmation common to both forms: grey is the working image, colour
    // selects the margin divisor, angles the four outputs of the pixel form (null for the
    // loaded form, which passes on only the fourth into out).
    int ConfirmSideLineOn(CRawImage& grey, bool colour, float* angles, float& out);
    // Replaces the three crop lists by those of a cropper.
    void TakeCropResults(CAutoCrop& cropper);
    // Turns image by the angle when its magnitude lies in the deskew window; true when turned.
    bool DeskewInWindow(CRawImage& image, float angle);
    // Side lines without side check at margin divisor 16 on a grey image (the two forms above).
    int SideLinesOnly(CRawImage& grey, float& angle1, float& angle2, float& angle3, float& angle4);
    // The still road's pre-processing with the region of interest scaled into roi (the stored
    // one is left as set).
    // source is the grey image to search; work becomes m_imgCornerWork (source reduced) or, for an
    // image that needs no reduction, source itself.
    int VsPreProcess(bool& scaled, double& factor, tagRECT& roi, CRawImage& source, CRawImage*& work);
    // RTPreProcess without the copy of a frame that needs no reduction: work is m_imgCornerWork
    // or, for such a frame, m_imgInput itself (the search only reads it).
    int RTPreProcess(bool& scaled, double& factor, CRawImage*& work);
    // The input check of the photo roads: -101 for a size below 1 or an image without pixels;
    // with smallest, -140 also under 100 pixels on a side or 40,000 in all.  0 passes.
    static int CheckPhotoInput(const CRawImage* image, int width, int height, bool smallest);
};

// The one object behind the image-processing C interface.  It is made before and destroyed after
// the library's other process-wide objects, so that the front end's own release at exit still
// finds it alive.
extern CImageProcess m_gImageProcess;

namespace ipapi {
// An image of width x height at bitCount (300 dpi) with the caller's pixel block copied in, rows
// of the container's padded length; false (image empty) for null pixels, a size below 1 or an
// unusable bit count.
bool ImageFromBlock(const unsigned char* pixels, int width, int height, int bitCount, CRawImage& image);
// The same from a row table (each row copied with the padded row length); false also when a
// row pointer is null.
bool ImageFromRows(unsigned char* const* rows, int width, int height, int bitCount, CRawImage& image);
// Copies an image's size, bit count and, when rows is given, its pixel rows (the pixel bytes of
// each) into the caller's rows.
void ImageToRows(const CRawImage& image, unsigned char** rows, int& width, int& height, int& bitCount);
// The rectangle of the midpoints of opposite corners (clockwise from the top-left), right and
// bottom at most width - 5 and height - 5.
tagRECT MidpointRect(const int (&corners)[4][2], int width, int height);
// image made 8-bit grey in place: 24-bit converted, 1-bit expanded, 8-bit kept; other depths
// leave it as it is.
void MakeGrey(CRawImage& image);

// The automatic crop's working scale by kind and pixel count n.
float AutoCropScale(int kind, long long n);
// A rectangle kept inside a width x height image: left and top at least 1, right and bottom
// below the width and height.
void KeepCropInside(tagRECT& r, int width, int height);
// A rectangle of the working image back in the caller's: each coordinate divided by the factor
// (single precision widened) and truncated, then kept inside.
void MapCropBack(tagRECT& r, float factor, int width, int height);
}  // namespace ipapi
