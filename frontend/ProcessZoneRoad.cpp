// The zone road of CProcess (frontend/zone/ZoneRoad.h): the candidates located once for each
// load, each cut, normalised and read once by the template of each layout it fits, settled, and
// the best reading placed on the loaded image.  The zone entries, the zone classification and
// RecogMRZ read through it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "frontend/Process.h"
#include "frontend/ZoneFootBars.h"
#include "frontend/ZoneGlyphShapes.h"
#include "frontend/zone/ZoneRoad.h"
#include "kernel/dictionaries/MRZCheckDigit.h"

namespace {

using libRURuzuKernal::COutPutResult;
using libRURuzuKernal::CRURuzuTemplate;

// The zone lines of a zone template's reading: its first `lines` output fields.
std::vector<std::wstring> ZoneLines(const CRURuzuTemplate& tmpl, size_t lines) {
    std::vector<std::wstring> out;
    for (size_t i = 0; i < lines && i < tmpl.vecOutPutResult.size(); ++i)
        out.emplace_back(tmpl.vecOutPutResult[i].strResult.c_str());
    return out;
}

// The mean distance of the first candidates of the zone lines' characters (larger when they
// were read less surely); 0 without characters.
double MeanDistance(const CRURuzuTemplate& tmpl, size_t lines) {
    double sum = 0;
    size_t count = 0;
    for (size_t i = 0; i < lines && i < tmpl.vecOutPutResult.size(); ++i)
        for (const libRURuzuKernal::CRecogUnit& unit : tmpl.vecOutPutResult[i].vecFieldUnit)
            for (const _OCR_RESULT& r : unit.recogInfo.vecResult) {
                sum += r.wDistance[0];
                ++count;
            }
    return count ? sum / static_cast<double>(count) : 0;
}

// The character readings of a zone line, one per character of its text; empty when they are not.
std::vector<_OCR_RESULT*> LineReadings(COutPutResult& line) {
    std::vector<_OCR_RESULT*> out;
    for (libRURuzuKernal::CRecogUnit& unit : line.vecFieldUnit)
        for (_OCR_RESULT& r : unit.recogInfo.vecResult) out.push_back(&r);
    if (out.size() != line.strResult.size()) out.clear();
    return out;
}

// Where the names of a zone of `lines` lines stand: the third line of a card's three; after the
// document code and issuing state in the first line of a two-line zone.
std::pair<size_t, size_t> NamesPlace(size_t lines) {
    return lines == 3 ? std::make_pair(size_t{2}, size_t{0}) : std::make_pair(size_t{0}, size_t{5});
}

// The names of a reading with letters told apart by their glyphs' shapes settled from the grey
// cut read: a bar at the foot (E for F, L for I), a straight left side (D for O), ...
// (ZoneFootBars.h, ZoneGlyphShapes.h).  Only letters offered as near rivals change.
void SettleNames(const CRawImage& cut, CRURuzuTemplate& reading, size_t lines) {
    const auto [line, first] = NamesPlace(lines);
    if (line >= reading.vecOutPutResult.size()) return;
    COutPutResult& names = reading.vecOutPutResult[line];
    const std::vector<_OCR_RESULT*> chars = LineReadings(names);
    for (const size_t i : frontend::SettleFootBars(cut, chars, first))
        names.strResult[i] = static_cast<wchar_t>(chars[i]->wCandidate[0]);
    for (const size_t i : frontend::SettleGlyphShapes(cut, chars, first))
        names.strResult[i] = static_cast<wchar_t>(chars[i]->wCandidate[0]);
}

}  // namespace

const std::vector<frontend::ZoneCandidate>& CProcess::LocatedZones() {
    m_locatedZones.clear();
    if (!m_vecImage.empty()) m_locatedZones = frontend::LocateZones(m_vecImage.front().m_ColorImage);
    return m_locatedZones;
}

frontend::ZoneScore CProcess::ReadZoneCut(const frontend::ZoneCut& cut, const frontend::ZoneLayout& layout, int& answer) {
    m_vecImage = cut.set;
    m_bImageLoaded = true;
    answer = RecogRURuzuEX(layout.templateID, 1);
    frontend::ZoneScore score;
    if (answer <= 0) return score;
    const std::vector<std::wstring> lines = ZoneLines(m_workTemplate, static_cast<size_t>(layout.lines));
    for (const std::wstring& line : lines) score.characters += static_cast<int>(line.size());
    const int agreeing = libRURuzuKernal::mrz::AgreeingChecks(lines, &score.checks);
    score.layout = agreeing >= 0 && static_cast<int>(lines.size()) == layout.lines &&
                   static_cast<int>(lines.front().size()) == layout.length;
    score.agreeing = score.layout ? agreeing : 0;
    score.distance = MeanDistance(m_workTemplate, static_cast<size_t>(layout.lines));
    return score;
}

