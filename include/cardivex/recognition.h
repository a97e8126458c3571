/* Cardivex: the recognition interface over the library's one front-end object.
 *
 * Calling order: InitRURuzu (or InitRURuzuANSI) once, 0 meaning ready; optional settings; per
 * document an image load, then a recognition; then the result getters; FreeRURuzu releases
 * everything and InitRURuzu may be called again.  Results stay readable until the next image
 * load or recognition.
 *
 * Text results go into caller-owned wide buffers (wchar_t is UTF-32).  Getters that take an
 * `int* capacity` write the text's length (without terminator) back through it, also when the
 * buffer is too small; the capacity must exceed the length.  Results can hold any Unicode
 * character: printf's "%ls" writes them only under a UTF-8 character-type locale (call
 * setlocale(LC_ALL, "C.UTF-8") or setlocale(LC_ALL, "") in a UTF-8 environment first; under the
 * default "C" locale printing stops at the first character outside ASCII).
 *
 * Kinds of document: each card template of the data directory serves one main identifier (its
 * file name, "IDCDF/13.xml" serves 13); a template may hold sub-templates (sub identifiers).  The
 * data directory scripts/make-data.sh writes offers 13 (passport, TD3), 2001 (identity card, TD1),
 * 2002 (identity card, TD2), 2003 (visa, MRV-A), 2004 (visa, MRV-B), 2005 (identity card without a
 * zone) and the zone-only templates 1020, 1033, 1034 and 1036 of the Recog*MRZ* entries.
 * GetCardInfo lists the kinds of the initialised data directory.
 *
 * Nothing is printed: failures are told by the answers, load failures by GetLoadImageError, and
 * the steps are timed into the log "RURuzu.log" only when the environment variable
 * CARDIVEX_LOG_DIR names a folder for it at initialisation (emptied by every initialisation and
 * whole-flow reading, never more than 1 MiB).
 *
 * Threads: every function works on one process-wide front end and takes no locks.  Call the
 * interface from one thread at a time.
 *
 * No function throws; an unexpected internal failure answers the function's failure code.
 */
#ifndef CARDIVEX_RECOGNITION_H
#define CARDIVEX_RECOGNITION_H

#include <wchar.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#include "cardivex/export.h"

/* 1 after a successful InitRURuzu / InitRURuzuANSI, 0 after FreeRURuzu.  Read only. */
#ifdef __cplusplus
extern "C" {
#endif
extern
#if defined(__GNUC__) || defined(__clang__)
    __attribute__((visibility("default")))
#endif
    bool bInitRURuzu;
#ifdef __cplusplus
}
#endif

/* Front-end object */
CARDIVEX_API int GetVersionInfo(wchar_t* out, int capacity);
CARDIVEX_API int GetClassifyResult(void);

/* Initialisation and teardown: 0 ready, 3 a classifier failed (its description file or the image
 * classifier library libVarisort.so, looked for beside libCardivex.so first, did not load) or the
 * type is not 1 to 8, 4 a template failed.  userText is not used; a null or empty dataDirectory
 * is the working directory.  The type chooses the data directory's files: 1 and 2 the template
 * list "IDCDF/RURUZUS.xml" with the card and zone classifiers "IDCDF/IDKClassifier.xml" and
 * "IDCDF/IDKClassifierMRZ.xml" (use 1); 3 and 4 "IDCDF/RURUZUMS.xml" with the "_S" classifiers;
 * 5 and 6 "IDCDF/RURUZUMSVER.xml" with the "_S" classifiers; 7 and 8 "IDCDF/RURUZUV.xml" with the
 * classifiers of type 1.  Types 4 and 6 take English names (GetCardInfo), the others the first
 * language.  InitRURuzuANSI takes UTF-8 paths. */
CARDIVEX_API int InitRURuzu(const wchar_t* userText, int type, const wchar_t* dataDirectory);
CARDIVEX_API int InitRURuzuANSI(const char* userText, int type, const char* dataDirectory);
CARDIVEX_API void FreeRURuzu(void);
CARDIVEX_API int ReLoadTemplate(const wchar_t* path);

