#include "detect/lines/FrameLinePort.h"

namespace {

int NoFinder(CRawImage*, tagRECT, std::vector<FrameLineSegment>&, std::vector<FrameLineSegment>&) { return -1; }

FrameLineFinderFn& Finder() {
    static FrameLineFinderFn finder = &NoFinder;
    return finder;
}

}  // namespace

void SetFrameLineFinder(FrameLineFinderFn finder) { Finder() = finder != nullptr ? finder : &NoFinder; }

void ResetFrameLineFinder() { Finder() = &NoFinder; }

int DetectFrameLines(CRawImage* image, tagRECT region, std::vector<FrameLineSegment>& horizontal,
                     std::vector<FrameLineSegment>& vertical) {
    horizontal.clear();
    vertical.clear();
    return Finder()(image, region, horizontal, vertical);
}
