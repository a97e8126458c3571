// Stand-in text-line detector ("libtextdetect.so"): scripted quadrilaterals, scripted answers
// for model loading and detection, a call log and the last image handed over.
//   TextDetectStubScript(values, lines)  the next detections' lines, 8 floats a line
//                                        (x, y of top-left, top-right, bottom-right, bottom-left)
//   TextDetectStubAnswers(init, detect)  what InitDBnet and DBDetect answer (0 and 0 at load)
//   TextDetectStubCalls()                the calls so far, one a line
//   TextDetectStubLastImage(&w, &h, &bpp, &bytes)  the last image's packed pixels
//   TextDetectStubReset()                all of the above as at load
// STUB_OMIT_FREE leaves out FreeDBnet.
#include <string>
#include <vector>

#define STUB_API extern "C" __attribute__((visibility("default")))

using DBnetResult = std::vector<std::vector<std::vector<float>>>;

namespace {
std::vector<float> g_values;
int g_initAnswer = 0;
int g_detectAnswer = 0;
std::string g_calls;
std::vector<unsigned char> g_image;
int g_width = 0, g_height = 0, g_bpp = 0;

void Log(const std::string& line) { g_calls += line + "\n"; }
std::string Str(int v) { return std::to_string(v); }
}  // namespace

STUB_API void TextDetectStubScript(const float* values, int lines) { g_values.assign(values, values + 8 * lines); }
STUB_API void TextDetectStubAnswers(int init, int detect) {
    g_initAnswer = init;
    g_detectAnswer = detect;
}
STUB_API const char* TextDetectStubCalls() { return g_calls.c_str(); }
STUB_API const unsigned char* TextDetectStubLastImage(int* width, int* height, int* bpp, int* bytes) {
    *width = g_width;
    *height = g_height;
    *bpp = g_bpp;
    *bytes = int(g_image.size());
    return g_image.data();
}
STUB_API void TextDetectStubReset() {
    g_values.clear();
    g_initAnswer = g_detectAnswer = 0;
    g_calls.clear();
    g_image.clear();
    g_width = g_height = g_bpp = 0;
}

STUB_API unsigned char InitDBnet(int id, int index, const char* folder) {
    Log("init " + Str(id) + " " + Str(index) + " " + folder);
    return static_cast<unsigned char>(g_initAnswer);
}
STUB_API int DBDetect(int id, int index, unsigned char* pixels, int width, int height, int bpp, DBnetResult& result) {
    Log("detect " + Str(id) + " " + Str(index) + " " + Str(width) + "x" + Str(height) + "x" + Str(bpp));
    g_width = width;
    g_height = height;
    g_bpp = bpp;
    g_image.assign(pixels, pixels + size_t(width) * size_t(bpp) / 8 * size_t(height));
    if (g_detectAnswer != 0) return g_detectAnswer;
    for (size_t i = 0; i + 8 <= g_values.size(); i += 8) {
        std::vector<std::vector<float>> line;
        for (size_t k = 0; k < 8; k += 2) line.push_back({g_values[i + k], g_values[i + k + 1]});
        result.push_back(line);
    }
    return 0;
}
#ifndef STUB_OMIT_FREE
STUB_API void FreeDBnet(int id, int index) { Log("free " + Str(id) + " " + Str(index)); }
#endif