/* Image intake.  Light types: 1 the main (white-light) image, 2 infrared, 4 ultraviolet, 0
 * unspecified (LoadImageToMemory loads any other value as 0).  LoadImageToMemory reads PNG, BMP,
 * WebP, the first page of a PDF and JPEG, by the name's ending ("png", "bmp", "webp", "pdf", in
 * small or capital letters; any other ending as JPEG): 0 loaded, 1 not initialised, 3
 * not readable (missing, a directory, empty, not an image of a known format, truncated:
 * GetLoadImageError says which), 5 under 20 pixels in width or height.  LoadFileStream: JPEG or
 * BMP bytes; 0, 1, 3, 5 as above, 6 neither JPEG nor BMP. */
CARDIVEX_API int LoadImageToMemory(const wchar_t* path, int lightType);
CARDIVEX_API int LoadFileStream(const unsigned char* bytes, int length, int lightType);
/* Why the last LoadImageToMemory or LoadFileStream failed, in English ("cannot open the file (No
 * such file or directory)", "cannot read the file (Is a directory)", "empty file", "unsupported
 * extension \".txt\" (the content is text)", "JPEG not decoded: libjpeg: Premature end of JPEG
 * file", "the image is 12 x 9 pixels, under 20 in width or height"): 0 copied, 1 *capacity not above
 * the length (the length written back), 3 the last load did not fail. */
CARDIVEX_API int GetLoadImageError(wchar_t* out, int* capacity);
CARDIVEX_API int LoadBufferImage(unsigned char* pixels, int width, int height, int bits, int mode);
CARDIVEX_API int LoadBufferImageAndroidEx(unsigned char* pixels, int width, int height, int stride);
CARDIVEX_API int LoadBufferImageMRZIOS(unsigned char* pixels, int width, int height, int bits);
CARDIVEX_API int LoadBufferImageEx(unsigned char* frame, int width, int height, int depth, int mode);
CARDIVEX_API int CheckPicIsClear(unsigned char* pixels, int width, int height, int bits);
/* LoadImageData (pixel rows, each padded to a multiple of 4 bytes) and LoadImagePath add one image
 * to the set (an image of light type 1 replaces the set's image of light type 1), so that the
 * lights of one document are read together; the other loaders replace the set.  They keep the
 * last classification (its kind and half turn), not what was read before: the zone a
 * classification by the zone carried into the card serves only the images it read, and a
 * recognition after a load reads the zone and the fields of the set as it now stands.  Only the
 * replacing loaders set the region types a recognition reads (SetCurrentRegionType) to all of
 * them: the list is empty in a new process and after ResetImageData, and a recognition then reads
 * no region (the zone entries answer -6).  Before reading images loaded by LoadImageData or
 * LoadImagePath, set the region types: SetCurrentRegionType(0xffff) for all.  0 loaded, 1 not
 * initialised, 3 no pixels, no size or a depth other than 1, 8 and 24 (LoadImagePath: the file
 * not read). */
CARDIVEX_API int LoadImageData(unsigned char* pixels, int width, int height, int bits, int lightType, int xRes,
                               int yRes, int flag);
CARDIVEX_API int LoadImagePath(const wchar_t* path, int lightType);
CARDIVEX_API int ResetImageData(int flag);

/* Recognition: > 0 the recognised main identifier; -4 no image; -5 no usable identifier;
 * -6 not credible; -7 automatic processing failed.  RecogRURuzuEX also answers -101 (main
 * identifier 0 or no template for it) and 4 (its template file unreadable).  Recog and RecogEX
 * answer the recognised card's bit of the mask (bits 0-15: main identifiers 1-16, bits 16-31:
 * 1000-1015); 1015 is bit 31, negative as an int: read the answer as unsigned (0x80000000).
 * AutoProcessImage: 0 done, -1 not initialised, -2 no template for the automatic processing. */
CARDIVEX_API int Recog(int mask);
CARDIVEX_API int RecogEX(void);
CARDIVEX_API int RecogRURuzu(void);
CARDIVEX_API int AutoProcessImage(void);
CARDIVEX_API int RecogRURuzuEX(int mainId, int subId);
CARDIVEX_API int RecognizeSpecifiedRURuzu(int mainId, int subId);
CARDIVEX_API int AcquireAndRecogRURuzu(int a, int b, int c);

