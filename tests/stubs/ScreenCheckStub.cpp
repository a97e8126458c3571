// Stand-in screen-check library: scripted model loading and answers with a call log.
//   ScreenStubScript(modelResult, answer)  what IniSVMModel and MoireSVMPredict answer next;
//                                          clears the log
//   ScreenStubCalls()                      the calls since the last script, one a line:
//                                          "IniSVMModel <path>", "MoireSVMPredict <width> <height>",
//                                          "free_model"
//   ScreenStubPixels()                     the bytes of the last MoireSVMPredict buffer
//   ScreenStubPixelCount()                 their number (width x height)
// A variant built with STUB_OMIT_FREE_MODEL lacks free_model.
#include <string>
#include <vector>

#define STUB_API extern "C" __attribute__((visibility("default")))

namespace {
int g_modelResult = 1;
int g_answer = 0;
std::string g_calls;
std::vector<unsigned char> g_pixels;
}  // namespace

STUB_API void ScreenStubScript(int modelResult, int answer) {
    g_modelResult = modelResult;
    g_answer = answer;
    g_calls.clear();
    g_pixels.clear();
}
STUB_API const char* ScreenStubCalls() { return g_calls.c_str(); }
STUB_API const unsigned char* ScreenStubPixels() { return g_pixels.data(); }
STUB_API int ScreenStubPixelCount() { return static_cast<int>(g_pixels.size()); }

STUB_API int IniSVMModel(const char* path) {
    g_calls += std::string("IniSVMModel ") + (path ? path : "") + "\n";
    return g_modelResult;
}
STUB_API int MoireSVMPredict(unsigned char* pixels, int width, int height) {
    g_calls += "MoireSVMPredict " + std::to_string(width) + " " + std::to_string(height) + "\n";
    g_pixels.assign(pixels, pixels + static_cast<size_t>(width) * height);
    return g_answer;
}
#ifndef STUB_OMIT_FREE_MODEL
STUB_API void free_model() { g_calls += "free_model\n"; }
#endif
