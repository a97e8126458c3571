#include "foundation/image/Dib.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include <sys/mman.h>

#include "foundation/image/PixelBlocks.h"
#include "foundation/image/codecs/CodecMessages.h"
#include "foundation/text/CommanfuncRURuzu.h"

namespace {
// Larger images than this are refused by Init: 1 GiB of pixels is far past any camera frame.
constexpr size_t kMaxBlockBytes = size_t(1) << 30;

// A block of at least kKeptBlockBytes is kept when freed for a next block it fits (Take): the
// first touch of a fresh block costs a page fault per page (with 4 KiB pages nine thousand for a
// 12-megapixel frame, on a virtual machine hundreds of milliseconds) and the kernel's clearing of
// every page, while a reading copies its frame several times over and crops, turns and binarises
// regions of it; the C library gives blocks of this size back to the system when freed, so every
// such crop would be fresh memory again.  Half a megabyte takes in the crops of a frame's regions
// (a border search's card in a frame reduced to 2592 pixels: 2.8 MB), not a character's.  A block
// of a large page or more is laid on large pages, a smaller one on pages of 4 KiB.
constexpr size_t kPage = size_t(4) << 10;
constexpr size_t kLargePage = size_t(2) << 20;
constexpr size_t kKeptBlockBytes = size_t(512) << 10;
// The freed blocks kept: about four 12-megapixel colour frames.
constexpr size_t kKeptBytes = size_t(160) << 20;
// A kept block serves a request of at least this share of its size.
constexpr size_t kMaxSlack = 4;

// The bytes of the pixel blocks images hold (as made, AllocateBlock's *allocated).
std::atomic<size_t> bytesInUse{0};

// Set once the kept blocks are gone at the program's exit: an image released after that (one made
// before the first large block was kept) frees its block itself.  Trivially destructible, so it
// stays readable to the end.
std::atomic<bool> freedBlocksGone{false};

// Freed large blocks for reuse, the most recently freed last; at the program's exit (or the
// library's unloading) the kept blocks are freed.
class FreedBlocks {
public:
    // Null once the kept blocks are gone.
    static FreedBlocks* Shared() {
        if (freedBlocksGone.load()) return nullptr;
        static FreedBlocks shared;
        return freedBlocksGone.load() ? nullptr : &shared;
    }
    FreedBlocks() { m_blocks.reserve(kKeptBytes / kKeptBlockBytes + 1); }
    ~FreedBlocks() {
        Release();
        freedBlocksGone = true;
    }
    // The kept block that fits `bytes` best: the smallest of at least `bytes` and at most
    // kMaxSlack times as large (a reading at a resolution fitted to its document makes blocks of
    // other sizes than its frame's, every image its own), the most recently freed among equals;
    // *size is its size.
    void* Take(size_t bytes, size_t* size) {
        std::lock_guard<std::mutex> lock(m_mutex);
        size_t best = m_blocks.size();
        for (size_t i = m_blocks.size(); i-- > 0;) {
            const size_t kept = m_blocks[i].second;
            if (kept < bytes || kept / kMaxSlack > bytes) continue;
            if (best == m_blocks.size() || kept < m_blocks[best].second) best = i;
        }
        if (best == m_blocks.size()) return nullptr;
        void* block = m_blocks[best].first;
        *size = m_blocks[best].second;
        m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(best));
        m_kept -= *size;
        return block;
    }
    // Never throws: the list has room for every block the limit allows.
    void Keep(void* block, size_t bytes) noexcept {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (bytes > kKeptBytes) {
            std::free(block);
            return;
        }
        while (m_kept + bytes > kKeptBytes) {
            std::free(m_blocks.front().first);
            m_kept -= m_blocks.front().second;
            m_blocks.erase(m_blocks.begin());
        }
        m_blocks.emplace_back(block, bytes);
        m_kept += bytes;
    }

    void Release() noexcept {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& block : m_blocks) std::free(block.first);
        m_blocks.clear();
        m_kept = 0;
    }

    size_t Kept() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_kept;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<void*, size_t>> m_blocks;
    size_t m_kept = 0;
};