/* Card identifiers and classification */
CARDIVEX_API int SetRecogID(int mainId, int* subIds, int count);
CARDIVEX_API int AddRecogID(int mainId, int* subIds, int count);
CARDIVEX_API int SetRURuzuID(int mainId, int* subIds, int count);
CARDIVEX_API int AddRURuzuID(int mainId, int* subIds, int count);
/* The sub identifier (sub-template) of the last recognition or classification; GetSubID
 * translates those of main identifiers 12 and 13 into the numbering of the document series (0
 * when the table has no entry) and keeps the result, GetSubIDV2 never translates. */
CARDIVEX_API int GetSubID(void);
CARDIVEX_API int GetSubIDV2(void);
CARDIVEX_API void ResetRURuzuID(void);
CARDIVEX_API int SetRURuzuRecogID(int* mainIds, int count);
CARDIVEX_API int SetRURuzuRejectType(int mainId, bool reject);
/* kind 1 machine-readable zone, 2 card classifier, 3 its image-classifier road: 0 classified
 * (kind 1 also 1), -1 no identifier requested, -4 no image, -5 no template for the card found,
 * -6 not classified, -7 the card found was not requested, -8 (kind 1) the zone failed its
 * check-digit rule.  Null outputs are allowed. */
CARDIVEX_API int ClassifyRURuzu(int kind, int* mainId, int* subId, int* orientation);
/* 1001 no image; otherwise as ClassifyRURuzu on the road the images' light types allow. */
CARDIVEX_API int AutoClassifyRURuzu(int* mainId, int* subId, int* orientation);

/* Recognition settings and image-processing pass-throughs */
CARDIVEX_API int SetLanguage(int language);
CARDIVEX_API void DisableRejectFunction(void);
CARDIVEX_API void SetReadAllDG(int value);
CARDIVEX_API void SetParameter(int mode, int mainId);
CARDIVEX_API int SetProcessType(int first, int second);
CARDIVEX_API int SetRotateType(int type);
CARDIVEX_API int SetCurrentRegionType(int regionType);
CARDIVEX_API int GetRequiredImageType(int kind);
CARDIVEX_API void SetExpandCardTypeEx(int productType, int width, int height);
CARDIVEX_API int SetDeviceAttribute(int a, int b, int c);
CARDIVEX_API int SetDLRecogAttribute(int mainId, int attribute, int unused);
CARDIVEX_API int LoadImageDataBackGround(unsigned char** rows, int width, int height, int bits);

/* Whole-flow recognition: the photograph's cards found by the corner finders a template's
 * automatic processing names (or the whole photograph as one card), each recognised; answers the
 * main identifier of the first kept card, -1 no image, -2 the corner finder failed, -3 no card
 * found or recognised, -4 no requested identifier, -5 (IDSFZ, IDW) not classified, or the last
 * recognition's code.  The per-card results are read with GetRURuzuRecogResult and friends. */
CARDIVEX_API int RecogRURuzuID(void);
CARDIVEX_API int RecogRURuzuIDSFZ(void);
CARDIVEX_API int RecogRURuzuIDW(void);

/* Cropping and rotation of the image set: 1 processed, 0 refused (no image, or a type or kind not
 * served); CroppingImagePassportReader 0 done, 1 fewer than two images, 2 no border found (or no
 * infrared image). */
CARDIVEX_API int ProcessImage(int kind);
CARDIVEX_API int AutoCropImage(int type);
CARDIVEX_API int AutoRotateImage(int type);
CARDIVEX_API int SpecialAutoCropImage(void);
CARDIVEX_API int SpecialAutoCropImageEx(void);
CARDIVEX_API int CroppingImagePassportReader(void);
CARDIVEX_API int SpecialAutoCropImageExt(int type);
CARDIVEX_API int DetectCardBorderEx(unsigned char** rows, int width, int height, int bits, bool* found, bool* turned,
                                    int* x1, int* y1, int* x2, int* y2, int* x3, int* y3, int* x4, int* y4,
                                    bool flagA, float value, int* kind, float* angle, bool flagB);

/* Side lines, video corners and acquisition signal.  ConfirmSideLineEx: -1 no image, -2 no
 * template for the automatic processing, -3 the frame was not accepted, -4 side lines not
 * confirmed, 0 confirmed, 1033/1034/1036 zone layouts, or the corner finders' answers.
 * GetAcquireSignalType*: 1 on the fifth frame in a row that shows a document, else 0. */
