// Text-line detection through the outside detector library (see DetectTextLineProcess.h).
#include "kernel/flow/DetectTextLineProcess.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/text/CommanfuncRURuzu.h"

bool CLocateLineByDBnet::bIsDllLoaded = false;

namespace {

// A detector coordinate truncated to an integer; the detector is outside code, so values that
// are not numbers or lie far outside any image are kept within bounds.
int64_t Truncate(float v) {
    // Comes before the clamp because a NaN has no order for min and max to work with. The clamp
    // then keeps the cast within int64_t, and the cast drops the fraction towards zero: 12.9 gives
    // 12, -3.7 gives -3.
    if (!std::isfinite(v)) return 0;
    const double limit = 1 << 30;
    return static_cast<int64_t>(std::max(-limit, std::min(limit, static_cast<double>(v))));
}

// A text line the adapter can use: four points of at least two coordinates each.
bool WellFormed(const std::vector<std::vector<float>>& line) {
    // PointOf and the corner code index without checking, so a line has to pass here first.
    return line.size() == 4 &&
           std::all_of(line.begin(), line.end(), [](const std::vector<float>& p) { return p.size() >= 2; });
}

tagPOINT PointOf(const std::vector<float>& p) {
    tagPOINT q;
    q.x = Truncate(p[0]);
    q.y = Truncate(p[1]);
    return q;
}

}  // namespace

CLocateLineByDBnet::~CLocateLineByDBnet() { FreeAllModel(); }

bool CLocateLineByDBnet::LoadDll(const CStdStr<wchar_t>& directory) {
    // The flag is shared by all adapters while the entry points belong to one object, so Bound()
    // must confirm that this adapter holds its own.
    if (bIsDllLoaded && Bound()) return true;
    m_strDir = directory;
    std::wstring path = directory;
    if (!path.empty() && path.back() != L'/' && path.back() != L'\\') path += L'/';
    path += L"libtextdetect.so";
    // Cleared before opening, so that a failed Open leaves Bound() false and no old entry point
    // can be called.
    InitDBnet = nullptr;
    DBDetect = nullptr;
    FreeDBnet = nullptr;
    if (!m_hLib.Open(CCommanfuncRURuzu::ws2s(path))) return false;
    if (m_hLib.Bind("InitDBnet", InitDBnet) && m_hLib.Bind("FreeDBnet", FreeDBnet) &&
        m_hLib.Bind("DBDetect", DBDetect)) {
        bIsDllLoaded = true;
        return true;
    }
    // Not all entry points: nothing of this library is used, and a later call opens it again.
    InitDBnet = nullptr;
    DBDetect = nullptr;
    FreeDBnet = nullptr;
    m_hLib.Close();
    return false;
}

bool CLocateLineByDBnet::CheckModelState(int nID, int nIndex) const {
    return std::any_of(m_vecModel.begin(), m_vecModel.end(),
                       [&](const ModelRecord& m) { return m.nID == nID && m.nIndex == nIndex && m.loaded; });
}

int CLocateLineByDBnet::InitOneModel(int nID, int nIndex, const CStdStr<wchar_t>& directory) {
    if (!LoadDll(directory)) return 1;
    if (CheckModelState(nID, nIndex)) return 0;
    const std::string folder = CCommanfuncRURuzu::ws2s(directory);
    // Only the lowest bit counts: an answer of 2 passes, 3 fails. A failed model is not recorded,
    // so the next call tries it again.
    if (InitDBnet(nID, nIndex, folder.c_str()) & 1) return 1;
    m_vecModel.push_back({nID, nIndex, true});
    return 0;
}

int CLocateLineByDBnet::RunDetector(const CRawImage& image, int nID, int nIndex, DBnetResult& result, int& pw) {
    if (!CheckModelState(nID, nIndex) || !Bound()) return 1;
    const int W = image.m_nWidth;
    const int H = image.m_nHeight;
    const int bpp = image.m_nBitCount;
    // An unusable image gives 2, the same answer as a failed detection; 1 is kept for a model or
    // library that is not ready.
    if (image.IsEmpty() || W <= 0 || H <= 0 || bpp <= 0) return 2;
    // Width rounded up to a multiple of 4: 101 becomes 104, and at 24 bits per pixel a packed row
    // takes 312 bytes.
    pw = (W + 3) / 4 * 4;
    const size_t row = static_cast<size_t>(pw) * static_cast<size_t>(bpp) / 8;
    // Bytes beyond what an image row holds are zero, never left over from the heap.
    std::vector<unsigned char> buffer(row * static_cast<size_t>(H), 0);
    // The shorter of the two rows limits the copy, so neither the source row nor the buffer row is
    // overrun. With 304 bytes in the image row and 312 in the packed one, the last 8 stay zero.
    const size_t copied = std::min(row, static_cast<size_t>(std::max(image.m_nRowBytes, 0)));
    for (int y = 0; y < H && copied > 0; ++y)
        std::memcpy(buffer.data() + static_cast<size_t>(y) * row, image.m_ppRows[y], copied);
    return DBDetect(nID, nIndex, buffer.data(), pw, H, bpp, result) == 0 ? 0 : 2;
}

