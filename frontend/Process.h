// CProcess: the state object of the recognition front end.  One instance, MainProcess, holds
// everything recognition keeps between calls: the data directory, the template list and the
// loaded templates, the two card classifiers, the current image set, the requested card
// identifiers, the working template with the last results, and the settings the setter
// functions change.  Its methods are grouped by file:
//
//   Process.cpp          construction, release (FreeRURuzu, FreeRURuzuEx), version text
//   ProcessInit.cpp      initialisation from the data directory and template loading
//   ProcessIntake.cpp    image loaders (files, encoded buffers, pixel rows, NV21 camera frames)
//   ProcessSettings.cpp  recognition settings (region types, automatic-processing type, ...)
//   ProcessResults.cpp   result, field-name and position queries of the last recognition
//   ProcessRecog.cpp     the recognition driver (RecogActual and its steps, the entry forms)
//   ProcessClassify.cpp  card classification and the choice of the image classifier's model
//   ProcessMRZ.cpp       machine-readable-zone entries (signals, zone search, zone reading)
//   ProcessMRZIntegrate.cpp  classification by the zone and the zone's integration
//   MainProcess.cpp      the process-wide instance and its reset
//
// Status codes are those of the recognition C interface; nothing here throws on bad input.
// The image-processing side (m_gImageProcess) is called directly.  Not thread-safe: one caller at
// a time.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/image/RawImage.h"
#include "foundation/text/StdStr.h"
#include "frontend/CardRecords.h"
#include "frontend/zone/FittedSet.h"
#include "frontend/ImageSet.h"
#include "frontend/zone/ZoneRoad.h"
#include "kernel/dictionaries/Analyse_MRZ.h"
#include "kernel/dictionaries/MRZ_O_0_Processor.h"
#include "kernel/engines/ClassifierBase.h"
#include "kernel/engines/ClassifierLight.h"
#include "kernel/engines/FeatureExtract.h"
#include "kernel/engines/MoirePredictor.h"
#include "kernel/engines/SIDCopyDistinguish.h"
#include "kernel/engines/UVFibre.h"
#include "kernel/flow/DetectTextLineProcess.h"
#include "kernel/flow/FullImage.h"
#include "kernel/postprocess/PostProcess.h"
#include "kernel/template/RURuzuTemplate.h"

namespace frontend {

// What the front end keeps of the perspective step that the side-line confirmation found in a
// template's automatic-processing list: its output size and four destination corners.  A copy,
// so reloading or releasing the templates cannot leave it dangling.
struct PerspectiveStepCopy {
    bool bPresent = false;
    int nWidth = 0;
    int nHeight = 0;
    int nCorners[8] = {};
};

// The requested cards as the classifiers take them.
std::vector<libRURuzuKernal::CID> ToCIDs(const std::vector<RequestedCard>& cards);

// Frees a block that was allocated with malloc.
struct MallocDeleter {
    void operator()(unsigned char* p) const { std::free(p); }
};

}  // namespace frontend

class CProcess : public libRURuzuKernal::CClassifierHost {
public:
    using Template = libRURuzuKernal::CRURuzuTemplate;
    using TemplateGroup = Template::Group;
    using WideText = CStdStr<wchar_t>;

    CProcess();
    ~CProcess() override;
    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;

    // ---- Release and version -------------------------------------------------------------------

    void FreeRURuzu();
    // Releases classifiers, templates, images, steps, card information, requested identifiers,
    // engines, the kept camera frame and dictionaries; keeps the settings.  Safe to call twice.
    void FreeRURuzuEx();
    // Clears length characters of buffer and copies the version text into it, cut to leave room
    // for the terminator.  Always 1.
    int GetVersionInfo(wchar_t* buffer, int length);
    int GetClassifyResult() { return -1; }

    // ---- Initialisation and template loading ---------------------------------------------------

    // FreeRURuzuEx, then InitRURuzuEx.  0 initialised, 3 a classifier failed (or the type is not
    // 1 to 8), 4 the template list, an information file or a fixed template failed.
    int InitRURuzu(const wchar_t* userText, int type, const wchar_t* dataDir);
    int InitRURuzuEx(const wchar_t* userText, int type, const wchar_t* dataDir);
    // dir with a final "/" (unless it ends in "/" or "\\"), or the working directory for a null
    // or empty dir.  0, or 1 when the working directory cannot be read (out unchanged).
    int GetRealDirectory(const wchar_t* dir, WideText& out);
    // Reads "IDCDF/RURuzuKernelConf.dat": -1 empty dir, -2 not loadable, 0 otherwise.
    int SetDLKernalInfoType(const WideText& dir);
    int LoadClassifierTemplateEx(int type);  // 0 or 3
    int LoadRecogTemplate(int type);         // 0 or 4
    int AddSingleTemplate(WideText path);    // 0 read, 4 failed
    int ReadTemplate(const wchar_t* path);   // 0 read, 1 failed
    // 0 a template of that main identifier is loaded; 1 a listed template file serves it (its
    // path kept in m_strTemplatePath); -1 neither.
    int CheckTemplateExist(int mainID);
    int ReLoadTemplate(const wchar_t* path);  // 0 read, 1 failed
    int GetMinorPath(const wchar_t* path);    // 0, or 1 when nothing was collected
    void FreeClassifier(int unused);
    static void ResetLogFile();
    // The timing log ("RURuzu.log") is kept only where the caller asks: in the folder the
    // environment variable CARDIVEX_LOG_DIR names when initialisation runs, emptied by each
    // initialisation and whole-flow reading and never past CStaticTime::kMaxLogBytes.  Without
    // the variable nothing is logged.
    static void UseRequestedLog();
    static constexpr const char* kLogDirVariable = "CARDIVEX_LOG_DIR";

    // The loaded group whose first template has that main identifier (the first such group).
    TemplateGroup* FindTemplateGroup(int mainID);
    // The main identifier a template file serves: the decimal number between the path's last "/"
    // and its last ".".
    static int TemplateFileMainID(const WideText& path);

    // ---- Image intake --------------------------------------------------------------------------

