// The image-processing C interface: flat functions over the one object m_gImageProcess.  Each
// forwards its arguments to the method of the same work and answers its result; a null output
// pointer is given a scratch value that is dropped.  No C++ exception leaves a function (an
// unexpected one gives the function's failure answer).
#include "cardivex/image_process.h"

#include "foundation/Export.h"
#include "foundation/module/ApiGuard.h"
#include "ipapi/ImageProcess.h"
#include "ipapi/ImageProcessApi.h"

using foundation::Guarded;
using foundation::GuardedVoid;

namespace {

// The caller's output, or scratch when the pointer is null.
template <class T>
class Out {
public:
    // A null pointer binds the reference to the object's own m_scratch, which starts as zero. A
    // method that reads its argument before writing it therefore sees 0, 0.0 or false for an
    // output the caller left out. With a real pointer the method writes straight into the caller's
    // memory, so values written before an exception stay there.
    explicit Out(T* p) : m_ref(p ? *p : m_scratch) {}
    // The implicit conversion lets an Out object be passed where a method takes T&. The reference
    // may point into the object itself, so the object must be a named local that outlives the
    // call.
    operator T&() { return m_ref; }

private:
    // Declared before m_ref because members are initialised in declaration order, so the scratch
    // holds its zero value before the reference is bound to it.
    T m_scratch{};
    T& m_ref;
};

using OutInt = Out<int>;
using OutFloat = Out<float>;
using OutBool = Out<bool>;

// The functions below that need the object reach it through here, so settings and results left on
// it by one call are what a later call works with.
CImageProcess& IP() { return m_gImageProcess; }

}  // namespace

// ---- image intake ----

CARDIVEX_API int IPLoadImageData(unsigned char* pixels, int width, int height, int bitCount) {
    // The first argument of Guarded is the answer given when an exception is caught, here 0. The
    // cast brings the method's result to the int of the C signature.
    return Guarded(0, [&] { return int(IP().LoadImageData(pixels, width, height, bitCount)); });
}

// Takes a table of row pointers, not one continuous block as IPLoadImageData does, so the two
// kinds of buffer can't be swapped.
CARDIVEX_API int IPLoadImageDataBackGround(unsigned char** rows, int width, int height, int bitCount) {
    return Guarded(0, [&] { return IP().LoadImageDataBackGround(rows, width, height, bitCount); });
}

// ---- settings ----

CARDIVEX_API int IPSetKernalDirectory(wchar_t* directory) {
    return Guarded(0, [&] { return int(IP().SetKernalDirectory(directory)); });
}

// The third argument is passed on despite its name, so what it does is decided by SetParameter and
// not here.
CARDIVEX_API int IPSetParameter(int key, int value, int unused) {
    return Guarded(0, [&] { return int(IP().SetParameter(key, value, unused)); });
}

// There is no return value, so a caller gets no sign that an exception was caught on the way.
CARDIVEX_API void IPResetInit(void) {
    GuardedVoid([] { IP().ResetInit(); });
}

CARDIVEX_API int IPSetROI(int left, int top, int right, int bottom) {
    return int(IP().SetROI(left, top, right, bottom));
}

CARDIVEX_API int IPSetMinRegionInfo(int width, int height, double factor) {
    return int(IP().SetMinRegionInfo(width, height, factor));
}

CARDIVEX_API int IPSetGradientRegion(int left, int top, int right, int bottom) {
    return int(IP().SetGradientRegion(left, top, right, bottom));
}

CARDIVEX_API int IPSetDetectSideLineMethod(int method) { return int(IP().SetDetectSideLineMethod(method)); }

CARDIVEX_API int IPSetVideoStreamDetectSideLineMethod(int kind) {
    return int(IP().SetVideoStreamDetectSideLineMethod(kind));
}

CARDIVEX_API int IPSetRURuzuType(int type) { return int(IP().SetRURuzuType(type)); }

CARDIVEX_API int IPSetTiltCorrectionInfo(float minAngle, float maxAngle, int option1, int option2) {
    return int(IP().SetTiltCorrectionInfo(minAngle, maxAngle, option1, option2));
}

CARDIVEX_API void IPSetExpandCardType(int prodType, int width, int height) {
    IP().SetExpandCardType(prodType, width, height);
}

CARDIVEX_API int IPSetDeviceAttribute(int attr1, int attr2, int attr3) {
    return Guarded(0, [&] { return IP().SetDeviceAttribute(attr1, attr2, attr3); });
}

CARDIVEX_API void IPSetPixClear(int threshold) { IP().SetPixClear(threshold); }