frontend::ZoneReading CProcess::ReadZoneCandidate(frontend::ImageSet& loaded, const frontend::ZoneCandidate& candidate,
                                                  const frontend::ZoneLayout& layout) {
    static const bool log = std::getenv("ZONE_LOG") != nullptr;  // development only
    // One cut of the candidate: rectified, normalised by its measures, read, its names settled.
    auto read = [&](bool halfTurn) {
        frontend::ZoneReading out;
        if (!frontend::RectifyZone(loaded, candidate, halfTurn, out.cut)) return out;
        const frontend::ZoneMeasures measures = frontend::MeasureZoneCut(out.cut.set.front().m_ColorImage);
        std::vector<std::string> steps;
        for (frontend::ImageSetEntry& entry : out.cut.set)
            if (!entry.m_ColorImage.IsEmpty()) steps = frontend::NormaliseZoneCut(entry.m_ColorImage, measures);
        out.score = ReadZoneCut(out.cut, layout, out.answer);
        if (out.answer > 0) SettleNames(out.cut.set.front().m_ColorImage, m_workTemplate, static_cast<size_t>(layout.lines));
        if (log) {
            std::fprintf(stderr, "zone %d: spread %.2f faint %.2f textured %d ink %.2f steps", layout.templateID,
                         measures.paperSpread, measures.faintInk, measures.textured, measures.inkShare);
            for (const std::string& s : steps) std::fprintf(stderr, " %s", s.c_str());
            std::fprintf(stderr, " -> answer %d layout %d agreeing %d/%d distance %.1f%s\n", out.answer, out.score.layout,
                         out.score.agreeing, out.score.checks, out.score.distance, halfTurn ? " (half turned)" : "");
        }
        out.reading = m_workTemplate;
        return out;
    };
    frontend::ZoneReading reading = read(false);
    // Settle: a reading that says the zone stood upside down is read once more half turned.
    if (reading.answer > 0 && frontend::ReadsUpsideDown(reading.score)) {
        frontend::ZoneReading turned = read(true);
        if (turned.answer > 0 && frontend::BetterZoneScore(turned.score, reading.score)) reading = std::move(turned);
    }
    return reading;
}

int CProcess::PlaceZoneReading(frontend::ZoneReading&& reading) {
    m_workTemplate = std::move(reading.reading);
    frontend::MapTemplateGeometry(m_workTemplate, reading.cut.toLoaded);
    // The set read stays the image set, as the reading of any template leaves its own.
    m_vecImage = std::move(reading.cut.set);
    m_bImageLoaded = true;
    return reading.answer;
}

int CProcess::ReadZoneOf(const frontend::ZoneCandidate& candidate, const frontend::ZoneLayout& layout) {
    if (!m_bImageLoaded || m_vecImage.empty()) return -1;
    frontend::ImageSet loaded = std::move(m_vecImage);
    frontend::ZoneReading reading = ReadZoneCandidate(loaded, candidate, layout);
    if (reading.answer <= 0) {
        m_vecImage = std::move(loaded);
        return reading.answer;
    }
    return PlaceZoneReading(std::move(reading));
}

int CProcess::ReadZoneRoad(const std::vector<frontend::ZoneLayout>& layouts, frontend::ZoneScore* keptScore,
                           const frontend::ZoneLayout** keptLayout) {
    if (!m_bImageLoaded || m_vecImage.empty()) return -1;
    const std::vector<frontend::ZoneCandidate> candidates = LocatedZones();
    frontend::ImageSet loaded = std::move(m_vecImage);
    frontend::ZoneReading best;
    const frontend::ZoneLayout* bestLayout = nullptr;
    int failed = -10;  // a failed reading's answer; -10 while no candidate fits a layout
    for (const frontend::ZoneCandidate& candidate : candidates)
        for (const frontend::ZoneLayout& layout : layouts) {
            if (!frontend::FitsLayout(candidate, layout)) continue;
            frontend::ZoneReading reading = ReadZoneCandidate(loaded, candidate, layout);
            if (reading.answer <= 0) {
                failed = reading.answer;
                continue;
            }
            if (best.answer <= 0 || frontend::BetterZoneScore(reading.score, best.score)) {
                best = std::move(reading);
                bestLayout = &layout;
            }
        }
    if (best.answer <= 0) {
        m_vecImage = std::move(loaded);
        return failed;
    }
    if (keptScore) *keptScore = best.score;
    if (keptLayout) *keptLayout = bestLayout;
    return PlaceZoneReading(std::move(best));
}
