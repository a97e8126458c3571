// CTesseract400: the line-reader engine of the recognition kernel (main type 4).  It reads whole
// text lines through the outside line-reader library "liblinereader.so" (interface in
// LineReaderRecord.h), opened by its bare file name on first use.  One reader record per kernel
// sub type, readied from the data directory by Init; RecogSingleLine cuts the region's rectangle
// (clamped to the image when the region gives its size) into a packed grey line image, hands it to the library and turns the
// library's characters into _OCR_RESULT records:
//   rcChar       the character box moved into image coordinates (region left/top added)
//   wCandidate   the character's code in all ten slots
//   wDistance    50, 100, 150, ... 500
// A space gets the gap between its neighbours as its box (left = previous right, right = next
// left, top/bottom the outer ones of the two); a space at either end of the line is dropped.
//
// Answers: Init 0 ready, 1 library or entry point unavailable, 2 the library refused the sub
// type; RecogSingleLine 0 read, 1 sub type not initialised, 2 pixel format not supported (bit
// counts other than 8 and 1, or no row table).  Free releases every sub type and closes the
// library.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "foundation/module/SharedLibrary.h"
#include "kernel/engines/KernalEngine.h"
#include "kernel/engines/LineReaderRecord.h"

namespace libRURuzuKernal {

class CTesseract400 : public CKernalEngine {
public:
    static constexpr const char* kLibraryName = "liblinereader.so";

    // The library is looked up by its bare file name; tests name a stand-in by its path.
    explicit CTesseract400(std::string libraryPath = kLibraryName);
    ~CTesseract400() override;

    // 1 when the library and its three entry points are bound (now or before), else 0.
    int LoadInterface();
    // The filter type and filling method are accepted and not used.
    int Init(const char* dataDirectory, int subType, int filterType, int fillingMethod);
    int RecogSingleLine(const OCR_REGION& region, int subType, std::vector<_OCR_RESULT>& results);
    int Free();

    // The kernel's slot: initialisation with the current filter type and filling method, a read
    // with the current sub type, and a free of every sub type.
    int Init(const KernalGlobals& globals, int subType, const char* dataDirectory, const char* modelName) override;
    int Free(int subType) override;
    int RecogRegion(const KernalGlobals& globals, const OCR_REGION& region, std::vector<_OCR_RESULT>& results) override;

    // UTF-8 conversions with the rules of the system's text helpers (CCommanfuncRURuzu):
    // decode_utf8 one code point (-1 for a malformed sequence); encode_utf16 one code point,
    // surrogate pairs above 0xFFFF, only counting with a null output; utf8_to_utf16 bytes consumed
    // with an output, units needed without; utf8_to_unicode bytes consumed, the output (cleared to
    // its capacity) written only when the capacity holds that many characters.
    static int decode_utf8(const char*& position, const char* end);
    static void encode_utf16(int codePoint, unsigned short* out, int& index);
    static int utf8_to_utf16(const char* text, int length, unsigned short* out);
    static int utf8_to_unicode(const char* text, wchar_t* out, int capacity);

private:
    std::string m_strLibrary;
    CSharedLibrary m_library;
    LineReaderInitRecog InitRecog = nullptr;
    LineReaderTextLineRecog TextLineRecog = nullptr;
    LineReaderReleaseRecog ReleaseRecog = nullptr;
    std::map<int, RecogINFO*> m_mapRecogInfo;  // owned (calloc'd), one per initialised sub type
    bool m_bLoaded = false;
};

}  // namespace libRURuzuKernal