CARDIVEX_API void IPSetCardScale(int width, int height) { IP().SetCardScale(width, height); }

CARDIVEX_API void IPSetBCRatio(float ratio) { IP().SetBCRatio(ratio); }

CARDIVEX_API int IPSetCardOrBCPlatform(int platform) {
    return Guarded(0, [&] { return int(IP().SetCardOrBCPlatform(platform)); });
}

// Only the low byte of the flag counts: 1 and 257 switch the setting on, 0 and 256 switch it off.
// The field is written directly and read by ConfirmSideLineOn after it has found a frame, where it
// decides whether the extra region check runs. The answer is a constant 0 and carries no status.
CARDIVEX_API int IPIsDetectRegionValid(int flag) {
    IP().m_bDetectRegionValid = (flag & 0xFF) != 0;
    return 0;
}

// Uses the low byte in the same way. The confirmation code copies this field into a fresh checker
// on each run, so a change takes effect at the next confirmation and does not alter a region
// already found.
CARDIVEX_API int IPIsDetect180Rotate(int flag) {
    IP().m_bDetect180Rotate = (flag & 0xFF) != 0;
    return 0;
}

// Reports the flag left by the last side-line confirmation, which clears it at its start, so read
// it after that call and before the next one. IPConfirmSideByID does not touch the flag. A null
// pointer is skipped, and the answer is 0 either way.
CARDIVEX_API int IPIsRotateConfirmRegion(bool* rotated) {
    if (rotated) *rotated = IP().m_bRotateConfirmRegion;
    return 0;
}

// ---- automatic crop and photo-side crop ----

CARDIVEX_API int IPAutoCropImage(unsigned char** rows, int width, int height, int bitCount, int kind, int* count,
                                 bool* flag) {
    // The Out objects are built inside the guarded lambda and live until the method has returned,
    // which keeps the references handed to it valid. The later functions with optional outputs
    // follow the same pattern.
    return Guarded(0, [&] {
        OutInt n(count);
        OutBool f(flag);
        return int(IP().AutoCropImage(rows, width, height, bitCount, kind, n, f));
    });
}

CARDIVEX_API int IPGetCropRegion(int index, int* left, int* top, int* right, int* bottom, int* direction,
                                 float* angle) {
    return Guarded(0, [&] {
        OutInt l(left), t(top), r(right), b(bottom), d(direction);
        OutFloat a(angle);
        return int(IP().GetCropRegion(index, l, t, r, b, d, a));
    });
}

// The failure answer is -1 here, not the 0 used by most neighbours, so callers must not test the
// answer as a plain true or false.
CARDIVEX_API int IPConfirmPhotoSide(unsigned char* pixels, int width, int height, int bitCount) {
    return Guarded(-1, [&] { return IP().ConfirmPhotoSide(pixels, width, height, bitCount); });
}

CARDIVEX_API int IPGetConfirmPhotoInfo(int* left, int* top, int* right, int* bottom, int* direction, float* angle) {
    return Guarded(0, [&] {
        OutInt l(left), t(top), r(right), b(bottom), d(direction);
        OutFloat a(angle);
        return IP().GetConfirmPhotoInfo(l, t, r, b, d, a);
    });
}

// ---- side-line confirmation and image checks ----

CARDIVEX_API int IPSkewImage(unsigned char** rows, int width, int height, int bitCount, float* angle,
                             int binarisation) {
    return Guarded(0, [&] {
        OutFloat a(angle);
        return int(IP().SkewImage(rows, width, height, bitCount, a, binarisation));
    });
}

// The four angles are inputs as well as outputs: the method copies their present values in and
// writes them back, so on some paths an angle returns unchanged. A null pointer stands for a
// starting value of 0.
CARDIVEX_API int IPConfirmSideLine(unsigned char* pixels, int width, int height, int bitCount, float* angle1,
                                   float* angle2, float* angle3, float* angle4) {
    return Guarded(0, [&] {
        OutFloat a1(angle1), a2(angle2), a3(angle3), a4(angle4);
        return IP().ConfirmSideLine(pixels, width, height, bitCount, a1, a2, a3, a4);
    });
}

// Calls the overload without pixels, which works on the image the object already holds, so an
// image must have been loaded first; without a usable one the answer is 0. The value 1 for colour
// selects the colour treatment, and any other value counts as grey. Of the line angles only the
// fourth comes back, through out.
CARDIVEX_API int IPConfirmSideLineEx(int colour, float* out) {
    return Guarded(0, [&] {
        OutFloat o(out);
        return IP().ConfirmSideLine(colour, o);
    });
}