// A pixel block of `bytes` (zeroed when `clear`); *allocated is the size the block was made
// with, which its release hands back.
unsigned char* AllocateBlock(size_t bytes, bool clear, size_t* allocated) {
    *allocated = bytes;
    if (bytes < kKeptBlockBytes) {
        void* block = clear ? std::calloc(bytes == 0 ? 1 : bytes, 1) : std::malloc(bytes == 0 ? 1 : bytes);
        if (block) bytesInUse += bytes;
        return static_cast<unsigned char*>(block);
    }
    const size_t page = bytes >= kLargePage ? kLargePage : kPage;
    const size_t rounded = (bytes + page - 1) / page * page;
    *allocated = rounded;
    FreedBlocks* kept = FreedBlocks::Shared();
    void* block = kept ? kept->Take(rounded, allocated) : nullptr;
    if (!block) {
        block = std::aligned_alloc(page, rounded);
        if (!block) return nullptr;
#ifdef MADV_HUGEPAGE
        // Advice only: where large pages are not to be had the block stays on small ones.
        if (page == kLargePage) madvise(block, rounded, MADV_HUGEPAGE);
#endif
    }
    if (clear) std::memset(block, 0, bytes);
    bytesInUse += *allocated;
    return static_cast<unsigned char*>(block);
}
}  // namespace

void foundation::ReleaseKeptPixelBlocks() {
    if (FreedBlocks* kept = FreedBlocks::Shared()) kept->Release();
}

size_t foundation::PixelBytesInUse() { return bytesInUse.load(); }

size_t foundation::KeptPixelBytes() {
    FreedBlocks* kept = FreedBlocks::Shared();
    return kept ? kept->Kept() : 0;
}

void CDib::FreeBlock::operator()(unsigned char* block) const {
    bytesInUse -= bytes;
    FreedBlocks* kept = bytes >= kKeptBlockBytes ? FreedBlocks::Shared() : nullptr;
    if (kept) {
        kept->Keep(block, bytes);
    } else {
        std::free(block);
    }
}

CDib::CDib() : m_readerWriter(CreateDibReaderWriter()) {
    m_szPath[0] = L'\0';
    m_pReaderWriter = m_readerWriter.get();
}

CDib::CDib(const wchar_t* /*path*/) : CDib() {}

CDib::CDib(const CDib& other) : CDib() { *this = other; }

CDib::CDib(CDib&& other) noexcept {
    m_szPath[0] = L'\0';
    TakePixelsFrom(other);
}

CDib& CDib::operator=(CDib&& other) noexcept {
    if (&other != this) TakePixelsFrom(other);
    return *this;
}

CDib::~CDib() = default;

int CDib::RowBytesFor(int width, int bitCount) {
    if (width < 0) return -1;
    const int64_t w = width;
    int64_t bytes;
    switch (bitCount) {
    case 24: bytes = (3 * w + 3) / 4 * 4; break;
    case 8: bytes = (w + 3) / 4 * 4; break;
    case 1: bytes = (w + 31) / 32 * 4; break;
    case 16: bytes = w * 2; break;
    default: return -1;
    }
    return bytes > INT_MAX ? -1 : static_cast<int>(bytes);
}

bool CDib::Fits(int width, int height, int bitCount) {
    const int rowBytes = RowBytesFor(width, bitCount);
    return (bitCount == 1 || bitCount == 8 || bitCount == 24) && width > 0 && height > 0 && rowBytes > 0 &&
           static_cast<size_t>(rowBytes) * static_cast<size_t>(height) <= kMaxBlockBytes;
}

void CDib::FreePixels() {
    m_rowTable.reset();
    m_block.reset();
    m_ppRows = nullptr;
    m_pBits = nullptr;
}

bool CDib::Allocate(size_t blockBytes, int rows, bool clear) {
    size_t allocated = 0;
    unsigned char* block = AllocateBlock(blockBytes, clear, &allocated);
    m_block.reset(block);
    m_block.get_deleter().bytes = allocated;
    m_rowTable.reset(new (std::nothrow) unsigned char*[static_cast<size_t>(rows)]);
    if (!m_block || !m_rowTable) {
        FreePixels();
        return false;
    }
    m_pBits = m_block.get();
    m_ppRows = m_rowTable.get();
    for (int i = 0; i < rows; ++i) m_ppRows[i] = m_pBits + static_cast<size_t>(i) * m_nRowBytes;
    return true;
}

int CDib::Init(int width, int height, int bitCount, int dpi) { return Shape(width, height, bitCount, dpi, true); }

int CDib::InitForOverwrite(int width, int height, int bitCount, int dpi) {
    return Shape(width, height, bitCount, dpi, false);
}

int CDib::Shape(int width, int height, int bitCount, int dpi, bool clear) {
    // Same geometry: keep the allocation and clear it (only when there is one to clear).
    if (width == m_nWidth && height == m_nHeight && bitCount == m_nBitCount && !IsEmpty() &&
        m_nImageType == 1) {
        if (clear) std::memset(m_pBits, 0, static_cast<size_t>(m_nRowBytes) * m_nHeight);
        return 1;
    }
    FreePixels();
    m_nImageType = 1;
    m_nRowBytes = 0;
    m_nWidth = width;
    m_nHeight = height;
    m_nBitCount = bitCount;
    // A refused geometry leaves the image empty, not holding sides it has no pixels for.
    const int rowBytes = RowBytesFor(width, bitCount);
    m_nRowBytes = rowBytes;
    if (!Fits(width, height, bitCount) ||
        !Allocate(static_cast<size_t>(rowBytes) * static_cast<size_t>(height), height, clear)) {
        Unload();
        return 0;
    }
    m_nXDpi = dpi;
    m_nYDpi = dpi;
    return 1;
}

