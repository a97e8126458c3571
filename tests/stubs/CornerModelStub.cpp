// Stand-in corner-model library ("libdeepkernel.so" of the eight- and four-corner locators):
// scripted init answers, scripted output ints, and a call log.  The eight-corner entry points end
// in "_ep", the four-corner ones in "_fu".
//   CornerStubInitAnswer(answer)        what both init entry points answer (0 at load)
//   CornerStubOutput(values, count)     the ints every recognise call writes
//   CornerStubCalls()                   the calls so far, one a line
//   CornerStubReset()                   all of the above as at load
// STUB_OMIT_RECOGNIZE_EP leaves out deep_recognize_ep.
#include <string>
#include <vector>

#define STUB_API extern "C" __attribute__((visibility("default")))

namespace {
int g_initAnswer = 0;
std::vector<int> g_output;
std::string g_calls;

std::string Str(int v) { return std::to_string(v); }

int Init(const char* form, int mainType, int subType, const char* folder) {
    g_calls += std::string("init ") + form + " " + Str(mainType) + " " + Str(subType) + " " + folder + "\n";
    return g_initAnswer;
}
int Recognize(const char* form, int mainType, int subType, unsigned char* pixels, int width, int height,
              int rowBytes, int* out) {
    g_calls += std::string("recognize ") + form + " " + Str(mainType) + " " + Str(subType) + " " + Str(width) +
               "x" + Str(height) + " " + Str(rowBytes) + " first " + Str(pixels ? pixels[0] : -1) + "\n";
    for (size_t i = 0; i < g_output.size(); ++i) out[i] = g_output[i];
    return 7;
}
void Uninit(const char* form, int mainType, int subType) {
    g_calls += std::string("uninit ") + form + " " + Str(mainType) + " " + Str(subType) + "\n";
}
}  // namespace

STUB_API void CornerStubInitAnswer(int answer) { g_initAnswer = answer; }
STUB_API void CornerStubOutput(const int* values, int count) { g_output.assign(values, values + count); }
STUB_API const char* CornerStubCalls() { return g_calls.c_str(); }
STUB_API void CornerStubReset() {
    g_initAnswer = 0;
    g_output.clear();
    g_calls.clear();
}

STUB_API int deep_init_ep(int mainType, int subType, const char* folder) { return Init("ep", mainType, subType, folder); }
STUB_API int deep_init_fu(int mainType, int subType, const char* folder) { return Init("fu", mainType, subType, folder); }
#ifndef STUB_OMIT_RECOGNIZE_EP
STUB_API int deep_recognize_ep(int mainType, int subType, unsigned char* pixels, int width, int height, int rowBytes,
                               int* out) {
    return Recognize("ep", mainType, subType, pixels, width, height, rowBytes, out);
}
#endif
STUB_API int deep_recognize_fu(int mainType, int subType, unsigned char* pixels, int width, int height, int rowBytes,
                               int* out) {
    return Recognize("fu", mainType, subType, pixels, width, height, rowBytes, out);
}
STUB_API void deep_uninit_ep(int mainType, int subType) { Uninit("ep", mainType, subType); }
STUB_API void deep_uninit_fu(int mainType, int subType) { Uninit("fu", mainType, subType); }