CARDIVEX_API int IPGetConfirmRegion(int* left, int* top, int* right, int* bottom) {
    OutInt l(left), t(top), r(right), b(bottom);
    return int(IP().GetConfirmRegion(l, t, r, b));
}

CARDIVEX_API int IPConfirmSideByID(unsigned char* pixels, int width, int height, int bitCount, float* angle) {
    return Guarded(0, [&] {
        OutFloat a(angle);
        return IP().ConfirmSideByID(pixels, width, height, bitCount, a);
    });
}

// Each side has four values: start x, start y, end x and end y of its longest line. A side without
// a line gets -1 in all four.
CARDIVEX_API int IPGetSideLine(int* l1, int* l2, int* l3, int* l4, int* r1, int* r2, int* r3, int* r4, int* t1,
                               int* t2, int* t3, int* t4, int* b1, int* b2, int* b3, int* b4) {
    return Guarded(0, [&] {
        // The arguments go on in the order left, right, top, bottom, under the local names a, c, e
        // and g. GetSideLine takes its sixteen references in the same order, so a swap here would
        // compile and silently exchange sides.
        OutInt a1(l1), a2(l2), a3(l3), a4(l4), c1(r1), c2(r2), c3(r3), c4(r4);
        OutInt e1(t1), e2(t2), e3(t3), e4(t4), g1(b1), g2(b2), g3(b3), g4(b4);
        return IP().GetSideLine(a1, a2, a3, a4, c1, c2, c3, c4, e1, e2, e3, e4, g1, g2, g3, g4) ? 1 : 0;
    });
}

// The method also answers -1 when the rows can't be made into an image, so -1 covers both that
// case and a caught exception.
CARDIVEX_API int IPEvaluateBinary(unsigned char** rows, int width, int height, int bitCount, int parameter) {
    return Guarded(-1, [&] { return IP().EvaluateBinary(rows, width, height, bitCount, parameter); });
}

// An answer of 1 does not prove that a direction was measured: a kind outside 1 to 3 also gives 1,
// with direction 0. Bad pixels, sizes or depth give 0.
CARDIVEX_API int IPJudgeTextDirect(unsigned char* pixels, int width, int height, int bitCount, int kind,
                                   int* direction) {
    return Guarded(0, [&] {
        OutInt d(direction);
        return IP().JudgeTextDirect(pixels, width, height, bitCount, kind, d);
    });
}

// The four values are read first as the search rectangle and then overwritten with the spot. A
// null right or bottom reads as 0, which the method refuses with -1, while a null left or top
// simply means 0. When no spot is found the answer is 0 and the rectangle stays as the caller gave
// it.
CARDIVEX_API int IPDetectLightspot(int* left, int* top, int* right, int* bottom) {
    return Guarded(-1, [&] {
        OutInt l(left), t(top), r(right), b(bottom);
        return IP().DetectLightspot(l, t, r, b);
    });
}

CARDIVEX_API int IPDetectCardBorderEx(unsigned char** rows, int width, int height, int bitCount,
                                      bool* cornersValid, bool* special, int* x1, int* y1, int* x2, int* y2, int* x3,
                                      int* y3, int* x4, int* y4, bool scaleImage, float scale, bool frameFilter) {
    return Guarded(0, [&] {
        OutBool v(cornersValid), s(special);
        // The locals a to h are the corners in x, y pairs: a and b are the first point, g and h
        // the fourth. All are int references, so only their order keeps x and y apart.
        OutInt a(x1), b(y1), c(x2), d(y2), e(x3), f(y3), g(x4), h(y4);
        return IP().DetectCardBorder(rows, width, height, bitCount, v, s, a, b, c, d, e, f, g, h, scaleImage, scale,
                                     frameFilter);
    });
}

CARDIVEX_API int IPGetProdDirectAngle(int* direction, float* angle) {
    return Guarded(0, [&] {
        OutInt d(direction);
        OutFloat a(angle);
        return IP().GetProdDirectAngle(d, a);
    });
}

// ---- sharpness ----

CARDIVEX_API int IPGetRegionGradient(unsigned char* pixels, int width, int height, int bitCount, int method) {
    return Guarded(0, [&] { return IP().GetRegionGradient(pixels, width, height, bitCount, method); });
}

// No pixels are passed, so this overload can only work from what the object already holds.
CARDIVEX_API int IPGetRegionGradientEx(int method) {
    return Guarded(0, [&] { return IP().GetRegionGradient(method); });
}

// ---- corner finding ----

