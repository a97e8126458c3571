/* The recognition interface as a C program meets it: the library opened with dlopen, every
 * entry point and the initialised flag resolved by name, and a few calls whose answers hold
 * without a data directory.  Usage: recognition_dlopen <libCardivex.so> */
#include <dlfcn.h>
#include <stdio.h>

#include "cardivex/cardivex.h"

static const char* const kNames[] = {
    "GetVersionInfo",
    "GetClassifyResult",
    "InitRURuzu",
    "InitRURuzuANSI",
    "FreeRURuzu",
    "ReLoadTemplate",
    "LoadImageToMemory",
    "LoadFileStream",
    "LoadBufferImage",
    "LoadBufferImageAndroidEx",
    "LoadBufferImageMRZIOS",
    "LoadBufferImageEx",
    "CheckPicIsClear",
    "LoadImageData",
    "LoadImagePath",
    "ResetImageData",
    "Recog",
    "RecogEX",
    "RecogRURuzu",
    "AutoProcessImage",
    "RecogRURuzuEX",
    "RecognizeSpecifiedRURuzu",
    "AcquireAndRecogRURuzu",
    "SetRecogID",
    "AddRecogID",
    "SetRURuzuID",
    "AddRURuzuID",
    "GetSubID",
    "GetSubIDV2",
    "ResetRURuzuID",
    "SetRURuzuRecogID",
    "SetRURuzuRejectType",
    "ClassifyRURuzu",
    "AutoClassifyRURuzu",
    "SetLanguage",
    "DisableRejectFunction",
    "SetReadAllDG",
    "SetParameter",
    "SetProcessType",
    "SetRotateType",
    "SetCurrentRegionType",
    "GetRequiredImageType",
    "SetExpandCardTypeEx",
    "SetDeviceAttribute",
    "SetDLRecogAttribute",
    "LoadImageDataBackGround",
    "RecogRURuzuID",
    "RecogRURuzuIDSFZ",
    "RecogRURuzuIDW",
    "ProcessImage",
    "AutoCropImage",
    "AutoRotateImage",
    "SpecialAutoCropImage",
    "SpecialAutoCropImageEx",
    "CroppingImagePassportReader",
    "SpecialAutoCropImageExt",
    "DetectCardBorderEx",
    "SetROI",
    "ConfirmSideLine",
    "ConfirmSideLineEx",
    "SetConfirmSideMethod",
    "SetDetectRURuzuType",
    "IsDetectRegionValid",
    "IsDetect180Rotate",
    "CropBySideLine",
    "CheckPicIsClearEx",
    "GetRealTimeFourConersEx",
    "GetFourSideLines",
    "SetPixClearEx",
    "SetPixClear",
    "SetVideoStreamCropTypeEx",
    "GetAcquireSignalType",
    "GetAcquireSignalTypeEx",
    "GetAcquireSignalTypeExt",
    "DetectLightspot",
    "IDCopyPredict",
    "FibreDetect",
    "CompleteDetect",
    "CheckUVDoc",
    "GetImageSourceType",
    "GetThaiFeaturePos",
    "GetFibrePos",
    "GetCardInfo",
    "SaveImage",
    "SaveGrayImage",
    "SaveRecogImage",
    "SaveRecogGrayImage",
    "SaveHeadImage",
    "SaveThaiIDBarCodeImage",
    "GetHeadImageData",
    "GetHeadImagePos",
    "SplitChineseAddress",
    "SetGpuID",
    "SetParameterCommon",
    "SetIOStatus",
    "IsCardOn",
    "GetRectPos",
    "GetRectPosVehicleNum",
    "GetRURuzuName",
    "GetRecogResult",
    "GetFieldName",
    "GetFieldConf",
    "GetResultType",
    "GetRecogFieldPos",
    "GetSrcRecogFieldPos",
    "GetRecogResultPos",
    "GetSrcRecogResultPos",
    "GetRURuzuRecogResult",
    "GetRURuzuRecogFieldName",
    "RegionPos4Cloud",
    "SaveRecImg4Cloud",
    "GetFieldRecogUnitsNum",
    "GetFieldRecogUnitPos",
    "GetFieldRecogUnitCharsPos",
    "GetFieldRecogUnitResult",
    "GetRUruzuFieldRecogUnitsNum",
    "GetRUruzuFieldRecogUnitCharsPos",
    "GetRUruzuFieldRecogUnitResult",
    "GetCropPos18",
    "GetAcquireMRZSignal",
    "GetAcquireMRZSignalEx",
    "GetAcquireMRZSignalIOS",
    "RecogNV21ImageEx",
    "RecogMRZ",
    "RecogMRZEx",
    "RecogThreeLinesMRZ",
    "RecogTwoLines36MRZ",
    "RecogIDNumber",
    "Analyse_MRZ",
    "GetAnalyseMRZFieldName",
    "GetAnalyseMRZResult",
    "DetectRecogMRZ",
    "RecogBusinessCard",
    "GetBusinessCardResult",
    "GetBusinessCardFieldName",
    "GetBusinessCardPosition",
    "GetBusinessCardResultCount",
    "RecogBusinessImage",
    "GetBCardCharCount",
    "GetBCardCharPosition",
    "SetBCardSaveImagePath",
    "InheritCurrentAnchors",
    "GetCurrentDevice",
    "CheckDeviceOnline",
    "GetButtonDownType",
    "GetGrabSignalType",
    "UTF8CharToWChar",
    "WCharToUTF8Char",
    "MrzVerify",
    "CheckMRZ",
};

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    int failures = 0;
    for (size_t i = 0; i < sizeof kNames / sizeof kNames[0]; ++i)
        if (!dlsym(lib, kNames[i])) {
            fprintf(stderr, "missing %s\n", kNames[i]);
            ++failures;
        }
    const bool* initialised = (const bool*)dlsym(lib, "bInitRURuzu");
    int (*init)(const char*, int, const char*) = (int (*)(const char*, int, const char*))dlsym(lib, "InitRURuzuANSI");
    void (*release)(void) = (void (*)(void))dlsym(lib, "FreeRURuzu");
    int (*business)(void) = (int (*)(void))dlsym(lib, "RecogBusinessCard");
    int (*name)(wchar_t*, int*) = (int (*)(wchar_t*, int*))dlsym(lib, "GetRURuzuName");
    if (!initialised || !init || !release || !business || !name) return 1;
    for (int cycle = 0; cycle < 100; ++cycle) {
        if (init("", 1, "/nonexistent/cardivex-data") == 0 || *initialised) ++failures;
        wchar_t text[4];
        int capacity = 4;
        if (name(text, &capacity) != 0 && capacity != 4) ++failures;
        release();
        if (*initialised || business() != -1) ++failures;
    }
    /* The library stays open until exit: its process-wide objects live as long as it does. */
    if (failures) fprintf(stderr, "%d failures\n", failures);
    return failures ? 1 : 0;
}