int CLocateLineByDBnet::GetTextLine(const CRawImage& image, int nID, int nIndex,
                                    std::vector<std::vector<tagPOINT>>& out) {
    DBnetResult result;
    int pw = 0;
    const int r = RunDetector(image, nID, nIndex, result, pw);
    if (r != 0) return r;
    for (const std::vector<std::vector<float>>& line : result) {
        // A malformed line is dropped by itself; the other lines of the result are still used.
        if (!WellFormed(line)) continue;
        std::vector<tagPOINT> quad;
        for (const std::vector<float>& p : line) quad.push_back(PointOf(p));
        out.push_back(std::move(quad));
    }
    return 0;
}

int CLocateLineByDBnet::GetTextLine(const CRawImage& image, int nID, int nIndex, std::vector<tagRECT>& out) {
    DBnetResult result;
    int pw = 0;
    const int r = RunDetector(image, nID, nIndex, result, pw);
    if (r != 0) return r;
    const int64_t H = image.m_nHeight;
    for (const std::vector<std::vector<float>>& line : result) {
        if (!WellFormed(line)) continue;
        const tagPOINT tl = PointOf(line[0]), tr = PointOf(line[1]), br = PointOf(line[2]), bl = PointOf(line[3]);
        tagRECT rc;
        // Each side takes the outermost of its two corners, so a tilted line is fully enclosed.
        // Corners (10,5), (50,8), (49,20), (9,17) give left 9, top 5, right 50, bottom 20.
        rc.left = std::max<int64_t>(std::min(tl.x, bl.x), 0);
        rc.top = std::max<int64_t>(std::min(tl.y, tr.y), 0);
        rc.right = std::min<int64_t>(std::max(tr.x, br.x), pw);
        rc.bottom = std::min<int64_t>(std::max(br.y, bl.y), H);
        // Clipping can leave a line that lies outside the image with no width or height, or with
        // crossed sides; such a line is not reported.
        if (rc.left < rc.right && rc.top < rc.bottom) out.push_back(rc);
    }
    return 0;
}

int CLocateLineByDBnet::FreeOneModel(int nID, int nIndex) {
    auto it = std::find_if(m_vecModel.begin(), m_vecModel.end(),
                           [&](const ModelRecord& m) { return m.nID == nID && m.nIndex == nIndex && m.loaded; });
    if (it == m_vecModel.end()) return 1;
    if (FreeDBnet) FreeDBnet(nID, nIndex);
    // Forgetting the record makes CheckModelState false, so a later InitOneModel initialises the
    // model again.
    m_vecModel.erase(it);
    return 0;
}

int CLocateLineByDBnet::FreeAllModel() {
    if (FreeDBnet)
        for (const ModelRecord& m : m_vecModel)
            if (m.loaded) FreeDBnet(m.nID, m.nIndex);
    // The library closes only after the models are released, because FreeDBnet is code inside it.
    // The entry points are then cleared, as they would point into a closed library.
    m_hLib.Close();
    InitDBnet = nullptr;
    DBDetect = nullptr;
    FreeDBnet = nullptr;
    m_vecModel.clear();
    bIsDllLoaded = false;
    return 0;
}

namespace libRURuzuKernal {

template <class Out>
int CDetectTextLineProcess::Run(const std::vector<CDetectTextLine>& entries, const std::vector<CRawImagePlus>& images,
                                const CStdStr<wchar_t>& directory, Out& out) {
    // GetTextLine appends, so lines from an earlier run have to go first; this also leaves out
    // empty on the early returns.
    out.clear();
    if (entries.empty()) return -1;
    if (images.empty()) return -2;
    for (const CDetectTextLine& entry : entries) {
        if (entry.nDetectType != 1 || entry.vecDLKernalInfo.empty()) continue;
        const CRawImage* image = nullptr;
        for (const CRawImagePlus& plus : images)
            if (plus.m_nLightType != 2 && plus.m_nLightType != 4) {
                image = &plus.m_WorkImage;
                break;
            }
        const int id = entry.vecDLKernalInfo.front().nID;
        const int index = entry.vecDLKernalInfo.front().nIndex;
        // An entry whose model does not initialise is passed over for the next one. The first that
        // does, given a suitable image, ends the search with its own answer, even a failed
        // detection. When no entry gets that far, the result is 0 and out is empty.
        if (m_locateLineByDBnet.InitOneModel(id, index, directory) == 0 && image)
            return m_locateLineByDBnet.GetTextLine(*image, id, index, out);
    }
    return 0;
}

int CDetectTextLineProcess::Process(const std::vector<CDetectTextLine>& entries,
                                    const std::vector<CRawImagePlus>& images, const CStdStr<wchar_t>& directory,
                                    std::vector<std::vector<tagPOINT>>& out) {
    return Run(entries, images, directory, out);
}

int CDetectTextLineProcess::Process(const std::vector<CDetectTextLine>& entries,
                                    const std::vector<CRawImagePlus>& images, const CStdStr<wchar_t>& directory,
                                    std::vector<tagRECT>& out) {
    return Run(entries, images, directory, out);
}

}  // namespace libRURuzuKernal
