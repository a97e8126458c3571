// The image-receiver interface over script objects (see ImageReceiver.h).  Each native record
// holds a reference to its script object, deleted when the record is released.
#include "frontend/script/ImageReceiver.h"

#include <new>

namespace {

constexpr int32_t kOk = 0;
constexpr int32_t kFailed = -1;

// A script object kept alive by a reference of count 1.
struct Held {
    napi_env env = nullptr;
    napi_ref ref = nullptr;

    napi_value Value() const {
        napi_value value = nullptr;
        return napi_get_reference_value(env, ref, &value) == napi_ok ? value : nullptr;
    }
    void Release() {
        if (ref) napi_delete_reference(env, ref);
        ref = nullptr;
    }
};

bool HasMethod(napi_env env, napi_value object, const char* name) {
    napi_valuetype type = napi_undefined;
    if (!object || napi_typeof(env, object, &type) != napi_ok || type != napi_object) return false;
    napi_value method = nullptr;
    if (napi_get_named_property(env, object, name, &method) != napi_ok) return false;
    return napi_typeof(env, method, &type) == napi_ok && type == napi_function;
}

// object.name(args...); null when the call fails or throws (the exception stays pending).
napi_value CallMethod(napi_env env, napi_value object, const char* name, size_t argc, const napi_value* argv) {
    napi_value method = nullptr;
    napi_value result = nullptr;
    if (napi_get_named_property(env, object, name, &method) != napi_ok) return nullptr;
    if (napi_call_function(env, object, method, argc, argv, &result) != napi_ok) return nullptr;
    return result;
}

bool IsNothing(napi_env env, napi_value value) {
    napi_valuetype type = napi_undefined;
    return !value || napi_typeof(env, value, &type) != napi_ok || type == napi_undefined || type == napi_null;
}

bool Hold(napi_env env, napi_value value, Held& held) {
    held.env = env;
    return napi_create_reference(env, value, 1, &held.ref) == napi_ok;
}

}  // namespace

struct ImageReceiverNative {
    Held held;
};

struct ImageNative {
    Held held;
};

namespace {

// A native record over a script object that has the given method; null otherwise.
template <class Native>
Native* WrapObject(napi_env env, napi_value source, const char* method) {
    if (!HasMethod(env, source, method)) return nullptr;
    auto* native = new (std::nothrow) Native;
    if (native && !Hold(env, source, native->held)) {
        delete native;
        return nullptr;
    }
    return native;
}

}  // namespace

ImageReceiverNative* OH_Image_Receiver_InitImageReceiverNative(napi_env env, napi_value source) {
    return WrapObject<ImageReceiverNative>(env, source, "readNextImage");
}

int32_t OH_Image_Receiver_ReadNextImage(const ImageReceiverNative* native, napi_value* image) {
    if (!native || !image) return kFailed;
    const napi_env env = native->held.env;
    napi_value next = CallMethod(env, native->held.Value(), "readNextImage", 0, nullptr);
    if (IsNothing(env, next)) return kFailed;
    *image = next;
    return kOk;
}

int32_t OH_Image_Receiver_Release(ImageReceiverNative* native) {
    if (!native) return kFailed;
    native->held.Release();
    delete native;
    return kOk;
}

ImageNative* OH_Image_InitImageNative(napi_env env, napi_value source) {
    return WrapObject<ImageNative>(env, source, "getComponent");
}

int32_t OH_Image_GetComponent(const ImageNative* native, int32_t componentType, OhosImageComponent* componentNative) {
    if (!native || !componentNative) return kFailed;
    const napi_env env = native->held.env;
    napi_value type = nullptr;
    if (napi_create_int32(env, componentType, &type) != napi_ok) return kFailed;
    napi_value component = CallMethod(env, native->held.Value(), "getComponent", 1, &type);
    if (IsNothing(env, component)) return kFailed;

    napi_value bytes = nullptr;
    if (napi_get_named_property(env, component, "byteBuffer", &bytes) != napi_ok) return kFailed;
    // The numbers describing the layout are optional; a missing one reads as 0.  They may be
    // getters that run script (one that detaches the byte buffer and lets it be collected): they
    // are all read before the bytes' address is taken, and no script runs after that.
    bool thrown = false;
    const auto readInt = [&](const char* name) {
        napi_value value = nullptr;
        int32_t number = 0;
        if (napi_get_named_property(env, component, name, &value) == napi_ok) {
            napi_get_value_int32(env, value, &number);
        } else {
            thrown = true;
        }
        return number;
    };
    const int32_t rowStride = readInt("rowStride");
    const int32_t pixelStride = readInt("pixelStride");
    if (thrown) return kFailed;

    // A detached buffer gives no bytes: the caller then refuses the frame by its length.
    void* data = nullptr;
    size_t length = 0;
    bool isBuffer = false;
    bool isTyped = false;
    napi_is_arraybuffer(env, bytes, &isBuffer);
    napi_is_typedarray(env, bytes, &isTyped);
    if (isBuffer) {
        if (napi_get_arraybuffer_info(env, bytes, &data, &length) != napi_ok) return kFailed;
    } else if (isTyped) {
        napi_typedarray_type kind = napi_int8_array;
        napi_value buffer = nullptr;
        size_t offset = 0;
        if (napi_get_typedarray_info(env, bytes, &kind, &length, &data, &buffer, &offset) != napi_ok ||
            kind != napi_uint8_array) {
            return kFailed;
        }
    } else {
        return kFailed;
    }
    componentNative->byteBuffer = static_cast<uint8_t*>(data);
    componentNative->size = length;
    componentNative->componentType = componentType;
    componentNative->rowStride = rowStride;
    componentNative->pixelStride = pixelStride;
    return kOk;
}

int32_t OH_Image_Release(ImageNative* native) {
    if (!native) return kFailed;
    const napi_env env = native->held.env;
    napi_value image = native->held.Value();
    int32_t answer = kOk;
    if (HasMethod(env, image, "release") && !CallMethod(env, image, "release", 0, nullptr)) answer = kFailed;
    native->held.Release();
    delete native;
    return answer;
}
