// Telea's fast-marching inpainting: the narrow-band queue, the matrix helpers and the marches.
//
// Work matrices carry a one-pixel frame: image pixel (y, x) is matrix element (y + 1, x + 1).
// Flags: 0 known, 1 band (queued), 2 inside (to be filled), 3 reached by the outward march.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/preprocess/lines/Inpaint.h"

namespace libRURuzuKernal {

namespace {

// The marches test flags only against kInside, so a queued element serves as a source for its
// neighbours just as a known one does. The starting band is still flagged 0 in the matrix the
// filling march uses; kBand is set when a march itself queues an element, and kChanged lasts only
// until calcFMM has negated the outer times.
constexpr unsigned char kKnown = 0;
constexpr unsigned char kBand = 1;
constexpr unsigned char kInside = 2;
constexpr unsigned char kChanged = 3;

}  // namespace

// ---- the queue ----

bool CPriorityQueueFloat_::Init(const CImgDataRURuzu<unsigned char>& m) {
    // Capacity is a limit on the elements queued at one time, not on all pushes, since Pop frees a
    // place. Counting first means the pool is sized once; an empty matrix leaves a queue on which
    // both Push and Pop fail.
    int count = 0;
    for (int i = 0; i < m.m_nSize; ++i) count += m.m_pData[i] != 0;
    m_pNodes.clear();
    m_nCapacity = count;
    m_nIn = 0;
    m_nPushed = 0;
    if (count == 0) return false;
    m_pNodes.resize(size_t(count));
    return true;
}

bool CPriorityQueueFloat_::Push(int row, int column, float key) {
    if (m_nIn >= m_nCapacity) return false;
    Node node;
    // The arrival number is taken only after the capacity test, and Before uses it to break ties
    // between equal keys. A plain heap gives no order among equals, so without it the fill order,
    // and with it the repainted grey values, would depend on the heap's layout.
    node.key = key, node.row = row, node.column = column, node.order = m_nPushed++;
    int i = m_nIn++;
    // Parents that should leave later are moved down until the new node's place is found, and the
    // node is written once at the end. An element pushed into slot 5 is compared with slot 2, then
    // with slot 0.
    while (i > 0) {
        const int parent = (i - 1) / 2;
        if (!Before(node, m_pNodes[size_t(parent)])) break;
        m_pNodes[size_t(i)] = m_pNodes[size_t(parent)];
        i = parent;
    }
    m_pNodes[size_t(i)] = node;
    return true;
}

bool CPriorityQueueFloat_::Pop(int* row, int* column) {
    if (m_nIn == 0) return false;
    if (row) *row = m_pNodes[0].row;
    if (column) *column = m_pNodes[0].column;
    // The root's coordinates are already copied out, so its place can be refilled: the last node
    // is taken off the end and sinks from the top, the earlier of the two children moving up at
    // each step.
    const Node last = m_pNodes[size_t(--m_nIn)];
    int i = 0;
    for (;;) {
        int child = 2 * i + 1;
        if (child >= m_nIn) break;
        if (child + 1 < m_nIn && Before(m_pNodes[size_t(child + 1)], m_pNodes[size_t(child)])) ++child;
        if (!Before(m_pNodes[size_t(child)], last)) break;
        m_pNodes[size_t(i)] = m_pNodes[size_t(child)];
        i = child;
    }
    // When the popped element was the only one, nothing is left to put back and the heap is simply
    // empty.
    if (m_nIn > 0) m_pNodes[size_t(i)] = last;
    return true;
}

// Elements pushed before a failure stay queued. All keys are 0, so they are popped in the
// row-by-row order of this scan.
bool CPriorityQueueFloat_::Add(const CImgDataRURuzu<unsigned char>& m) {
    for (int y = 0; y < m.m_nHeight; ++y)
        for (int x = 0; x < m.m_nWidth; ++x)
            if (m(y, x) != 0 && !Push(y, x, 0.0f)) return false;
    return true;
}

// ---- matrix helpers ----

void CInpaint_::setBorder1Uchar(ByteMat& m, unsigned char value) {
    if (m.m_nSize == 0) return;
    for (int x = 0; x < m.m_nWidth; ++x) m(0, x) = m(m.m_nHeight - 1, x) = value;
    for (int y = 0; y < m.m_nHeight; ++y) m(y, 0) = m(y, m.m_nWidth - 1) = value;
}

void CInpaint_::copyMaskBorder1Uchar(const ByteMat& src, ByteMat& dst) {
    // Only non-zero mask elements are written, shifted by one for the frame; dst must therefore be
    // zeroed beforehand, as Create leaves it. Any non-zero mask value becomes kInside.
    for (int y = 0; y < src.m_nHeight && y + 1 < dst.m_nHeight; ++y)
        for (int x = 0; x < src.m_nWidth && x + 1 < dst.m_nWidth; ++x)
            if (src(y, x) != 0) dst(y + 1, x + 1) = kInside;
}

bool CInpaint_::setStructuringElement(IntMat& element, int anchorX, int anchorY, int shape) {
    if (shape == 2) {
        std::fill(element.m_pData, element.m_pData + element.m_nSize, 1);
        return true;
    }
    if (shape == 1) {
        for (int y = 0; y < element.m_nHeight; ++y)
            for (int x = 0; x < element.m_nWidth; ++x) element(y, x) = (y == anchorY || x == anchorX) ? 1 : 0;
        return true;
    }
    return false;
}

// The window starts at (y, x) and its result is stored at the anchor: with a 3 x 3 element and
// anchor (1, 1), dst(5, 7) looks at rows 4 to 6 and columns 6 to 8. Rows above anchor.y and
// columns left of anchor.x are not written, so dst has to be zeroed first. Windows are clipped at
// the bottom and right edges.
bool CInpaint_::dilate(const ByteMat& src, ByteMat& dst, const IntMat& element, tagPOINT anchor) {
    if (src.m_nSize == 0 || dst.m_nSize == 0 || element.m_nSize == 0) return false;
    for (int y = 0; y < src.m_nHeight; ++y) {
        const int64_t oy = y + anchor.y;
        if (oy >= dst.m_nHeight) break;
        for (int x = 0; x < src.m_nWidth; ++x) {
            const int64_t ox = x + anchor.x;
            if (ox >= dst.m_nWidth) break;
            unsigned char value = 0;
            // The break below leaves only the column loop; the test of value in this condition is
            // what ends the row loop after a hit.
            for (int ey = 0; ey < element.m_nHeight && !value && y + ey < src.m_nHeight; ++ey)
                for (int ex = 0; ex < element.m_nWidth && x + ex < src.m_nWidth; ++ex)
                    if (element(ey, ex) && src(y + ey, x + ex)) {
                        value = src(y + ey, x + ex);
                        break;
                    }
            dst(int(oy), int(ox)) = value;
        }
    }
    return true;
}

// The same result as dilate with an all-ones square element of side 2 r + 1 and anchor (r, r),
// for a source whose non-zero elements all hold one value: a running count over rows, then over
// columns, instead of visiting every element of every window.
void CInpaint_::DilateSquare(const ByteMat& src, ByteMat& dst, int r) {
    const int W = src.m_nWidth, H = src.m_nHeight, side = 2 * r + 1;
    unsigned char value = 0;
    for (int i = 0; i < src.m_nSize && !value; ++i) value = src.m_pData[i];
    // rowsAny(y, x): some non-zero in rows y .. y + side - 1 (clipped) of column x.
    std::vector<int> columnCount(size_t(W), 0), rowsAny(size_t(W) * size_t(H), 0);
    // Going upwards, each column count gains row y and loses the row that has left the window.
    // With side 5, the step to y = 9 adds row 9 and drops row 14, leaving rows 9 to 13.
    for (int y = H - 1; y >= 0; --y) {
        for (int x = 0; x < W; ++x) {
            columnCount[size_t(x)] += src(y, x) != 0;
            if (y + side < H) columnCount[size_t(x)] -= src(y + side, x) != 0;
            rowsAny[size_t(y) * size_t(W) + size_t(x)] = columnCount[size_t(x)] > 0;
        }
    }
    // The same running count, now over columns of rowsAny, from right to left. As in dilate, the
    // first r rows and columns of dst are left as they were.
    for (int y = 0; y + r < dst.m_nHeight && y < H; ++y) {
        const int* any = rowsAny.data() + size_t(y) * size_t(W);
        int count = 0;
        for (int x = W - 1; x >= 0; --x) {
            count += any[x];
            if (x + side < W) count -= any[x + side];
            if (x + r < dst.m_nWidth) dst(y + r, x + r) = count > 0 ? value : 0;
        }
    }
}

bool CInpaint_::subMat(const ByteMat& a, const ByteMat& b, ByteMat& out) {
    if (a.m_nWidth != b.m_nWidth || a.m_nHeight != b.m_nHeight || a.m_nWidth != out.m_nWidth ||
        a.m_nHeight != out.m_nHeight)
        return false;
    // The difference stops at 0 instead of wrapping around. Each element depends only on its own
    // position, so out may be the same matrix as a or b, which process relies on.
    for (int i = 0; i < a.m_nSize; ++i) out.m_pData[i] = a.m_pData[i] > b.m_pData[i] ? a.m_pData[i] - b.m_pData[i] : 0;
    return true;
}

bool CInpaint_::transRawimageToImgData(const CRawImage& image, ByteMat& m) {
    if (image.IsEmpty() || image.m_nBitCount != 8) return false;
    if (!m.Create(image.m_nWidth, image.m_nHeight)) return false;
    for (int y = 0; y < image.m_nHeight; ++y) std::memcpy(m.m_ppRows[y], image.m_ppRows[y], size_t(image.m_nWidth));
    return true;
}

// ---- the marches ----

float CInpaint_::fastMarching_solve(int r1, int c1, int r2, int c2, const ByteMat& flags, const FloatMat& T) {
    const double a = T(r1, c1), b = T(r2, c2);
    const bool inA = flags(r1, c1) == kInside, inB = flags(r2, c2) == kInside;
    double result;
    // With both neighbours usable this solves (t - a)^2 + (t - b)^2 = 1 for the later arrival time
    // t. For a = b = 0 that gives sqrt(2) / 2, about 0.707. For a = 0, b = 3 the front comes from
    // a alone, giving 1; switching at a difference of 1 also keeps the root's argument positive.
    if (!inA && !inB) {
        const double d = a - b;
        result = std::fabs(d) >= 1.0 ? 1.0 + std::min(a, b) : (a + b + std::sqrt(2.0 - d * d)) * 0.5;
    } else if (!inB) {
        result = 1.0 + b;
    } else if (!inA) {
        result = 1.0 + a;
    } else {
        result = 1.0 + std::min(a, b);
    }
    return float(result);
}

float CInpaint_::ArrivalTime(int r, int c, const ByteMat& flags, const FloatMat& T) {
    // Each call pairs one vertical with one horizontal neighbour, and the earliest of the four
    // quadrants wins. All four neighbours are read, so (r, c) must not lie on the matrix's outer
    // edge.
    return std::min(std::min(fastMarching_solve(r - 1, c, r, c - 1, flags, T),
                             fastMarching_solve(r + 1, c, r, c - 1, flags, T)),
                    std::min(fastMarching_solve(r - 1, c, r, c + 1, flags, T),
                             fastMarching_solve(r + 1, c, r, c + 1, flags, T)));
}

bool CInpaint_::calcFMM(ByteMat& flags, FloatMat& T, CPriorityQueueFloat_& queue, bool negate) {
    int i = 0, j = 0;
    bool popped = false;
    // The loop ends only when Pop fails, so the function returns false after a complete march;
    // process does not use the result.
    while ((popped = queue.Pop(&i, &j))) {
        flags(i, j) = negate ? kChanged : kKnown;
        const int nb[4][2] = {{i - 1, j}, {i, j - 1}, {i + 1, j}, {i, j + 1}};
        for (const auto& p : nb) {
            const int k = p[0], l = p[1];
            if (k <= 0 || l <= 0 || k >= flags.m_nHeight - 1 || l >= flags.m_nWidth - 1) continue;
            if (flags(k, l) != kInside) continue;
            T(k, l) = ArrivalTime(k, l, flags, T);
            // Leaving kInside before the push ensures that no element is queued twice, even when
            // several of its neighbours are popped later.
            flags(k, l) = kBand;
            queue.Push(k, l, T(k, l));
        }
    }
    // The sign is turned only after the march, because the arrival times must grow while they
    // serve as keys. Afterwards T falls below zero outside the hole and rises inside it, so
    // differences of T are meaningful across the rim.
    if (negate)
        for (int y = 0; y < flags.m_nHeight; ++y)
            for (int x = 0; x < flags.m_nWidth; ++x)
                if (flags(y, x) == kChanged) {
                    flags(y, x) = kKnown;
                    T(y, x) = -T(y, x);
                }
    return popped;
}

bool CInpaint_::teleaInpaintFMM(ByteMat& flags, FloatMat& T, ByteMat& dst, int radius, CPriorityQueueFloat_& queue) {
    const int rows = flags.m_nHeight, cols = flags.m_nWidth;
    int i = 0, j = 0;
    bool popped = false;
    while ((popped = queue.Pop(&i, &j))) {
        flags(i, j) = kKnown;
        const int nb[4][2] = {{i - 1, j}, {i, j - 1}, {i + 1, j}, {i, j + 1}};
        for (const auto& p : nb) {
            const int k = p[0], l = p[1];
            // Frame elements are never inside, so k + 1 and l + 1 stay in the matrix.
            if (k <= 1 || l <= 1 || k >= rows - 1 || l >= cols - 1) continue;
            if (flags(k, l) != kInside) continue;
            T(k, l) = ArrivalTime(k, l, flags, T);
            const float tk = T(k, l);
            float gx, gy;
            {
                const bool left = flags(k, l - 1) == kInside, right = flags(k, l + 1) == kInside;
                // The gradient of T uses only neighbours that already have a time: a central
                // difference with both, a one-sided one with a single neighbour, and 0 with none.
                gx = !left && !right ? (T(k, l + 1) - T(k, l - 1)) * 0.5f
                     : left && !right ? T(k, l + 1) - tk
                     : !left && right ? tk - T(k, l - 1)
                                      : 0.0f;
                const bool up = flags(k - 1, l) == kInside, down = flags(k + 1, l) == kInside;
                gy = !up && !down ? (T(k + 1, l) - T(k - 1, l)) * 0.5f
                     : up && !down ? T(k + 1, l) - tk
                     : !up && down ? tk - T(k - 1, l)
                                   : 0.0f;
            }
            float Ia = 0, Jx = 0, Jy = 0, s = 1.0e-20f;
            for (int m = k - radius; m <= k + radius; ++m) {
                if (m <= 0 || m >= rows - 1) continue;
                // Matrix row m is image row m - 1, moved one row inwards at the edges so that mm -
                // 1 and mp + 1 stay inside dst. With 10 image rows, m = 1 gives mm = 1 and reads
                // row 0, while m = 10 gives mp = 8 and reads row 9. nm and np do the same for
                // columns.
                const int mm = m - 1 + (m == 1 ? 1 : 0), mp = m - 1 - (m == rows - 2 ? 1 : 0);
                for (int n = l - radius; n <= l + radius; ++n) {
                    if (n <= 0 || n >= cols - 1) continue;
                    // This also skips (k, l) itself, which must stay kInside until its value is
                    // stored; otherwise len2 below would be 0 and the weight would divide by it.
                    if (flags(m, n) == kInside) continue;
                    const int ry = k - m, rx = l - n;
                    if (ry * ry + rx * rx > radius * radius) continue;
                    const int nm = n - 1 + (n == 1 ? 1 : 0), np = n - 1 - (n == cols - 2 ? 1 : 0);
                    float dir = float(rx) * gx + float(ry) * gy;
                    // Samples lying across the gradient keep a tiny weight instead of none, so s
                    // still grows where the gradient is zero.
                    if (std::fabs(dir) <= 0.01f) dir = 0.000001f;
                    const float len2 = float(rx * rx + ry * ry);
                    // The weight favours samples along the gradient, near the pixel and at a
                    // similar T. For rx = 2, ry = 0, gx = 1 and a T difference of 1 it is 2 * 1/8
                    // * 1/2 = 0.125; at rx = 1 it would be 0.5.
                    const float w = std::fabs(dir * (1.0f / (len2 * std::sqrt(len2))) *
                                              (1.0f / (1.0f + std::fabs(T(m, n) - tk))));
                    float gIx, gIy;
                    {
                        const bool left = flags(m, n - 1) == kInside, right = flags(m, n + 1) == kInside;
                        gIx = !left && !right ? float(dst(mm, np + 1) - dst(mm, nm - 1)) * 2.0f
                              : left && !right ? float(dst(mm, np + 1) - dst(mm, nm))
                              : !left && right ? float(dst(mm, np) - dst(mm, nm - 1))
                                               : 0.0f;
                        const bool up = flags(m - 1, n) == kInside, down = flags(m + 1, n) == kInside;
                        gIy = !up && !down ? float(dst(mp + 1, nm) - dst(mm - 1, nm)) * 2.0f
                              : up && !down ? float(dst(mp + 1, nm) - dst(mm, nm))
                              : !up && down ? float(dst(mp, nm) - dst(mm - 1, nm))
                                            : 0.0f;
                    }
                    Ia += w * float(dst(mm, nm));
                    Jx -= w * gIx * float(rx);
                    Jy -= w * gIy * float(ry);
                    s += w;
                }
            }
            // The weighted mean of the samples is corrected by the direction of the summed
            // gradient, not its size: Jx = 3, Jy = 4 adds 7 / 5 = 1.4, and the term cannot exceed
            // about 1.41 either way. The tiny constant avoids 0 / 0 on flat surroundings.
            const float value = Ia / s + (Jx + Jy) / (std::sqrt(Jx * Jx + Jy * Jy) + 1.0e-20f) + 0.5f;
            const int v = int(double(value) + 0.5);
            // The new grey value is written before the flag changes, since from then on the pixel
            // is itself a sample for those deeper in the hole.
            dst(k - 1, l - 1) = (unsigned char)std::clamp(v, 0, 255);
            flags(k, l) = kBand;
            queue.Push(k, l, tk);
        }
    }
    return popped;
}

bool CInpaint_::process(ByteMat& src, ByteMat& mask, ByteMat& dst, int radius) {
    const int width = src.m_nWidth, height = src.m_nHeight;
    if (width <= 0 || height <= 0 || mask.m_nWidth != width || mask.m_nHeight != height || dst.m_nWidth != width ||
        dst.m_nHeight != height)
        return false;
    const int W = width + 2, H = height + 2;
    ByteMat flags, dilated, band, ring;
    FloatMat T;
    IntMat cross;
    if (!flags.Create(W, H) || !dilated.Create(W, H) || !band.Create(W, H) || !ring.Create(W, H) ||
        !T.Create(W, H) || !cross.Create(3, 3))
        return false;
    copyMaskBorder1Uchar(mask, flags);
    setStructuringElement(cross, 1, 1, 1);
    dilate(flags, dilated, cross, tagPOINT{1, 1});
    CPriorityQueueFloat_ queue;
    // The dilated mask holds the hole and its rim, and each of these elements is queued at most
    // once, so the pushes of the filling march cannot run out of room. A mask without set pixels
    // ends here, before dst is touched.
    if (!queue.Init(dilated)) return false;
    subMat(dilated, flags, band);
    // A hole at the bottom or right edge dilates into the frame, which has no image pixels behind
    // it; clearing it keeps the march from starting there.
    setBorder1Uchar(band, 0);
    if (!queue.Add(band)) return false;
    // Every element of T starts as the float whose four bytes are 0x40 (3.0039215).
    std::memset(T.m_pData, 0x40, sizeof(float) * size_t(T.m_nSize));
    // The band is time 0 for both marches. This has to follow the memset, which would overwrite
    // it.
    for (int i = 0; i < band.m_nSize; ++i)
        if (band.m_pData[i]) T.m_pData[i] = 0.0f;
    radius = std::clamp(radius, 1, 100);
    // The radius is clamped first because the outward march needs times just as far from the hole
    // as the filling march takes its samples.
    DilateSquare(flags, ring, radius);  // flags hold only 0 and 2
    // Both matrices hold only 0 and 2, so what remains is 2, that is kInside, and ring can serve
    // directly as the flag matrix of the outward march. flags itself stays unchanged for the
    // filling.
    subMat(ring, flags, ring);
    // The ring leaves out the elements within radius of the top and left edges; on an image no
    // larger than the radius it is empty, and the outward march is skipped rather than the
    // whole inpainting refused.
    CPriorityQueueFloat_ outer;
    if (outer.Init(ring)) {
        if (!outer.Add(band)) return false;
        // The band is taken out only after Init has counted the ring. Its elements are already
        // queued with time 0 and must not be reached again as kInside.
        subMat(ring, band, ring);
        setBorder1Uchar(ring, 0);
        calcFMM(ring, T, outer, true);
    }
    // This comes last because its weights compare the times inside the hole with the negated ones
    // the outward march left in T.
    teleaInpaintFMM(flags, T, dst, radius, queue);
    return true;
}

}  // namespace libRURuzuKernal