    int LoadImageToMemory(const wchar_t* path, int lightType);
    // Drops the record of the last decoded file (m_imgLoaded is about to hold something else).
    void ForgetDecodedFile();
    // The picture of the last load as loaded (m_imgLoaded), decoded from the kept bytes of its
    // file when no copy of it was kept yet; null when there is none.
    const CRawImage* LoadedPicture();
    int LoadByteStream(const unsigned char* bytes, int length, int lightType);
    // Why the last LoadImageToMemory or LoadByteStream failed ("cannot open the file (No such
    // file or directory)", "empty file", "JPEG not decoded: ..."): 0 copied, 1 capacity not above
    // the length (written back), 3 the last load did not fail.
    int GetLoadImageError(wchar_t* buffer, int& capacity);
    // 1 the data begins with "BM", 0 with 0xFF 0xD8, else -1 (also for fewer than two bytes).
    static int GetImageFileType(const unsigned char* bytes, int length);
    int LoadBufferImage(const unsigned char* bytes, int width, int height, int bits, int mode);
    int LoadBufferImageAndroidEx(const unsigned char* bytes, int width, int height, int stride);
    int LoadBufferImageMRZIOS(const unsigned char* bytes, int width, int height, int bits);
    int LoadBufferImageEx(const unsigned char* bytes, int width, int height, int bits, int mode);
    int LoadImageData(const unsigned char* bytes, int width, int height, int bits, int lightType, int xRes,
                      int yRes, int flag);
    int LoadImagePath(const wchar_t* path, int lightType);
    int ResetImageData(int keepTemplate);
    int ResetImageData2PassportDevice(int flag);
    int CheckPicIsClear(const unsigned char* bytes, int width, int height, int bits);
    static int ConvertYUVtoRGB(int y, int u, int v, unsigned char& r, unsigned char& g, unsigned char& b);
    static int ConvertYUVtoRGBEx(int y, int u, int v, unsigned char& out, int channel);

    // ---- Recognition settings ------------------------------------------------------------------

    int SetCurrentRegionType(int regionType);  // 0, or -101 for a type it does not accept
    int GetRequiredImageType(int kind);
    bool IsHitRegionType(int regionType) const;
    void SetParameter(int mode, int mainID);
    void SetProcessType(int first, int second);
    int SetLanguage(int language);
    int SetRotateType(int type);
    void DisableRejectionFunction() { m_bRejectDisabled = true; }
    int SetDLRecogAttribute(int mainID, int attribute);
    void SetReadAllDG(int value);
    static void SetExpandCardType(int productType, int width, int height);

    // ---- Requested card identifiers ------------------------------------------------------------

    // Replace / extend the list, loading the serving template file on demand: 0 done (main
    // identifier 0 leaves the list as the call set it), -1 no template for it, 4 unreadable file.
    // Adding an identifier already listed changes nothing; adding 31 also adds 2.
    int SetRURuzuID(int mainID, const int* subIDs, int count);
    int AddRURuzuID(int mainID, const int* subIDs, int count);
    // Every main identifier with the single sub identifier 0: 0 or the first failing code.
    int SetRURuzuRecogID(const int* mainIDs, int count);
    // The identifier of the mask's lowest set bit (bits 0-15: 1-16, bits 16-31: 1000-1015), no
    // loading; always 0.
    int SetRecogID(int mask, const int* subIDs, int count);
    int AddRecogID(int mask, const int* subIDs, int count);
    void ResetRURuzuID();
    // Switches the credibility check of a main identifier on or off; always 0.
    int SetRURuzuRejectType(int mainID, bool enabled);
    // The sub identifier translated for main identifiers 12 and 13 (0 when it has no
    // translation); the result becomes m_nSubID.  GetSubIDV2 never translates.
    int GetSubID();
    int GetSubIDV2() const { return m_nSubID; }

    // ---- Recognition ---------------------------------------------------------------------------
    // Answers: the recognised main identifier (Recog, RecogEX: its bit), -4 no image, -5 no usable
    // identifier or template, -6 the credibility check rejected the result, -7 automatic
    // processing failed; RecogRURuzuEX also -101 (main identifier 0 or no template file) and 4
    // (its template file unreadable).  The results stay in m_workTemplate.

    int RecogRURuzu();
    int RecogRURuzuEX(int mainID, int subID);
    // RecogRURuzuEX over the given set into the given template: the front end's set and working
    // template are neither read nor changed (the serial stays unless `images` is the image set).
    // The zone road's Read stage reads its cuts through it.
    int RecogTemplateOver(int mainID, int subID, frontend::ImageSet& images, Template& tmpl);
    // The public entries' card reading and card classification (kind 2 or 3; other kinds go to
    // ClassifyRURuzu): RecogRURuzuEX and ClassifyRURuzu on a copy of the set at the resolution
    // fitted to its document (FittedSet.h), the reading's positions moved back onto the set,
    // which stays as loaded (turned half round where the classifier found it upside down, as
    // the reading turns it).  The set itself is read where no reduction fits it, and where a
    // step of its own would work on the copy's pixels: an automatic processing asked for
    // (SetParameter), or the half-turned second reading of main identifier 1015.
    int RecogFittedRURuzuEX(int mainID, int subID);
    int ClassifyFittedRURuzu(int kind, int& mainID, int& subID, int& orientation);
    // The reduction fitted to the set's first colour image (1: none).
    double FittedFactor();
    int RecognizeSpecifiedRURuzu(int mainID, int subID) { return RecogRURuzuEX(mainID, subID); }
    int AcquireAndRecogRURuzu(int, int, int) { return -4; }  // there is no acquisition device
    int Recog(int mask);
    int RecogEX();
    // One named template with the machine-readable-zone pass (the text classifier's call back).
    int RecogRURuzuClass(int mainID, int subID) override;
    int RecogActual(const std::vector<frontend::RequestedCard>& ids);
    // RecogActual over the given set into the given template (RecogActual: the image set into
    // the working template).  A classification it calls for reads the image set.
    int RecogActualOver(const std::vector<frontend::RequestedCard>& ids, frontend::ImageSet& images, Template& tmpl);
    // -1 unusable identifiers, 0 no classification needed, 1 needed; classified tells that a
    // template was copied into tmpl.
    int isNeedClassification(const std::vector<frontend::RequestedCard>& ids, bool& classified, Template& tmpl);
    int classifyCurrImage(const std::vector<frontend::RequestedCard>& ids, frontend::ImageSet& images);
    int findTemplate(int& mainID, int& subID, Template& tmpl);  // 1 copied, 0 no such template
    // 0 done, -1 not initialised, -2 no template of m_nProcessMainID, or a step's answer.
    int AutoProcessImage();
    int AutoProcessImage(frontend::ImageSet& images);
    int prerocessImageGlobal(frontend::ImageSet& images, int& ratio);
    int preprocessImage(const Template& tmpl, frontend::ImageSet& images);
    int ActiveInheritedAnchor(Template& tmpl);
    // The inherited anchors made active in tmpl where they are not enabled in `working` (the
    // one-argument form: the working template).
    int ActiveInheritedAnchor(Template& tmpl, const Template& working);
    bool InheritCurrentAnchor(const Template& tmpl, int mainID, int unused = 0);
    void PostprocessPassport();
    void PostprocessPassport(Template& tmpl);
    bool IsCredible();
    // The reduced credibility check of the working template (no log line): 1 credible, 0 not.
    int IsCredibleHigherConfidence();
    void SetRecogImagePlus(frontend::ImageSet images);

