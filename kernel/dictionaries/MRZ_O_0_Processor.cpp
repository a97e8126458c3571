// CMRZ_O_0_Processor: features and decision; see MRZ_O_0_Processor.h.
#include "kernel/dictionaries/MRZ_O_0_Processor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/text/CommanfuncRURuzu.h"

namespace libRURuzuKernal {

namespace {

constexpr int W = CMRZ_O_0_Processor::kWidth;
constexpr int H = CMRZ_O_0_Processor::kHeight;
constexpr int kPlanes = 8;
constexpr size_t kMaxPathBytes = 1024;

using Planes = std::vector<uint32_t>;  // kPlanes x H x W
// Planes lie one after another, each stored row by row, so plane 1 starts at 42 * 33 = 1386. The
// per-plane sums in ComputeFeatures walk the same layout with a flat index.
inline uint32_t& PlaneAt(Planes& planes, int plane, int r, int c) { return planes[(plane * H + r) * W + c]; }

bool IsGrey(const CRawImage& image) { return !image.IsEmpty() && image.m_nBitCount == 8; }

// Direction planes of the Scharr gradients of the smoothed 33 x 42 image.
Planes GradientPlanes(const CRawImage& image) {
    Planes planes(static_cast<size_t>(kPlanes) * H * W, 0);
    auto P = [&image](int r, int c) { return static_cast<int>(image.m_ppRows[r][c]); };
    // The outermost pixels are left out because their 3 x 3 neighbourhood would reach outside the
    // image; their entries keep the initial zero in every plane.
    for (int r = 1; r <= H - 2; ++r) {
        for (int c = 1; c <= W - 2; ++c) {
            const int gx = 3 * (P(r - 1, c + 1) - P(r - 1, c - 1)) + 10 * (P(r, c + 1) - P(r, c - 1)) +
                           3 * (P(r + 1, c + 1) - P(r + 1, c - 1));
            const int gy = 3 * (P(r + 1, c - 1) - P(r - 1, c - 1)) + 10 * (P(r + 1, c) - P(r - 1, c)) +
                           3 * (P(r + 1, c + 1) - P(r - 1, c + 1));
            // A response under 16 counts as no gradient along that axis. Since 16 is also the
            // divisor below (the kernel's weights 3 + 10 + 3), an axis that passes has ex or ey of
            // at least 1 in size, so the division inside atan never meets a zero.
            const bool flatX = std::abs(gx) < 16;
            const bool flatY = std::abs(gy) < 16;
            if (flatX && flatY) continue;
            const int ex = gx / 16;
            const int ey = gy / 16;
            const float g = std::sqrt(static_cast<float>(ex * ex + ey * ey));
            if (flatX) {
                PlaneAt(planes, gy >= 16 ? 2 : 6, r, c) = static_cast<uint32_t>(static_cast<int>(g));
            } else if (flatY) {
                // A leftward gradient shares plane 2 with the downward one.
                PlaneAt(planes, gx >= 16 ? 0 : 2, r, c) = static_cast<uint32_t>(static_cast<int>(g));
            } else {
                // atan covers only the right half circle: leftward gradients are turned by half a
                // circle, and those to the right with a negative gy by a full one, so a is
                // positive and s is a valid plane number.
                double a = std::atan(static_cast<double>(ey) / ex);
                if (gx <= -16) a += 3.14159;
                else if (gy <= -16) a += 6.28318;
                const int s = static_cast<int>(a / 0.7853975);
                // The angle past direction s is stretched from an eighth of a circle to a quarter,
                // so cos and sin share g between the two neighbouring planes. With gx = 160 and gy
                // = 64, ex = 10, ey = 4, g = 10.77 and b = 0.761, and planes 0 and 1 each get 7
                // after truncation. The constant stays just under half of pi, which keeps the
                // cosine from going negative before the unsigned cast.
                const double b = (a - s * 0.7853975) * 1.570795 / 0.7853975;
                PlaneAt(planes, s % 8, r, c) = static_cast<uint32_t>(std::cos(b) * g);
                PlaneAt(planes, (s + 1) % 8, r, c) = static_cast<uint32_t>(std::sin(b) * g);
            }
        }
    }
    return planes;
}

}  // namespace

void CMRZ_O_0_Processor::FreeModel() { m_pModel.reset(); }

int CMRZ_O_0_Processor::LoadModel(const wchar_t* path) {
    FreeModel();
    if (!path) return 0;
    const std::string utf8 = CCommanfuncRURuzu::ws2s(path);
    if (utf8.empty() || utf8.size() > kMaxPathBytes) return 0;
    auto model = std::make_unique<CLibsvmModel>();
    if (!model->Load(utf8)) return 0;
    // Handed over only after the load succeeded, so a failure leaves no model and the next Predict
    // tries the file again.
    m_pModel = std::move(model);
    return 1;
}

int CMRZ_O_0_Processor::Predict(CStdStr<wchar_t>& positions, CRecogInfo& info, CStdStr<wchar_t>& dataDir) {
    if (!m_pModel) {
        // The directory is joined as it stands, so it has to end in a path separator.
        const CStdStr<wchar_t> path = dataDir + L"IDCDF/O_0_model.dat";
        if (!LoadModel(path.c_str())) return 0;
    }
    ReClassifyOand0(positions, info, *m_pModel);
    return 1;
}

std::vector<int> CMRZ_O_0_Processor::ParsePositions(const CStdStr<wchar_t>& positions) {
    std::vector<int> indices;
    std::wstring token;
    for (size_t i = 0; i < positions.size(); ++i) {
        const wchar_t c = positions[i];
        if (c != L',') token += c;
        // A token ends at a comma or at the end of the text; a comma at the very end adds no
        // further token. "3,12" gives 3 and 12. A token that is empty or longer than two
        // characters repeats the index before it, or is dropped when there is none, so "3,,5"
        // gives 3, 3, 5.
        if (c != L',' && i + 1 != positions.size()) continue;
        if (token.size() == 2) indices.push_back((token[0] - L'0') * 10 + (token[1] - L'0'));
        else if (token.size() == 1) indices.push_back(token[0] - L'0');
        else if (!indices.empty()) indices.push_back(indices.back());
        token.clear();
    }
    return indices;
}

int CMRZ_O_0_Processor::ReClassifyOand0(CStdStr<wchar_t>& positions, CRecogInfo& info, const CLibsvmModel& model) {
    if (positions.empty()) return 0;
    const std::vector<tagRECT>& rects = info.locateInfo.vecRect;
    CRawImage& work = info.imgWork2;
    for (int i : ParsePositions(positions)) {
        // Results and boxes are matched by index, so an index must exist in both lists; others are
        // passed over.
        if (i < 0 || static_cast<size_t>(i) >= info.vecResult.size() || static_cast<size_t>(i) >= rects.size()) continue;
        _OCR_RESULT& result = info.vecResult[i];
        if (result.wCandidate[0] != L'O' && result.wCandidate[0] != L'0') continue;
        const tagRECT rc = rects[i];
        // The cap affects only the aspect feature; the crop is cut from the full box.
        const int w = static_cast<int>(std::min<int64_t>(rc.right - rc.left, 255));
        const int h = static_cast<int>(std::min<int64_t>(rc.bottom - rc.top, 255));
        CRawImage crop;
        if (!IsGrey(work) || work.Crop(&crop, rc) != 1) continue;
        std::vector<double> features;
        if (!ComputeFeatures(crop, w, h, features)) continue;
        const uint16_t decided = static_cast<int>(model.Predict(features)) != 0 ? L'O' : L'0';
        // When the decided character was the second candidate, the former first one takes its
        // place, so the two swap and neither is lost. Only the codes are written, nothing else of
        // the entry.
        if (result.wCandidate[1] == decided) result.wCandidate[1] = result.wCandidate[0];
        result.wCandidate[0] = decided;
    }
    return 1;
}

void CMRZ_O_0_Processor::resizeGrayImage(const CRawImage& src, CRawImage& dst) {
    if (!IsGrey(src) || !IsGrey(dst)) return;
    const int sw = src.m_nWidth, sh = src.m_nHeight;
    const int dw = dst.m_nWidth, dh = dst.m_nHeight;
    struct Tap {
        int i;
        int w0;
        int w1;
    };
    // Each target pixel blends two neighbouring source pixels, with weights in units of 1/2048.
    // Enlarging 11 columns to 33 puts target column 2 at source position 0.333, giving weights
    // 1365 and 682. Rows and columns both carry this scale, hence the division by 2048 * 2048 =
    // 2^22.
    auto taps = [](int count, double scale) {
        std::vector<Tap> out(count);
        for (int k = 0; k < count; ++k) {
            const float f = static_cast<float>((k + 0.5) * scale - 0.5);
            const int i = static_cast<int>(f);
            const float frac = f - i;
            out[k] = {i, static_cast<int>((1 - frac) * 2048), static_cast<int>(frac * 2048)};
        }
        return out;
    };
    const std::vector<Tap> xs = taps(dw, static_cast<double>(sw) / dw);
    const std::vector<Tap> ys = taps(dh, static_cast<double>(sh) / dh);
    for (int y = 0; y < dh; ++y) {
        const Tap ty = ys[y];
        if (ty.i >= sh) continue;
        // The last row, and below the last column, serves as its own neighbour, so no read passes
        // the edge.
        const int y1 = std::min(ty.i + 1, sh - 1);
        const unsigned char* row0 = src.m_ppRows[ty.i];
        const unsigned char* row1 = src.m_ppRows[y1];
        for (int x = 0; x < dw; ++x) {
            const Tap tx = xs[x];
            if (tx.i >= sw) continue;
            const int x1 = std::min(tx.i + 1, sw - 1);
            const int64_t top = static_cast<int64_t>(tx.w0) * row0[tx.i] + static_cast<int64_t>(tx.w1) * row0[x1];
            const int64_t bottom = static_cast<int64_t>(tx.w0) * row1[tx.i] + static_cast<int64_t>(tx.w1) * row1[x1];
            const int64_t v = (ty.w1 * bottom + ty.w0 * top) / (int64_t{1} << 22);
            // Enlarging gives the first row and column a negative weight; keep the value a grey level.
            dst.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp<int64_t>(v, 0, 255));
        }
    }
}

