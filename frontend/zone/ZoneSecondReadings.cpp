// The second readings of a zone candidate by measure (ZoneSecondReadings.h).
#include "frontend/zone/ZoneSecondReadings.h"

#include <algorithm>
#include <utility>

#include "frontend/zone/ZoneNameTies.h"

namespace frontend {

int UnsureCharacters(const libRURuzuKernal::CRURuzuTemplate& reading, size_t lines) {
    int unsure = 0;
    for (size_t i = 0; i < lines && i < reading.vecOutPutResult.size(); ++i)
        for (const libRURuzuKernal::CRecogUnit& unit : reading.vecOutPutResult[i].vecFieldUnit)
            for (const _OCR_RESULT& r : unit.recogInfo.vecResult)
                unsure += r.wDistance[0] > kZoneRoad.unsureCharDistance;
    return unsure;
}

bool ReadsSurely(const ZoneScore& score) { return score.layout && score.characters > 0 && score.unsure == 0; }

namespace {

// Whether a reading's characters were read as a zone's are: some, within kUnsureZoneDistance of
// their glyphs on the whole.
bool ReadAsZoneCharacters(const ZoneScore& score) { return score.characters > 0 && score.distance <= kUnsureZoneDistance; }

}  // namespace

bool CallsForOtherLevelling(const ZoneScore& score, NoLayoutLines noLayout) {
    if (!score.layout) return noLayout == NoLayoutLines::kReadAgain && ReadAsZoneCharacters(score);
    return !ReadsUpsideDown(score) && !ReadsSurely(score);
}

ZoneLevelling OtherLevelling(const std::vector<std::string>& steps) {
    return std::find(steps.begin(), steps.end(), kLevelShadeStep) != steps.end() ? ZoneLevelling::kByContrast
                                                                                  : ZoneLevelling::kShade;
}

bool TurnsBetter(const ZoneScore& turned, const ZoneScore& first, NoLayoutLines noLayout) {
    if (!BetterZoneScore(turned, first)) return false;
    if (noLayout == NoLayoutLines::kGivenUp) return true;
    return !ReadAsZoneCharacters(first) || turned.distance <= kUnsureZoneDistance || 2 * turned.agreeing >= turned.checks;
}

bool KeepsSecondReading(const ZoneScore& second, const ZoneScore& first) {
    if (!BetterZoneScore(second, first)) return false;
    return second.agreeing > first.agreeing || second.unsure < first.unsure;
}

namespace {

// The boxes of a reading's line `line`; empty where its characters and text do not match.
std::vector<tagRECT> LineBoxes(const ZoneReading& reading, size_t line, std::wstring* text = nullptr) {
    const auto& lines = reading.reading.vecOutPutResult;
    if (line >= lines.size()) return {};
    std::vector<tagRECT> boxes;
    for (const libRURuzuKernal::CRecogUnit& unit : lines[line].vecFieldUnit)
        for (const _OCR_RESULT& r : unit.recogInfo.vecResult) boxes.push_back(r.rcChar);
    const std::wstring read(lines[line].strResult.c_str());
    if (boxes.size() != read.size()) return {};
    if (text) *text = read;
    return boxes;
}

}  // namespace

bool LeavesOutAGlyph(const ZoneReading& second, const ZoneReading& first) {
    const size_t lines = std::min(first.reading.vecOutPutResult.size(), second.reading.vecOutPutResult.size());
    for (size_t l = 0; l < lines; ++l) {
        std::wstring text, closed;
        const std::vector<tagRECT> before = LineBoxes(first, l, &text), after = LineBoxes(second, l, &closed);
        if (before.empty() || after.empty()) continue;
        std::vector<long> heights;
        for (const tagRECT& box : before) heights.push_back(box.bottom - box.top);
        std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
        const long height = heights[heights.size() / 2];
        for (size_t i = 0; i < before.size(); ++i) {
            const wchar_t c = text[i];
            if (!((c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'))) continue;
            // A glyph's height: no speck.
            if (4 * (before[i].bottom - before[i].top) < 3 * height) continue;
            const long middle = (before[i].left + before[i].right) / 2;
            if (middle <= after.front().right || middle >= after.back().left) continue;
            const bool taken = std::any_of(after.begin(), after.end(), [middle](const tagRECT& box) {
                return box.left <= middle && middle < box.right;
            });
            // The line closed up over it: the same characters either side, a filler more at its end.
            if (!taken && closed == text.substr(0, i) + text.substr(i + 1) + L"<") return true;
        }
    }
    return false;
}

bool CallsForTextureLeft(const ZoneReading& reading) {
    return (!ReadsSurely(reading.score) || !reading.score.Complete()) &&
           std::find(reading.steps.begin(), reading.steps.end(), kClearTextureStep) != reading.steps.end();
}

ZoneReading ReadCutByMeasure(const ZoneCut& rectified, const CutReader& read, NoLayoutLines noLayout) {
    ZoneReading reading = read(ZoneCut(rectified), ZoneLevelling::kAsMeasured, ZoneTexture::kAsMeasured);
    if (reading.answer <= 0) return reading;
    // Read surely: nothing a second reading would settle, but for what the texture's clearing took.
    if (ReadsSurely(reading.score) && !CallsForTextureLeft(reading)) return reading;
    // The way round and the levelling of the reading kept.
    const auto cutOf = [&rectified](const ZoneReading& kept) {
        return kept.cut.halfTurned ? HalfTurned(rectified) : ZoneCut(rectified);
    };
    ZoneLevelling levelling = ZoneLevelling::kAsMeasured;
    // A second reading is kept where it settles what called for it and leaves out no glyph the
    // reading it would replace read.
    const auto keeps = [](const ZoneReading& second, const ZoneReading& first) {
        return second.answer > 0 && KeepsSecondReading(second.score, first.score) && !LeavesOutAGlyph(second, first);
    };
    // Whichever of two readings of the cut, the same way round, is kept, the characters it read
    // unsurely the other may settle.
    const auto settleBy = [](ZoneReading& kept, const ZoneReading& other) {
        if (kept.answer > 0 && other.answer > 0 && other.cut.halfTurned == kept.cut.halfTurned)
            SettleUnsureByOtherReading(kept.reading.vecOutPutResult, other.reading.vecOutPutResult, kept.lines);
    };
    // Most check digits failing, or lines of no layout: the zone stood upside down.
    if (ReadsUpsideDown(reading.score)) {
        ZoneReading turned = read(HalfTurned(rectified), ZoneLevelling::kAsMeasured, ZoneTexture::kAsMeasured);
        if (turned.answer > 0 && TurnsBetter(turned.score, reading.score, noLayout)) reading = std::move(turned);
    }
    // Characters unsure, most check digits agreeing, or lines of no layout read as a zone's: the
    // levelling not taken.  Lines of no layout give way only to a reading as the road looks for
    // one, every check digit agreeing and every character read surely.
    if (CallsForOtherLevelling(reading.score, noLayout)) {
        const ZoneLevelling other = OtherLevelling(reading.steps);
        ZoneReading levelled = read(cutOf(reading), other, ZoneTexture::kAsMeasured);
        const bool whole = levelled.answer > 0 && levelled.score.Complete() && ReadsSurely(levelled.score);
        if (reading.score.layout ? keeps(levelled, reading) : whole && !LeavesOutAGlyph(levelled, reading)) {
            settleBy(levelled, reading);
            reading = std::move(levelled);
            levelling = other;
        } else {
            settleBy(reading, levelled);
        }
    }
    // Still unsure where the texture was cleared: the clearing took strokes with it.
    if (CallsForTextureLeft(reading)) {
        ZoneReading left = read(cutOf(reading), levelling, ZoneTexture::kLeft);
        if (keeps(left, reading)) {
            settleBy(left, reading);
            reading = std::move(left);
        } else {
            settleBy(reading, left);
        }
    }
    // Read as no zone or with a check digit failing where the cut is lit flat: its ink too faint
    // for the templates' binarising, stretched; the way round read again where the stretched
    // reading says the zone stood upside down (a cut read as no zone tells no way round).
    if (!reading.score.Complete() && !rectified.set.empty() && LitFlat(MeasureZoneCut(rectified.set.front().m_ColorImage))) {
        ZoneReading stretched = read(cutOf(reading), ZoneLevelling::kStretched, ZoneTexture::kAsMeasured);
        if (stretched.answer > 0 && ReadsUpsideDown(stretched.score)) {
            ZoneCut other = stretched.cut.halfTurned ? ZoneCut(rectified) : HalfTurned(rectified);
            ZoneReading turned = read(std::move(other), ZoneLevelling::kStretched, ZoneTexture::kAsMeasured);
            if (turned.answer > 0 && BetterZoneScore(turned.score, stretched.score)) stretched = std::move(turned);
        }
        if (keeps(stretched, reading)) reading = std::move(stretched);
    }
    return reading;
}

ZoneReading ReadCandidateByMeasure(ImageSet& loaded, const ZoneCandidate& candidate, const CutReader& read) {
    ZoneCut rectified;
    if (!RectifyZone(loaded, candidate, rectified)) return ZoneReading();
    ZoneReading reading = ReadCutByMeasure(rectified, read);
    // A zone whose reading is not whole, reached over its layout's length: its reach may have been
    // laid a place off, its margin cutting through its outermost character where the first cut
    // shows ink at a side; cut a pitch wider there, read by measure.  Not reached but counted
    // short of its layout, its lines measured on its own first cut and read short of one (no
    // layout) with characters read as a zone's are (kUnsureZoneDistance): the locator may have
    // lost its first or last glyphs (lit dimmer than the rest, or standing at the photograph's
    // edge); cut as many pitches wider at both sides, read once the way round the reading stands.
    // The wider cut's reading is kept where it reads whole (as a zone's must); ink there that is
    // other print reads no whole zone.
    const bool readShort = rectified.measured && reading.answer > 0 && !reading.score.layout &&
                           reading.score.characters > 0 && reading.score.distance < kUnsureZoneDistance;
    if ((reading.answer <= 0 || !reading.score.Complete()) && (candidate.reached || readShort)) {
        const ZoneFit wider = candidate.reached ? ZoneFit::kLinesWidenedAtInk : ZoneFit::kLinesWidenedByShortfall;
        ZoneCut wide;
        if (RectifyZone(loaded, candidate, wide, wider)) {
            ZoneReading again = candidate.reached ? ReadCutByMeasure(wide, read)
                                                  : read(reading.cut.halfTurned ? HalfTurned(wide) : std::move(wide),
                                                         ZoneLevelling::kAsMeasured, ZoneTexture::kAsMeasured);
            if (again.answer > 0 && again.score.Complete()) return again;
        }
    }
    if (reading.answer > 0 && reading.score.characters > 0) return reading;
    // A reading that failed or read every line empty: where the lines measured only in part left
    // the cut with the locator's margins (its glyphs under the templates' least line height), the
    // cut brought to their rows is read, and kept where it reads characters and an answer.
    ZoneCut rows;
    if (!RectifyZone(loaded, candidate, rows, ZoneFit::kRows)) return reading;
    ZoneReading again = ReadCutByMeasure(rows, read);
    return again.answer > 0 && again.score.characters > 0 ? again : reading;
}

}  // namespace frontend