    // ---- Classification ------------------------------------------------------------------------

    int SetSVMIDForCard();               // 0, or -8 when no SVM model fits the identifiers
    int MatchSVMIDFromVecID(int& svmID);  // 0 found, 1 none fits, 2 no SVM filter
    bool ClassifyIsMRZ();
    // kind 1 machine-readable zone, 2 card classifier, 3 the classifier's third road; else -6.
    int ClassifyRURuzu(int kind, int& mainID, int& subID, int& orientation);
    int AutoClassifyRURuzu(int& mainID, int& subID, int& orientation);  // 1001 no image
    int ClassifyAllCard(int kind, int& mainID, int& subID, int& orientation);
    // 0 classified, 1 the zone classifier answered 1, -1 no identifiers, -4 no image, -5 no
    // template for the result, -6 not classified, -7 not among the requested identifiers.
    int ClassifyRURuzuML(int kind, int& mainID, int& subID);
    void Classify2_31(int groups, int& mainID);
    // The zone classification, then the zone's integration into the working template
    // (ProcessMRZIntegrate.cpp): the classification's 0 or 1 when the integration succeeded, -8
    // when it failed (the zone did not pass its checks), -6 when the zone classifier gave no card.
    int DetectRecognizeMRZ(int& mainID, int& subID);
    // 0 carried over (or nothing to do), 1 a zone line failed its post-check or check-digit rule,
    // 2 a passport's first zone line does not hold 44 characters.  skipChecks leaves the checks out.
    int IntegrateMRZ(int skipChecks);
    // The integration's checks: each zone line read by the classifier passes its post-check and the
    // check-digit rule of its kind.  -1 where all pass, 1 where one fails, 0 where the classifier's
    // mode leaves a visa's zone to the card's reading (nothing is carried over).  A field that sets
    // the zone's first line apart names it in skipName.
    int CheckMRZFields(std::wstring& skipName);
    // One classification field carried over to its working field: its place, its readings (marked
    // as read), its line's anchors, then O against 0, the post-check (not for skipName) and the
    // character insertion.  2 where a passport's first zone line does not hold 44 characters, else 0.
    int CarryMRZField(const libRURuzuKernal::COutPutResult& field, const std::wstring& skipName);
    // The post-check of one zone line read by the classifier (item): true when it holds enough
    // characters and its pattern matches; then the class line gets item's characters and out them.
    bool GetFieldProcessRecogResult(libRURuzuKernal::CRecogInfo item, int classRegion, int classLine,
                                    int workRegion, int workLine, std::vector<_OCR_RESULT>& out);
    static bool compareSVMID(const std::pair<int, int>& a, const std::pair<int, int>& b) {
        return a.second < b.second;
    }
    static std::string Trans(int value);

    // The classifiers' call backs.
    int ClassifierMode() const override { return m_nClassifierMode; }
    void GetOcrResult(int field, std::vector<_OCR_RESULT>& chars) override;

    // ---- Machine-readable-zone entries (ProcessMRZ.cpp) ---------------------------------------
    // Rectangles given by the caller are clamped to the frame; a region that is empty after
    // clamping is treated like a missing frame.

    // 1 two long lines found (rectangle written, in frame coordinates), 0 otherwise.
    int GetAcquireMRZSignal(const unsigned char* pixels, int width, int height, int& left, int& top, int& right,
                            int& bottom);
    // 0 nothing confirmed; 1 long-line zone, 2 middle-line zone, 3 short-line zone, each on the
    // fourth frame in a row that shows it.
    int GetAcquireMRZSignalEx(const unsigned char* pixels, int stride, int height, int left, int right, int top,
                              int bottom, int rotation);
    int GetAcquireMRZSignalIOS(unsigned char* const* rows, int width, int height, int left, int right, int top,
                               int bottom, int rotation);
    // 0 for a missing frame, else RecogActual's answer for (mainID, subID) on the region.
    int RecogNV21ImageEx(const unsigned char* pixels, int stride, int height, int left, int right, int top,
                         int bottom, int rotation, int mainID, int subID);
    // -1 (RecogIDNumber: -2) no image loaded, -1 empty set, -10 no zone, else RecogRURuzuEX's answer.
    int RecogMRZ(int left, int top, int right, int bottom, bool locate);
    int RecogMRZEx();
    int RecogThreeLinesMRZ();
    int RecogTwoLines36MRZ();
    int RecogIDNumber();
    int Analyse_MRZ(const wchar_t* text, int mainID, int subID);
    // 3 out of range, 1 too small (length written back), 0 copied.
    int GetAnalyseMRZFieldName(int index, wchar_t* buffer, int& capacity);
    int GetAnalyseMRZResult(int index, wchar_t* buffer, int& capacity);
    // -1 not initialised; 1 text written; 255 the buffer cannot hold text and terminator (the
    // text length written back); 0 no zone read.
    int DetectRecogMRZ(unsigned char** rows, int width, int height, int bitCount, wchar_t* buffer, int& capacity);

    // ---- Results of the last recognition -------------------------------------------------------
    // Text getters take the buffer's capacity in characters and give back the text's length
    // (without terminator): 0 copied, 1 capacity not above the length (nothing copied).

