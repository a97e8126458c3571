/* The image-processing interface as a C program meets it: the library opened with dlopen, every
 * entry point resolved by name, and calls whose answers hold without a data directory or a card.
 * Usage: image_process_dlopen <libCardivex.so> */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "cardivex/cardivex.h"

static const char* const kNames[] = {
    "IPLoadImageData", "IPLoadImageDataBackGround", "IPSetKernalDirectory", "IPSetParameter", "IPResetInit",
    "IPSetROI", "IPSetMinRegionInfo", "IPSetGradientRegion", "IPSetDetectSideLineMethod",
    "IPSetVideoStreamDetectSideLineMethod", "IPSetRURuzuType", "IPSetTiltCorrectionInfo", "IPSetExpandCardType",
    "IPSetDeviceAttribute", "IPSetPixClear", "IPSetCardScale", "IPSetBCRatio", "IPSetCardOrBCPlatform",
    "IPIsDetectRegionValid", "IPIsDetect180Rotate", "IPIsRotateConfirmRegion", "IPAutoCropImage",
    "IPGetCropRegion", "IPConfirmPhotoSide", "IPGetConfirmPhotoInfo", "IPSkewImage", "IPConfirmSideLine",
    "IPConfirmSideLineEx", "IPGetConfirmRegion", "IPConfirmSideByID", "IPGetSideLine", "IPEvaluateBinary",
    "IPJudgeTextDirect", "IPDetectLightspot", "IPDetectCardBorderEx", "IPGetProdDirectAngle",
    "IPGetRegionGradient", "IPGetRegionGradientEx", "IPGetFourCorners", "IPGetFourCornersRT", "IPGetDrawCorners",
    "IPGetPerspectiveImgData", "IPGetBCDirect", "IPPTFindFourCorners", "IPPTFindFourCornersDL",
    "IPPTFindEightCornersDL", "IPPTFindFourPointCornersDL", "IPPTFindFourCornersObjDet",
    "IPPTFindFourCornersObjDetPhone", "IPGetCropPos", "GetDlCropPos", "GetObjDetCropPos", "IPGetPTFourCorners",
    "IPVATCloud", "IPHCPCloud", "IPBCCloud",
};

static int failures = 0;

#define CHECK(cond)                                                   \
    do {                                                              \
        if (!(cond)) {                                                \
            fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                               \
        }                                                             \
    } while (0)

#define BIND(name) name##_fn name##_p = (name##_fn)dlsym(lib, #name)

typedef int (*IPLoadImageData_fn)(unsigned char*, int, int, int);
typedef int (*IPSetVideoStreamDetectSideLineMethod_fn)(int);
typedef int (*IPGetDrawCorners_fn)(int*, int*, int*, int*, int*, int*, int*, int*);
typedef int (*IPGetFourCorners_fn)(int*, int*, int*, int*, int*, int*, int*, int*);
typedef int (*IPGetCropPos_fn)(CardivexIntList*);
typedef int (*GetDlCropPos_fn)(int*);
typedef int (*IPPTFindFourCorners_fn)(CardivexImageList*, CardivexImage*, int, int, int);
typedef int (*IPVATCloud_fn)(unsigned char*, int, int, int, int, int*, int*, int*, int*, int*, int*, int*, int*);
typedef int (*IPSetGradientRegion_fn)(int, int, int, int);
typedef int (*IPGetRegionGradient_fn)(unsigned char*, int, int, int, int);
typedef int (*IPGetPerspectiveImgData_fn)(CardivexImage*, int*, int*, int*);
typedef int (*IPIsRotateConfirmRegion_fn)(bool*);

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s <libCardivex.so>\n", argv[0]);
        return 2;
    }
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    for (size_t i = 0; i < sizeof kNames / sizeof kNames[0]; ++i)
        if (!dlsym(lib, kNames[i])) {
            fprintf(stderr, "missing entry point %s\n", kNames[i]);
            ++failures;
        }
    /* The two functions of C++ linkage are not offered under their plain names. */
    CHECK(dlsym(lib, "IPPTFindFourCornersDLModel") == NULL);
    CHECK(dlsym(lib, "IPGetPTImgResult") == NULL);

    BIND(IPLoadImageData);
    BIND(IPSetVideoStreamDetectSideLineMethod);
    BIND(IPGetDrawCorners);
    BIND(IPGetFourCorners);
    BIND(IPGetCropPos);
    BIND(GetDlCropPos);
    BIND(IPPTFindFourCorners);
    BIND(IPVATCloud);
    BIND(IPSetGradientRegion);
    BIND(IPGetRegionGradient);
    BIND(IPGetPerspectiveImgData);
    BIND(IPIsRotateConfirmRegion);
    if (failures) return 1;

    unsigned char pixels[400 * 100];
    memset(pixels, 128, sizeof pixels);
    CHECK(IPLoadImageData_p(NULL, 10, 10, 8) == 0);
    CHECK(IPLoadImageData_p(pixels, 0, 10, 8) == 0);
    CHECK(IPSetVideoStreamDetectSideLineMethod_p(5) == -1);
    CHECK(IPSetVideoStreamDetectSideLineMethod_p(6) == 0);

    int c[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    CHECK(IPGetDrawCorners_p(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]) == 0);
    CHECK(c[0] == 0 && c[7] == 0);
    /* Null outputs are allowed. */
    CHECK(IPGetFourCorners_p(NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL) == -101);
    CHECK(IPGetCropPos_p(NULL) == 0);
    int dl[8] = {5, 5, 5, 5, 5, 5, 5, 5};
    CHECK(GetDlCropPos_p(dl) == 0);
    CHECK(dl[0] == 0 && dl[7] == 0);
    CHECK(IPPTFindFourCorners_p(NULL, NULL, 0, 896, 569) == -101);
    CHECK(IPVATCloud_p(pixels, 399, 100, 8, 1, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]) == -140);
    CHECK(IPGetRegionGradient_p(pixels, 400, 100, 8, 0) == 0); /* no region set */
    CHECK(IPSetGradientRegion_p(10, 10, 300, 90) == 0);
    CHECK(IPGetRegionGradient_p(pixels, 400, 100, 8, 0) == 0); /* flat: no gradient */
    int w = 7, h = 7, b = 7;
    CHECK(IPGetPerspectiveImgData_p(NULL, &w, &h, &b) == -144);
    CHECK(w == 0 && h == 0 && b == 7);
    bool rotated = true;
    CHECK(IPIsRotateConfirmRegion_p(&rotated) == 0);
    CHECK(!rotated);

    dlclose(lib);
    if (failures) return 1;
    printf("image-processing interface: %zu entry points resolved\n", sizeof kNames / sizeof kNames[0]);
    return 0;
}
