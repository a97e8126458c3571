// The script module "Cardivex": 63 script functions, each a thin wrapper over one function of the
// recognition C interface, defined on the module's exports when a script imports it.
//
// A wrapper reads its arguments by kind (ScriptCall.h), calls the C function once and turns its
// answer into a script value; it keeps nothing between calls.  Wrong arguments throw a TypeError
// naming the script function.  Pixels come as an ArrayBuffer or a Uint8Array; a buffer shorter
// than what the C function reads for the given width, height and depth is refused before the
// call: with the C function's answer for a frame it cannot use where it has one (0 from the
// acquisition signals and RecogNV21ImageEx), otherwise with a TypeError.
#include <node_api.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cardivex/recognition.h"
#include "frontend/script/ImageReceiver.h"
#include "frontend/script/ScriptCall.h"

namespace {

using script::CScriptCall;
using script::PixelBytes;

constexpr int kTextCapacity = 300;  // wide characters of a text result
constexpr int kFrameDepth = 24;     // camera frames: NV21 converted to colour where asked for
constexpr int kFrameMode = 0;

// Answer of the camera receiver when no frame or no frame component can be read: the same as a
// frame without size.
constexpr int kNoFrame = -2;

// Runs work on the pixels of argument 0 when they hold need bytes; fewer throw a TypeError
// (WithPixels) or answer the C function's code for a frame it cannot use (WithPixelsOr).  The
// bytes are taken last, after every other argument was read, and their length checked then: a
// buffer's address is never kept across anything that could run script.
template <class Call>
napi_value WithPixels(CScriptCall& call, uint64_t need, const char* what, Call&& work) {
    const PixelBytes pixels = call.Pixels(0);
    call.RequireBytes(pixels, need, what);
    return std::forward<Call>(work)(pixels.data);
}
template <class Call>
napi_value WithPixelsOr(CScriptCall& call, uint64_t need, int refused, Call&& work) {
    const PixelBytes pixels = call.Pixels(0);
    if (pixels.length < need) return call.Int32(refused);
    return std::forward<Call>(work)(pixels.data);
}

// GetRecogResult and GetFieldName: the text when the C function answered 0, else undefined.
template <int (*Get)(int, wchar_t*, int*)>
napi_value FieldText(CScriptCall& call) {
    const int index = call.Int(0);
    std::vector<wchar_t> text(kTextCapacity, L'\0');
    int capacity = kTextCapacity;
    const int answer = Get(index, text.data(), &capacity);
    text.back() = L'\0';
    napi_value value = call.Utf8Text(text.data());
    return answer == 0 ? value : call.Undefined();
}

// GetRectPos and GetRectPosVehicleNum.
template <int (*Find)(const wchar_t*, int*, int*, int*, int*, int, const wchar_t*)>
napi_value RectPos(CScriptCall& call) {
    const script::WidePath image = call.PathText(0);
    int rect[4] = {call.Int(1), call.Int(2), call.Int(3), call.Int(4)};
    const int kind = call.Int(5);
    const script::WidePath output = call.PathText(6);
    return call.Int32(Find(image.get(), &rect[0], &rect[1], &rect[2], &rect[3], kind, output.get()));
}

// SetRURuzuID and AddRURuzuID: the count may not exceed the array.
template <int (*Set)(int, int*, int)>
napi_value RecogIDs(CScriptCall& call) {
    const int mainId = call.Int(0);
    const int count = call.Int(2);
    std::vector<int> subIds = call.IntArray(1, count);
    return call.Int32(Set(mainId, subIds.data(), count));
}

// The grey acquisition signals: pixels, width, height.
template <int (*Signal)(unsigned char*, int, int)>
napi_value GreySignal(CScriptCall& call) {
    const int width = call.Int(1);
    const int height = call.Int(2);
    return WithPixelsOr(call, script::GreyBytes(width, height), 0,
                        [&](unsigned char* p) { return call.Int32(Signal(p, width, height)); });
}

// A camera frame of width x height from the bytes.
napi_value LoadFrame(CScriptCall& call, const PixelBytes& frame, int width, int height) {
    call.RequireBytes(frame, script::Nv21Bytes(width, height), "an NV21 frame of that width and height");
    return call.Int64(LoadBufferImageEx(frame.data, width, height, kFrameDepth, kFrameMode));
}

// No frame could be read: an exception the frame source threw reaches the script, otherwise
// the answer for a frame without size.
napi_value NoFrame(CScriptCall& call) {
    bool pending = false;
    napi_is_exception_pending(call.Env(), &pending);
    if (pending) throw script::CScriptError(std::string());
    return call.Int64(kNoFrame);
}

// The camera frame from the image receiver of argument 0.
napi_value ReceiveFrame(CScriptCall& call) {
    const napi_env env = call.Env();
    napi_ref ref = nullptr;
    call.Check(napi_create_reference(env, call.Arg(0), 1, &ref), "argument 0");
    // The reference lives only for this call.
    struct RefGuard {
        napi_env env;
        napi_ref ref;
        ~RefGuard() { napi_delete_reference(env, ref); }
    } refGuard{env, ref};
    napi_value source = nullptr;
    call.Check(napi_get_reference_value(env, ref, &source), "argument 0");
    const int width = call.Int(1);
    const int height = call.Int(2);

    struct ReceiverGuard {
        ImageReceiverNative* native;
        ~ReceiverGuard() { OH_Image_Receiver_Release(native); }
    } receiver{OH_Image_Receiver_InitImageReceiverNative(env, source)};
    if (!receiver.native) call.Refuse("argument 0 must be an image receiver");

    napi_value next = nullptr;
    if (OH_Image_Receiver_ReadNextImage(receiver.native, &next) != 0) return NoFrame(call);
    struct ImageGuard {
        ImageNative* native;
        ~ImageGuard() { OH_Image_Release(native); }
    } image{OH_Image_InitImageNative(env, next)};
    OhosImageComponent component{};
    if (!image.native || OH_Image_GetComponent(image.native, OHOS_IMAGE_COMPONENT_FORMAT_JPEG, &component) != 0) {
        return NoFrame(call);
    }
    return LoadFrame(call, PixelBytes{component.byteBuffer, component.size}, width, height);
}

struct ScriptFunction {
    const char* name;
    size_t count;  // arguments read
    script::ScriptBody body;
};

// The script functions in the order they are defined on the exports.
const ScriptFunction kFunctions[] = {
    {"hos_GetVersionInfo", 0,
     [](CScriptCall& call) {
         std::vector<wchar_t> text(kTextCapacity, L'\0');
         GetVersionInfo(text.data(), kTextCapacity);
         text.back() = L'\0';
         napi_value value = script::strToHosstr(call.Env(), text.data());
         return value ? value : call.Undefined();
     }},
    {"hos_InitRURuzu", 3,
     [](CScriptCall& call) {
         const auto user = call.WideText(0);
         const int type = call.Int(1);
         const auto dir = call.WidePathText(2);
         return call.Int32(InitRURuzu(user.data(), type, dir.data()));
     }},
    {"hos_FreeRURuzu", 0,
     [](CScriptCall& call) {
         FreeRURuzu();
         return call.Undefined();
     }},
    {"hos_LoadImageToMemory", 2,
     [](CScriptCall& call) {
         const auto path = call.WidePathText(0);
         return call.Int32(LoadImageToMemory(path.data(), call.Int(1)));
     }},
    {"hos_SaveImage", 1, [](CScriptCall& call) { return call.Int32(SaveImage(call.WidePathText(0).data())); }},
    {"hos_RecogRURuzu", 0, [](CScriptCall& call) { return call.Int32(RecogRURuzu()); }},
    {"hos_RecogRURuzuID", 0, [](CScriptCall& call) { return call.Int32(RecogRURuzuID()); }},
    {"hos_SetRURuzuID", 3, RecogIDs<SetRURuzuID>},
    {"hos_AddRURuzuID", 3, RecogIDs<AddRURuzuID>},
    {"hos_RecogRURuzuEX", 2,
     [](CScriptCall& call) {
         const int mainId = call.Int(0);
         return call.Int32(RecogRURuzuEX(mainId, call.Int(1)));
     }},
    {"hos_GetSubID", 0, [](CScriptCall& call) { return call.Int32(GetSubID()); }},
    {"hos_GetRecogResult", 1, FieldText<GetRecogResult>},
    {"hos_GetFieldName", 1, FieldText<GetFieldName>},
    {"hos_SaveHeadImage", 1,
     [](CScriptCall& call) { return call.Int32(SaveHeadImage(call.WidePathText(0).data())); }},
    {"hos_ProcessImage", 1, [](CScriptCall& call) { return call.Int32(ProcessImage(call.Int(0))); }},
    {"hos_AutoCropImage", 1, [](CScriptCall& call) { return call.Int32(ProcessImage(call.Int(0))); }},
    {"hos_GetRectPos", 7, RectPos<GetRectPos>},
    {"hos_GetRectPosVehicleNum", 7, RectPos<GetRectPosVehicleNum>},
    {"hos_GetAcquireSignalType", 3, GreySignal<GetAcquireSignalType>},
    {"hos_SpecialAutoCropImage", 0, [](CScriptCall& call) { return call.Int32(SpecialAutoCropImage()); }},
    {"hos_AutoRotateImage", 1, [](CScriptCall& call) { return call.Int32(AutoRotateImage(call.Int(0))); }},
    {"hos_GetAcquireMRZSignal", 7,
     [](CScriptCall& call) {
         const int width = call.Int(1);
         const int height = call.Int(2);
         int rect[4] = {call.Int(3), call.Int(4), call.Int(5), call.Int(6)};
         return WithPixelsOr(call, script::GreyBytes(width, height), 0, [&](unsigned char* p) {
             return call.Int32(GetAcquireMRZSignal(p, width, height, &rect[0], &rect[1], &rect[2], &rect[3]));
         });
     }},
    {"hos_GetAcquireMRZSignalEx", 8,
     [](CScriptCall& call) {
         int a[7];
         for (size_t i = 0; i < 7; ++i) a[i] = call.Int(i + 1);
         return WithPixelsOr(call, script::StridedBytes(a[0], a[1]), 0, [&](unsigned char* p) {
             return call.Int32(GetAcquireMRZSignalEx(p, a[0], a[1], a[2], a[3], a[4], a[5], a[6]));
         });
     }},
    {"hos_RecogNV21ImageEx", 10,
     [](CScriptCall& call) {
         int a[9];
         for (size_t i = 0; i < 9; ++i) a[i] = call.Int(i + 1);
         return WithPixelsOr(call, script::StridedBytes(a[0], a[1]), 0, [&](unsigned char* p) {
             return call.Int32(RecogNV21ImageEx(p, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]));
         });
     }},
    {"hos_RecogMRZ", 5,
     [](CScriptCall& call) {
         int a[4];
         for (size_t i = 0; i < 4; ++i) a[i] = call.Int(i);
         return call.Int32(RecogMRZ(a[0], a[1], a[2], a[3], call.Bool(4)));
     }},
    {"hos_RecogIDNumber", 0, [](CScriptCall& call) { return call.Int32(RecogIDNumber()); }},
    {"hos_SpecialAutoCropImageEx", 0, [](CScriptCall& call) { return call.Int32(SpecialAutoCropImageEx()); }},
    {"hos_GetAcquireSignalTypeEx", 3, GreySignal<GetAcquireSignalTypeEx>},
    {"hos_RecogThreeLinesMRZ", 0, [](CScriptCall& call) { return call.Int32(RecogThreeLinesMRZ()); }},
    {"hos_RecogMRZEx", 0, [](CScriptCall& call) { return call.Int32(RecogMRZEx()); }},
    {"hos_RecogTwoLines36MRZ", 0, [](CScriptCall& call) { return call.Int32(RecogTwoLines36MRZ()); }},
    {"hos_SetROI", 4,
     [](CScriptCall& call) {
         int a[4];
         for (size_t i = 0; i < 4; ++i) a[i] = call.Int(i);
         return call.Int32(SetROI(a[0], a[1], a[2], a[3]));
     }},
    {"hos_ConfirmSideLine", 8,
     [](CScriptCall& call) {
         const int width = call.Int(1);
         const int height = call.Int(2);
         const int bits = call.Int(3);
         float f[4];
         for (size_t i = 0; i < 4; ++i) f[i] = call.Float(i + 4);
         // 8- and 24-bit pixels are read as rows padded to 4 bytes.
         const uint64_t need = bits == 8 || bits == 24 ? script::PaddedBytes(width, height, bits)
                                                       : script::PackedBytes(width, height, bits);
         return WithPixels(call, need, "rows of that size and depth, each padded to 4 bytes",
                           [&](unsigned char* p) {
                               return call.Int32(ConfirmSideLine(p, width, height, bits, &f[0], &f[1], &f[2], &f[3]));
                           });
     }},
    {"hos_CropBySideLine", 0, [](CScriptCall& call) { return call.Int32(CropBySideLine()); }},
    {"hos_SetConfirmSideMethod", 1, [](CScriptCall& call) { return call.Int32(SetConfirmSideMethod(call.Int(0))); }},
    {"hos_IsDetectRegionValid", 1, [](CScriptCall& call) { return call.Int32(IsDetectRegionValid(call.Bool(0))); }},
    {"hos_IsDetect180Rotate", 1, [](CScriptCall& call) { return call.Int32(IsDetect180Rotate(call.Bool(0))); }},
    {"hos_SetDetectRURuzuType", 1, [](CScriptCall& call) { return call.Int32(SetDetectRURuzuType(call.Int(0))); }},
    {"hos_SpecialAutoCropImageExt", 1,
     [](CScriptCall& call) { return call.Int32(SpecialAutoCropImageExt(call.Int(0))); }},
    {"hos_GetAcquireSignalTypeExt", 4,
     [](CScriptCall& call) {
         const int width = call.Int(1);
         const int height = call.Int(2);
         const int kind = call.Int(3);
         return WithPixelsOr(call, script::GreyBytes(width, height), 0, [&](unsigned char* p) {
             return call.Int32(GetAcquireSignalTypeExt(p, width, height, kind));
         });
     }},
    {"hos_LoadBufferImage", 5,
     [](CScriptCall& call) {
         const int width = call.Int(1);
         const int height = call.Int(2);
         const int bits = call.Int(3);
         const int mode = call.Int(4);
         // Mode 0 reads an NV21 frame, mode 1 packed pixel rows, other modes nothing.
         const uint64_t need = mode == 0   ? script::Nv21Bytes(width, height)
                               : mode == 1 ? script::PackedBytes(width, height, bits)
                                           : 0;
         return WithPixels(call, need, "an image of that size, depth and mode", [&](unsigned char* p) {
             return call.Int32(LoadBufferImage(p, width, height, bits, mode));
         });
     }},
    {"hos_CheckPicIsClear", 4,
     [](CScriptCall& call) {
         const int width = call.Int(1);
         const int height = call.Int(2);
         const int bits = call.Int(3);
         // 24-bit pixels are read as rows padded to 4 bytes, 8-bit ones as rows of width bytes.
         const uint64_t need = bits == 24 ? script::PaddedBytes(width, height, bits)
                                          : script::PackedBytes(width, height, bits);
         return WithPixels(call, need, "an image of that size and depth",
                           [&](unsigned char* p) { return call.Int32(CheckPicIsClear(p, width, height, bits)); });
     }},
    {"hos_GetRecogFieldPos", 1,
     [](CScriptCall& call) {
         int rect[4] = {0, 0, 0, 0};
         return call.Int32(GetRecogFieldPos(call.Int(0), &rect[0], &rect[1], &rect[2], &rect[3]));
     }},
    {"hos_SetParameter", 2,
     [](CScriptCall& call) {
         const int mode = call.Int(0);
         SetParameter(mode, call.Int(1));
         return call.Undefined();
     }},
    {"hos_SetProcessType", 2,
     [](CScriptCall& call) {
         const int first = call.Int(0);
         SetProcessType(first, call.Int(1));
         return call.Undefined();
     }},
    {"hos_AutoProcessImage", 0, [](CScriptCall& call) { return call.Int32(AutoProcessImage()); }},
    {"hos_ConfirmSideLineEx", 1, [](CScriptCall& call) { return call.Int32(ConfirmSideLineEx(call.Int(0))); }},
    {"hos_CheckPicIsClearEx", 0, [](CScriptCall& call) { return call.Int32(CheckPicIsClearEx()); }},
    {"hos_GetFourSideLines", 16,
     [](CScriptCall& call) {
         int l[16];
         for (size_t i = 0; i < 16; ++i) l[i] = call.Int(i);
         return call.Int32(GetFourSideLines(&l[0], &l[1], &l[2], &l[3], &l[4], &l[5], &l[6], &l[7], &l[8], &l[9],
                                            &l[10], &l[11], &l[12], &l[13], &l[14], &l[15]));
     }},
    {"hos_DetectLightspot", 0, [](CScriptCall& call) { return call.Int32(DetectLightspot()); }},
    {"hos_SetRotateType", 1, [](CScriptCall& call) { return call.Int32(SetRotateType(call.Int(0))); }},
    {"hos_SetRURuzuRejectType", 2,
     [](CScriptCall& call) {
         const int mainId = call.Int(0);
         return call.Int32(SetRURuzuRejectType(mainId, call.Bool(1)));
     }},
    {"hos_SetLanguage", 1, [](CScriptCall& call) { return call.Int32(SetLanguage(call.Int(0))); }},
    {"hos_GetRealTimeFourConersEx", 0,
     [](CScriptCall& call) {
         int c[8] = {0, 0, 0, 0, 0, 0, 0, 0};
         GetRealTimeFourConersEx(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]);
         napi_value array = nullptr;
         call.Check(napi_create_array_with_length(call.Env(), 8, &array), "result");
         for (uint32_t i = 0; i < 8; ++i) call.Check(napi_set_element(call.Env(), array, i, call.Int32(c[i])), "result");
         return array;
     }},
    {"hos_SetPixClearEx", 1,
     [](CScriptCall& call) {
         SetPixClearEx(call.Int(0));
         return call.Undefined();
     }},
    {"hos_SetVideoStreamCropTypeEx", 1,
     [](CScriptCall& call) {
         SetVideoStreamCropTypeEx(call.Int(0));
         return call.Undefined();
     }},
    {"hos_GetImageSourceType", 2,
     [](CScriptCall& call) {
         const int flags = call.Int(0);
         return call.Int32(GetImageSourceType(flags, call.Int(1)));
     }},
    {"hos_SaveRecogImage", 1, [](CScriptCall& call) { return call.Int32(SaveRecogImage(call.PathText(0).get())); }},
    {"hos_SetCurrentRegionType", 1, [](CScriptCall& call) { return call.Int32(SetCurrentRegionType(call.Int(0))); }},
    {"hos_LoadBufferImageAndroidEx", 4,
     [](CScriptCall& call) {
         const int width = call.Int(1);
         const int height = call.Int(2);
         const int stride = call.Int(3);
         return WithPixels(call, script::StridedBytes(stride, height), "rows of that stride", [&](unsigned char* p) {
             return call.Int32(LoadBufferImageAndroidEx(p, width, height, stride));
         });
     }},
    {"hos_SetDLRecogAttribute", 4,
     [](CScriptCall& call) {
         const int mainId = call.Int(1);
         const int attribute = call.Int(2);
         return call.Int32(SetDLRecogAttribute(mainId, attribute, call.Int(3)));
     }},
    {"hos_LoadBufferImageEx", 3,
     [](CScriptCall& call) {
         const int width = call.Int(1);
         const int height = call.Int(2);
         return LoadFrame(call, call.Pixels(0), width, height);
     }},
    {"hos_LoadBufferImageEx_receive", 3, ReceiveFrame},
};

