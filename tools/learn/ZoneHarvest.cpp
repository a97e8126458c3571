// The zone road's glyphs harvested with their printed labels (see ZoneHarvest.h).
#include "tools/learn/ZoneHarvest.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frontend/Process.h"
#include "frontend/zone/ZoneRoad.h"
#include "frontend/zone/ZoneSecondReadings.h"
#include "kernel/engines/GrayChar.h"
#include "kernel/flow/FaintGlyphs.h"

namespace learn {
namespace {

using libRURuzuKernal::CRecogInfo;

// The zone kernels' sub types: the OCR-B recogniser and the passport one (the same dictionary).
constexpr int kOcrBSubType = 23, kPassportSubType = 6;

// Normalise and Read of a rectified cut as the road's reader does them, without the Settle
// stage's mends (SettleUnsureLetters, SettleNames), which change what the kernel read.
frontend::ZoneReading ReadUnsettled(frontend::ZoneCut&& cut, const frontend::ZoneLayout& layout,
                                    frontend::ZoneLevelling levelling, frontend::ZoneTexture texture) {
    // The steps taken on the first image are kept with the reading, as the road keeps them: its
    // second readings choose by them (the other levelling, the texture left).
    std::vector<std::string> steps = frontend::NormaliseZoneSet(cut.set, levelling, texture);
    // The reader the road hands its Read stage (CProcess::ZoneTemplateReader).
    frontend::ZoneReading out =
        frontend::ReadZoneCut(std::move(cut), layout, [](int templateID, frontend::ImageSet& set, libRURuzuKernal::CRURuzuTemplate& into) {
            return MainProcess.RecogTemplateOver(templateID, 1, set, into);
        });
    out.steps = std::move(steps);
    return out;
}

// The best reading of the loaded set's zone in a layout, as the road chooses among its candidates.
frontend::ZoneReading BestReading(const frontend::ZoneLayout& layout) {
    frontend::ZoneReading best;
    if (MainProcess.m_vecImage.empty()) return best;
    for (const frontend::ZoneCandidate& candidate : frontend::LocateZones(MainProcess.m_vecImage.front().m_ColorImage)) {
        if (!frontend::FitsLayout(candidate, layout)) continue;
        frontend::ZoneCut rectified;
        if (!frontend::RectifyZone(MainProcess.m_vecImage, candidate, rectified, frontend::ZoneFit::kLinesAsTheyStand)) continue;
        // Lines of no layout are given up as they were when the sample dictionaries were chosen
        // (NoLayoutLines): reading them again harvests other zones and changes what is learned.
        frontend::ZoneReading reading = frontend::ReadCutByMeasure(
            rectified,
            [&](frontend::ZoneCut&& cut, frontend::ZoneLevelling levelling, frontend::ZoneTexture texture) {
                return ReadUnsettled(std::move(cut), layout, levelling, texture);
            },
            frontend::NoLayoutLines::kGivenUp);
        if (reading.answer <= 0) continue;
        if (best.answer <= 0 || frontend::BetterZoneScore(reading.score, best.score)) best = std::move(reading);
    }
    return best;
}

// The zone kernel that read glyph j of an item and the work image it read; null when another
// kernel read it.
const CRawImage* ZoneKernelImage(const CRecogInfo& item, size_t j) {
    int k = j < item.vecKernalIndex.size() ? item.vecKernalIndex[j].nKernal : -1;
    if (k < 0 && item.vecKernal.size() == 1) k = 0;
    if (k < 0 || static_cast<size_t>(k) >= item.vecKernal.size()) return nullptr;
    const libRURuzuKernal::CKernalInfo& kernel = item.vecKernal[static_cast<size_t>(k)];
    if (kernel.kernalMainType != 1 || (kernel.nKernalSubType != kOcrBSubType && kernel.nKernalSubType != kPassportSubType))
        return nullptr;
    return kernel.nRecogImgeType == 1 ? &item.imgWork3 : &item.imgWork2;
}

// Glyph j of an item as the recogniser is handed it: the box clipped as CRecog::RecogChar clips
// it, packed as CGrayChar::RecogChar packs it, prepared by the zone recogniser; false when the
// kernel would not read it.
bool CutGlyph(const CRecogInfo& item, size_t j, HarvestedGlyph& glyph) {
    const CRawImage* image = ZoneKernelImage(item, j);
    if (!image || image->IsEmpty() || image->m_nBitCount != 8) return false;
    tagRECT r = item.locateInfo.vecRect[j];
    r.left = std::max<int64_t>(r.left, 0);
    r.top = std::max<int64_t>(r.top, 0);
    r.right = std::min<int64_t>(r.right, image->m_nWidth - 1);
    r.bottom = std::min<int64_t>(r.bottom, image->m_nHeight - 1);
    if (r.left >= r.right || r.top >= r.bottom) return false;
    glyph.width = static_cast<int>(std::min<int64_t>(r.right - r.left, 255));
    glyph.height = static_cast<int>(std::min<int64_t>(r.bottom - r.top, 255));
    glyph.pixels.resize(static_cast<size_t>(glyph.width) * glyph.height);
    for (int y = 0; y < glyph.height; ++y)
        std::copy_n(image->m_ppRows[r.top + y] + r.left, glyph.width, &glyph.pixels[static_cast<size_t>(y) * glyph.width]);
    libRURuzuKernal::CGrayOCRB prepare("");
    prepare.PrepareChar(glyph.pixels.data(), glyph.width, glyph.height);
    return true;
}

// Whether the printed character is among a glyph's candidates: a box cut out of place (half a
// glyph and half its neighbour, a speck) does not offer it.
bool Offers(const _OCR_RESULT& read, char printed) {
    for (int k = 0; k < 10; ++k)
        if (read.wCandidate[k] == static_cast<unsigned char>(printed)) return true;
    return false;
}

// The glyphs of one line read as `printed` (starting at `first` in the zone's text), appended;
// false when its boxes do not number its length or stand out of place.
bool HarvestLine(const libRURuzuKernal::COutPutResult& line, const std::string& printed, size_t first,
                 std::vector<HarvestedGlyph>& out) {
    size_t boxes = 0;
    for (const libRURuzuKernal::CRecogUnit& unit : line.vecFieldUnit) {
        const CRecogInfo& item = unit.recogInfo;
        if (item.locateInfo.vecRect.size() != item.vecResult.size()) return false;
        boxes += item.vecResult.size();
    }
    if (boxes != printed.size()) return false;
    size_t same = 0, at = 0;
    for (const libRURuzuKernal::CRecogUnit& unit : line.vecFieldUnit)
        for (const _OCR_RESULT& r : unit.recogInfo.vecResult) same += r.wCandidate[0] == static_cast<unsigned char>(printed[at++]);
    if (2 * same < printed.size()) return false;
    at = 0;
    for (const libRURuzuKernal::CRecogUnit& unit : line.vecFieldUnit) {
        const CRecogInfo& item = unit.recogInfo;
        for (size_t j = 0; j < item.vecResult.size(); ++j, ++at) {
            if (!Offers(item.vecResult[j], printed[at])) continue;
            HarvestedGlyph glyph;
            glyph.position = first + at;
            glyph.code = static_cast<unsigned char>(printed[at]);
            glyph.read = item.vecResult[j];
            if (CutGlyph(item, j, glyph)) out.push_back(std::move(glyph));
        }
    }
    return true;
}

}  // namespace

void HarvestZone(const CRawImage& image, const std::vector<std::string>& lines, std::vector<HarvestedGlyph>& out,
                 HarvestCount& count) {
    count.lines += static_cast<int>(lines.size());
    const frontend::ZoneLayout* layout = nullptr;
    for (const frontend::ZoneLayout& l : frontend::kZoneLayouts)
        if (static_cast<size_t>(l.lines) == lines.size() && static_cast<size_t>(l.length) == lines.front().size()) layout = &l;
    if (!layout || image.IsEmpty()) return;
    const libRURuzuKernal::fixedpitch::OrdinaryCutOnly ordinaryCut;
    MainProcess.ResetImageData(0);
    if (MainProcess.LoadImageData(image.m_pBits, image.m_nWidth, image.m_nHeight, image.m_nBitCount, 1, 300, 300, 0) != 0)
        return;
    const frontend::ZoneReading reading = BestReading(*layout);
    if (reading.answer <= 0) return;
    ++count.zones;
    const size_t before = out.size();
    size_t first = 0;
    for (size_t l = 0; l < lines.size() && l < reading.reading.vecOutPutResult.size(); first += lines[l++].size())
        count.linesKept += HarvestLine(reading.reading.vecOutPutResult[l], lines[l], first, out);
    count.glyphs += static_cast<int>(out.size() - before);
}

bool AppendSamples(const std::string& path, const std::vector<HarvestedGlyph>& glyphs) {
    for (const HarvestedGlyph& g : glyphs)
        if (libRURuzuKernal::CGrayChar::SavePnt(path.c_str(), static_cast<short>(g.code), g.height, g.width,
                                                g.pixels.data(), true) != 0)
            return false;
    return true;
}

bool ReadSamples(const std::string& path, std::vector<HarvestedGlyph>& out) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return false;
    unsigned char head[6];
    while (true) {
        const size_t got = std::fread(head, 1, sizeof head, file.get());
        if (got == 0) return true;
        if (got != sizeof head) return false;
        HarvestedGlyph g;
        const int length = head[0] | head[1] << 8;
        g.code = static_cast<char32_t>(head[2] | head[3] << 8);
        g.height = head[4];
        g.width = head[5];
        if (length != g.width * g.height + 6) return false;
        g.pixels.resize(static_cast<size_t>(g.width) * g.height);
        if (!g.pixels.empty() && std::fread(g.pixels.data(), 1, g.pixels.size(), file.get()) != g.pixels.size()) return false;
        out.push_back(std::move(g));
    }
}

}  // namespace learn
