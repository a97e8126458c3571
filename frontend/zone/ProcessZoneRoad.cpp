// The zone road of CProcess (frontend/zone/ZoneRoad.h): the candidates located once for each
// load, each cut, normalised and read once by the template of each layout it fits, settled, and
// the best reading placed on the loaded image.  The zone entries, the zone classification and
// RecogMRZ read through it.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "frontend/Process.h"
#include "frontend/zone/ZoneCandidateOrder.h"
#include "frontend/zone/ZoneDigitHeights.h"
#include "frontend/zone/ZoneFillerLooks.h"
#include "frontend/zone/ZoneFootBars.h"
#include "frontend/zone/ZoneGlyphShapes.h"
#include "frontend/zone/ZoneNameTies.h"
#include "frontend/zone/ZoneReadings.h"
#include "frontend/zone/ZoneRoad.h"
#include "frontend/zone/ZoneSecondReadings.h"
#include "frontend/zone/ZoneSexPlace.h"
#include "kernel/dictionaries/MRZCheckDigit.h"
#include "kernel/dictionaries/MRZLineRepair.h"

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

// Where the names of a zone of `lines` lines stand: the third line of a card's three; after the
// document code and issuing state in the first line of a two-line zone.
std::pair<size_t, size_t> NamesPlace(size_t lines) {
    return lines == 3 ? std::make_pair(size_t{2}, size_t{0}) : std::make_pair(size_t{0}, size_t{5});
}

// The names of a reading settled: near ties of two letters by a second look at their glyphs
// with the faint strokes darkened, I's boxed narrower than their strokes read again boxed to them
// (ZoneNameTies.h), then letters told apart by their glyphs'
// shapes in the grey cut read: a bar at the foot (E for F, L for I), a straight left side (D for
// O), ... (ZoneFootBars.h, ZoneGlyphShapes.h).  Only letters offered as near rivals change.
void SettleNames(const CRawImage& cut, CRURuzuTemplate& reading, size_t lines) {
    const auto [line, first] = NamesPlace(lines);
    if (line >= reading.vecOutPutResult.size()) return;
    COutPutResult& names = reading.vecOutPutResult[line];
    const std::vector<size_t> looked = frontend::SettleNameTies(names, first);
    frontend::SettleNarrowLetters(names, first);
    const std::vector<_OCR_RESULT*> chars = frontend::ZoneLineReadings(names);
    // The glyphs' shapes measured in the grey levelled row by row: a shade's edge along the line
    // is no stroke.
    CRawImage levelled = cut;
    std::vector<tagRECT> boxes;
    for (size_t i = first; i < chars.size(); ++i) boxes.push_back(chars[i]->rcChar);
    frontend::LevelGlyphRows(levelled, boxes, frontend::ZoneCharPitch(chars, first));
    for (const size_t i : frontend::KeepFsWithoutAFootArm(levelled, chars, first, looked))
        names.strResult[i] = static_cast<wchar_t>(chars[i]->wCandidate[0]);
    for (const size_t i : frontend::SettleFootBars(levelled, chars, first))
        names.strResult[i] = static_cast<wchar_t>(chars[i]->wCandidate[0]);
    for (const size_t i : frontend::SettleGlyphShapes(levelled, chars, first))
        names.strResult[i] = static_cast<wchar_t>(chars[i]->wCandidate[0]);
}

// The score of zone lines read as a layout, their characters read at a mean distance.
frontend::ZoneScore ScoreOf(const std::vector<std::wstring>& lines, const frontend::ZoneLayout& layout, double distance) {
    frontend::ZoneScore score;
    for (const std::wstring& line : lines) score.characters += static_cast<int>(line.size());
    const int agreeing = libRURuzuKernal::mrz::AgreeingChecks(lines, &score.checks);
    score.layout = agreeing >= 0 && static_cast<int>(lines.size()) == layout.lines &&
                   static_cast<int>(lines.front().size()) == layout.length && distance <= frontend::kZoneRoad.glyphDistance;
    score.agreeing = score.layout ? agreeing : 0;
    if (score.layout) score.empty = libRURuzuKernal::mrz::EmptyAgreeingChecks(lines, &score.numberOrDates);
    score.distance = distance;
    return score;
}

}  // namespace