    int GetRecogResult(int field, wchar_t* buffer, int& capacity);  // 2 output flag off, 3 no field
    int GetFieldName(int field, wchar_t* buffer, int& capacity);    // 3 no field
    int GetFieldConf(int field);                                    // 0 no field
    int GetFieldAttribute(int field);                               // content type; 0 no field
    int GetRURuzuName(wchar_t* buffer, int& capacity);              // -1 after ResetImageData
    // 0 written, 1 not a positioned field, 2 empty rectangle, 3 no field, 4 another field there.
    int GetRecogFieldPos(int field, int& left, int& top, int& right, int& bottom);
    // The rectangle of GetRecogFieldPos mapped onto the source image (eight ints: left-top,
    // right-bottom, left-bottom, right-top); that call's answer.
    int GetSrcRecogFieldPos(int field, int* corners);
    int GetRecogResultPos(int, int, int*, int*, int*, int*) { return 1; }
    // Character rectangle number unit of a field mapped onto the source image: 0, or 3 when the
    // field has no such character (corners untouched).
    int GetSrcRecogResultPos(int field, int unit, int* corners);
    // Per-card texts of the whole-flow recognition: -1 nothing kept, 3 no such card or position.
    int GetRURuzuRecogResult(int mainID, int position, wchar_t* buffer, int& capacity);
    int GetRURuzuRecogFieldName(int mainID, int position, wchar_t* buffer, int& capacity);
    int RegionPos4Cloud(int mainID, int field, int& left, int& top, int& right, int& bottom);
    int SaveRecImg4Cloud(int mainID, const wchar_t* path);  // 0 saved, 1 nothing kept
    // Recognition units of the working template: -1 when it has none.
    int GetFieldRecogUnitsNum(int field);
    int GetFieldRecogUnitPos(int field, int n, int& left, int& top, int& right, int& bottom);
    int GetFieldRecogUnitCharsPos(int field, int n, int c, int* left, int* top, int* right, int* bottom);
    int GetFieldRecogUnitResult(int field, int n, wchar_t* buffer, int& capacity);
    // Recognition units kept per card.
    int GetRUruzuFieldRecogUnitsNum(int mainID, int field);
    int GetRUruzuFieldRecogUnitCharsPos(int mainID, int field, int n, int c, int* left, int* top, int* right,
                                        int* bottom);
    int GetRUruzuFieldRecogUnitResult(int mainID, int field, int n, wchar_t* buffer, int& capacity);
    // Copies the 9 or 18 kept crop positions once; nothing with any other count.
    void GetCropPos(int* out);
    // The field post-processor (built on first use).
    libRURuzuKernal::CPostProcess& PostProcessor();

    // ---- Side lines, video corners and acquisition signal (ProcessSideLine.cpp) ---------------

    int SetROI(int left, int top, int right, int bottom);
    // The image-processing side's confirmation of a still frame; fills m_rcCard, m_fSkewAngle.
    int ConfirmSideLine(unsigned char* pixels, int width, int height, int bits, float& a1, float& a2, float& a3,
                        float& a4);
    // The current camera frame: -1 no image, -2 no template group for m_nProcessMainID, -3 the
    // frame was not accepted, -4 side lines not confirmed, 1033/1034/1036 zone layouts, 0
    // confirmed; the corner finders' answers (2 and 3 card main identifiers) otherwise.
    int ConfirmSideLineEx(int mode);
    int SetConfirmSideMethod(int method);
    int IsDetectRegionValid(bool valid);
    int IsDetect180Rotate(bool detect);
    int SetDetectRURuzuType(int type);
    int CropBySideLine();  // 0, or -1 not initialised or no image
    int GetRealTimeFourConersEx(int* corners8);  // 1, or -1 (zeros) before any corners
    int GetFourSideLines(int* values16);  // 0, -1 not initialised, -2 not available
    int CheckPicIsClearEx();  // 0 clear, -2 blurred, -1 not initialised
    // Whether the card region the image-processing side confirmed last lay turned by a half turn.
    static bool ConfirmRegionTurned();
    void SetPixClear(int threshold) { m_nPixClear = threshold; }
    void SetVideoStreamCropType(int type) { m_nVideoCropType = type; }
    // 1 on the fifth frame in a row that shows a document, else 0.
    int GetAcquireSignalType(const unsigned char* grey, int width, int height);
    int GetAcquireSignalTypeEx(const unsigned char* grey, int width, int height);
    int GetAcquireSignalTypeEx(const unsigned char* grey, int width, int height, int kind);
    // The acquisition-signal state machine on one frame's presence test.
    static int NextAcquireSignal(bool document);

    // ---- Output images and head image (ProcessOutput.cpp) --------------------------------------
    // Savers: 0 written, 1 nothing to write (SaveHeadImage: 1 the writer failed, 2 no head image).

    int SaveImage(const wchar_t* path);
    int SaveImage(int lightType, int depthIndex, const wchar_t* path);
    int SaveGrayImage(const wchar_t* path);
    int SaveRecogImage(const wchar_t* path);
    int SaveRecogGrayImage(const wchar_t* path);
    int SaveHeadImage(const wchar_t* path);
    void GetHeadImage(CRawImage& out) const;
    void SetHeadImage(const CRawImage& image) { m_imgHead = image; }
    // 0 copied, 1 no head image, 2 a capacity too small or no buffer.
    int GetHeadImageData(unsigned char* buffer, int& width, int& height, int& bits, int& rowBytes) const;
    int GetHeadImagePos(int& left, int& top, int& right, int& bottom);  // 1, or 0 no head image
    int InverseMappingRect(const tagRECT& rect, tagRECT& out);
    int SaveThaiIDBarCodeImage(const wchar_t* path);
    int NV21toRGB();
    int NV21toRGBProcess();
    int SetParameterCommon(int unused, int kind, int a, int b);
    int SplitAdress(const wchar_t* text, wchar_t* out, int length);
    int SetAcquireImageType(int, int) { return -1; }  // there is no acquisition device
    int SetUserDefinedImageSize(int, int) { return -1; }
    int SetAcquireImageResolution(int, int) { return -1; }
    int AcquireImage(int) { return 0; }
    int SetIOStatus(int, bool) { return 1; }
    int IsCardOn() { return -1; }
    void SetGpuID(int id) { m_nGpuID = id; }
    // Whether the kept camera frame waits for its colour conversion.
    bool FrameWaitsForColour() const;

    // ---- Cropping and rotation of the image set (ProcessCrop.cpp) -----------------------------

