// The platform's image-receiver interface, as far as the script module uses it: wrap the script's
// image receiver, read its next image, take one component's bytes, release both.
//
// The camera platform provides these functions; where it is absent, ImageReceiver.cpp provides
// them over plain script objects (the frame source a script or a test writes):
//
//     receiver.readNextImage()   -> an image, or null/undefined when there is none
//     image.getComponent(type)   -> { componentType, rowStride, pixelStride, byteBuffer }, or
//                                   null/undefined when the image lacks that component;
//                                   byteBuffer is an ArrayBuffer or a Uint8Array
//     image.release()            -> optional; called once when the image is released
//
// A component's bytes stay valid until its image is released and while no script runs (script
// may detach the buffer): OH_Image_GetComponent runs the component's getters before it takes the
// bytes' address.  Functions answering int32_t
// answer 0 on success and a negative value on failure; the Init functions answer null.
#pragma once

#include <node_api.h>

#include <cstddef>
#include <cstdint>

struct ImageReceiverNative;
struct ImageNative;

struct OhosImageComponent {
    uint8_t* byteBuffer;
    size_t size;
    int32_t componentType;
    int32_t rowStride;
    int32_t pixelStride;
};

// The component that holds a camera frame's bytes.
constexpr int32_t OHOS_IMAGE_COMPONENT_FORMAT_JPEG = 4;

ImageReceiverNative* OH_Image_Receiver_InitImageReceiverNative(napi_env env, napi_value source);
int32_t OH_Image_Receiver_ReadNextImage(const ImageReceiverNative* native, napi_value* image);
int32_t OH_Image_Receiver_Release(ImageReceiverNative* native);

ImageNative* OH_Image_InitImageNative(napi_env env, napi_value source);
int32_t OH_Image_GetComponent(const ImageNative* native, int32_t componentType, OhosImageComponent* componentNative);
int32_t OH_Image_Release(ImageNative* native);
