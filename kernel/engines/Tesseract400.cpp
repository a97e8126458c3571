// The line-reader adapter (see Tesseract400.h).
#include "kernel/engines/Tesseract400.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "foundation/log/StaticTime.h"
#include "foundation/text/CommanfuncRURuzu.h"

namespace libRURuzuKernal {

namespace {

// The part of the rectangle that lies inside the image (right and bottom exclusive); empty
// (right <= left or bottom <= top) when none does.  A region that does not give the image's
// size is only kept from reaching above or left of it.
tagRECT ClampToImage(const tagRECT& r, int width, int height) {
    tagRECT c;
    c.left = std::max<int64_t>(r.left, 0);
    c.top = std::max<int64_t>(r.top, 0);
    const bool sized = width > 0 && height > 0;
    c.right = sized ? std::min<int64_t>(r.right, width) : r.right;
    c.bottom = sized ? std::min<int64_t>(r.bottom, height) : r.bottom;
    return c;
}

// The rectangle's pixels as a packed grey image, one byte a pixel: 8-bit rows are copied, 1-bit
// rows give 0 for a set (black) bit and 255 for a clear one.
std::vector<unsigned char> LineImage(const OCR_REGION& region, const tagRECT& r) {
    const int width = int(r.right - r.left);
    const int height = int(r.bottom - r.top);
    std::vector<unsigned char> grey(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = region.ppRows[r.top + y];
        unsigned char* out = grey.data() + size_t(y) * size_t(width);
        if (region.nBitCount == 8) {
            std::copy(row + r.left, row + r.left + width, out);
        } else {
            for (int x = 0; x < width; ++x) {
                const int64_t column = r.left + x;
                const bool black = (row[column >> 3] & (0x80 >> (column & 7))) != 0;
                out[x] = black ? 0 : 255;
            }
        }
    }
    return grey;
}

// A space takes the gap between its neighbours; a space at either end goes.
std::vector<_OCR_RESULT> PlaceSpaces(const std::vector<_OCR_RESULT>& line) {
    std::vector<_OCR_RESULT> out;
    out.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i].wCandidate[0] != 32) {
            out.push_back(line[i]);
            continue;
        }
        if (i == 0 || i + 1 == line.size()) continue;
        const tagRECT& before = line[i - 1].rcChar;
        const tagRECT& after = line[i + 1].rcChar;
        _OCR_RESULT space = line[i];
        space.rcChar.left = before.right;
        space.rcChar.right = after.left;
        space.rcChar.top = std::min(before.top, after.top);
        space.rcChar.bottom = std::max(before.bottom, after.bottom);
        out.push_back(space);
    }
    return out;
}

}  // namespace

CTesseract400::CTesseract400(std::string libraryPath) : m_strLibrary(std::move(libraryPath)) {}

CTesseract400::~CTesseract400() { Free(); }

int CTesseract400::LoadInterface() {
    if (m_bLoaded) return 1;
    if (!m_library.Open(m_strLibrary, true)) {
        CStaticTime line("dlopen - " + m_library.Error());
        return 0;
    }
    if (m_library.Bind("InitRecog", InitRecog) && m_library.Bind("TextLineRecog", TextLineRecog) &&
        m_library.Bind("ReleaseRecog", ReleaseRecog)) {
        m_bLoaded = true;
        return 1;
    }
    m_library.Close();
    InitRecog = nullptr;
    TextLineRecog = nullptr;
    ReleaseRecog = nullptr;
    return 0;
}

int CTesseract400::Init(const char* dataDirectory, int subType, int, int) {
    // The directory travels as it is, however long.
    const std::string directory = dataDirectory ? dataDirectory : "";
    if (!LoadInterface()) return 1;
    if (m_mapRecogInfo.count(subType)) return 0;
    auto* info = static_cast<RecogINFO*>(std::calloc(1, sizeof(RecogINFO)));
    if (!info) return 2;
    if (!(InitRecog(&info, subType, directory.c_str()) & 1)) {
        std::free(info);
        return 2;
    }
    m_mapRecogInfo[subType] = info;
    return 0;
}

int CTesseract400::RecogSingleLine(const OCR_REGION& region, int subType, std::vector<_OCR_RESULT>& results) {
    auto entry = m_mapRecogInfo.find(subType);
    if (entry == m_mapRecogInfo.end()) return 1;
    if ((region.nBitCount != 8 && region.nBitCount != 1) || !region.ppRows) return 2;

    // Only the part of the rectangle inside the image is read; none of it reads an empty line.
    const tagRECT r = ClampToImage(region.rcRegion, region.nWidth, region.nHeight);
    results.clear();
    if (r.right <= r.left || r.bottom <= r.top) return 0;
    std::vector<unsigned char> grey = LineImage(region, r);
    TextLineRecog(grey.data(), int(r.right - r.left), int(r.bottom - r.top), &entry->second, subType);
    grey = {};

    const RecogINFO* info = entry->second;
    std::vector<_OCR_RESULT> line;
    const bool complete = info && info->pCodes && info->pLeft && info->pTop && info->pRight && info->pBottom;
    const int count = complete ? std::max<int>(info->nCount, 0) : 0;
    line.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        _OCR_RESULT c;
        c.rcChar = tagRECT{r.left + info->pLeft[i], r.top + info->pTop[i], r.left + info->pRight[i],
                           r.top + info->pBottom[i]};
        for (int k = 0; k < 10; ++k) {
            c.wCandidate[k] = info->pCodes[i];
            c.wDistance[k] = uint16_t(50 * (k + 1));
        }
        line.push_back(c);
    }
    results = PlaceSpaces(line);
    return 0;
}

int CTesseract400::Free() {
    for (auto& [subType, info] : m_mapRecogInfo) {
        if (ReleaseRecog) ReleaseRecog(info, subType);
        std::free(info);
    }
    m_mapRecogInfo.clear();
    m_library.Close();
    InitRecog = nullptr;
    TextLineRecog = nullptr;
    ReleaseRecog = nullptr;
    m_bLoaded = false;
    return 0;
}

int CTesseract400::Init(const KernalGlobals& globals, int subType, const char* dataDirectory, const char*) {
    return Init(dataDirectory, subType, globals.m_nFilterType, globals.m_nFillingMethod);
}

int CTesseract400::Free(int) { return Free(); }

int CTesseract400::RecogRegion(const KernalGlobals& globals, const OCR_REGION& region,
                               std::vector<_OCR_RESULT>& results) {
    return RecogSingleLine(region, globals.m_nKernalSubType, results);
}

int CTesseract400::decode_utf8(const char*& position, const char* end) {
    return CCommanfuncRURuzu::DecodeCharUTF8(position, end);
}

void CTesseract400::encode_utf16(int codePoint, unsigned short* out, int& index) {
    CCommanfuncRURuzu::EncodeCharUTF16(codePoint, out, index);
}

int CTesseract400::utf8_to_utf16(const char* text, int length, unsigned short* out) {
    return CCommanfuncRURuzu::UTF8To16(out, text, length);
}

int CTesseract400::utf8_to_unicode(const char* text, wchar_t* out, int capacity) {
    // Without an output the text helper answers the bytes that a conversion consumes.
    const int consumed = CCommanfuncRURuzu::UTF8CharToWChar(nullptr, text, 0);
    if (out && capacity >= consumed) CCommanfuncRURuzu::UTF8CharToWChar(out, text, capacity);
    return consumed;
}

}  // namespace libRURuzuKernal
