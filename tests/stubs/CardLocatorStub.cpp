// Stand-in card locator ("libcardlocator.so"): scripted template answers per kind, a scripted
// locate answer and corners, and a call log.
//   LocatorStubTemplateAnswer(kind, answer)  what LoadTemplate answers for the kind (1 at load)
//   LocatorStubLocate(answer, corners)       what LocateObject answers and writes (eight ints)
//   LocatorStubCalls()                       the calls so far, one a line
//   LocatorStubReset()                       all of the above as at load
// STUB_OMIT_LOCATE leaves out LocateObject.
#include <map>
#include <string>

#define STUB_API extern "C" __attribute__((visibility("default")))

namespace {
std::map<int, int> g_templateAnswers;
int g_locateAnswer = 0;
int g_corners[8] = {};
std::string g_calls;

std::string Str(int v) { return std::to_string(v); }
}  // namespace

STUB_API void LocatorStubTemplateAnswer(int kind, int answer) { g_templateAnswers[kind] = answer; }
STUB_API void LocatorStubLocate(int answer, const int* corners) {
    g_locateAnswer = answer;
    for (int i = 0; i < 8; ++i) g_corners[i] = corners[i];
}
STUB_API const char* LocatorStubCalls() { return g_calls.c_str(); }
STUB_API void LocatorStubReset() {
    g_templateAnswers.clear();
    g_locateAnswer = 0;
    for (int& c : g_corners) c = 0;
    g_calls.clear();
}

STUB_API int LoadTemplate(const char* folder, int kind) {
    g_calls += "template " + Str(kind) + " " + folder + "\n";
    const auto it = g_templateAnswers.find(kind);
    return it == g_templateAnswers.end() ? 1 : it->second;
}

#ifndef STUB_OMIT_LOCATE
STUB_API int LocateObject(unsigned char* pixels, int width, int height, int bitCount, int rowBytes, int kind,
                          int* corners) {
    g_calls += "locate " + Str(kind) + " " + Str(width) + "x" + Str(height) + " " + Str(bitCount) + " " +
               Str(rowBytes) + " first " + Str(pixels ? pixels[0] : -1) + "\n";
    for (int i = 0; i < 8; ++i) corners[i] = g_corners[i];
    return g_locateAnswer;
}
#endif
