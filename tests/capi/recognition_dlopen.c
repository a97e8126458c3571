/* The recognition interface as a C program meets it: the library opened with dlopen, every
 * entry point and the initialised flag resolved by name, and a few calls whose answers hold
 * without a data directory.  Given a data directory and the specimen folder, it also reads
 * specimens: init, load, recognise, the kind and every field against truth.tsv, free.  With
 * --no-free after them it ends without FreeRURuzu, as a program may: the exit must stay clean.
 * Each specimen is also classified by the card classifier, which uses the image classifier
 * library.
 * With --second-copy a copy of the library under another name is opened beside it, as a program
 * holding two copies does: the copy initialises first and is freed once the library is
 * initialised, before the specimens are read; the image classifier library both load is one, and
 * the copy letting it go must not take it from the library.
 * Usage: recognition_dlopen <libCardivex.so> [<data directory> <specimen folder> [--no-free |
 *        --second-copy]] */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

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

/* The entry points the specimen reading calls. */
typedef struct {
    const bool* initialised;
    int (*init)(const char*, int, const char*);
    void (*release)(void);
    int (*load)(const wchar_t*, int);
    int (*recognise)(int, int);
    int (*request)(int*, int);
    int (*classify)(int, int*, int*, int*);
    int (*name)(int, wchar_t*, int*);
    int (*result)(int, wchar_t*, int*);
    int (*confidence)(int);
    int (*toWide)(wchar_t*, const char*, int);
    int (*toUtf8)(char*, const wchar_t*, int);
} Api;

/* Field i's name or result as UTF-8 (at most size - 1 bytes); 0 when not copied. */
static int FieldText(const Api* api, int (*get)(int, wchar_t*, int*), int i, char* out, size_t size) {
    wchar_t wide[512];
    int capacity = 512;
    char utf8[2048];
    if (get(i, wide, &capacity) != 0) return 0;
    api->toUtf8(utf8, wide, (int)sizeof utf8);
    size_t n = strlen(utf8);
    if (n >= size) n = size - 1;
    memcpy(out, utf8, n);
    out[n] = '\0';
    return 1;
}

/* Reads the specimen of truth line `line` (file, main identifier, kind, condition, then
 * "name=value" per field in template order) with the library initialised; the failures. */
static int ReadSpecimen(const Api* api, const char* folder, char* line) {
    char* fields[64];
    int count = 0;
    line[strcspn(line, "\r\n")] = '\0';
    for (char* part = strtok(line, "\t"); part && count < 64; part = strtok(NULL, "\t")) fields[count++] = part;
    if (count < 5) {
        fprintf(stderr, "truth line of %s is short\n", count ? fields[0] : "?");
        return 1;
    }
    int mainId = 0;
    sscanf(fields[1], "%d", &mainId);
    char path[1024];
    wchar_t widePath[1024];
    snprintf(path, sizeof path, "%s/%s", folder, fields[0]);
    if (api->toWide(widePath, path, 1024) != 0 || api->load(widePath, 1) != 0) {
        fprintf(stderr, "%s does not load\n", path);
        return 1;
    }
    /* The card classifier (the image classifier library's road) names the specimen's kind. */
    int classified = -1, sub = -1, orientation = -1;
    const int classifying = api->request(&mainId, 1) == 0 ? api->classify(2, &classified, &sub, &orientation) : -100;
    if (classifying != 0 || classified != mainId) {
        fprintf(stderr, "%s: classified %d as %d, not %d\n", fields[0], classifying, classified, mainId);
        return 1;
    }
    const int kind = api->recognise(mainId, 0);
    if (kind != mainId) {
        fprintf(stderr, "%s: recognised as %d, not %d\n", fields[0], kind, mainId);
        return 1;
    }
    int failures = 0;
    for (int i = 0; i + 4 < count; ++i) {
        char* want = fields[i + 4];
        char* equals = strchr(want, '=');
        if (!equals) return failures + 1;
        *equals = '\0';
        char* wantValue = equals + 1;
        char name[512], value[512];
        if (!FieldText(api, api->name, i, name, sizeof name) || strcmp(name, want) != 0 ||
            !FieldText(api, api->result, i, value, sizeof value) || strcmp(value, wantValue) != 0 ||
            api->confidence(i) <= 0) {
            fprintf(stderr, "%s field %d: want %s=%s\n", fields[0], i, want, wantValue);
            ++failures;
        }
    }
    char extra[512];
    if (FieldText(api, api->name, count - 4, extra, sizeof extra)) {
        fprintf(stderr, "%s: a field beyond the truth's\n", fields[0]);
        ++failures;
    }
    return failures;
}