    int ProcessImage(int kind);
    int AutoCropImage(int type);  // 1 processed, 0 refused
    int RotateImage();
    bool AutoRotateImage(int mode);
    int SpecialAutoCropImage();
    int SpecialAutoCropImageEx();
    int SpecialAutoCropImageEx(int kind);
    static int SpecialCropImage(const CRawImage& source, CRawImage& dest);
    static int SpecialCropImageEx(const CRawImage& source, CRawImage& dest);
    static int SpecialCropImageEx3(const CRawImage& source, CRawImage& dest);
    // 0, or -1 for a depth other than 8 or 24.
    static int ResizeImage(CRawImage& image, int minWidth, int minHeight);
    int CroppingImagePassportReader();  // 0 done, 1 fewer than two images, 2 border not found
    int DetectCardBorderEx(unsigned char** rows, int width, int height, int bits, bool& perspective, bool& second,
                           int& x0, int& y0, int& x1, int& y1, int& x2, int& y2, int& x3, int& y3, bool flagA,
                           float value, int& direction, float& angle, bool flagB);

    // ---- Whole-flow recognition (ProcessWholeFlow.cpp) -----------------------------------------
    // The main identifier of the first kept card, or -1 no image, -2 the corner finder failed, -3
    // no card found or recognised, -4 no requested identifier, -5 (IDSFZ, IDW) not classified, or
    // the last recognition's answer.

    int RecogRURuzuID();
    int RecogRURuzuIDSFZ();
    int RecogRURuzuIDW();
    // 1 a good card crop, -1 the card fills too little of the photograph, -2 not a good crop.
    int ProcessImgAfterDlCrop(CRawImage crop, int width, int height, CRawImage& head, std::vector<tagRECT>& margins);
    static bool sort_Area(const tagRECT& a, const tagRECT& b);
    // RecogRURuzuID (general) and RecogRURuzuIDSFZ: one flow, see ProcessWholeFlow.cpp.
    int RecogWholeFlow(bool general);
    // Gives the card classifier's first SVM filter that model identifier (kept afterwards).
    void SetCardSvmModel(int svmID);

    // ---- Document checks (ProcessChecks.cpp) ---------------------------------------------------
    // -1 no usable image (or not initialised, or a missing light image), -2 switch below 1 (or
    // glare not confirmed); otherwise the check's own answer.

    int IDCopyPredict(int enable);       // 1 photocopy
    int ColorIDCopyPredict(int enable);  // 1 colour copy
    int CompleteDetect(int enable);
    int MoirePredict(int unused);        // 2 photograph of a screen
    int IsColor();                       // 8 grey, 16 colour
    static int CheckColor() { return 0; }
    // 1 photocopy, 2 colour copy, 4 screen, 8 or 16 grey or colour, as the flag bits 0 to 3 ask
    // (the first that holds); else 0.
    int GetImageSourceType(int enable, int flags);
    // 0 a glare spot, -2 none (or another buffer mode), -3 no image to check, -1 not initialised.
    int DetectLightspot();
    bool CheckUVDocEx(int unused);
    static bool CheckUVDoc(unsigned char** rows, int width, int height, int bitCount, int step);
    int FibreDetect(int minimum);
    void GetFibrePos(int index, int& left, int& top, int& right, int& bottom) const;
    // 0, or 1 when there is no image (or no arrays); outputs are 6 ints each.
    int GetThaiFeaturePos(int* x, int* y);
    // See ProcessChecks.cpp.  The names are copied with a terminator into buffers of at least
    // kCardNameCapacity characters.
    static constexpr int kCardNameCapacity = 256;
    int GetCardInfo(int index, wchar_t* cardName, wchar_t* regionName, int& mainID, int& regionCode,
                    bool& autoClass, int& sizeType);

    // ---- State (public: the rest of the front end and the tests read it) ----------------------