CARDIVEX_API int SetROI(int left, int top, int right, int bottom);
CARDIVEX_API int ConfirmSideLine(unsigned char* pixels, int width, int height, int bits, float* a, float* b,
                                 float* c, float* d);
CARDIVEX_API int ConfirmSideLineEx(int type);
CARDIVEX_API int SetConfirmSideMethod(int method);
CARDIVEX_API int SetDetectRURuzuType(int type);
CARDIVEX_API int IsDetectRegionValid(bool value);
CARDIVEX_API int IsDetect180Rotate(bool value);
CARDIVEX_API int CropBySideLine(void);
CARDIVEX_API int CheckPicIsClearEx(void);
CARDIVEX_API int GetRealTimeFourConersEx(int* x1, int* y1, int* x2, int* y2, int* x3, int* y3, int* x4, int* y4);
CARDIVEX_API int GetFourSideLines(int* l1, int* l2, int* l3, int* l4, int* l5, int* l6, int* l7, int* l8, int* l9,
                                  int* l10, int* l11, int* l12, int* l13, int* l14, int* l15, int* l16);
CARDIVEX_API void SetPixClearEx(int value);
CARDIVEX_API void SetPixClear(int value);
CARDIVEX_API void SetVideoStreamCropTypeEx(int type);
CARDIVEX_API int GetAcquireSignalType(unsigned char* grey, int width, int height);
CARDIVEX_API int GetAcquireSignalTypeEx(unsigned char* grey, int width, int height);
CARDIVEX_API int GetAcquireSignalTypeExt(unsigned char* grey, int width, int height, int kind);

/* Document checks */
CARDIVEX_API int DetectLightspot(void);
CARDIVEX_API int IDCopyPredict(int enable);
CARDIVEX_API int FibreDetect(int minimum);
CARDIVEX_API int CompleteDetect(int enable);
CARDIVEX_API int CheckUVDoc(int value);
CARDIVEX_API int GetImageSourceType(int enable, int flags);
CARDIVEX_API int GetThaiFeaturePos(int* x, int* y);
CARDIVEX_API void GetFibrePos(int index, int* left, int* top, int* right, int* bottom);
/* The kinds the data directory's template list offers: index -1 answers their number; index 0
 * to number - 1 writes that template's main identifier, region code, automatic-classification
 * flag and size type and its card and region names, answering 0, or -1 when "IDCDF/CARDINFO.xml"
 * or "IDCDF/COUNTRY_REGION_INFO.xml" does not describe it (the outputs written so far stay).
 * cardName and regionName: zero or at least 256 characters each (names are cut to 255 and
 * terminated). */
CARDIVEX_API int GetCardInfo(int index, wchar_t* cardName, wchar_t* regionName, int* mainId, int* regionCode,
                             bool* autoClass, int* sizeType);

/* Output images, head image and image settings.  Savers: 0 written, 1 nothing to write (with
 * several images, infrared and ultraviolet ones go to the path with "IR" / "UV" before its last four
 * characters); SaveHeadImage 1 the writer failed, 2 no head image.  GetHeadImageData: the four
 * values are capacities in and sizes out; 0 copied, 1 no head image, 2 too small. */
CARDIVEX_API int SaveImage(const wchar_t* path);
CARDIVEX_API int SaveGrayImage(const wchar_t* path);
CARDIVEX_API int SaveRecogImage(const wchar_t* path);
CARDIVEX_API int SaveRecogGrayImage(const wchar_t* path);
CARDIVEX_API int SaveHeadImage(const wchar_t* path);
CARDIVEX_API int SaveThaiIDBarCodeImage(const wchar_t* path);
CARDIVEX_API int GetHeadImageData(unsigned char* out, int* width, int* height, int* bits, int* size);
CARDIVEX_API int GetHeadImagePos(int* left, int* top, int* right, int* bottom);
CARDIVEX_API int SplitChineseAddress(const wchar_t* address, wchar_t* out, int capacity);
CARDIVEX_API void SetGpuID(int id);
CARDIVEX_API int SetParameterCommon(int a, int b, int c, int d);
CARDIVEX_API int SetIOStatus(int a, bool b);
CARDIVEX_API int IsCardOn(void);

