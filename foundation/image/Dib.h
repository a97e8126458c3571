// CDib: one raster image in memory.  A single pixel block holds the rows top-down, each padded
// to a multiple of 4 bytes (16-bit YUY2 rows are not padded), with a table of row pointers into
// it.  Pixel conventions:
//   1 bit   eight pixels a byte, leftmost in the most significant bit, a set bit is black
//   8 bits  grey, 0 black .. 255 white
//   24 bits three bytes a pixel, in the order blue, green, red
//   16 bits YUY2 camera frames (image type 2): Y0 U Y1 V per pair of pixels
// An image is empty when its row table or pixel block is null; every operation treats an
// empty image as absent.  Files and encoded buffers come and go through the image's own
// reader/writer (CDibReaderWriter).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "foundation/image/DibReaderWriter.h"
#include "foundation/image/Geometry.h"

class CDib {
public:
    CDib();
    explicit CDib(const wchar_t* path);  // the path is not read; nothing is loaded
    CDib(const CDib& other);
    CDib& operator=(const CDib& other);
    // A move hands the pixels over without copying them: the target ends as a copy would, the
    // source empty (no pixels, sides and depth 0) and still usable.  Moves never throw, so that a
    // growing vector of images (or of records holding images) moves its elements, not copies them.
    CDib(CDib&& other) noexcept;
    CDib& operator=(CDib&& other) noexcept;
    virtual ~CDib();

    // Allocates zeroed pixels (black at 8/24 bits, white at 1 bit).  1 on success; 0 for a bit
    // count other than 1, 8, 24, a non-positive or oversized geometry, or exhausted memory.
    int Init(int width, int height, int bitCount, int dpi);
    // Init for a writer that fills every byte of every row itself, padding included: the pixels
    // are not cleared (a kept allocation keeps its old bytes, a new one holds whatever it held).
    int InitForOverwrite(int width, int height, int bitCount, int dpi);
    int InitYUY2(int width, int height, int bitCount);
    void Unload();
    // 0 when other is empty (this image is emptied), else 1.  The path is not copied.
    int Copy(const CDib* other);
    // Copies (ORs, at 1 bit) a rectangle of source into this image at (x, y), clipped to both
    // images.  Always returns 0.
    int CopyRegionFrom(const CDib& source, tagRECT rect, int x, int y);

    // Load: 0 on success, 1 on failure (the image is then empty, and GetLoadError says why).
    int Load(const wchar_t* path);
    int Load(const char* path);
    int Load(const unsigned char* data, int length, int format);
    // The bytes a file named path held (read by the caller), loaded as Load(path) loads that file:
    // the format chosen by the name, the same readers and failure reasons; the file itself is not
    // opened, so the picture is that of exactly these bytes.
    int LoadFileBytes(const wchar_t* path, const unsigned char* data, size_t length);
    // Save: 1 on success, 0 on failure.  Format 0 JPEG, 2 PNG.
    int Save(const wchar_t* path, int format);
    int Save(const char* path, int format);

    static int GetPageCount(const wchar_t* path);
    static int ReadImageInfo(const wchar_t* path, int* a, int* b, int* c, int* d, int* e, int* f);
    int LoadThumbnail(const wchar_t* path, int width, int height);

    // Why the last Load of this image failed, in words ("empty file", "unsupported extension
    // \".txt\"", "PNG content in a file named as JPEG", "JPEG not decoded: libjpeg: ...");
    // empty after a successful load.  The codec libraries never print: their messages end up here.
    const char* GetLoadError() const { return m_strLoadError.c_str(); }

    bool IsEmpty() const { return m_ppRows == nullptr || m_pBits == nullptr; }
    // Row bytes for a bit count by the container's table; -1 for an unsupported depth or a
    // geometry whose rows would not fit an int.
    static int RowBytesFor(int width, int bitCount);
    // Whether Init lays out an image of this geometry (1, 8 or 24 bits, sides above zero, no
    // larger than the largest pixel block), without making it.
    static bool Fits(int width, int height, int bitCount);

    wchar_t m_szPath[256];
    unsigned char** m_ppRows = nullptr;
    unsigned char* m_pBits = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBitCount = 0;
    int m_nRowBytes = 0;
    int m_nImageType = 1;
    int m_bResolutionFromFile = 0;
    int m_nXDpi = 300;
    int m_nYDpi = 300;
    int m_nLightType = 1;
    CDibReaderWriter* m_pReaderWriter = nullptr;  // owned through m_readerWriter; null until needed after a move

private:
    void FreePixels();
    // Pixels for `rows` rows; zeroed when `clear`, else left for the caller to write in full.
    bool Allocate(size_t blockBytes, int rows, bool clear);
    // Init's work; `clear` false leaves the pixels for a copy to overwrite.
    int Shape(int width, int height, int bitCount, int dpi, bool clear);
    void ApplyResolutionRule();
    // Load(path) (fromBytes false) and LoadFileBytes.
    int LoadFile(const wchar_t* path, const unsigned char* data, size_t length, bool fromBytes);
    // Keeps the load's failure text (or clears it) and empties the image on failure.
    void NoteLoadResult(bool loaded, const std::string& reason);
    int CopyPixelsFrom(const CDib& other);
    void TakePixelsFrom(CDib& other) noexcept;
    // The image's reader/writer, made on first use (an image made by a move has none yet).
    CDibReaderWriter& ReaderWriter();

    // The pixel block comes from malloc-family calls (a large one aligned for the kernel's large
    // pages), so free releases it.
    struct FreeBlock {
        FreeBlock() noexcept : bytes(0) {}
        size_t bytes;  // the allocation's size
        void operator()(unsigned char* block) const;
    };
    std::unique_ptr<unsigned char[], FreeBlock> m_block;
    std::unique_ptr<unsigned char*[]> m_rowTable;
    std::unique_ptr<CDibReaderWriter> m_readerWriter;
    std::string m_strLoadError;
};