const std::vector<frontend::ZoneCandidate>& CProcess::LocatedZones() {
    // Kept for the set they were located in: the serial its load or last change gave it.
    if (m_bZonesLocated && m_nLocatedSerial == m_nImageSerial) return m_locatedZones;
    m_locatedZones.clear();
    if (!m_vecImage.empty()) m_locatedZones = frontend::LocateZones(m_vecImage.front().m_ColorImage);
    m_bZonesLocated = true;
    m_nLocatedSerial = m_nImageSerial;
    return m_locatedZones;
}

frontend::ZoneReading frontend::ReadZoneCut(ZoneCut&& cut, const ZoneLayout& layout, const TemplateReader& reader) {
    ZoneReading out;
    out.cut = std::move(cut);
    // The template reads a copy of the set: it makes and changes the work images, and turns
    // them where its classifier asks; the cut stays as cut.
    ImageSet read = out.cut.set;
    out.answer = reader(layout.templateID, read, out.reading);
    if (out.answer <= 0) return out;
    const size_t lines = static_cast<size_t>(layout.lines);
    out.lines = lines;
    out.score = ScoreOf(ZoneLines(out.reading, lines), layout, MeanDistance(out.reading, lines));
    out.score.unsure = UnsureCharacters(out.reading, lines);
    return out;
}

frontend::TemplateReader CProcess::ZoneTemplateReader() {
    return [this](int templateID, frontend::ImageSet& set, Template& into) {
        const int answer = RecogTemplateOver(templateID, 1, set, into);
        ++m_nZoneReadings;
        return answer;
    };
}

frontend::ZoneReading CProcess::ReadZoneCandidate(frontend::ImageSet& loaded, const frontend::ZoneCandidate& candidate,
                                                  const frontend::ZoneLayout& layout,
                                                  const frontend::TemplateReader& reader) {
    // Settle: second readings where the first's measures call for them (half turned, the other
    // levelling, the texture left; a cut read empty cut again to its lines' rows).
    return frontend::ReadCandidateByMeasure(
        loaded, candidate, [&](frontend::ZoneCut&& cut, frontend::ZoneLevelling levelling, frontend::ZoneTexture texture) {
            return ReadRectified(std::move(cut), layout, reader, levelling, texture);
        });
}

frontend::ZoneReading CProcess::ReadRectified(frontend::ZoneCut&& cut, const frontend::ZoneLayout& layout,
                                              const frontend::TemplateReader& reader, frontend::ZoneLevelling levelling,
                                              frontend::ZoneTexture texture) {
    // Normalise: the steps the first image's measures call for, on every image of the set.
    // The steps taken on the first image are kept with the reading.
    std::vector<std::string> steps = frontend::NormaliseZoneSet(cut.set, levelling, texture);
    frontend::ZoneReading out = frontend::ReadZoneCut(std::move(cut), layout, reader);
    out.steps = std::move(steps);
    if (out.answer <= 0) return out;
    frontend::SettleUnsureLetters(out.reading.vecOutPutResult, static_cast<size_t>(layout.lines));
    SettleNames(out.cut.set.front().m_ColorImage, out.reading, static_cast<size_t>(layout.lines));
    frontend::SettleOandZero(out.cut.set.front().m_ColorImage, out.reading.vecOutPutResult, static_cast<size_t>(layout.lines));
    frontend::SettleSAndFive(out.cut.set.front().m_ColorImage, out.reading.vecOutPutResult, static_cast<size_t>(layout.lines));
    frontend::SettleDigitsReadAsLetters(out.reading.vecOutPutResult, static_cast<size_t>(layout.lines));
    frontend::SettleFillerTies(out.cut.set.front().m_ColorImage, out.reading.vecOutPutResult,
                               static_cast<size_t>(layout.lines));
    frontend::SettleSexPlace(out.reading.vecOutPutResult, static_cast<size_t>(layout.lines));
    return out;
}

int CProcess::PlaceZoneReading(frontend::ZoneReading&& reading, bool cutAsImageSet) {
    m_workTemplate = std::move(reading.reading);
    const frontend::ZoneCut& cut = reading.cut;
    frontend::MapTemplateGeometry(m_workTemplate, [&cut](double& x, double& y) { return cut.ToLoaded(x, y); });
    if (cutAsImageSet) {
        // The set read becomes the image set, as the reading of any template leaves its own.
        HandRegionSet(true);
        m_vecImage = std::move(reading.cut.set);
        NewImageSerial();
        m_bImageLoaded = true;
    }
    return reading.answer;
}

