// CDibRWGeneral: the image's reader/writer for every format the system handles.
//   files read:      JPEG, BMP, PNG, WebP (chosen by the file name, else by the hint)
//   buffers decoded: 0 JPEG, 1 BMP, 2 JPEG 2000 (through ConverImageBuffer and a BMP of at
//                    most 4 MiB)
//   files written:   0 JPEG (quality 80), 2 PNG
// Every successful read leaves 1-, 8- or 24-bit rows of type 1.  The reader/writer holds no
// state.
#pragma once

#include "foundation/image/DibReaderWriter.h"

class CDibRWGeneral : public CDibReaderWriter {
public:
    CDibRWGeneral() = default;
    ~CDibRWGeneral() override = default;

    int LoadPage(CDib* image, const wchar_t* path, int page) override;
    // 1 loaded, 0 failed.  Names ending "jpg"/"JPG", "bmp"/"BMP", "png"/"PNG" or "webp"/"WEBP"
    // choose their format; any other name is read as the hint says (0 JPEG, 1 BMP, 2 PNG,
    // 3 WebP).
    int Load(CDib* image, const wchar_t* path, unsigned long formatHint) override;
    int Load(CDib* image, const unsigned char* data, int length, int format) override;
    // The file reader on bytes read before: the same format chosen by the name, the same decoders
    // (a PNG through a C file over the bytes), the same failure reasons.
    int LoadFileBytes(CDib* image, const wchar_t* path, const unsigned char* data, size_t length) override;
    int Save(CDib* image, const wchar_t* path, unsigned long format) override;
    int ReadImageInfo(const wchar_t* path, int* a, int* b, int* c, int* d, int* e, int* f) override;
    int LoadThumbnail(CDib* image, const wchar_t* path, int width, int height) override;
    int GetPageCount(const wchar_t* path) override;

    // The file format a path selects: 0 JPEG, 1 BMP, 2 PNG, 3 WebP, or the hint.
    static unsigned long FormatOfPath(const wchar_t* path, unsigned long formatHint);
};