int CDib::InitYUY2(int width, int height, int bitCount) {
    FreePixels();
    m_nWidth = width;
    m_nHeight = height;
    m_nBitCount = bitCount;
    m_nImageType = 2;
    const int64_t rowBytes = int64_t(width) * (bitCount / 8);
    m_nRowBytes = 0;
    if (width <= 0 || height <= 0 || rowBytes <= 0 || rowBytes > INT_MAX ||
        static_cast<size_t>(rowBytes) * static_cast<size_t>(height) > kMaxBlockBytes) {
        return 1;  // nothing to hold: the image stays empty
    }
    m_nRowBytes = static_cast<int>(rowBytes);
    if (!Allocate(static_cast<size_t>(rowBytes) * height, height, true)) throw std::bad_alloc();
    return 1;
}

void CDib::Unload() {
    FreePixels();
    m_nWidth = 0;
    m_nHeight = 0;
    m_nBitCount = 0;
    m_nRowBytes = 0;
}

int CDib::CopyPixelsFrom(const CDib& other) {
    if (other.m_nImageType == 2) {
        InitYUY2(other.m_nWidth, other.m_nHeight, other.m_nBitCount);
    } else {
        // The copy below overwrites every byte: no clearing first.
        Shape(other.m_nWidth, other.m_nHeight, other.m_nBitCount, other.m_nXDpi, false);
    }
    if (m_pBits && m_nRowBytes == other.m_nRowBytes && m_nHeight == other.m_nHeight) {
        std::memcpy(m_pBits, other.m_pBits, static_cast<size_t>(other.m_nRowBytes) * other.m_nHeight);
        m_nBitCount = other.m_nBitCount;
        m_nXDpi = other.m_nXDpi;
        m_nYDpi = other.m_nYDpi;
        m_nLightType = other.m_nLightType;
        return 1;
    }
    if (m_pBits && other.m_nImageType != 2) std::memset(m_pBits, 0, static_cast<size_t>(m_nRowBytes) * m_nHeight);
    return 0;
}

CDib& CDib::operator=(const CDib& other) {
    if (&other == this) return *this;
    std::memcpy(m_szPath, other.m_szPath, sizeof(m_szPath));
    if (other.IsEmpty()) {
        if (m_pBits) Unload();
        return *this;
    }
    CopyPixelsFrom(other);
    return *this;
}

void CDib::TakePixelsFrom(CDib& other) noexcept {
    std::memcpy(m_szPath, other.m_szPath, sizeof(m_szPath));
    if (other.IsEmpty()) {
        if (m_pBits) Unload();
        return;
    }
    m_block = std::move(other.m_block);
    m_rowTable = std::move(other.m_rowTable);
    m_pBits = other.m_pBits;
    m_ppRows = other.m_ppRows;
    m_nWidth = other.m_nWidth;
    m_nHeight = other.m_nHeight;
    m_nBitCount = other.m_nBitCount;
    m_nRowBytes = other.m_nRowBytes;
    m_nImageType = other.m_nImageType;
    m_nXDpi = other.m_nXDpi;
    m_nYDpi = other.m_nYDpi;
    m_nLightType = other.m_nLightType;
    other.Unload();
}

int CDib::Copy(const CDib* other) {
    if (!other || other->IsEmpty()) {
        Unload();
        return 0;
    }
    if (other == this) return 1;
    // A failed allocation leaves this image empty and is reported as a failure.
    return CopyPixelsFrom(*other);
}

