// The project's line-reader library ("liblinereader.so"): the three C entry points of the
// line-reader interface (kernel/engines/LineReaderRecord.h), served by libtesseract's LSTM
// recogniser reading each image as one text line.
//
// Sub types name the language read:
//   1 "eng"  Latin script
//   2 "ara"  Arabic script
//   3 "chi_sim"  Simplified Chinese
// Any other sub type is refused.  A language's model "<language>.traineddata" is looked for in
// "<data directory>tessdata/", then in the folder TESSDATA_PREFIX names, then in the packaged
// tessdata folders; InitRecog refuses the sub type when none holds it.
//
// Every record the adapter readies holds one reader of its own.  TextLineRecog fills the record:
// one character per UTF-16 unit of each recognised symbol (the symbol's box for each unit), a
// space (code 32, empty box) between words; boxes are in line-image pixels, right and bottom
// exclusive.  The arrays stay valid until the next TextLineRecog or ReleaseRecog on the record.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include "kernel/engines/LineReaderRecord.h"

#define READER_API extern "C" __attribute__((visibility("default")))

namespace {

const char* Language(int subType) {
    switch (subType) {
        case 1: return "eng";
        case 2: return "ara";
        case 3: return "chi_sim";
        default: return nullptr;
    }
}

bool IsFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The first folder that holds the language's model, with a trailing "/"; empty when none does.
std::string ModelFolder(const std::string& dataDirectory, const std::string& language) {
    std::vector<std::string> folders;
    if (!dataDirectory.empty()) folders.push_back(dataDirectory + "tessdata/");
    if (const char* prefix = std::getenv("TESSDATA_PREFIX"); prefix && *prefix) {
        std::string folder = prefix;
        if (folder.back() != '/') folder += '/';
        folders.push_back(folder);
    }
    folders.push_back("/usr/share/tesseract-ocr/5/tessdata/");
    folders.push_back("/usr/share/tesseract-ocr/4.00/tessdata/");
    for (const std::string& folder : folders)
        if (IsFile(folder + language + ".traineddata")) return folder;
    return {};
}

// UTF-8 text to UTF-16 units; a malformed byte is skipped.
std::vector<uint16_t> Utf16(const char* text) {
    std::vector<uint16_t> units;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (p && *p) {
        uint32_t code = *p;
        int more = code < 0x80 ? 0 : code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : -1;
        ++p;
        if (more < 0) continue;
        if (more > 0) code &= 0x3F >> more;
        for (; more > 0 && (*p & 0xC0) == 0x80; --more, ++p) code = (code << 6) | (*p & 0x3F);
        if (more > 0) continue;
        if (code > 0xFFFF) {
            units.push_back(uint16_t(0xD800 | ((code - 0x10000) >> 10)));
            units.push_back(uint16_t(0xDC00 | (code & 0x3FF)));
        } else {
            units.push_back(uint16_t(code));
        }
    }
    return units;
}

uint16_t Edge(int value) { return uint16_t(std::clamp(value, 0, 0xFFFF)); }

struct Reader {
    tesseract::TessBaseAPI api;
    std::vector<uint16_t> codes, left, top, right, bottom;

    ~Reader() { api.End(); }

    void Add(uint16_t code, int l, int t, int r, int b) {
        codes.push_back(code);
        left.push_back(Edge(l));
        top.push_back(Edge(t));
        right.push_back(Edge(r));
        bottom.push_back(Edge(b));
    }

    void Read(const unsigned char* grey, int width, int height) {
        codes.clear();
        left.clear();
        top.clear();
        right.clear();
        bottom.clear();
        api.SetImage(grey, width, height, 1, width);
        if (api.Recognize(nullptr) != 0) return;
        std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
        if (!it || it->Empty(tesseract::RIL_SYMBOL)) return;
        do {
            if (it->IsAtBeginningOf(tesseract::RIL_WORD) && !codes.empty()) Add(32, 0, 0, 0, 0);
            std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_SYMBOL));
            int l = 0, t = 0, r = 0, b = 0;
            it->BoundingBox(tesseract::RIL_SYMBOL, &l, &t, &r, &b);
            for (uint16_t unit : Utf16(text.get())) Add(unit, l, t, r, b);
        } while (it->Next(tesseract::RIL_SYMBOL) && codes.size() < 0x7FFF);
        api.Clear();
    }
};

// The reader of every readied record.
std::map<RecogINFO*, std::unique_ptr<Reader>>& Readers() {
    static std::map<RecogINFO*, std::unique_ptr<Reader>> readers;
    return readers;
}

void Publish(RecogINFO* record, Reader& reader) {
    const size_t count = std::min<size_t>(reader.codes.size(), 0x7FFF);
    record->pCodes = reader.codes.data();
    record->pLeft = reader.left.data();
    record->pTop = reader.top.data();
    record->pRight = reader.right.data();
    record->pBottom = reader.bottom.data();
    record->nCount = int16_t(count);
}

}  // namespace

READER_API bool InitRecog(RecogINFO** record, int subType, const char* dataDirectory) {
    if (!record || !*record) return false;
    const char* language = Language(subType);
    if (!language) return false;
    const std::string folder = ModelFolder(dataDirectory ? dataDirectory : "", language);
    if (folder.empty()) return false;
    try {
        auto reader = std::make_unique<Reader>();
        if (reader->api.Init(folder.c_str(), language, tesseract::OEM_LSTM_ONLY) != 0) return false;
        reader->api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
        // Line images carry no resolution; the recogniser's warnings go nowhere.
        reader->api.SetVariable("user_defined_dpi", "300");
        reader->api.SetVariable("debug_file", "/dev/null");
        Readers()[*record] = std::move(reader);
        return true;
    } catch (...) {
        return false;
    }
}

READER_API void TextLineRecog(unsigned char* grey, int width, int height, RecogINFO** record, int) {
    if (!record || !*record) return;
    RecogINFO* info = *record;
    *info = RecogINFO{};
    auto found = Readers().find(info);
    if (found == Readers().end()) return;
    Reader& reader = *found->second;
    try {
        if (grey && width > 0 && height > 0) reader.Read(grey, width, height);
    } catch (...) {
        reader.codes.clear();
    }
    if (!reader.codes.empty()) Publish(info, reader);
}

READER_API void ReleaseRecog(RecogINFO* record, int) {
    if (record) Readers().erase(record);
}