void CMRZ_O_0_Processor::smoothGrayImage(const CRawImage& src, CRawImage& dst) {
    if (!IsGrey(src)) return;
    dst.Copy(&src);
    if (!IsGrey(dst)) return;
    const int w = src.m_nWidth, h = src.m_nHeight;
    auto at = [&src, w, h](int y, int x) {
        return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : static_cast<int>(src.m_ppRows[y][x]);
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Each pixel takes the strongest of four 1-2-1 averages, along the column, the row and
            // both diagonals, so a thin stroke keeps its grey along its own direction. Outside
            // pixels count as 0: in a flat image of 200 the corners drop to 600 / 4 = 150. Reading
            // src while writing dst requires two separate images.
            const int c2 = 2 * at(y, x);
            const int m = std::max({c2 + at(y - 1, x) + at(y + 1, x), c2 + at(y, x - 1) + at(y, x + 1),
                                    c2 + at(y - 1, x - 1) + at(y + 1, x + 1), c2 + at(y - 1, x + 1) + at(y + 1, x - 1)});
            dst.m_ppRows[y][x] = static_cast<unsigned char>(m >> 2);
        }
    }
}

bool CMRZ_O_0_Processor::ComputeFeatures(const CRawImage& crop, int width, int height, std::vector<double>& features) {
    features.clear();
    if (!IsGrey(crop) || width <= 0 || height <= 0) return false;
    CRawImage sized;
    if (sized.Init(W, H, 8, 300) != 1) return false;
    resizeGrayImage(crop, sized);
    CRawImage smooth;
    smoothGrayImage(sized, smooth);
    if (!IsGrey(smooth)) return false;

    Planes planes = GradientPlanes(smooth);
    // The model sees features by position, so their order and scaling must stay as they are: 8 * 9
    // block sums, 1 aspect, 8 plane sums and 16 rings make 97.
    features.reserve(kFeatureCount);
    for (int p = 0; p < kPlanes; ++p) {
        for (int b = 0; b < 9; ++b) {
            // Nine blocks of 11 x 14 tile the image exactly; block 5 starts at column 22, row 14.
            const int c0 = 11 * (b % 3), r0 = 14 * (b / 3);
            double sum = 0;
            for (int r = r0; r < r0 + 14; ++r) {
                for (int c = c0; c < c0 + 11; ++c) sum += PlaneAt(planes, p, r, c);
            }
            features.push_back(sum / 1540);
        }
    }
    // Scaling to a fixed size loses the box's proportions, so they are added here; a box of 20 x
    // 30 gives 0.667.
    features.push_back(static_cast<double>(std::min(width, 255)) / std::min(height, 255));
    for (int p = 0; p < kPlanes; ++p) {
        double sum = 0;
        for (int k = 0; k < H * W; ++k) sum += planes[p * H * W + k];
        features.push_back(sum / 10000);
    }
    auto P = [&smooth](int r, int c) { return static_cast<double>(smooth.m_ppRows[r][c]); };
    for (int m = 0; m < 16; ++m) {
        // Each side of ring m stops one pixel short of the corner that the next side takes, so no
        // corner is counted twice.
        double sum = 0;
        for (int c = m; c <= 31 - m; ++c) sum += P(m, c);
        for (int c = m + 1; c <= 32 - m; ++c) sum += P(41 - m, c);
        for (int r = m + 1; r <= 41 - m; ++r) sum += P(r, m);
        for (int r = m; r <= 40 - m; ++r) sum += P(r, 32 - m);
        features.push_back(sum / (142 - 8 * m) / 1000);
    }
    return true;
}

}  // namespace libRURuzuKernal
