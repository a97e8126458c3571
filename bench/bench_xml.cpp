// Parsing a 5 MB generated template-like document: the XML reader against libxml2's
// xmlReadMemory on the same text (UTF-8 bytes for libxml2, wide text for the reader).
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "foundation/text/CommanfuncRURuzu.h"
#include "foundation/xml/Markup.h"

#ifdef CARDIVEX_HAVE_LIBXML2
#include <libxml/parser.h>
#endif

namespace {

// Regions of lines of units, with Hungarian-prefixed attributes, entities, CDATA and comments.
const std::string& Document() {
    // Built once, on the first call, and kept for the process, so both benchmarks parse the same
    // string and generation stays outside their timed loops.
    static const std::string doc = [] {
        // The fixed seed makes the drawn attribute values, and so the text, the same on each run.
        std::mt19937 rng(7);
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CRURuzuTemplate nMainID=\"2\">\n";
        int region = 0;
        // The size is tested between regions, so the document ends on a whole region, slightly
        // past 5 MB.
        while (s.size() < 5u * 1024 * 1024) {
            s += "  <CRegion nIndex=\"" + std::to_string(region++) + "\" nProcessOrder=\"" +
                 std::to_string(rng() % 9) + "\" bEnable=\"1\">\n";
            for (int line = 0; line < 8; ++line) {
                s += "    <CLine nIndex=\"" + std::to_string(line) + "\" chName=\"line &amp; field\">\n";
                for (int unit = 0; unit < 4; ++unit) {
                    s += "      <CRecogUnit nIndex=\"" + std::to_string(unit) + "\" nKernelType=\"" +
                         std::to_string(rng() % 2) + "\" strCharSet=\"0123456789X\"/>\n";
                }
                s += "      <!-- reference text -->\n      <text><![CDATA[\xE5\xA7\x93\xE5\x90\x8D <x>]]></text>\n";
                s += "    </CLine>\n";
            }
            s += "  </CRegion>\n";
        }
        s += "</CRURuzuTemplate>\n";
        return s;
    }();
    return doc;
}

void BM_MarkupSetDoc(benchmark::State& state) {
    // Widened before the loop, so the conversion isn't part of the measured time.
    const std::wstring wide = CCommanfuncRURuzu::s2ws(Document());
    for (auto _ : state) {
        // A fresh reader for each iteration: its construction and destruction are timed along with
        // SetDoc.
        libRURuzuKernal::CMarkup xml;
        benchmark::DoNotOptimize(xml.SetDoc(wide.c_str()));
    }
    // Counts the UTF-8 bytes rather than the wide text's size, so the rate compares directly with
    // the libxml2 benchmark's.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Document().size()));
}
BENCHMARK(BM_MarkupSetDoc)->Unit(benchmark::kMillisecond);

#ifdef CARDIVEX_HAVE_LIBXML2
void BM_Libxml2ReadMemory(benchmark::State& state) {
    const std::string& doc = Document();
    for (auto _ : state) {
        xmlDocPtr parsed = xmlReadMemory(doc.data(), static_cast<int>(doc.size()), "bench.xml", nullptr, 0);
        benchmark::DoNotOptimize(parsed);
        // The caller owns the tree that xmlReadMemory returns. Freeing it here is timed too, as
        // the reader's destruction is above.
        xmlFreeDoc(parsed);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_Libxml2ReadMemory)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