/* Line-to-rectangle finder */
CARDIVEX_API int GetRectPos(const wchar_t* imagePath, int* left, int* top, int* right, int* bottom, int kind,
                            const wchar_t* outputPath);
CARDIVEX_API int GetRectPosVehicleNum(const wchar_t* imagePath, int* left, int* top, int* right, int* bottom,
                                      int kind, const wchar_t* outputPath);

/* Results, field names and positions: 0 copied, 1 buffer too small (needed length written
 * back), 3 no such field.  GetRURuzuName answers -1 when no document is recognised.  The unit
 * getters of the last recognition answer -1 when it left no units; a unit's text is copied only
 * when *capacity exceeds its length (1 otherwise).  GetRURuzuRecogResult and
 * GetRURuzuRecogFieldName read the cards kept by the whole-flow recognition (-1 none kept). */
CARDIVEX_API int GetRURuzuName(wchar_t* out, int* capacity);
CARDIVEX_API int GetRecogResult(int fieldIndex, wchar_t* out, int* capacity);
CARDIVEX_API int GetFieldName(int fieldIndex, wchar_t* out, int* capacity);
/* Fields are numbered from 0; a getter answering 3 means no field i (the last one was i - 1).
 * GetFieldConf: 0 to 100, computed from the character recognisers' candidate distances, 0 for an
 * empty field or no field.  It ranks readings of one kind, it is no probability: a misread zone
 * can score 60 and a right one 75.  Whether a reading holds is told by the recognition's answer
 * (-6 not credible) and, for zones, by their check digits (MrzVerify, CheckMRZ). */
CARDIVEX_API int GetFieldConf(int fieldIndex);
CARDIVEX_API int GetResultType(int fieldIndex);
CARDIVEX_API int GetRecogFieldPos(int fieldIndex, int* left, int* top, int* right, int* bottom);
/* The field's rectangle (GetRecogFieldPos: on the image as recognised, after cropping and
 * straightening) mapped back onto the loaded image: four corners in the order top-left (x1, y1),
 * bottom-right (x2, y2), bottom-left (x3, y3), top-right (x4, y4), unlike the clockwise order of
 * the image-processing interface.  Answers as GetRecogFieldPos; the corners are always written. */
CARDIVEX_API int GetSrcRecogFieldPos(int fieldIndex, int* x1, int* y1, int* x2, int* y2, int* x3, int* y3, int* x4,
                                     int* y4);
CARDIVEX_API int GetRecogResultPos(int fieldIndex, int unitIndex, int* left, int* top, int* right, int* bottom);
CARDIVEX_API int GetSrcRecogResultPos(int fieldIndex, int unitIndex, int* x1, int* y1, int* x2, int* y2, int* x3,
                                      int* y3, int* x4, int* y4);
CARDIVEX_API int GetRURuzuRecogResult(int mainId, int position, wchar_t* out, int* capacity);
CARDIVEX_API int GetRURuzuRecogFieldName(int mainId, int position, wchar_t* out, int* capacity);
CARDIVEX_API int RegionPos4Cloud(int mainId, int fieldIndex, int* left, int* top, int* right, int* bottom);
CARDIVEX_API int SaveRecImg4Cloud(int mainId, const wchar_t* path);
CARDIVEX_API int GetFieldRecogUnitsNum(int fieldIndex);
CARDIVEX_API int GetFieldRecogUnitPos(int fieldIndex, int n, int* left, int* top, int* right, int* bottom);
CARDIVEX_API int GetFieldRecogUnitCharsPos(int fieldIndex, int n, int charIndex, int* left, int* top, int* right,
                                           int* bottom);
CARDIVEX_API int GetFieldRecogUnitResult(int fieldIndex, int n, wchar_t* out, int* capacity);
CARDIVEX_API int GetRUruzuFieldRecogUnitsNum(int mainId, int fieldIndex);
CARDIVEX_API int GetRUruzuFieldRecogUnitCharsPos(int mainId, int fieldIndex, int n, int charIndex, int* left,
                                                 int* top, int* right, int* bottom);
CARDIVEX_API int GetRUruzuFieldRecogUnitResult(int mainId, int fieldIndex, int n, wchar_t* out, int* capacity);
CARDIVEX_API void GetCropPos18(int* out);