    int m_nClassifierMode = -1;
    int m_nRotateType = 0;
    libRURuzuKernal::CClassifierLight m_cardClassifier;  // "IDCDF/IDKClassifier.xml" or its "_S" form
    libRURuzuKernal::CClassifierLight m_mrzClassifier;   // the machine-readable-zone classifier
    Template m_workTemplate;
    Template m_classTemplate;
    Template m_autoTemplate;
    frontend::PerspectiveStepCopy m_perspectiveStep;
    std::vector<libRURuzuKernal::CProcessImage> m_vecGlobalProcess;
    std::vector<libRURuzuKernal::CProcessImage> m_vecTemplateProcess;
    std::vector<WideText> m_vecTemplatePath;
    std::vector<CCardDescripInfo> m_vecCardInfo;
    std::vector<CCountryRegionInfo> m_vecRegionInfo;
    CRawImage m_imgLoaded;
    // The file last decoded by LoadImageToMemory: its path, the bytes read from it (the very bytes
    // that were decoded: the file is not opened a second time), the light type and the serial of
    // the set that load made.  The first load of a file keeps no copy of its picture (most
    // callers load a file once, and a copy of a frame is as much fresh memory again); loading the
    // same unchanged file again decodes the kept bytes once more and keeps that picture in
    // m_imgLoaded, so that the loads after it copy the pixels rather than decode them.  Empty
    // bytes: no file is kept.
    WideText m_strDecodedPath;
    std::string m_decodedBytes;
    int m_nDecodedLightType = 0;
    uint64_t m_nDecodedSerial = 0;
    // For tests: run by LoadImageToMemory right after it read the file's bytes, the moment at
    // which another process may replace the file (empty: nothing is run).
    std::function<void()> m_afterFileRead;
    CRawImage m_imgHead;
    // Why the last file or byte-stream load failed; empty after a load that worked.
    std::string m_strLoadError;
    frontend::ImageSet m_vecImage;
    // The serial of the image set: it names m_vecImage as it stands, and what is kept of a set is
    // kept under it (never under a sample of the pixels).  NewImageSerial gives it a value never
    // given before, and is called by
    //   - every loader that puts an image into the set: LoadImageToMemory, LoadByteStream, the
    //     LoadBufferImage forms, LoadImageData (so LoadImagePath), NV21toRGB, RecogNV21ImageEx and
    //     the whole flows' card crops;
    //   - ResetImageData and FreeRURuzuEx;
    //   - everything that changes the set or its colour images in place: the crops and turns of
    //     ProcessCrop.cpp, CropBySideLine, the grey images SaveGrayImage keeps, the straightening
    //     of a camera frame, the automatic processing, a recognition's steps and half turns
    //     (PrepareImages, preprocessImage,
    //     RecogRURuzuEX, RecogActual, RecogRURuzuClass; not where they read a set of a road's own,
    //     such as a zone's cut), the zone entries' cuts (RecogIDNumber and the zone road's Place,
    //     ProcessZoneRoad.cpp);
    //   - every road that puts another set (a fitted copy, a zone's cut) in m_vecImage.
    // Two cases give back a value given before, for the same set: a road that sets the set aside,
    // reads other sets in its place and puts it back unchanged (RecogFittedRURuzuEX,
    // ClassifyFittedRURuzu) restores the serial it had; and LoadImageToMemory, when the decoded-file cache hands back the picture it
    // decoded from exactly the same bytes of the same file, under the same light type, takes the
    // serial of the load that decoded it (m_nDecodedSerial): the set is that load's again, pixel for
    // pixel, so what was kept of it holds (a caller that loads its file again before each
    // reading).
    uint64_t m_nImageSerial = 0;
    void NewImageSerial() { m_nImageSerial = ++m_nSerialsGiven; }
    // The serial of the load that put the set's pictures in: advanced by every loader of a new
    // picture (ResetImageData, which each replacing loader calls; LoadImageData, so LoadImagePath,
    // which adds to the set and keeps the classification; RecogNV21ImageEx; FreeRURuzuEx), never by
    // a change of the set in place (a crop, a turn, a recognition's steps, a fitted copy).
    uint64_t m_nLoadSerial = 0;
    void NewLoad() { ++m_nLoadSerial; }
    // The load the last classification was made on (m_nLoadSerial then).  The working template
    // it copied holds what was read of that load's pictures (the zone the zone classification
    // carried in, the fields a recognition read since): a recognition reuses it as it stands only
    // for that load, and takes a fresh copy of the classified kind for another.
    uint64_t m_nClassifiedLoad = 0;
    void SetClassified() {
        m_bClassified = true;
        m_nClassifiedLoad = m_nLoadSerial;
    }
    bool ClassifiedOnThisLoad() const { return m_bClassified && m_nClassifiedLoad == m_nLoadSerial; }
    // A whole flow's last card leaves its set loaded, and its record names the set by its serial
    // instead of keeping a copy (REGIONPOS::loadedSerial): the record is handed the set, moved where
    // the front end lets it go (lettingGo: the set is left empty for the caller to replace) or
    // copied before it changes it.  Every operation that lets the loaded set go or changes it
    // calls this first (loaders, ResetImageData, the crops and turns, a recognition's steps, the
    // classifications' work images, the zone entries' cuts); a record whose set changed without
    // it would read as holding none, never another set.  A road that sets the loaded set aside and
    // reads a copy in its place (RecogFittedRURuzuEX) leaves the record naming it: the set comes
    // back unchanged under its serial.
    void HandRegionSet(bool lettingGo);
    // HandRegionSet (not letting go) where `images` is the loaded set.
    void ImagesChanging(const frontend::ImageSet& images);
    // A record's image set: its own, or the loaded set it names while that set stands as the card
    // left it; empty where it stands no more.
    const frontend::ImageSet& RegionSet(const REGIONPOS& record) const;
    // The set at its fitted resolution, kept under the set's serial.
    frontend::ReducedSetMemo m_fittedSet;
    // The zone candidates the road located in the set's first image, and the set's serial then.
    std::vector<frontend::ZoneCandidate> m_locatedZones;
    bool m_bZonesLocated = false;
    uint64_t m_nLocatedSerial = 0;
    // Readings of a zone template the road has made since the library was loaded (for the
    // benchmarks: the road reads each candidate once per layout, and once more half turned).
    uint64_t m_nZoneReadings = 0;
    // What the last zone classification (RecogZoneClass) read: the serial of the set it read
    // (0: none read), its answer (-10: no zone) and its score; the reading is m_classTemplate.
    // It answers for that set only: any load, crop, turn or step on the set gives it another
    // serial, and the road reads it anew.
    uint64_t m_nZoneClassSerial = 0;
    int m_nZoneClassAnswer = -10;
    frontend::ZoneScore m_zoneClassScore;
    WideText m_strTemplatePath;
    WideText m_strDataDir;
    bool m_bInit = false;
    bool m_bImageLoaded = false;
    bool m_bIDChanged = false;
    bool m_bAnchorInherited = false;
    bool m_bStepsCopied = false;
    std::vector<RECOGUNIT> m_vecRecogUnit;
    std::vector<RECOGRESULT> m_vecRecogResult;
    std::vector<REGIONPOS> m_vecRegionPos;
    libRURuzuKernal::CFullImage m_fullImage;
    std::vector<TemplateGroup> m_vecTemplate;
    std::vector<libRURuzuKernal::CAnchor> m_vecInheritedAnchor;
    std::vector<int> m_vecRegionType;
    std::vector<std::pair<int, bool>> m_vecRejectType;
    std::vector<WideText> m_vecMinorPath;
    std::vector<frontend::RequestedCard> m_vecCID;
    std::vector<int> m_vecCropPos;
    std::map<int, int> m_mapDLAttribute;
    tagRECT m_rcROI;
    tagRECT m_rcCard;
    tagRECT m_rcHead;
    float m_fSkewAngle = 0;
    int m_nBufferMode = 0;
    int m_nInheritedMainID = -1;
    int m_nInitType = 0;
    int m_nLanguage = 0;
    int m_nStepsMainID = -1;
    int m_nGpuID = 0;
    int m_nOffsetY = 0;
    int m_nCopyResult = 0;
    bool m_bRejectDisabled = false;
    bool m_bBorderExpand = false;
    bool m_bReadAllDG = false;
    bool m_bSkipAutoProcess = false;
    bool m_bClassified = false;
    bool m_bRotatedRegion = false;
    bool m_bProcessTypeSet = false;
    bool m_bNV21Kept = false;
    bool m_bIPImageLoaded = false;
    bool m_bPerspectiveFound = false;
    bool m_bNV21Converted = false;
    bool m_bAutoProcessed = false;
    int m_nMRZ44Frames = 0;
    int m_nMRZ36Frames = 0;
    int m_nMRZ30Frames = 0;
    int m_nPixClear = 80;
    int m_nVideoCropType = 0;
    int m_nGlobalRatio = 0;
    int m_nMainID = 0;
    int m_nSubID = 0;
    int m_nRotateFlag = 0;
    int m_nProcessMode = -1;
    int m_nProcessMainID = 0;
    float m_fVideoAngle = 0;
    int m_nProcessType = 7;
    int m_nProcessSubType = 1;
    int m_nCorners[8] = {};
    int m_nVideoCorners[8] = {};
    libRURuzuKernal::CAnalyse_MRZ m_analyseMRZ;
    libRURuzuKernal::CMRZ_O_0_Processor m_oand0Processor;
    std::unique_ptr<unsigned char, frontend::MallocDeleter> m_pNV21;
    int m_nNV21Width = 0;
    int m_nNV21Height = 0;
    int m_nNV21Bits = 0;

