// The front end's links to the card classifiers and the image-processing interface.  Each link
// is a small abstract class holding only the calls the front end makes, and the default in force
// is the real code:
//
//   CardClassifierPort  the card and machine-readable-zone classifiers (one object each, owned by
//                       CProcess): the kernel's card classifier (LightClassifier, CardClassifier.h).
//   ImageSidePort       the image-processing interface (process-wide): each call goes to the IP
//                       function or the m_gImageProcess member of the same name, the PDF calls to
//                       the PDF renderer.
//
// SetImageSidePort installs another image side (a null pointer puts the default back);
// ResetFrontEndPorts puts the default back.  The recognition kernel (the engine directories, the
// recognition engines, the text-line detector) and the image-processing side's directory,
// re-initialisation, turned-region flag and settings (m_gImageProcess's setters) are called
// directly.
#pragma once

#include <memory>
#include <vector>

#include "foundation/text/StdStr.h"
#include "kernel/engines/ClassifierBase.h"

namespace libRURuzuKernal {
class CClassifierLight;
}

namespace frontend {

using WideText = CStdStr<wchar_t>;

// One card classifier: loaded from a classifier description file under the data directory.
class CardClassifierPort {
public:
    virtual ~CardClassifierPort() = default;
    // 0 loaded; nonzero when the description file or the classifier library cannot be loaded.
    virtual int Init(const WideText& dataDir, const WideText& descriptionFile, int initType, bool mrz) = 0;
    // Releases what Init built; safe on a classifier that never loaded.
    virtual void Free() = 0;

    // Classification of the image set (host: the front end, called back for judging
    // recognitions).  Classify and ClassifyCCJR: 0 classified; ClassifyMRZCard: 0 or 1
    // classified.  A classifier that cannot classify answers as one without filters.
    virtual int Classify(const libRURuzuKernal::ClassifierImageSet&, libRURuzuKernal::CClassifierHost*,
                         const std::vector<libRURuzuKernal::CID>&, int&, int&) {
        return -4;
    }
    virtual int ClassifyMRZCard(const libRURuzuKernal::ClassifierImageSet&, libRURuzuKernal::CClassifierHost*,
                                const std::vector<libRURuzuKernal::CID>&, int&, int&) {
        return -2;
    }
    virtual int ClassifyCCJR(const libRURuzuKernal::ClassifierImageSet&, libRURuzuKernal::CClassifierHost*, int&,
                             int&) {
        return -4;
    }
    // The orientation the last classification found: 2 upside down, else 0.
    virtual int Orientation() const { return 0; }
    // Whether a template of the classifier has that main identifier.
    virtual bool HasTemplateMainID(int) const { return false; }
    // The kernel's classifier behind the port (its filters and SVM records), or null.
    virtual libRURuzuKernal::CClassifierLight* Light() { return nullptr; }
};

// The calls the front end makes on the image-processing side (IP... functions and the PDF
// renderer).
class ImageSidePort {
public:
    virtual ~ImageSidePort() = default;
    // IPLoadImageData: copies a contiguous image (rows of the padded stride); 1 accepted, 0 not.
    virtual int LoadImageData(const unsigned char* pixels, int width, int height, int bits);
    // IPGetRegionGradient: the sharpness of a pixel block in the region set on the
    // image-processing object.
    virtual int GetRegionGradient(const unsigned char* pixels, int width, int height, int bits, int method);
    // CPdfParse: the renderer's library directory; the image of a PDF file's first page, the only
    // one rendered (empty when it cannot be rendered); removal of those images.
    virtual void SetPdfEngineDirectory(const WideText& directory);
    virtual std::vector<WideText> PdfToImagePaths(const WideText& pdfPath);
    virtual void DeletePdfImages(const std::vector<WideText>& paths);

    // ---- Side lines and video corners --------------------------------------------------------
    // IPConfirmSideLine on a pixel block: its answer and four angles.
    virtual int ConfirmSideLine(unsigned char* pixels, int width, int height, int bits, float& a1, float& a2,
                                float& a3, float& a4);
    virtual void GetConfirmRegion(int& left, int& top, int& right, int& bottom);
    // IPGetSideLine: 1 when the four side lines of the last confirmation are available.
    virtual int GetSideLine(int* values16);
    // The video and deep-learning corner finders.
    // IPConfirmSideLineEx on the loaded frame: its answer and the skew angle.
    virtual int ConfirmSideLineEx(int colour, float& angle);
    // Corners as eight ints (x1, y1 .. x4, y4).
    virtual int GetFourCornersRT(int* corners);
    virtual void GetDrawCorners(int* corners);
    virtual int GetFourCorners(int* corners);
    virtual int GetRegionGradientEx(int method);
    // IPGetCropPos: the crop positions the last corner search left.
    virtual void GetCropPos(std::vector<int>& positions);
    // IPGetDlCropPos: the four corners of the last deep-learning crop in the photograph.
    virtual void GetDlCropPos(int* corners);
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

    // ---- Cropping ------------------------------------------------------------------------------
    // IPAutoCropImage: the number of card regions found into count.
    virtual int AutoCropImage(unsigned char** rows, int width, int height, int bits, int kind, int& count,
                              bool& flag);
    virtual void GetCropRegion(int index, int& left, int& top, int& right, int& bottom);
    // IPDetectCardBorderEx and IPGetProdDirectAngle.
    virtual int DetectCardBorderEx(unsigned char** rows, int width, int height, int bits, bool& valid, bool& special,
                                   int* corners, bool scaleImage, float scale, int& direction, float& angle,
                                   bool frameFilter);
    virtual void GetProdDirectAngle(int& direction, float& angle);
};

ImageSidePort& ImageSide();
void SetImageSidePort(std::unique_ptr<ImageSidePort> port);
void ResetFrontEndPorts();

}  // namespace frontend