constexpr size_t kFunctionCount = sizeof(kFunctions) / sizeof(kFunctions[0]);
static_assert(kFunctionCount == 63, "the module defines 63 script functions");

template <size_t I>
napi_value Callback(napi_env env, napi_callback_info info) {
    const ScriptFunction& f = kFunctions[I];
    return script::RunScriptFunction(env, info, f.name, f.count, f.body);
}

// Enumerable, so that the module lists its functions (Object.keys, console.log); read-only.
template <size_t... I>
std::array<napi_property_descriptor, kFunctionCount> MakeProperties(std::index_sequence<I...>) {
    return {{{kFunctions[I].name, nullptr, &Callback<I>, nullptr, nullptr, nullptr, napi_enumerable, nullptr}...}};
}

// One descriptor per script function, in the table's order.
const std::array<napi_property_descriptor, kFunctionCount> kProperties =
    MakeProperties(std::make_index_sequence<kFunctionCount>());

napi_value DefineModuleProperties(napi_env env, napi_value exports) {
    std::array<napi_property_descriptor, kFunctionCount> properties = kProperties;
    napi_define_properties(env, exports, properties.size(), properties.data());
    script::WatchEnvironment(env);
    return exports;
}

}  // namespace

// Node finds the module's entry by its exported name when it loads the library, once per
// environment (the main thread and each worker); nothing is registered at load time.
NAPI_MODULE_INIT() { return DefineModuleProperties(env, exports); }
