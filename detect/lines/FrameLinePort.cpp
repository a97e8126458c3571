/*
 * Routes a frame-line request through one process-wide function pointer, which starts at the
 * wrapper around CFrameLine. The request empties both output lists before the call, so the wrapper
 * only has to append. Replacing the pointer affects each later request until it is set again or
 * reset.
 */
#include "detect/lines/FrameLinePort.h"

#include <algorithm>

#include "kernel/preprocess/lines/FrameLine.h"

namespace {

// The pre-processing's frame-line detector: its two detectors' lines as plain records.
int PreprocessFinder(CRawImage* image, tagRECT region, std::vector<FrameLineSegment>& horizontal,
                     std::vector<FrameLineSegment>& vertical) {
    libRURuzuKernal::CFrameLine finder;
    const int result = finder.DetectFrame(image, region);
    auto copy = [](const libRURuzuKernal::CDirLine& detector, std::vector<FrameLineSegment>& out) {
        // The reported count is held between 0 and the vector's size: a negative count copies
        // nothing, and a count of 12 over 10 stored lines copies 10.
        const size_t count = std::min(static_cast<size_t>(std::max(detector.m_nLineCount, 0)), detector.m_pLines.size());
        for (size_t i = 0; i < count; ++i) {
            const libRURuzuKernal::FormLineStruct& line = detector.m_pLines[i];
            FrameLineSegment segment;
            segment.x1 = line.x1;
            segment.y1 = line.y1;
            segment.x2 = line.x2;
            segment.y2 = line.y2;
            segment.angle = line.dAngle;
            out.push_back(segment);
        }
    };
    copy(finder.m_HorDetector, horizontal);
    copy(finder.m_VerDetector, vertical);
    return result;
}

FrameLineFinderFn& Finder() {
    static FrameLineFinderFn finder = &PreprocessFinder;
    return finder;
}

}  // namespace

// Null selects the default, so the pointer can be called without a test.
void SetFrameLineFinder(FrameLineFinderFn finder) { Finder() = finder != nullptr ? finder : &PreprocessFinder; }

void ResetFrameLineFinder() { Finder() = &PreprocessFinder; }

int DetectFrameLines(CRawImage* image, tagRECT region, std::vector<FrameLineSegment>& horizontal,
                     std::vector<FrameLineSegment>& vertical) {
    horizontal.clear();
    vertical.clear();
    return Finder()(image, region, horizontal, vertical);
}
