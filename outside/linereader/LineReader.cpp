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

#ifdef _OPENMP
#include <omp.h>
#endif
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

// The record counts characters in 16 signed bits.
constexpr size_t kMaxCharacters = 0x7FFF;

// A box in line-image pixels, right and bottom exclusive.
struct Box {
    int l = 0, t = 0, r = 0, b = 0;
};

struct Symbol {
    std::vector<uint16_t> units;
    Box box;
};

// The runs of adjacent columns of the box that hold ink (pixels darker than the middle between
// the box's darkest and lightest grey), left to right, each with the rows its ink spans.
std::vector<Box> InkRuns(const unsigned char* grey, int width, int height, Box box) {
    box.l = std::max(box.l, 0), box.t = std::max(box.t, 0);
    box.r = std::min(box.r, width), box.b = std::min(box.b, height);
    std::vector<Box> runs;
    if (box.r <= box.l || box.b <= box.t) return runs;
    int darkest = 255, lightest = 0;
    for (int y = box.t; y < box.b; ++y)
        for (int x = box.l; x < box.r; ++x) {
            darkest = std::min<int>(darkest, grey[size_t(y) * width + x]);
            lightest = std::max<int>(lightest, grey[size_t(y) * width + x]);
        }
    if (lightest - darkest < 32) return runs;
    const int threshold = (darkest + lightest) / 2;
    bool inRun = false;
    for (int x = box.l; x <= box.r; ++x) {
        int first = -1, last = -1;
        for (int y = box.t; x < box.r && y < box.b; ++y)
            if (grey[size_t(y) * width + x] < threshold) {
                if (first < 0) first = y;
                last = y;
            }
        if (first >= 0) {
            if (!inRun) runs.push_back(Box{x, first, x + 1, last + 1});
            Box& run = runs.back();
            run.r = x + 1;
            run.t = std::min(run.t, first);
            run.b = std::max(run.b, last + 1);
        }
        inRun = first >= 0;
    }
    return runs;
}

class Reader {
public:
    tesseract::TessBaseAPI api;
    std::vector<uint16_t> codes, left, top, right, bottom;

    ~Reader() { api.End(); }

    // The recogniser's parallel loops would start a team of threads for every line; on a busy
    // machine their waiting costs far more than the line itself.  A line is read in the calling
    // thread, and the caller's own setting is put back afterwards.
    bool RecognizeInOneThread() {
#ifdef _OPENMP
        struct OneThread {
            const int levels = omp_get_max_active_levels();
            OneThread() { omp_set_max_active_levels(0); }
            ~OneThread() { omp_set_max_active_levels(levels); }
        } oneThread;
#endif
        return api.Recognize(nullptr) == 0;
    }

    // Reads the line; the characters of every word are published with a space between words.
    void Read(const unsigned char* grey, int width, int height) {
        codes.clear();
        left.clear();
        top.clear();
        right.clear();
        bottom.clear();
        api.SetImage(grey, width, height, 1, width);
        if (!RecognizeInOneThread()) return;
        std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
        if (!it || it->Empty(tesseract::RIL_SYMBOL)) return;
        std::vector<Symbol> word;
        Box wordBox;
        size_t units = 0;
        do {
            if (it->IsAtBeginningOf(tesseract::RIL_WORD)) {
                AddWord(word, InkRuns(grey, width, height, wordBox));
                word.clear();
                it->BoundingBox(tesseract::RIL_WORD, &wordBox.l, &wordBox.t, &wordBox.r, &wordBox.b);
            }
            std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_SYMBOL));
            Symbol symbol{Utf16(text.get()), {}};
            it->BoundingBox(tesseract::RIL_SYMBOL, &symbol.box.l, &symbol.box.t, &symbol.box.r, &symbol.box.b);
            units += symbol.units.size() + 1;
            word.push_back(std::move(symbol));
        } while (it->Next(tesseract::RIL_SYMBOL) && units < kMaxCharacters);
        AddWord(word, InkRuns(grey, width, height, wordBox));
        api.Clear();
    }

private:
    // The recogniser places the characters of a word only roughly; where the word's ink falls
    // apart into as many runs of columns as the word has characters, each character takes its
    // run's box instead.
    void AddWord(std::vector<Symbol>& word, const std::vector<Box>& runs) {
        if (word.empty()) return;
        if (runs.size() == word.size())
            for (size_t i = 0; i < word.size(); ++i) word[i].box = runs[i];
        if (!codes.empty()) Add(32, 0, 0, 0, 0);
        for (const Symbol& s : word)
            for (uint16_t unit : s.units) Add(unit, s.box.l, s.box.t, s.box.r, s.box.b);
    }

    void Add(uint16_t code, int l, int t, int r, int b) {
        if (codes.size() >= kMaxCharacters) return;
        codes.push_back(code);
        left.push_back(Edge(l));
        top.push_back(Edge(t));
        right.push_back(Edge(r));
        bottom.push_back(Edge(b));
    }
};

// Set once the readers are gone: the library is being unloaded or the process is ending.
bool g_readersGone = false;

// The reader of every readied record.  The registry is built on the first InitRecog, after the
// recogniser's own statics, so it is destroyed before them: every reader ends while the
// recogniser is whole.  A caller that releases its records later, from its own destructors at
// exit, finds nothing left to release.
struct Registry {
    std::map<RecogINFO*, std::unique_ptr<Reader>> readers;
    ~Registry() {
        readers.clear();
        g_readersGone = true;
    }
};
std::map<RecogINFO*, std::unique_ptr<Reader>>& Readers() {
    static Registry registry;
    return registry.readers;
}

void Publish(RecogINFO* record, Reader& reader) {
    const size_t count = std::min(reader.codes.size(), kMaxCharacters);
    record->pCodes = reader.codes.data();
    record->pLeft = reader.left.data();
    record->pTop = reader.top.data();
    record->pRight = reader.right.data();
    record->pBottom = reader.bottom.data();
    record->nCount = int16_t(count);
}

}  // namespace

// The answer is a byte, 1 when the reader is ready, as the loading side declares it.
READER_API unsigned char InitRecog(RecogINFO** record, int subType, const char* dataDirectory) {
    if (!record || !*record || g_readersGone) return 0;
    const char* language = Language(subType);
    if (!language) return 0;
    const std::string folder = ModelFolder(dataDirectory ? dataDirectory : "", language);
    if (folder.empty()) return 0;
    try {
        auto reader = std::make_unique<Reader>();
        if (reader->api.Init(folder.c_str(), language, tesseract::OEM_LSTM_ONLY) != 0) return 0;
        reader->api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
        // Line images carry no resolution; the recogniser's warnings go nowhere.
        reader->api.SetVariable("user_defined_dpi", "300");
        reader->api.SetVariable("debug_file", "/dev/null");
        Readers()[*record] = std::move(reader);
        return 1;
    } catch (...) {
        return 0;
    }
}

READER_API void TextLineRecog(unsigned char* grey, int width, int height, RecogINFO** record, int) {
    if (!record || !*record) return;
    RecogINFO* info = *record;
    *info = RecogINFO{};
    if (g_readersGone) return;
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
    if (record && !g_readersGone) Readers().erase(record);
}