namespace {

// Runs a corner method on eight outputs that may be null.
template <class Method>
int WithCorners(int fallback, int* x1, int* y1, int* x2, int* y2, int* x3, int* y3, int* x4, int* y4,
                Method method) {
    // The fallback is the answer for a caught exception, and each caller picks the one that fits
    // its own code range. The references a to h stand for x1, y1 to x4, y4 in that order, and the
    // callers' lambdas must keep it. The cast lets methods with other result types share this
    // helper.
    return Guarded(fallback, [&] {
        OutInt a(x1), b(y1), c(x2), d(y2), e(x3), f(y3), g(x4), h(y4);
        return int(method(a, b, c, d, e, f, g, h));
    });
}

}  // namespace

CARDIVEX_API int IPGetFourCorners(int* x1, int* y1, int* x2, int* y2, int* x3, int* y3, int* x4, int* y4) {
    return WithCorners(-1, x1, y1, x2, y2, x3, y3, x4, y4, [](int& a, int& b, int& c, int& d, int& e, int& f,
                                                               int& g, int& h) {
        return IP().FindRURuzuCorners(a, b, c, d, e, f, g, h);
    });
}

CARDIVEX_API int IPGetFourCornersRT(int* x1, int* y1, int* x2, int* y2, int* x3, int* y3, int* x4, int* y4) {
    return WithCorners(-1, x1, y1, x2, y2, x3, y3, x4, y4, [](int& a, int& b, int& c, int& d, int& e, int& f,
                                                               int& g, int& h) {
        return IP().RTFindFourConers(a, b, c, d, e, f, g, h);
    });
}

// Only the lowest bit of the method's answer is kept, so the result is strictly 0 or 1: an answer
// of 3 would give 1 and an answer of 2 would give 0. The fallback is 0 to stay in that range.
CARDIVEX_API int IPGetDrawCorners(int* x1, int* y1, int* x2, int* y2, int* x3, int* y3, int* x4, int* y4) {
    return WithCorners(0, x1, y1, x2, y2, x3, y3, x4, y4, [](int& a, int& b, int& c, int& d, int& e, int& f, int& g,
                                                              int& h) {
        return int(IP().GetDrawCorners(a, b, c, d, e, f, g, h)) & 1;
    });
}

CARDIVEX_API int IPGetPerspectiveImgData(CardivexImage* out, int* width, int* height, int* bitCount) {
    // The fallback -144 is particular to this function, so a caller must not look for the -1 of
    // the corner functions. With a null image pointer the picture goes to a scratch image and is
    // dropped, while width, height and bit count are still reported.
    return Guarded(-144, [&] {
        CRawImage scratch;
        OutInt w(width), h(height), b(bitCount);
        return IP().GetPerspectiveImgData(out ? *out : scratch, w, h, b);
    });
}

CARDIVEX_API int IPGetBCDirect(void) { return IP().GetBCDirect(); }

// ---- card-kind and deep-learning corner roads ----

namespace {

// Runs a road on the caller's list, or on a scratch list when none is given.
template <class Road>
int OnList(CardivexImageList* out, Road road) {
    // The scratch list lives inside the guarded lambda, so whatever a road puts in it is released
    // on return and only the road's number reaches the caller. A caught exception gives -1.
    return Guarded(-1, [&] {
        CardivexImageList scratch;
        return road(out ? *out : scratch);
    });
}

}  // namespace

CARDIVEX_API int IPPTFindFourCorners(CardivexImageList* out, CardivexImage* image, int kind, int width, int height) {
    return OnList(out, [&](CardivexImageList& list) {
        return IP().CloudPTFindCorners(list, image, kind, width, height);
    });
}

// The list is a reference, so no scratch is needed and OnList is not used. The object is also
// passed as the first argument, which selects a different overload from the one behind
// IPPTFindFourCorners.
int IPPTFindFourCornersDLModel(std::vector<CRawImage>& out, CRawImage* image, int kind, int width, int height) {
    return Guarded(-1, [&] { return IP().CloudPTFindCorners(IP(), out, image, kind, width, height); });
}

CARDIVEX_API int IPPTFindFourCornersDL(const wchar_t* directory, CardivexImageList* out, CardivexImage* image,
                                       int kind, int width, int height) {
    return OnList(out, [&](CardivexImageList& list) {
        return IP().CloudPTFindCornersDL(directory, list, image, kind, width, height);
    });
}

// The lambda captures the arguments by reference. That holds because OnList runs it before
// returning and does not keep it.
CARDIVEX_API int IPPTFindEightCornersDL(const wchar_t* directory, CardivexImageList* out, CardivexImage* image,
                                        int kind, int width, int height, int mainType, int subType, int option,
                                        const wchar_t* text) {
    return OnList(out, [&](CardivexImageList& list) {
        return IP().CloudPTFindEightCornersDL(directory, list, image, kind, width, height, mainType, subType, option,
                                              text);
    });
}

