// The two pattern languages on one thread, with std::wregex on equivalent patterns as yardstick:
//  * matching a 44-character machine-readable-zone line against its zone pattern, compile
//    included (the engine compiles the item's pattern on every match), and the same for
//    std::wregex (constructed, then regex_match); and the walk alone over a prebuilt automaton
//    against regex_match alone on a prebuilt wregex;
//  * compiling a typical template pattern (the zone line, an identity number);
//  * the line pattern matcher scoring the same line against the zone line written as a line
//    pattern.
#include <benchmark/benchmark.h>

#include <regex>
#include <string>
#include <vector>

#include "kernel/postprocess/RegExp.h"
#include "kernel/postprocess/RegexProcessor.h"

namespace {

using libRURuzuKernal::CRegExp;
using libRURuzuKernal::CRegexProcessor;

// Second line of a passport's zone: number, nationality, birth date, sex, expiry, personal number.
const wchar_t* const kZoneLine = L"L898902C36UTO7408122F1204159ZE184226B<<<<<10";
const wchar_t* const kZonePattern = L"[\\C\\D<]{9}\\D\\C{3}\\D{6}\\D[MF<]\\D{6}\\D[\\C\\D<]{14}[\\D<]\\D";
const wchar_t* const kZoneEcma = L"[A-Z0-9<]{9}[0-9][A-Z]{3}[0-9]{6}[0-9][MF<][0-9]{6}[0-9][A-Z0-9<]{14}[0-9<][0-9]";
const wchar_t* const kZoneLinePattern = L"[\\U\\D<]{9}\\D\\U{3}\\D{6}\\D[MF<]\\D{6}\\D[\\U\\D<]{14}[\\D<]\\D";
const wchar_t* const kIdPattern = L"\\D{6}(19|20)\\D{9}[\\DX]";
const wchar_t* const kIdEcma = L"[0-9]{6}(19|20)[0-9]{9}[0-9X]";

std::vector<_OCR_RESULT> Line(const std::wstring& text) {
    std::vector<_OCR_RESULT> line(text.size());
    for (size_t i = 0; i < text.size(); ++i) line[i].wCandidate[0] = static_cast<uint16_t>(text[i]);
    return line;
}

void BM_RegExpMatchZoneLine(benchmark::State& state) {
    const std::vector<_OCR_RESULT> line = Line(kZoneLine);
    CRegExp engine;
    for (auto _ : state) benchmark::DoNotOptimize(engine.MatchCharacters(kZonePattern, line.data(), line.size(), 0));
    if (!engine.MatchCharacters(kZonePattern, line.data(), line.size(), 0)) state.SkipWithError("no match");
}
BENCHMARK(BM_RegExpMatchZoneLine);

void BM_WregexMatchZoneLine(benchmark::State& state) {
    const std::wstring text = kZoneLine;
    for (auto _ : state) {
        const std::wregex pattern(kZoneEcma);
        benchmark::DoNotOptimize(std::regex_match(text, pattern));
    }
    if (!std::regex_match(text, std::wregex(kZoneEcma))) state.SkipWithError("no match");
}
BENCHMARK(BM_WregexMatchZoneLine);

void BM_WregexMatchZoneLinePrebuilt(benchmark::State& state) {
    const std::wstring text = kZoneLine;
    const std::wregex pattern(kZoneEcma);
    for (auto _ : state) benchmark::DoNotOptimize(std::regex_match(text, pattern));
}
BENCHMARK(BM_WregexMatchZoneLinePrebuilt);

// The walk alone over an automaton compiled once (what regex_match on a prebuilt wregex measures).
void BM_RegExpWalkZoneLinePrebuilt(benchmark::State& state) {
    CRegExp engine;
    engine.ConvertRegExpToNFA(kZonePattern);
    const std::wstring text = kZoneLine;
    std::vector<int> current, next;
    for (auto _ : state) {
        current.assign(1, 0);
        for (wchar_t c : text) {
            engine.TransitNFA(current, static_cast<unsigned short>(c), next);
            current.swap(next);
        }
        benchmark::DoNotOptimize(current.data());
    }
    if (current.empty()) state.SkipWithError("no match");
}
BENCHMARK(BM_RegExpWalkZoneLinePrebuilt);

void BM_RegExpCompile(benchmark::State& state, const wchar_t* pattern) {
    CRegExp engine;
    for (auto _ : state) benchmark::DoNotOptimize(engine.ConvertRegExpToNFA(pattern));
    state.counters["vertices"] = engine.m_graph.VertexCount();
}
BENCHMARK_CAPTURE(BM_RegExpCompile, zone, kZonePattern);
BENCHMARK_CAPTURE(BM_RegExpCompile, id_number, kIdPattern);

void BM_WregexCompile(benchmark::State& state, const wchar_t* pattern) {
    for (auto _ : state) {
        std::wregex compiled(pattern);
        benchmark::DoNotOptimize(compiled);
    }
}
BENCHMARK_CAPTURE(BM_WregexCompile, zone, kZoneEcma);
BENCHMARK_CAPTURE(BM_WregexCompile, id_number, kIdEcma);

void BM_RegexProcessorZoneLine(benchmark::State& state) {
    const std::vector<_OCR_RESULT> line = Line(kZoneLine);
    const std::wstring pattern = kZoneLinePattern;
    CRegexProcessor matcher;
    int score = 0;
    for (auto _ : state) {
        score = matcher.MatchOcrResult(pattern.c_str(), static_cast<int>(pattern.size()), line.data(),
                                       static_cast<int>(line.size()));
        benchmark::DoNotOptimize(score);
    }
    state.counters["score"] = score;
}
BENCHMARK(BM_RegexProcessorZoneLine);

}  // namespace

BENCHMARK_MAIN();