int CProcess::ReadZoneOf(const frontend::ZoneCandidate& candidate, const frontend::ZoneLayout& layout) {
    if (!m_bImageLoaded || m_vecImage.empty()) return -1;
    frontend::ZoneReading reading = ReadZoneCandidate(m_vecImage, candidate, layout, ZoneTemplateReader());
    // A zone the caller placed is read from its cut, which becomes the image set whatever the
    // reading answers.
    if (reading.cut.set.empty()) return reading.answer;
    return PlaceZoneReading(std::move(reading));
}

frontend::ZoneReading CProcess::ZoneRoadReading(const std::vector<frontend::ZoneLayout>& layouts,
                                                const frontend::ZoneLayout** keptLayout) {
    frontend::ZoneReading best;
    if (!m_bImageLoaded || m_vecImage.empty()) {
        best.answer = -1;
        return best;
    }
    const std::vector<frontend::ZoneCandidate> candidates = LocatedZones();
    const frontend::TemplateReader reader = ZoneTemplateReader();
    int failed = -10;  // a failed reading's answer; -10 while no candidate fits a layout
    const uint64_t first = m_nZoneReadings;
    for (const size_t index : frontend::ReadingOrder(candidates, layouts)) {
        // The bound on the road's work: no candidate is begun once the readings made reach it.
        if (m_nZoneReadings - first >= frontend::kZoneRoad.zoneReadings) break;
        const frontend::ZoneCandidate& candidate = candidates[index];
        for (const frontend::ZoneLayout& layout : layouts) {
            if (!frontend::FitsLayout(candidate, layout)) continue;
            frontend::ZoneReading reading = ReadZoneCandidate(m_vecImage, candidate, layout, reader);
            // A reading of garbage is no zone read, nor one of a zone reached over characters the
            // search did not find (PhotoZone::reached) unless every check digit agrees: where its
            // lines run and which layout they are, the reading alone tells.
            if (reading.answer <= 0 ||
                frontend::ReadsGarbage(reading.score, ZoneLines(reading.reading, static_cast<size_t>(layout.lines))) ||
                (candidate.reached && !reading.score.Complete())) {
                failed = reading.answer <= 0 ? reading.answer : -10;
                continue;
            }
            if (best.answer <= 0 || frontend::BetterZoneScore(reading.score, best.score)) {
                best = std::move(reading);
                if (keptLayout) *keptLayout = &layout;
            }
            // A reading whose every check digit agrees, read surely, is what the road looks for:
            // no other candidate is read (on the real sets none ever read so besides it).
            if (best.answer > 0 && best.score.Complete() && frontend::ReadsSurely(best.score)) return best;
        }
    }
    if (best.answer <= 0) best.answer = failed;
    return best;
}

int CProcess::ReadZoneRoad(const std::vector<frontend::ZoneLayout>& layouts) {
    frontend::ZoneReading best = ZoneRoadReading(layouts);
    if (best.answer <= 0) return best.answer;
    return PlaceZoneReading(std::move(best));
}

bool CProcess::CardZoneScore(const Template& reading, frontend::ZoneScore& score, std::vector<std::wstring>* kept) {
    bool found = false;
    for (const frontend::ZoneLayout& layout : frontend::kZoneLayouts) {
        // The names the zone-alone template gives its zone lines, which the card's template
        // gives its own (the zone classification carries a zone into a card by them).
        if (CheckTemplateExist(layout.templateID) == 1 && AddSingleTemplate(m_strTemplatePath) != 0) continue;
        const TemplateGroup* group = FindTemplateGroup(layout.templateID);
        if (!group || group->empty() || group->front().vecOutPutResult.size() < static_cast<size_t>(layout.lines)) continue;
        std::vector<std::wstring> lines;
        CRURuzuTemplate zoneFields;  // the zone's fields alone, for their characters' distance
        for (int i = 0; i < layout.lines; ++i) {
            const int field = reading.GetOutputResultIndex(group->front().vecOutPutResult[static_cast<size_t>(i)].cellName);
            if (field < 0) break;
            lines.emplace_back(reading.vecOutPutResult[static_cast<size_t>(field)].strResult.c_str());
            zoneFields.vecOutPutResult.push_back(reading.vecOutPutResult[static_cast<size_t>(field)]);
        }
        if (static_cast<int>(lines.size()) != layout.lines) continue;
        // Layouts that name their lines alike (two lines of 44 and of 36) are told apart by the
        // lines' lengths.  Scored as surely as its characters were read, as the road's readings are.
        const frontend::ZoneScore read = ScoreOf(lines, layout, MeanDistance(zoneFields, lines.size()));
        if (!found || frontend::BetterZoneScore(read, score)) {
            score = read;
            if (kept) *kept = lines;
        }
        found = true;
    }
    return found;
}