    // Check objects of the document checks.
    libRURuzuKernal::CSIDCopy_Distinguish m_copyDistinguish;
    libRURuzuKernal::CFeatureExtract m_colorCopyPredict;
    libRURuzuKernal::CFeatureExtract m_completeDetect;
    libRURuzuKernal::CMoirePredictor m_moirePredictor;
    libRURuzuKernal::CUVFibre m_uvFibre;

    // Acquisition-signal state and the card-type expansion of border detection.
    static int m_nStatus;
    static int m_nFramesCount;
    static int m_IP_nProdType;
    static int m_IP_nWidth;
    static int m_IP_nHeight;

private:
    // The last serial NewImageSerial gave.
    uint64_t m_nSerialsGiven = 0;
    std::unique_ptr<libRURuzuKernal::CPostProcess> m_postProcess;
    // The templates' whole-image text-line detector; its library is loaded from the data
    // directory on first use and kept while the object lives.
    libRURuzuKernal::CDetectTextLineProcess m_detectTextLine;

    // Loads the identifier's template file when needed and appends it to the list.
    int RequestCard(int mainID, const int* subIDs, int count);

    // Stores one replacing loader's image as the whole image set.
    void StoreSingleImage(const CRawImage& image);
    // LoadImageToMemory's ways of filling the emptied set.  The first page of a PDF file decoded
    // into entry: 0, or the failed load's answer (its reason kept).
    int LoadPdfFirstPage(const wchar_t* path, const WideText& file, frontend::ImageSetEntry& entry);
    // The last decoded file loaded again: its picture (decoded once more where none was kept) as
    // the set, under that load's serial where the light type is the same, and the fitted copy
    // given back; 0, or the failed load's answer.
    int ReuseDecodedFile(const wchar_t* path, const std::string& bytes, int lightType, frontend::ImageSetEntry& entry,
                         frontend::ReducedSetMemo& fitted);
    // A freshly decoded file as the set; where its bytes are given (taken from kept) they become
    // the last decoded file's.
    void StoreLoadedFile(const WideText& file, int lightType, frontend::ImageSetEntry& entry, std::string& kept);

