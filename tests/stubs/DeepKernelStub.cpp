// Stand-in deep-learning line recogniser ("libdeepkernel.so"): scripted codes and scores for
// every line, a scripted answer for model loading, a call log and the last line's pixels.
//   DeepStubScript(codes, scores, count)  the characters of every following line
//   DeepStubInitAnswer(answer)            what deep_init_model answers (0 at load)
//   DeepStubCalls()                       the calls so far, one a line
//   DeepStubLastImage(&width, &height)    the last line's pixels, 3 x width bytes a row, packed
//   DeepStubReset()                       all of the above as at load
// STUB_OMIT_SCORE leaves out deep_getscore.
#include <string>
#include <vector>

#define STUB_API extern "C" __attribute__((visibility("default")))

namespace {
std::vector<int> g_codes;
std::vector<float> g_scores;
int g_initAnswer = 0;
std::string g_calls;
std::vector<unsigned char> g_image;
int g_width = 0, g_height = 0;

void Log(const std::string& line) { g_calls += line + "\n"; }
std::string Str(int v) { return std::to_string(v); }
}  // namespace

STUB_API void DeepStubScript(const int* codes, const float* scores, int count) {
    g_codes.assign(codes, codes + count);
    g_scores.assign(scores, scores + count);
}
STUB_API void DeepStubInitAnswer(int answer) { g_initAnswer = answer; }
STUB_API const char* DeepStubCalls() { return g_calls.c_str(); }
STUB_API const unsigned char* DeepStubLastImage(int* width, int* height) {
    *width = g_width;
    *height = g_height;
    return g_image.data();
}
STUB_API void DeepStubReset() {
    g_codes.clear();
    g_scores.clear();
    g_initAnswer = 0;
    g_calls.clear();
    g_image.clear();
    g_width = g_height = 0;
}

STUB_API int deep_init_model(int id, int index, const char* folder) {
    Log("init " + Str(id) + " " + Str(index) + " " + folder);
    return g_initAnswer;
}
STUB_API void deep_set(int id, int index, int type, int p1, int p2) {
    Log("set " + Str(id) + " " + Str(index) + " " + Str(type) + " " + Str(p1) + " " + Str(p2));
}
STUB_API void deep_recognize_line_ex(int id, int index, unsigned char* pixels, int width, int height, int rowBytes,
                                     int* codes, int* capacity) {
    Log("line " + Str(id) + " " + Str(index) + " " + Str(width) + "x" + Str(height) + " " + Str(rowBytes) + " " +
        Str(*capacity) + (codes[0] == 0 && codes[*capacity - 1] == 0 ? " zeroed" : " dirty"));
    g_width = width;
    g_height = height;
    g_image.clear();
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = pixels + size_t(y) * size_t(rowBytes);
        g_image.insert(g_image.end(), row, row + 3 * size_t(width));
    }
    for (size_t i = 0; i < g_codes.size() && int(i) < *capacity; ++i) codes[i] = g_codes[i];
}
STUB_API void deep_uninit_model(int id, int index) { Log("uninit " + Str(id) + " " + Str(index)); }
#ifndef STUB_OMIT_SCORE
STUB_API void deep_getscore(float* scores) {
    for (size_t i = 0; i < g_scores.size() && i < 256; ++i) scores[i] = g_scores[i];
}
#endif