namespace {

// Whether a zone's lines read an issuing state and a nationality that are two codes that are none.
bool CodesAreNone(const std::vector<std::wstring>& lines) {
    return lines.size() >= 2 && libRURuzuKernal::mrz::CodesAreNone(lines[0], lines[1]);
}

}  // namespace

int CProcess::KeepBetterZoneReading(int cardAnswer, uint64_t cropSerial) {
    frontend::ZoneScore card;
    std::vector<std::wstring> cardLines;
    const bool cardZone = cardAnswer > 0 && CardZoneScore(m_workTemplate, card, &cardLines);
    // A kind decided by a zone that reads as no zone (a notice in OCR-B along a card's edge), or
    // whose issuing state and nationality are two codes that are none: not credible.
    const bool cardCodesNone = cardZone && CodesAreNone(cardLines);
    if (cardZone && card.Complete() && !cardCodesNone) return cardAnswer;
    if (cardZone && (cardCodesNone || frontend::ReadsNoZone(card, cardLines))) cardAnswer = -6;
    // The zone road's reading of the crop: the zone classification's, where it read the crop the
    // card's reading began from (kept under that set's serial), else the road's now, of the crop
    // as the card's reading left it (turned half round where the classifier found it so); the
    // card's reading stays in the working template meanwhile.
    if (m_nZoneClassSerial != cropSerial) {
        const Template cardReading = m_workTemplate;
        RecogZoneClass();
        m_workTemplate = cardReading;
    }
    const frontend::ZoneScore& road = m_zoneClassScore;
    if (m_nZoneClassAnswer <= 0 || !road.layout) return cardAnswer;
    std::vector<std::wstring> roadLines;
    for (const frontend::ZoneLayout& layout : frontend::kZoneLayouts)
        if (layout.templateID == m_nZoneClassAnswer) roadLines = ZoneLines(m_classTemplate, static_cast<size_t>(layout.lines));
    // Lines that read as no zone, or whose issuing state and nationality are two codes that are
    // none (a page the system does not hold read as a zone whose check digits agree by chance),
    // are no reading to hand over: the card's answer stands.
    if (frontend::ReadsNoZone(road, roadLines) || CodesAreNone(roadLines)) return cardAnswer;
    // The card's reading stays where its zone agrees better than the zone road's: more of its
    // check digits agreeing, or as many read as surely; a credible reading of a card with no zone
    // fields gives way only to a zone whose check digits all agree, or that reads as a zone is
    // printed (two lines of a zone's shape printed on a card are no zone of it).
    if (cardZone && cardAnswer > 0 && card.layout &&
        (card.agreeing > road.agreeing || (card.agreeing == road.agreeing && card.distance <= road.distance)))
        return cardAnswer;
    // A zone printed with failing check digits (a specimen, a void page) stays a zone where it
    // reads as one is printed: it opens as a zone does and runs fillers; lines of a zone's shape
    // along a card's edge read as neither.
    const bool printedZone = frontend::OpensAsZone(roadLines) &&
                             std::any_of(roadLines.begin(), roadLines.end(),
                                         [](const std::wstring& line) { return line.find(L"<<") != std::wstring::npos; });
    if (!cardZone && cardAnswer > 0 && !road.Complete() && !printedZone) return cardAnswer;
    m_workTemplate = m_classTemplate;
    m_nMainID = m_nZoneClassAnswer;
    return m_nZoneClassAnswer;
}