int CDib::CopyRegionFrom(const CDib& source, tagRECT rect, int x, int y) {
    if (IsEmpty() || source.IsEmpty()) return 0;
    int64_t left = ClampCoordinate(rect.left), top = ClampCoordinate(rect.top);
    int64_t rows = ClampCoordinate(rect.bottom) - top;
    int64_t columns = ClampCoordinate(rect.right) - left;
    int64_t dx = x, dy = y;
    // Clip against this image.
    if (dy < 0) { top -= dy; rows += dy; dy = 0; }
    if (dy + rows > m_nHeight) rows = m_nHeight - dy;
    if (dx < 0) { left -= dx; columns += dx; dx = 0; }
    if (dx + columns > m_nWidth) columns = m_nWidth - dx;
    // Clip against the source as well, so that no read falls outside it.
    if (top < 0) { dy -= top; rows += top; top = 0; }
    if (top + rows > source.m_nHeight) rows = source.m_nHeight - top;
    if (left < 0) { dx -= left; columns += left; left = 0; }
    if (left + columns > source.m_nWidth) columns = source.m_nWidth - left;
    if (rows <= 0 || columns <= 0) return 0;

    switch (m_nBitCount) {
    case 1:
        if (source.m_nBitCount != 1) return 0;
        for (int64_t i = 0; i < rows; ++i) {
            const unsigned char* src = source.m_ppRows[top + i];
            unsigned char* dst = m_ppRows[dy + i];
            for (int64_t j = 0; j < columns; ++j) {
                const int64_t sx = left + j, tx = dx + j;
                if (src[sx >> 3] & (0x80 >> (sx & 7))) dst[tx >> 3] |= static_cast<unsigned char>(0x80 >> (tx & 7));
            }
        }
        break;
    case 8:
    case 24: {
        if (source.m_nBitCount != m_nBitCount) return 0;
        const int bytes = m_nBitCount / 8;
        for (int64_t i = 0; i < rows; ++i) {
            std::memcpy(m_ppRows[dy + i] + dx * bytes, source.m_ppRows[top + i] + left * bytes,
                        static_cast<size_t>(columns * bytes));
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

void CDib::ApplyResolutionRule() {
    if (m_nXDpi < 75 || m_nXDpi > 1200) {
        m_nXDpi = 300;
        m_nYDpi = 300;
    }
}

void CDib::NoteLoadResult(bool loaded, const std::string& reason) {
    if (loaded) {
        m_strLoadError.clear();
    } else {
        m_strLoadError = reason.empty() ? "not loaded" : reason;
        Unload();
    }
}

CDibReaderWriter& CDib::ReaderWriter() {
    if (!m_readerWriter) {
        m_readerWriter = CreateDibReaderWriter();
        m_pReaderWriter = m_readerWriter.get();
    }
    return *m_readerWriter;
}

int CDib::Load(const wchar_t* path) { return LoadFile(path, nullptr, 0, false); }

int CDib::LoadFileBytes(const wchar_t* path, const unsigned char* data, size_t length) {
    return LoadFile(path, data, length, true);
}

int CDib::LoadFile(const wchar_t* path, const unsigned char* data, size_t length, bool fromBytes) {
    Unload();
    cardivex::codecs::LoadReport report;
    int loaded = 0;
    if (path) {
        loaded = fromBytes ? ReaderWriter().LoadFileBytes(this, path, data, length) : ReaderWriter().Load(this, path, 0);
    }
    NoteLoadResult(loaded != 0, path ? report.Text() : "no path");
    m_szPath[0] = L'\0';
    if (path) {
        wcsncpy(m_szPath, path, 255);
        m_szPath[255] = L'\0';
    }
    ApplyResolutionRule();
    return loaded ? 0 : 1;
}

int CDib::Load(const char* path) {
    if (!path) {
        m_strLoadError = "no path";  // the image is left as it was
        return 1;
    }
    std::vector<wchar_t> wide(strlen(path) + 1, L'\0');
    CCommanfuncRURuzu::UTF8CharToWChar(wide.data(), path, static_cast<int>(wide.size()));
    return Load(wide.data());
}

int CDib::Load(const unsigned char* data, int length, int format) {
    Unload();
    cardivex::codecs::LoadReport report;
    const int loaded = (data && length > 0) ? ReaderWriter().Load(this, data, length, format) : 0;
    NoteLoadResult(loaded != 0, (data && length > 0) ? report.Text() : "no data");
    ApplyResolutionRule();
    return loaded ? 0 : 1;
}

int CDib::Save(const wchar_t* path, int format) {
    if (!path || IsEmpty()) return 0;
    return ReaderWriter().Save(this, path, static_cast<unsigned long>(format));
}

int CDib::Save(const char* path, int format) {
    if (!path) return 0;
    std::vector<wchar_t> wide(strlen(path) + 1, L'\0');
    CCommanfuncRURuzu::UTF8CharToWChar(wide.data(), path, static_cast<int>(wide.size()));
    return Save(wide.data(), format);
}

int CDib::GetPageCount(const wchar_t* /*path*/) { return 0; }

int CDib::ReadImageInfo(const wchar_t* /*path*/, int*, int*, int*, int*, int*, int*) { return 1; }

int CDib::LoadThumbnail(const wchar_t* /*path*/, int /*width*/, int /*height*/) { return 1; }
