// Stand-in image classifier library: the seven entry points the card classifier binds, with
// scripted answers and a call log.
//   VarisortStubReset()                        default script, empty log
//   VarisortStubCards(svmID, pairs, n, imageType, sizeType)
//                                              the n (main, sub) pairs an SVM identifier lists;
//                                              n < 0 makes the identifier unknown (answer 4).
//                                              Unscripted identifiers list the one card (2, 1)
//                                              with image type 1 (white light) and size type 0.
//   VarisortStubPredict(result, hasAnswer, mainID, subID)
//                                              PredictImageMemory answers result; GetOutputID
//                                              writes the pair when hasAnswer, else nothing and
//                                              answers -1
//   VarisortStubAnswerFirst(mainID, subID)     one answer GetOutputID gives before the scripted
//                                              one (several queue in order)
//   VarisortStubCalls()                        the calls since the last reset, one a line
//   VarisortStubLastRows(&length)              the bytes of the last PredictImageMemory
// Like the library, it is initialised while an InitVarisort is not given back by a FreeVarisort.
// Built twice: complete, and without "GetConf" (STUB_OMIT_GET_CONF).
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#define STUB_API extern "C" __attribute__((visibility("default")))

namespace {

struct Cards {
    std::vector<int> pairs;
    int imageType = 1;
    int sizeType = 0;
    bool known = true;
};

struct Script {
    std::map<int, Cards> cards;
    int predictResult = 1;
    bool hasAnswer = true;
    int mainID = 2;
    int subID = 1;
    std::vector<std::pair<int, int>> first;  // answers before the scripted one, in order
};

Script g_script;
std::string g_calls;
std::vector<unsigned char> g_rows;
int g_holds = 0;  // InitVarisort calls not yet given back by FreeVarisort

std::string Narrow(const wchar_t* text) {
    std::string out;
    for (; text && *text; ++text) out += *text < 128 ? static_cast<char>(*text) : '?';
    return out;
}

void Log(const std::string& line) { g_calls += line + "\n"; }

Cards CardsOf(int svmID) {
    const auto found = g_script.cards.find(svmID);
    if (found != g_script.cards.end()) return found->second;
    Cards cards;
    cards.pairs = {2, 1};
    return cards;
}

}  // namespace

STUB_API void VarisortStubReset() {
    g_script = Script();
    g_calls.clear();
    g_rows.clear();
    g_holds = 0;
}

STUB_API void VarisortStubCards(int svmID, const int* pairs, int n, int imageType, int sizeType) {
    Cards cards;
    cards.known = n >= 0;
    if (pairs && n > 0) cards.pairs.assign(pairs, pairs + 2 * n);
    cards.imageType = imageType;
    cards.sizeType = sizeType;
    g_script.cards[svmID] = cards;
}

STUB_API void VarisortStubPredict(int result, int hasAnswer, int mainID, int subID) {
    g_script.predictResult = result;
    g_script.hasAnswer = hasAnswer != 0;
    g_script.mainID = mainID;
    g_script.subID = subID;
}

STUB_API void VarisortStubAnswerFirst(int mainID, int subID) { g_script.first.emplace_back(mainID, subID); }

STUB_API const char* VarisortStubCalls() { return g_calls.c_str(); }

STUB_API const unsigned char* VarisortStubLastRows(int* length) {
    if (length) *length = static_cast<int>(g_rows.size());
    return g_rows.data();
}

STUB_API int InitVarisort(const wchar_t* dataDir, int featureMode) {
    Log("InitVarisort " + Narrow(dataDir) + " " + std::to_string(featureMode));
    ++g_holds;
    return 0;
}

STUB_API int FreeVarisort() {
    Log("FreeVarisort");
    if (g_holds > 0) --g_holds;
    return 0;
}

STUB_API int GetVarsortInfo(const wchar_t* path, int svmID, int* pairs, int* capacity, int* imageType,
                            int* sizeType) {
    Log("GetVarsortInfo " + Narrow(path) + " " + std::to_string(svmID) + " " +
        std::to_string(capacity ? *capacity : -1) + (pairs ? " buffer" : " null"));
    if (g_holds == 0) return -1;
    const Cards cards = CardsOf(svmID);
    if (!cards.known) return 4;
    const int needed = static_cast<int>(cards.pairs.size());
    if (!capacity || *capacity < needed) {
        if (capacity) *capacity = needed;
        return 2;
    }
    if (!pairs) return 3;
    for (int i = 0; i < *capacity; ++i) pairs[i] = i < needed ? cards.pairs[i] : 0;
    *imageType = cards.imageType;
    *sizeType = cards.sizeType;
    return 0;
}

STUB_API int PredictImageMemory(unsigned char* rows, int width, int height, int bitCount, int svmID) {
    Log("PredictImageMemory " + std::to_string(width) + " " + std::to_string(height) + " " +
        std::to_string(bitCount) + " " + std::to_string(svmID));
    const size_t length = static_cast<size_t>(width) * bitCount / 8 * height;
    g_rows.assign(rows, rows + length);
    return g_script.predictResult;
}

STUB_API int GetOutputID(int* mainID, int* subID) {
    Log("GetOutputID");
    if (!g_script.hasAnswer) return -1;
    if (!g_script.first.empty()) {
        *mainID = g_script.first.front().first;
        *subID = g_script.first.front().second;
        g_script.first.erase(g_script.first.begin());
        return 0;
    }
    *mainID = g_script.mainID;
    *subID = g_script.subID;
    return 0;
}

STUB_API int PredictImageFile(const wchar_t* path, int svmID) {
    Log("PredictImageFile " + Narrow(path) + " " + std::to_string(svmID));
    return -1;
}

#ifndef STUB_OMIT_GET_CONF
STUB_API int GetConf() {
    Log("GetConf");
    return 90;
}
#endif