    // RecogActualOver, and for main identifier 1015 a second pass on the first image turned by a
    // half turn when the first was not credible.
    int RecogRetryTurned(const std::vector<frontend::RequestedCard>& ids, int mainID, frontend::ImageSet& images,
                         Template& tmpl);
    // RecogActualOver's template, after the classification it called for: the recognised card's
    // (m_nMainID / m_nSubID) in tmpl, the set turned by a half turn where the classifier found it
    // upside down, and the template's pre-processing run.  False when no such template is loaded.
    bool SettleRecogTemplate(const std::vector<frontend::RequestedCard>& ids, frontend::ImageSet& images,
                             Template& tmpl, bool classified, int need);
    // The text lines detected, the template's flow run over the set and its fields post-processed:
    // the results in tmpl, the portrait in m_imgHead and m_rcHead.
    void ReadWithTemplate(Template& tmpl, frontend::ImageSet& images);
    // A new serial where `images` is the image set, changed in place; a set of a road's own (a
    // zone's cut) has none.
    void ImagesChanged(const frontend::ImageSet& images);
    // The credibility check of the results of tmpl recognised as mainID.
    bool IsCredibleFor(Template& tmpl, int mainID);
    // Recognises a judging template (sub identifier 1) with region type 1 added for the call.
    int RecogJudgingTemplate(int mainID);
    // Chooses m_nMainID / m_nSubID in its group and copies it into tmpl: false when missing.
    bool CopyTemplate(int mainID, int& subID, Template& tmpl);
    // ---- The side-line confirmation's steps (ProcessSideLine.cpp) ------------------------------
    // What the template's side-line and perspective steps ask of the confirmation; these defaults
    // where it has neither.
    struct SideLineSettings {
        int method = 4;
        bool halfTurn = false;
        bool regionValid = false;
        int scaleWidth = 0, scaleHeight = 0;
    };
    // The automatic-processing steps of the group's first template in the current mode: their
    // settings read, the perspective step kept, the eight-corner finders run on the first image.
    // True when a finder's answer ends ConfirmSideLineEx (answer holds it).
    bool ReadSideLineSteps(TemplateGroup& group, CRawImage& first, SideLineSettings& settings, int& answer);
    // A perspective step found: m_perspectiveStep its copy, or none where it is no warp.
    void KeepPerspectiveStep(libRURuzuKernal::CAutoProcess& step);
    // The frame's four corners by the perspective step's settings (m_nCorners, and m_nVideoCorners
    // for a cropping stream): the finder's answer.
    int FindVideoCorners(const SideLineSettings& settings);
    // The frame's side lines confirmed where the template asks for no corners (m_rcCard,
    // m_fVideoAngle): ConfirmSideLineEx's answer.
    int ConfirmVideoSideLine(int mode, const SideLineSettings& settings);
    // ---- The zone road (frontend/zone/ProcessZoneRoad.cpp, ZoneRoad.h) -------------------------
    // The zone candidates of the set's first image.
    const std::vector<frontend::ZoneCandidate>& LocatedZones();
    // The reader the Read stage is handed: RecogTemplateOver of the template's first sub kind
    // over the set given into the template given, counted in m_nZoneReadings.
    frontend::TemplateReader ZoneTemplateReader();
    // Rectify, Normalise, Read and Settle of one candidate with one layout's template, read by
    // `reader`; the loaded set is read, not changed.
    frontend::ZoneReading ReadZoneCandidate(frontend::ImageSet& loaded, const frontend::ZoneCandidate& candidate,
                                            const frontend::ZoneLayout& layout, const frontend::TemplateReader& reader);
    // Place: the reading becomes the working template, its positions on the loaded image, and
    // (cutAsImageSet) its cut the image set; its answer.  The one stage that changes the front
    // end's state.
    int PlaceZoneReading(frontend::ZoneReading&& reading, bool cutAsImageSet = true);
    // Normalise (the levelling and the texture as asked), Read and the names' Settle of one
    // rectified cut.
    frontend::ZoneReading ReadRectified(frontend::ZoneCut&& cut, const frontend::ZoneLayout& layout,
                                        const frontend::TemplateReader& reader,
                                        frontend::ZoneLevelling levelling = frontend::ZoneLevelling::kAsMeasured,
                                        frontend::ZoneTexture texture = frontend::ZoneTexture::kAsMeasured);
    // The road over every candidate located in the image set that fits one of the layouts, each
    // read once per layout it fits: the best reading, not placed (the image set and the working
    // template stay as they are).  Its answer is -10 when no candidate fits, a failed reading's
    // answer when none was read, -1 without an image.  The kept reading's layout is written where
    // asked for.
    frontend::ZoneReading ZoneRoadReading(const std::vector<frontend::ZoneLayout>& layouts,
                                          const frontend::ZoneLayout** keptLayout = nullptr);
    // The road's best reading placed, and its answer (ZoneRoadReading's where none was read).
    int ReadZoneRoad(const std::vector<frontend::ZoneLayout>& layouts);
    // The road for one candidate given (RecogMRZ's): its reading placed, or its failed answer.
    int ReadZoneOf(const frontend::ZoneCandidate& candidate, const frontend::ZoneLayout& layout);

public:  // the zone classification and the whole flow's choice by it, which the tests drive
    // The classification reading of a zone-alone template (ProcessMRZ.cpp): the road over every
    // layout reads the image set, which stays as it was; the best reading becomes the working
    // template (positions on the set) and the classification template, kept with its answer and
    // score under the set's serial.  Its main identifier, or -10 when no zone was read.
    int RecogZoneClass();
    // The score of the zone a card template's reading holds: its fields named as a zone-alone
    // template names its zone lines (written to lines where given).  False when the reading holds
    // no zone's lines.
    bool CardZoneScore(const Template& reading, frontend::ZoneScore& score, std::vector<std::wstring>* lines = nullptr);
    // The whole flow's choice for a crop read as a card kind (cardAnswer, the reading in the
    // working template): the card's reading where its zone's check digits all agree or agree
    // better than the zone road's reading of the crop, and a reading of a card with no zone unless
    // the road read a zone whose check digits all agree; otherwise, and where the card's reading
    // failed or was refused, the zone road's reading (its zone-alone template's answer) where
    // some of its check digits agree.  A card's zone of its layout none of whose check digits
    // agree makes its reading not credible (-6).  cropSerial: the set's serial when the card's
    // reading began; the zone classification's reading answers where it read that set, and the
    // road reads the set as it stands otherwise.
    int KeepBetterZoneReading(int cardAnswer, uint64_t cropSerial);

private:
    // ---- The whole flow's steps (ProcessWholeFlow.cpp) -----------------------------------------
    // The kind a crop of the whole flow is read as.  kSkipped: one of two crops classified as a
    // kind not requested, which is not read; kUnclassified (IDSFZ): the card classifier placed the
    // crop in no kind, which ends the flow with -5.
    struct WholeFlowChoice {
        enum class Outcome { kRead, kSkipped, kUnclassified };
        Outcome outcome = Outcome::kRead;
        std::vector<frontend::RequestedCard> chosen;
        std::vector<frontend::RequestedCard> candidates;  // the card classifier's, where it was asked
        bool byZone = false;                              // the kind decided by the zone classifier
    };
    // The loaded crop's kind: the one requested kind where it has one template and the finder
    // cut one card, else the zone classifier's or the card classifier's (general), or the card
    // classifier's among all kinds (IDSFZ).  count: the number of crops cut out.
    WholeFlowChoice ChooseCropKind(bool general, int count);
    // The loaded crop read as chosen (its sub identifier marked 2 for a photocopy of kind 2), with
    // the zone road's reading kept where better (general) and the card classifier's fallback.
    int ReadCropAs(bool general, WholeFlowChoice& choice);
    // The crop read again as the card classifier's requested kind where it is another than the
    // zone decided; otherwise answer, unchanged.
    int RereadByCardClassifier(const WholeFlowChoice& choice, uint64_t cropSerial, int answer);
    // The working template's reading recorded as one card's: its result, units and region record.
    void RecordWholeFlowReading(int answer);
    // Of two cards read as the same kind, the one with fewer empty texts kept, the first where
    // they tie.
    void KeepFullerOfSameKind();
    // The zone-alone templates of the zone entries of two lines of 44, three of 30, two of 36.
    static bool IsZoneEntryTemplate(int mainID) { return mainID == 1034 || mainID == 1033 || mainID == 1036; }
    // Work images filled from empty ones and the global steps run: false (nothing done) when the
    // set is empty or its first image has no pixels.  Without a set: the image set.
    bool PrepareImages();
    bool PrepareImages(frontend::ImageSet& images);
    // The document checks' image test (after the frame colour refresh): the first work image,
    // or null when the set or its first colour or work image is empty.
    const CRawImage* CheckedWorkImage();
    // The work image of the first entry of light type 1, else of the first entry.
    const CRawImage& WhiteLightWorkImage() const;
    // The colour image of the last entry of that light type, or null.
    const CRawImage* LastColorImage(int lightType) const;
    int PredictWithModel(libRURuzuKernal::CFeatureExtract& predictor, int enable, const wchar_t* model,
                         const wchar_t* range);
};

// The one front-end object of the library.
extern CProcess MainProcess;

namespace frontend {

// Puts the process-wide front-end state back to what loading the library leaves: MainProcess
// released and rebuilt with its defaults, the interface's initialised flag cleared, the
// class-wide statics zeroed, the links to the other
// subsystems and the classifiers' process-wide settings back to their defaults and the timing log
// back at its default path and level.
// For tests, so that none depends on another's order.
void ResetMainProcess();

}  // namespace frontend

// A narrow string as wide text.
CStdStr<wchar_t> string2CString(const std::string& text);