CARDIVEX_API int IPPTFindFourPointCornersDL(const wchar_t* directory, CardivexImageList* out, CardivexImage* image,
                                            int kind, int width, int height, int mainType, int subType, int option,
                                            const wchar_t* text) {
    return OnList(out, [&](CardivexImageList& list) {
        return IP().CloudPTFindFourCornersDL(directory, list, image, kind, width, height, mainType, subType, option,
                                             text);
    });
}

CARDIVEX_API int IPPTFindFourCornersObjDet(const wchar_t* directory, CardivexImageList* out, CardivexImage* image,
                                           int kind, int width, int height) {
    return OnList(out, [&](CardivexImageList& list) {
        return IP().CloudPTFindCornersObjDetect(directory, list, image, kind, width, height);
    });
}

// This road takes no output list, so it needs only the guard; the answer is the method's number,
// or -1 for a caught exception.
CARDIVEX_API int IPPTFindFourCornersObjDetPhone(const wchar_t* directory, CardivexImage* image, int kind, int width,
                                                int height) {
    return Guarded(-1, [&] { return IP().PhonePTFindCornersObjDetect(directory, image, kind, width, height); });
}

// The fallback is 0 here, unlike the -1 of the corner roads above. The method is run even with a
// null list, so its number is still answered.
CARDIVEX_API int IPGetCropPos(CardivexIntList* out) {
    return Guarded(0, [&] {
        CardivexIntList scratch;
        return IP().GetCropPos(out ? *out : scratch);
    });
}

// The answer is a constant 0 and says nothing about whether a position was available, so the
// caller has to judge by the values in the array. GetObjDetCropPos below behaves the same for its
// own method.
CARDIVEX_API int GetDlCropPos(int* out) {
    IP().GetDlCropPoint(out);
    return 0;
}

CARDIVEX_API int GetObjDetCropPos(int* out) {
    IP().GetObjDetCropPoint(out);
    return 0;
}

// The fallback is 0, while the functions that search for corners use -1.
CARDIVEX_API int IPGetPTFourCorners(int* x1, int* y1, int* x2, int* y2, int* x3, int* y3, int* x4, int* y4) {
    return WithCorners(0, x1, y1, x2, y2, x3, y3, x4, y4, [](int& a, int& b, int& c, int& d, int& e, int& f, int& g,
                                                              int& h) {
        return IP().GetCloudPTFourCorners(a, b, c, d, e, f, g, h);
    });
}

int IPGetPTImgResult(std::vector<CRawImage>&) { return 1; }

// The lambda captures by reference because WithCorners passes on only the eight corner values; the
// picture and kind have to reach the method from this scope. IPHCPCloud and IPBCCloud do the same.
CARDIVEX_API int IPVATCloud(unsigned char* pixels, int width, int height, int bitCount, int kind, int* x1, int* y1,
                            int* x2, int* y2, int* x3, int* y3, int* x4, int* y4) {
    return WithCorners(-1, x1, y1, x2, y2, x3, y3, x4, y4, [&](int& a, int& b, int& c, int& d, int& e, int& f,
                                                               int& g, int& h) {
        return IP().VATCloud(pixels, width, height, bitCount, kind, a, b, c, d, e, f, g, h);
    });
}

CARDIVEX_API int IPHCPCloud(unsigned char* pixels, int width, int height, int bitCount, int kind, int* x1, int* y1,
                            int* x2, int* y2, int* x3, int* y3, int* x4, int* y4) {
    return WithCorners(-1, x1, y1, x2, y2, x3, y3, x4, y4, [&](int& a, int& b, int& c, int& d, int& e, int& f,
                                                               int& g, int& h) {
        return IP().CloudHCPFindCorners(pixels, width, height, bitCount, kind, a, b, c, d, e, f, g, h);
    });
}

CARDIVEX_API int IPBCCloud(unsigned char* pixels, int width, int height, int bitCount, int kind, bool* flag,
                           float* angle, int* x1, int* y1, int* x2, int* y2, int* x3, int* y3, int* x4, int* y4) {
    return WithCorners(-1, x1, y1, x2, y2, x3, y3, x4, y4, [&](int& a, int& b, int& c, int& d, int& e, int& f,
                                                               int& g, int& h) {
        OutBool fl(flag);
        OutFloat an(angle);
        return IP().CloudBCFindCorners(pixels, width, height, bitCount, kind, fl, an, a, b, c, d, e, f, g, h);
    });
}
