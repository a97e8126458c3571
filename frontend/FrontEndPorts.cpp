#include "frontend/FrontEndPorts.h"

namespace frontend {

namespace {

std::unique_ptr<ImageSidePort>& ImageSideSlot() {
    static std::unique_ptr<ImageSidePort> slot = std::make_unique<ImageSidePort>();
    return slot;
}

std::unique_ptr<KernelSidePort>& KernelSideSlot() {
    static std::unique_ptr<KernelSidePort> slot = std::make_unique<KernelSidePort>();
    return slot;
}

}  // namespace

ImageSidePort& ImageSide() { return *ImageSideSlot(); }

KernelSidePort& KernelSide() { return *KernelSideSlot(); }

void SetImageSidePort(std::unique_ptr<ImageSidePort> port) {
    ImageSideSlot() = port ? std::move(port) : std::make_unique<ImageSidePort>();
}

void SetKernelSidePort(std::unique_ptr<KernelSidePort> port) {
    KernelSideSlot() = port ? std::move(port) : std::make_unique<KernelSidePort>();
}

void ResetFrontEndPorts() {
    SetImageSidePort(nullptr);
    SetKernelSidePort(nullptr);
}

}  // namespace frontend
