// Stand-in line reader ("liblinereader.so"): scripted characters for every line, a call log and
// the last line image kept for inspection.
//   LineStubScript(codes, boxes, count)  the characters of every following line: count codes and
//                                        four edges each (left, top, right, bottom)
//   LineStubInitAnswer(answer)           the byte InitRecog answers (1 at load; a clear low bit
//                                        refuses the sub type)
//   LineStubReplaceRecord(on)            InitRecog frees the caller's record and hands back one
//                                        of its own
//   LineStubCalls()                      the calls so far, one a line
//   LineStubLastImage(&width, &height)   the pixels of the last line image
//   LineStubReset()                      all of the above as at load
// STUB_OMIT_RELEASE leaves out ReleaseRecog.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "kernel/engines/LineReaderRecord.h"

#define STUB_API extern "C" __attribute__((visibility("default")))

namespace {
struct Arrays {
    std::vector<uint16_t> codes, left, top, right, bottom;
};
std::vector<uint16_t> g_codes, g_boxes;
unsigned char g_initAnswer = 1;
bool g_replace = false;
std::string g_calls;
std::vector<unsigned char> g_image;
int g_width = 0, g_height = 0;
std::map<RecogINFO*, Arrays> g_arrays;  // what each record's pointers point into

void Log(const std::string& line) { g_calls += line + "\n"; }
}  // namespace

STUB_API void LineStubScript(const uint16_t* codes, const uint16_t* boxes, int count) {
    g_codes.assign(codes, codes + count);
    g_boxes.assign(boxes, boxes + 4 * count);
}
STUB_API void LineStubInitAnswer(unsigned char answer) { g_initAnswer = answer; }
STUB_API void LineStubReplaceRecord(int on) { g_replace = on != 0; }
STUB_API const char* LineStubCalls() { return g_calls.c_str(); }
STUB_API const unsigned char* LineStubLastImage(int* width, int* height) {
    *width = g_width;
    *height = g_height;
    return g_image.data();
}
STUB_API void LineStubReset() {
    g_codes.clear();
    g_boxes.clear();
    g_initAnswer = 1;
    g_replace = false;
    g_calls.clear();
    g_image.clear();
    g_width = g_height = 0;
}

STUB_API unsigned char InitRecog(RecogINFO** record, int subType, const char* directory) {
    Log("InitRecog " + std::to_string(subType) + " " + directory);
    if (g_replace) {
        std::free(*record);
        *record = static_cast<RecogINFO*>(std::calloc(1, sizeof(RecogINFO)));
    }
    return g_initAnswer;
}

STUB_API void TextLineRecog(unsigned char* grey, int width, int height, RecogINFO** record, int subType) {
    Log("TextLineRecog " + std::to_string(width) + "x" + std::to_string(height) + " " + std::to_string(subType));
    g_image.assign(grey, grey + size_t(width) * size_t(height));
    g_width = width;
    g_height = height;
    Arrays& a = g_arrays[*record];
    a = Arrays{g_codes, {}, {}, {}, {}};
    for (size_t i = 0; i < g_codes.size(); ++i) {
        a.left.push_back(g_boxes[4 * i]);
        a.top.push_back(g_boxes[4 * i + 1]);
        a.right.push_back(g_boxes[4 * i + 2]);
        a.bottom.push_back(g_boxes[4 * i + 3]);
    }
    RecogINFO* r = *record;
    r->pCodes = a.codes.data();
    r->pLeft = a.left.data();
    r->pTop = a.top.data();
    r->pRight = a.right.data();
    r->pBottom = a.bottom.data();
    r->nCount = int16_t(g_codes.size());
}

#ifndef STUB_OMIT_RELEASE
STUB_API void ReleaseRecog(RecogINFO* record, int subType) {
    Log("ReleaseRecog " + std::to_string(subType));
    g_arrays.erase(record);
}
#endif
