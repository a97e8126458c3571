// Photographed passports stage by stage: for every photo-like TD3 page of a rendered set, the
// two-line zone finder on the whole photo (skew, lines found, lines kept, text), the passport
// corner finder (crop size, page corners against the true ones in "corners.tsv"), the
// classification of the crop, the zone finder and the passport template on the crop, and the
// whole flow as the example runs it (corner finder, classification, reading).
//
//   build/<dir>/tools/make_documents SET --count 1200 --seed 11
//   scripts/make-data.sh DATA build/<dir>/tools
//   CARDIVEX_BENCH_SET=SET CARDIVEX_BENCH_DATA=DATA [CARDIVEX_BENCH_CROPS=DIR] [CARDIVEX_BENCH_CONDITION=C]
//       build/<dir>/bench/bench_photo_stages
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "cardivex/cardivex.h"
#include "foundation/image/RawImage.h"
#include "kernel/engines/DetectMRZ.h"
#include "kernel/flow/ImageTool.h"
#include "kernel/preprocess/RotateImage.h"
#include "tools/sampledata/Truth.h"
#include "BenchSupport.h"

namespace {

using Doc = sampledata::TruthRecord;
using libRURuzuKernal::CDetectMRZ;

// Each byte becomes one wide character with no decoding, so only ASCII paths come through intact.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Yields exactly one character per wide character, with '?' for anything from 0x80 up, so a result
// containing such characters can still be compared and printed.
std::string Narrow(const wchar_t* p) {
    std::string out;
    for (; *p; ++p) out += *p < 0x80 ? static_cast<char>(*p) : '?';
    return out;
}

// Joins the true zone lines in truth-file order, each closed by a newline. DetectZone and Fields
// build their text in the same shape, which is what lets the stages compare with a plain ==.
std::string Zone(const Doc& d) {
    std::string zone;
    for (const auto& [name, value] : d.fields)
        if (name.rfind("Machine-readable line", 0) == 0) zone += value + "\n";
    return zone;
}

// The zone finder's steps on one image: a one-line account.
std::string ZoneFinderSteps(CRawImage image) {
    CRawImage grey, binary;
    CDetectMRZ::GreyAndBinary(image, grey, binary);
    CDetectMRZ finder;
    float angle = 0;
    finder.CalculateSkewDetectMRZ(binary, angle);
    // An angle below 0.017 either way is left alone, as is one beyond 0.3. In between, the picture
    // itself is turned and the grey and binary images are made again from it, since the old ones
    // still show the skewed page.
    if (std::fabs(angle) >= 0.017f && std::fabs(angle) <= 0.3f) {
        CRawImage turned;
        image.RotateEx(&turned, 0, angle, 1, 1, 1);
        image = turned;
        CDetectMRZ::GreyAndBinary(image, grey, binary);
    }
    // The quarter turn is judged on the picture but applied to the binary only; nothing after this
    // point reads the picture.
    const int turn = libRURuzuKernal::CRotateImage().AutoRotate(image, 3);
    if (turn >= 1) binary.Rotate(nullptr, static_cast<unsigned long>(turn), 0);
    tagRECT border{};
    finder.CalculateBlackBorderDetectMRZ(binary, border);
    // From here on, line boxes count from the corner of this crop, while the border printed in the
    // account counts from the corner of the turned binary.
    CRawImage lineImage;
    binary.Crop(&lineImage, border);
    const libRURuzuKernal::CImageTool tool;
    std::vector<tagRECT> boxes, lines;
    tool.GetConnectedComponentEx(lineImage, tagRECT{0, 0, 0, 0}, boxes, 1);
    tool.CalWordLinePos(lineImage, boxes, lines);
    std::ostringstream out;
    out << "angle=" << angle << " turn=" << turn << " border=" << border.left << "," << border.top << ","
        << border.right << "," << border.bottom << " lines=" << lines.size();
    // 64-bit because the shares below multiply by 10000 first: a 12-megapixel area times 10000 is
    // 120,000,000,000, far beyond a 32-bit int.
    const int64_t H = lineImage.m_nHeight, W = lineImage.m_nWidth;
    int tall = 0;
    for (const tagRECT& l : lines) {
        const int64_t ratio = (l.bottom - l.top) * 10000 / std::max<int64_t>(H, 1);
        if (ratio < 200 || ratio > 560) continue;
        ++tall;
        out << " [" << l.left << "," << l.top << "," << l.right << "," << l.bottom << " r=" << ratio;
        CRawImage strip;
        lineImage.Crop(&strip, l);
        std::vector<tagRECT> comps;
        tool.GetConnectedComponentEx(strip, tagRECT{0, 0, 0, 0}, comps, 1);
        int inShare = 0;
        std::vector<int64_t> areas;
        for (const tagRECT& c : comps) {
            const int64_t a = (c.right - c.left) * (c.bottom - c.top);
            areas.push_back(a);
            // The component's box as ten-thousandths of the whole line image, not of the strip it
            // was cut from. On 4000 x 3000 one unit is 1200 pixels, so a 40 x 60 box has share 2
            // and counts, and a 40 x 59 box truncates to 1 and does not.
            const int64_t share = a * 10000 / (H * W);
            inShare += share >= 2 && share <= 11;
        }
        // Sorted for the median printed next; with an even count it is the upper of the two middle
        // areas, so four areas give the third smallest.
        std::sort(areas.begin(), areas.end());
        out << " comps=" << comps.size() << " inShare=" << inShare
            << " medArea=" << (areas.empty() ? 0 : areas[areas.size() / 2]) << "]";
    }
    // The screening works on a copy, so the lines as found stay intact. The figure printed as
    // "kept" is the size of that copy after the call, and "areaLimit" is the pixel area at which a
    // component reaches share 2.
    std::vector<std::vector<tagRECT>> kept;
    std::vector<tagRECT> screened = lines;
    finder.ScreenWordLineDetectMRZ(lineImage, screened, kept);
    out << " tall=" << tall << " kept=" << screened.size() << " areaLimit=" << 2 * H * W / 10000;
    return out.str();
}

// Returns an empty string when the finder does not answer 1, which callers report as "none" rather
// than "wrong". Otherwise carriage returns are dropped and one closing newline is added, to match
// the form that Zone gives.
std::string DetectZone(const CRawImage& image) {
    CRawImage copy(image);
    wchar_t text[256];
    int capacity = 256;
    if (DetectRecogMRZ(copy.m_ppRows, copy.m_nWidth, copy.m_nHeight, copy.m_nBitCount, text, &capacity) != 1)
        return "";
    std::string s = Narrow(text);
    std::string out;
    for (char c : s)
        if (c != '\r') out += c;
    return out + "\n";
}

// What one recognition gave: its return value, the zone lines as read, and how many fields agree
// with the truth.
struct ReadOut {
    int answer = 0;
    std::string zone;
    int rightFields = 0;
};

// Reads the engine's current results, so it must run straight after the recognition whose answer
// it is given. The position of a field in the truth record doubles as its index in the engine, so
// both must keep the same order. If the answer is not the document's main ID, nothing is fetched
// and every value stays empty; a field whose true value is blank then still counts as right.
ReadOut Fields(const Doc& d, int answer) {
    ReadOut r;
    r.answer = answer;
    for (size_t i = 0; i < d.fields.size(); ++i) {
        wchar_t buffer[512];
        int capacity = 512;
        std::string got;
        if (answer == d.mainID && GetRecogResult(static_cast<int>(i), buffer, &capacity) == 0) got = Narrow(buffer);
        // Spaces are removed on both sides, so "ANNA MARIA" and "ANNAMARIA" count as equal.
        got.erase(std::remove(got.begin(), got.end(), ' '), got.end());
        std::string want = d.fields[i].second;
        want.erase(std::remove(want.begin(), want.end(), ' '), want.end());
        r.rightFields += got == want;
        if (d.fields[i].first.rfind("Machine-readable line", 0) == 0) r.zone += got + "\n";
    }
    return r;
}

// The two calls that pass this list give its length as a literal 6, so a change in the number of
// kinds must be made there too.
int kKinds[] = {13, 2001, 2002, 2003, 2004, 2005};

void BM_PhotoStages(benchmark::State& state) {
    const std::string set = Env("CARDIVEX_BENCH_SET", "build/bench-set");
    const std::string data = Env("CARDIVEX_BENCH_DATA", "data");
    const std::string cropDir = Env("CARDIVEX_BENCH_CROPS", "");  // where the crops are written, if set
    // Another condition (flat, light, blur, noise) gives the same account of its passports.
    const std::string condition = Env("CARDIVEX_BENCH_CONDITION", "photo");
    std::vector<Doc> docs;
    for (const Doc& d : sampledata::ReadTruth(set + "/truth.tsv"))
        if (d.kind == "td3" && d.condition == condition) docs.push_back(d);
    if (docs.empty()) return state.SkipWithError("no photo-like passports in CARDIVEX_BENCH_SET");
    std::map<std::string, std::vector<double>> truthCorners;
    std::ifstream cornerFile(set + "/corners.tsv");
    // Each row is a file name, a tab and eight numbers, the x and y of four corners. Numbers
    // missing from a short row stay 0. Without the file the map stays empty, and the run goes on,
    // since the true corners are only printed.
    for (std::string line; std::getline(cornerFile, line);) {
        std::istringstream in(line);
        std::string file;
        std::getline(in, file, '\t');
        std::vector<double> v(8);
        for (double& x : v) in >> x;
        truthCorners[file] = v;
    }
    if (InitRURuzuANSI("", 1, data.c_str()) != 0) return state.SkipWithError("CARDIVEX_BENCH_DATA did not load");

    // Totals over all photos, never reset between iterations, so they are counts per photo only as
    // long as the benchmark runs a single iteration.
    int wholeZone = 0, cropFull = 0, cropZone = 0, cropClassified = 0, cropTemplateZone = 0, flowZone = 0,
        flowPassport = 0, flowFields = 0, fieldCount = 0;
    for (auto _ : state) {
        for (const Doc& d : docs) {
            const std::string path = set + "/" + d.file, zone = Zone(d);
            CRawImage photo;
            // A photo that does not load adds to no total, yet it remains in the photo count
            // reported at the end.
            if (photo.Load(path.c_str()) != 0) continue;
            std::printf("%s\n", d.file.c_str());
            // 1. The zone finder on the whole photo.
            const std::string whole = DetectZone(photo);
            wholeZone += whole == zone;
            std::printf("  whole: %s %s\n", whole == zone ? "exact" : whole.empty() ? "none" : "wrong",
                        ZoneFinderSteps(photo).c_str());
            if (!whole.empty() && whole != zone) std::printf("    read %s    want %s", whole.c_str(), zone.c_str());
            // 2. The corner finder.
            std::vector<CRawImage> crops;
            CRawImage source(photo);
            const int found = IPPTFindFourCorners(&crops, &source, 13, 1250, 880);
            // For a file without a row, the lookup adds an empty vector, and the size checks below
            // then print zeros.
            const std::vector<double>& t = truthCorners[d.file];
            std::printf("  corners: answer %d crops %zu size %dx%d truth %.0f,%.0f %.0f,%.0f %.0f,%.0f %.0f,%.0f\n",
                        found, crops.size(), crops.empty() ? 0 : crops[0].m_nWidth,
                        crops.empty() ? 0 : crops[0].m_nHeight, t.size() == 8 ? t[0] : 0, t.size() == 8 ? t[1] : 0,
                        t.size() == 8 ? t[2] : 0, t.size() == 8 ? t[3] : 0, t.size() == 8 ? t[4] : 0,
                        t.size() == 8 ? t[5] : 0, t.size() == 8 ? t[6] : 0, t.size() == 8 ? t[7] : 0);
            // The later steps depend on there being a crop, not on the finder's answer. Without
            // one, the photo adds nothing to the crop totals, so it counts as a miss in each of
            // them.
            if (!crops.empty()) {
                CRawImage crop = crops.front();
                // Only a crop of exactly the requested size counts as full; one of another size
                // still goes through all the steps below.
                cropFull += crop.m_nWidth == 1250 && crop.m_nHeight == 880;
                if (!cropDir.empty()) {
                    const std::string name = cropDir + "/" + d.file + ".png";
                    crop.Save(name.c_str(), 2);
                }
                const std::string inCrop = DetectZone(crop);
                cropZone += inCrop == zone;
                // 3. Classification of the crop and the passport template on it.
                // The crop goes through a file, as a caller would hand it over (in the temporary
                // folder: the set stays as rendered).
                const std::string cropFile =
                    (std::filesystem::temp_directory_path() / "cardivex-photo-crop.png").string();
                // The name is the same for every photo, so each crop replaces the one before, and
                // two runs at once on a machine would share the file.
                crop.Save(cropFile.c_str(), 2);
                SetRURuzuRecogID(kKinds, 6);
                SetParameter(-1, 0);
                LoadImageToMemory(Wide(cropFile).c_str(), 1);
                int mainID = 0, subID = 0, orientation = 0;
                const int classified = AutoClassifyRURuzu(&mainID, &subID, &orientation);
                cropClassified += classified == 0 && mainID == 13;
                // Loaded afresh so that the template reads the crop as saved, whatever the
                // classification did with the image in memory.
                LoadImageToMemory(Wide(cropFile).c_str(), 1);
                // The passport template is asked for by number, whatever the classification said,
                // so this total measures reading alone and a misclassified crop can still count as
                // exact.
                const ReadOut read = Fields(d, RecogRURuzuEX(13, 0));
                cropTemplateZone += read.zone == zone;
                std::printf("  crop: finder %s, classified %d as %d, template %d zone %s fields %d\n",
                            inCrop == zone ? "exact" : inCrop.empty() ? "none" : "wrong", classified, mainID,
                            read.answer, read.zone == zone ? "exact" : "wrong", read.rightFields);
                if (read.zone != zone) std::printf("    read %s    want %s", read.zone.c_str(), zone.c_str());
                if (!inCrop.empty() && inCrop != zone) std::printf("    finder read %s", inCrop.c_str());
            }
            // 4. The whole flow as the example runs it.
            SetRURuzuRecogID(kKinds, 6);
            // The flow starts from the original photo, not from the crop made above, so its result
            // does not depend on the earlier stages' output.
            LoadImageToMemory(Wide(path).c_str(), 1);
            SetParameter(1, 13);
            const ReadOut flow = Fields(d, RecogRURuzuID());
            flowZone += flow.zone == zone;
            flowPassport += flow.answer == 13;
            flowFields += flow.rightFields;
            fieldCount += static_cast<int>(d.fields.size());
            std::printf("  flow: answer %d zone %s fields %d of %zu\n", flow.answer, flow.zone == zone ? "exact" : "wrong",
                        flow.rightFields, d.fields.size());
        }
    }
    // Pairs with the successful InitRURuzuANSI above. By now every result has been copied into the
    // totals.
    FreeRURuzu();
    std::printf("photos %zu: whole-photo zone finder exact %d; corner finder full-size crops %d, zone finder on the "
                "crop exact %d, crop classified as passport %d, passport template on the crop exact %d; whole flow "
                "passport %d, exact zone %d, fields %d of %d\n",
                docs.size(), wholeZone, cropFull, cropZone, cropClassified, cropTemplateZone, flowPassport, flowZone,
                flowFields, fieldCount);
    // The number of full-size crops and of flows answering 13 appear only in the printed summary,
    // not among the counters.
    state.counters["photos"] = static_cast<double>(docs.size());
    state.counters["whole_photo_zone_exact"] = wholeZone;
    state.counters["crop_zone_exact"] = cropZone;
    state.counters["crop_classified"] = cropClassified;
    state.counters["crop_template_zone_exact"] = cropTemplateZone;
    state.counters["flow_zone_exact"] = flowZone;
    state.counters["flow_fields"] = flowFields;
}
// One pass over the whole set. The time covers loading, saving crops, the step-by-step account and
// printing as well as recognition, so the counters matter more here than the milliseconds.
BENCHMARK(BM_PhotoStages)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
BENCHMARK_MAIN();