/* Machine-readable-zone entries: after LoadImageToMemory, RecogMRZEx finds and reads a zone of
 * two lines of 44 (passports, template 1034), RecogTwoLines36MRZ two lines of 36 (template 1036),
 * RecogThreeLinesMRZ three lines of 30 (identity cards, template 1033); they look for lines of
 * more than 40, 30 and 26 characters.  Each crops the loaded
 * image to the zone for good and answers the template's main identifier when read.  The fields
 * are then read with GetFieldName / GetRecogResult.  DetectRecogMRZ reads a two-line zone from
 * decoded pixel rows (rows[y] points at row y; bits 1, 8 or 24) without loading an image.
 * Regions are clamped to the frame.  GetAcquireMRZSignalEx and
 * GetAcquireMRZSignalIOS answer 1 (two long lines), 2 (two middle lines) or 3 (three short lines)
 * on the fourth frame in a row showing that kind, else 0.  The Recog*MRZ* entries answer -1 (-2
 * for RecogIDNumber) without an image, -10 when no zone is found, -6 when the zone found reads no
 * field (RecogMRZEx, RecogTwoLines36MRZ and RecogThreeLinesMRZ also when a line of their zone
 * reads no text), else the recognition's answer.
 * DetectRecogMRZ: 1 read, 0 no two-line zone, 255 capacity not above the text length (written
 * back), -1 not initialised. */
CARDIVEX_API int GetAcquireMRZSignal(unsigned char* grey, int width, int height, int* left, int* top, int* right,
                                     int* bottom);
CARDIVEX_API int GetAcquireMRZSignalEx(unsigned char* grey, int stride, int height, int left, int right, int top,
                                       int bottom, int rotation);
CARDIVEX_API int GetAcquireMRZSignalIOS(unsigned char** rows, int width, int height, int left, int right, int top,
                                        int bottom, int rotation);
CARDIVEX_API int RecogNV21ImageEx(unsigned char* grey, int stride, int height, int left, int right, int top,
                                  int bottom, int rotation, int mainId, int subId);
CARDIVEX_API int RecogMRZ(int left, int top, int right, int bottom, bool locate);
CARDIVEX_API int RecogMRZEx(void);
CARDIVEX_API int RecogThreeLinesMRZ(void);
CARDIVEX_API int RecogTwoLines36MRZ(void);
CARDIVEX_API int RecogIDNumber(void);
CARDIVEX_API int Analyse_MRZ(const wchar_t* text, int a, int b);
CARDIVEX_API int GetAnalyseMRZFieldName(int index, wchar_t* out, int* capacity);
CARDIVEX_API int GetAnalyseMRZResult(int index, wchar_t* out, int* capacity);
CARDIVEX_API int DetectRecogMRZ(unsigned char** rows, int width, int height, int bits, wchar_t* out, int* capacity);

/* Business cards and acquisition devices: not offered (constant answers). */
CARDIVEX_API int RecogBusinessCard(void);
CARDIVEX_API int GetBusinessCardResult(void);
CARDIVEX_API int GetBusinessCardFieldName(void);
CARDIVEX_API int GetBusinessCardPosition(void);
CARDIVEX_API int GetBusinessCardResultCount(void);
CARDIVEX_API int RecogBusinessImage(void);
CARDIVEX_API int GetBCardCharCount(void);
CARDIVEX_API int GetBCardCharPosition(void);
CARDIVEX_API int SetBCardSaveImagePath(void);
CARDIVEX_API int InheritCurrentAnchors(void);
CARDIVEX_API int GetCurrentDevice(wchar_t* out, int capacity);
CARDIVEX_API int CheckDeviceOnline(void);
CARDIVEX_API int GetButtonDownType(void);
CARDIVEX_API int GetGrabSignalType(void);

/* Text converters: UTF8CharToWChar answers 0 converted, otherwise the capacity needed (out
 * untouched); WCharToUTF8Char answers the bytes written, the output always terminated. */
CARDIVEX_API int UTF8CharToWChar(wchar_t* out, const char* text, int capacity);
CARDIVEX_API int WCharToUTF8Char(char* out, const wchar_t* text, int size);

#endif /* CARDIVEX_RECOGNITION_H */
