// Fixture makers for the suites of the image class's operations: one small picture per depth,
// YUY2 camera frames, and a guard of the process-wide perspective matrix.
#pragma once

#include <cstddef>
#include <functional>

#include "foundation/image/RawImage.h"
#include "imagelib/geometry/ProjectiveTransform.h"

namespace testsupport {

// Size of the OpsSample pictures.
constexpr int kOpsWidth = 48;
constexpr int kOpsHeight = 36;

// A kOpsWidth x kOpsHeight picture at 1, 8 or 24 bits: a few dark grey blocks and strokes on a
// light, uneven ground (at 1 bit the blocks and strokes are the black components: four of them);
// in colour the rule at the bottom right is red (33 pixels).
CRawImage OpsSample(int bitCount);

// A YUY2 frame (16 bits, type 2) whose pixel block byte i is byteAt(i).
CRawImage Yuy2Frame(int width, int height, const std::function<int(size_t)>& byteAt);

// Keeps the process-wide perspective matrix of the image class for a test: zeroes it on entry (the
// state before any setting) and puts the previous matrix back on exit.
class TransformerScope {
public:
    TransformerScope() : m_saved(CRawImage::m_transformer) { CRawImage::m_transformer = PerspectiveTransform(); }
    ~TransformerScope() { CRawImage::m_transformer = m_saved; }
    TransformerScope(const TransformerScope&) = delete;
    TransformerScope& operator=(const TransformerScope&) = delete;

private:
    PerspectiveTransform m_saved;
};

}  // namespace testsupport
