// The interface of an image's own reader/writer.  Every CDib makes one with
// CreateDibReaderWriter() and owns it; it is never shared or copied.
#pragma once

#include <cstddef>
#include <memory>

class CDib;

class CDibReaderWriter {
public:
    virtual ~CDibReaderWriter() = default;

    virtual int LoadPage(CDib* image, const wchar_t* path, int page) = 0;
    // 1 loaded, 0 failed; the format is chosen by the file name when the hint is 0.
    virtual int Load(CDib* image, const wchar_t* path, unsigned long formatHint) = 0;
    // 1 loaded, 0 failed; format 0 JPEG, 1 BMP, 2 JPEG 2000.
    virtual int Load(CDib* image, const unsigned char* data, int length, int format) = 0;
    // The bytes a file named path held, loaded as Load(image, path, 0) loads the file, without
    // opening it; 1 loaded, 0 failed.
    virtual int LoadFileBytes(CDib* image, const wchar_t* path, const unsigned char* data, size_t length) = 0;
    // 1 written, 0 failed; format 0 JPEG, 2 PNG.
    virtual int Save(CDib* image, const wchar_t* path, unsigned long format) = 0;
    virtual int ReadImageInfo(const wchar_t* path, int* a, int* b, int* c, int* d, int* e, int* f) = 0;
    virtual int LoadThumbnail(CDib* /*image*/, const wchar_t* /*path*/, int /*width*/, int /*height*/) {
        return 0;
    }
    virtual int GetPageCount(const wchar_t* /*path*/) { return 0; }
};

// Makes the general reader/writer that serves every format the system reads and writes.
std::unique_ptr<CDibReaderWriter> CreateDibReaderWriter();