/* The entry points of api resolved by name; 0 when one is missing. */
static int Resolve(void* lib, Api* api) {
    api->initialised = (const bool*)dlsym(lib, "bInitRURuzu");
    api->init = (int (*)(const char*, int, const char*))dlsym(lib, "InitRURuzuANSI");
    api->release = (void (*)(void))dlsym(lib, "FreeRURuzu");
    api->load = (int (*)(const wchar_t*, int))dlsym(lib, "LoadImageToMemory");
    api->recognise = (int (*)(int, int))dlsym(lib, "RecogRURuzuEX");
    api->request = (int (*)(int*, int))dlsym(lib, "SetRURuzuRecogID");
    api->classify = (int (*)(int, int*, int*, int*))dlsym(lib, "ClassifyRURuzu");
    api->name = (int (*)(int, wchar_t*, int*))dlsym(lib, "GetFieldName");
    api->result = (int (*)(int, wchar_t*, int*))dlsym(lib, "GetRecogResult");
    api->confidence = (int (*)(int))dlsym(lib, "GetFieldConf");
    api->toWide = (int (*)(wchar_t*, const char*, int))dlsym(lib, "UTF8CharToWChar");
    api->toUtf8 = (int (*)(char*, const wchar_t*, int))dlsym(lib, "WCharToUTF8Char");
    return api->initialised && api->init && api->release && api->load && api->recognise && api->request &&
           api->classify && api->name &&
           api->result && api->confidence && api->toWide && api->toUtf8;
}

/* Reads the passport and the zone-less card of the specimen folder with the data directory;
 * `other`, when given, is released once this library is initialised. */
static int ReadSpecimens(const Api* api, const char* dataDirectory, const char* folder, int release,
                         const Api* other) {
    static const char* const kRead[] = {"td3-flat.jpg", "card-flat.jpg"};
    char truthPath[1024];
    snprintf(truthPath, sizeof truthPath, "%s/truth.tsv", folder);
    FILE* truth = fopen(truthPath, "r");
    if (!truth) {
        fprintf(stderr, "cannot read %s\n", truthPath);
        return 1;
    }
    if (api->init("", 1, dataDirectory) != 0 || !*api->initialised) {
        fprintf(stderr, "%s does not initialise\n", dataDirectory);
        fclose(truth);
        return 1;
    }
    if (other) other->release();
    int failures = 0, read = 0;
    char line[8192];
    while (fgets(line, sizeof line, truth)) {
        for (size_t i = 0; i < sizeof kRead / sizeof kRead[0]; ++i) {
            const size_t n = strlen(kRead[i]);
            if (strncmp(line, kRead[i], n) == 0 && line[n] == '\t') {
                failures += ReadSpecimen(api, folder, line);
                ++read;
                break;
            }
        }
    }
    fclose(truth);
    if (release) {
        api->release();
        if (*api->initialised) ++failures;
    }
    if (read != (int)(sizeof kRead / sizeof kRead[0])) {
        fprintf(stderr, "%d of the specimens are in truth.tsv\n", read);
        ++failures;
    }
    return failures;
}

/* A copy of the library file `path` under a new name in a fresh temporary folder, opened; the
 * file and folder are removed again (the opened copy stays mapped).  Null when that fails. */
static void* OpenCopy(const char* path) {
    char folder[] = "/tmp/cardivex-copy-XXXXXX";
    if (!mkdtemp(folder)) return NULL;
    char copy[sizeof folder + 32];
    snprintf(copy, sizeof copy, "%s/libCardivexCopy.so", folder);
    FILE* in = fopen(path, "rb");
    FILE* out = in ? fopen(copy, "wb") : NULL;
    int copied = in && out;
    char block[1 << 16];
    size_t n;
    while (copied && (n = fread(block, 1, sizeof block, in)) > 0) copied = fwrite(block, 1, n, out) == n;
    if (in) fclose(in);
    if (out && fclose(out) != 0) copied = 0;
    void* lib = copied ? dlopen(copy, RTLD_NOW | RTLD_LOCAL) : NULL;
    if (copied && !lib) fprintf(stderr, "%s\n", dlerror());
    unlink(copy);
    rmdir(folder);
    return lib;
}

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
    Api api;
    int (*business)(void) = (int (*)(void))dlsym(lib, "RecogBusinessCard");
    int (*name)(wchar_t*, int*) = (int (*)(wchar_t*, int*))dlsym(lib, "GetRURuzuName");
    if (!Resolve(lib, &api) || !business || !name) return 1;
    for (int cycle = 0; cycle < 100; ++cycle) {
        if (api.init("", 1, "/nonexistent/cardivex-data") == 0 || *api.initialised) ++failures;
        wchar_t text[4];
        int capacity = 4;
        if (name(text, &capacity) != 0 && capacity != 4) ++failures;
        api.release();
        if (*api.initialised || business() != -1) ++failures;
    }
    if (argc >= 5 && strcmp(argv[4], "--second-copy") == 0) {
        void* copy = OpenCopy(argv[1]);
        Api second;
        if (!copy || copy == lib || !Resolve(copy, &second)) {
            fprintf(stderr, "the second copy does not open\n");
            return 1;
        }
        if (second.init("", 1, argv[2]) != 0 || !*second.initialised) {
            fprintf(stderr, "the second copy does not initialise\n");
            return 1;
        }
        failures += ReadSpecimens(&api, argv[2], argv[3], 1, &second);
    } else if (argc >= 4) {
        failures += ReadSpecimens(&api, argv[2], argv[3], argc < 5 || strcmp(argv[4], "--no-free") != 0, NULL);
    }
    /* The library stays open until exit: its process-wide objects live as long as it does. */
    if (failures) fprintf(stderr, "%d failures\n", failures);
    return failures ? 1 : 0;
}
