#include "imagelib/clean/FillBin2BlockColor.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "imagelib/components/BinaryRow.h"
#include "imagelib/components/ConnectAnalyzer.h"

bool CFillBin2BlockColor::HasPixels() const {
    return m_pSource && !m_pSource->IsEmpty() && m_pSource->m_nBitCount == 1 && m_pSource->m_nWidth > 0 &&
           m_pSource->m_nHeight > 0;
}

int CFillBin2BlockColor::GetBincolor(int x, int y, int* out) const {
    if (!HasPixels()) return 0;
    bool black = false;
    if (!m_pSource->GetBincolor(x, y, &black)) return 0;
    if (out) *out = black ? 1 : 0;
    return 1;
}

int CFillBin2BlockColor::SetBin2LineColor(int row, int from, int to, int colour) {
    // The component analyser paints spans under the same clamping.
    CConnectAnalyzer painter(m_pSource);
    return painter.SetBin2LineColor(row, from, to, colour);
}

int CFillBin2BlockColor::Setpointcolor(int row, int x, int colour) {
    if (!HasPixels() || row < 0 || row >= m_pSource->m_nHeight || x < 0 || x >= m_pSource->m_nWidth) return 0;
    return m_pSource->Setpointcolor(row, x, colour != 0);
}

int CFillBin2BlockColor::FillBin2BlockColor(tagPOINT seed, int colour, int eight) {
    if (!HasPixels()) return 0;
    const int width = m_pSource->m_nWidth, height = m_pSource->m_nHeight;
    if (seed.x < 0 || seed.y < 0 || seed.x >= width || seed.y >= height) return 0;
    unsigned char** rows = m_pSource->m_ppRows;
    const bool target = binrow::IsBlack(rows[seed.y], static_cast<int>(seed.x));  // the value replaced
    if (target == (colour != 0)) return 0;
    const bool paint = !target;

    std::vector<std::pair<int, int>> stack;
    stack.emplace_back(static_cast<int>(seed.x), static_cast<int>(seed.y));
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        unsigned char* row = rows[y];
        if (binrow::IsBlack(row, x) != target) continue;  // pushed twice: painted by the first visit
        int first = x;
        while (first > 0 && binrow::IsBlack(row, first - 1) == target) --first;
        int end = x + 1;
        while (end < width && binrow::IsBlack(row, end) == target) ++end;
        binrow::PaintSpan(row, first, end, paint);
        // Neighbours of the run: its own columns, and one more on each side when 8-connected.
        const int lo = eight ? std::max(first - 1, 0) : first;
        const int hi = eight ? std::min(end, width - 1) : end - 1;
        for (const int ny : {y - 1, y + 1}) {
            if (ny < 0 || ny >= height) continue;
            const unsigned char* next = rows[ny];
            for (int c = lo; c <= hi;) {
                if (binrow::IsBlack(next, c) != target) {
                    ++c;
                    continue;
                }
                int last = c;
                while (last < hi && binrow::IsBlack(next, last + 1) == target) ++last;
                stack.emplace_back(last, ny);
                c = last + 2;
            }
        }
    }
    return 1;
}
