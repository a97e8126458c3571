/*
 * Holds one replaceable cropper pointer: while it is set, lookups return that object, otherwise
 * they go to ipapi::AutoCropService().
 */
#include "kernel/preprocess/AutoCropService.h"

#include "ipapi/CornerServices.h"

namespace libRURuzuKernal {

namespace {

IAutoCropService* g_autoCrop = nullptr;

}  // namespace

IAutoCropService& AutoCropService() { return g_autoCrop ? *g_autoCrop : ipapi::AutoCropService(); }

void SetAutoCropService(IAutoCropService* service) { g_autoCrop = service; }

}  // namespace libRURuzuKernal
