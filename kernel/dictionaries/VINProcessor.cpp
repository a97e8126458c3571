// CVINProcessor: the VIN check and repairs, the field swaps and the engine number's left trim.
#include "kernel/dictionaries/VINProcessor.h"

#include <algorithm>
#include <utility>

#include "kernel/dictionaries/CharacterRecords.h"

namespace libRURuzuKernal {

// The weight at position 8 is 0, so the check character does not count in the sum it is compared
// with.
const int CVINProcessor::kWeights[17] = {8, 7, 6, 5, 4, 3, 2, 10, 0, 9, 8, 7, 6, 5, 4, 3, 2};

namespace {

constexpr size_t kVinLength = 17;
constexpr size_t kCheckPosition = 8;
constexpr int kModelIndex = 5;
constexpr int kVinIndex = 6;
constexpr int kEngineIndex = 7;
constexpr double kMaxRepairScore = 0.4;

using Chars = std::vector<_OCR_RESULT>;

bool IsDigit(uint16_t c) { return c >= '0' && c <= '9'; }
bool IsVinLetter(uint16_t c) { return c >= 'A' && c <= 'Z' && c != 'I' && c != 'O' && c != 'Q'; }

// The first field whose nIndex is index, with its first unit's characters; null when there is
// none or it has no unit.
COutPutResult* FieldOf(std::vector<COutPutResult>& fields, int index) {
    for (COutPutResult& field : fields)
        if (field.nIndex == index) return field.vecFieldUnit.empty() ? nullptr : &field;
    return nullptr;
}

}  // namespace

CVINProcessor::CVINProcessor() {
    // The two lists run in parallel: the letter at index i has the value at index i. I, O and Q
    // are absent from both, matching IsVinLetter.
    const wchar_t* letters = L"ABCDEFGHJKLMNPRSTUVWXYZ";
    const int values[] = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 7, 9, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int d = 0; d <= 9; ++d) m_mapTransliteration[static_cast<wchar_t>(L'0' + d)] = d;
    for (size_t i = 0; letters[i]; ++i) m_mapTransliteration[letters[i]] = values[i];
    m_vecPrefix.emplace_back(L"YV1");
}

// Seventeen times "1" passes: the weights add up to 89, 89 modulo 11 is 1, and position 8 holds
// '1'.
int CVINProcessor::CheckRule(const Chars& chars) const {
    if (chars.size() != kVinLength) return 0;
    const uint16_t check = chars[kCheckPosition].wCandidate[0];
    if (!IsDigit(check) && check != 'X') return 0;
    int sum = 0;
    for (size_t i = 0; i < kVinLength; ++i) {
        const uint16_t c = chars[i].wCandidate[0];
        // This test must come before the lookup: the map has an entry for each character it
        // admits, and at() throws for a missing one.
        if (!IsDigit(c) && !IsVinLetter(c)) return 0;
        sum += m_mapTransliteration.at(static_cast<wchar_t>(c)) * kWeights[i];
    }
    const int value = sum % 11;
    return (value == 10 ? check == 'X' : check == '0' + value) ? 1 : 0;
}

int CVINProcessor::processMoreThen17(Chars& chars) const {
    // The leftmost passing window wins; 20 characters give the starts 0 to 3. With exactly 17 this
    // is a plain check, and a shorter text gives no window. Without a match chars is unchanged.
    for (size_t start = 0; start + kVinLength <= chars.size(); ++start) {
        Chars window(chars.begin() + static_cast<long>(start), chars.begin() + static_cast<long>(start + kVinLength));
        if (CheckRule(window)) {
            chars = std::move(window);
            return 1;
        }
    }
    return 0;
}

int CVINProcessor::processSpecialLetters(Chars& chars) const {
    if (chars.size() != kVinLength) return 0;
    // 1. A leading "1" (or any other character) that should read "L".
    if (chars[0].wCandidate[0] != 'L') {
        // Each repair is tried on a copy, so a failed trial leaves the characters as recognised.
        Chars copy = chars;
        copy[0].wCandidate[0] = 'L';
        if (CheckRule(copy)) {
            chars = std::move(copy);
            return 1;
        }
    }
    // 2. Makers whose VINs are accepted as read.
    const std::wstring head{static_cast<wchar_t>(chars[0].wCandidate[0]), static_cast<wchar_t>(chars[1].wCandidate[0]),
                            static_cast<wchar_t>(chars[2].wCandidate[0])};
    // A matching head returns 1 with the characters unchanged and without a test of the check
    // character.
    for (const CStdStr<wchar_t>& prefix : m_vecPrefix)
        if (head == prefix) return 1;
    // 3. The second or third candidate of a confusable character; the closest passing one.
    const std::wstring confusable = L"0125EFNZ";
    Chars best;
    double bestScore = 0.0;
    bool found = false;
    for (size_t i = 0; i < kVinLength; ++i) {
        if (confusable.find(static_cast<wchar_t>(chars[i].wCandidate[0])) == std::wstring::npos) continue;
        for (int k = 1; k <= 2; ++k) {
            // Each copy starts from the unrepaired characters, so a trial changes one position
            // only.
            Chars copy = chars;
            PromoteCandidate(copy[i], k);
            if (!CheckRule(copy)) continue;
            // The distances come from chars, since the promotion has exchanged them in the copy.
            // Distances 30 and 50 score 20 / 80 = 0.25 and can pass; 20 and 60 score 0.5 and are
            // refused. A low score means the alternative was almost as close as the top.
            const double d0 = chars[i].wDistance[0], dk = chars[i].wDistance[k];
            if (d0 + dk == 0.0) continue;  // no distances to compare: no score
            const double score = (dk - d0) / (dk + d0);
            if (!found || score < bestScore) {
                best = std::move(copy);
                bestScore = score;
                found = true;
            }
        }
    }
    // found is needed because the initial score of 0.0 would itself be below the limit.
    if (found && bestScore < kMaxRepairScore) {
        chars = std::move(best);
        return 1;
    }
    return 0;
}

int CVINProcessor::ProcessVIN(CRURuzuTemplate& tpl, std::vector<COutPutResult>& fields, int index) {
    if (index < 0 || static_cast<size_t>(index) >= fields.size() || fields[index].vecFieldUnit.empty()) return 0;
    COutPutResult& vin = fields[index];
    Chars& chars = vin.vecFieldUnit.front().recogInfo.vecResult;
    // The window search comes first, so the letter repairs run only on a VIN that does not check
    // as read. The other fields are consulted only after both have failed.
    if (processMoreThen17(chars) || processSpecialLetters(chars)) return 1;
    if (IsFixedVehicleTemplate(tpl)) return 1;
    if (CheckModel(fields, vin)) return 1;
    return CheckEngineNumber(fields, vin);
}

int CVINProcessor::CheckModel(std::vector<COutPutResult>& fields, COutPutResult& vinField) const {
    const COutPutResult* model = FieldOf(fields, kModelIndex);
    if (!model || vinField.vecFieldUnit.empty()) return 0;
    // The repairs run on a copy and the model field keeps its own characters. The rectangle and
    // confidence are taken over with the text so that they describe the same place.
    Chars chars = model->vecFieldUnit.front().recogInfo.vecResult;
    if (chars.size() <= 16 || !(processMoreThen17(chars) || processSpecialLetters(chars))) return 0;
    vinField.vecFieldUnit.front().recogInfo.vecResult = std::move(chars);
    vinField.rcField = model->rcField;
    vinField.nConfidence = model->nConfidence;
    return 1;
}

int CVINProcessor::CheckEngineNumber(std::vector<COutPutResult>& fields, COutPutResult& vinField) const {
    COutPutResult* engine = FieldOf(fields, kEngineIndex);
    // When the VIN field is itself the engine-number field there is nothing to exchange, and the
    // moves below would work on a single vector.
    if (!engine || engine == &vinField || vinField.vecFieldUnit.empty()) return 0;
    Chars& engineChars = engine->vecFieldUnit.front().recogInfo.vecResult;
    Chars chars = engineChars;
    if (chars.size() < kVinLength || !(processMoreThen17(chars) || processSpecialLetters(chars))) return 0;
    Chars& vinChars = vinField.vecFieldUnit.front().recogInfo.vecResult;
    // The old VIN characters must move out before the repaired ones move in, or they would be
    // lost. Engine characters outside the 17-character window are not kept.
    engineChars = std::move(vinChars);
    vinChars = std::move(chars);
    std::swap(vinField.rcField, engine->rcField);
    std::swap(vinField.nConfidence, engine->nConfidence);
    return 1;
}

int CVINProcessor::ProcessEngineNo(CRURuzuTemplate& tpl, std::vector<COutPutResult>& fields, int index) {
    if (IsFixedVehicleTemplate(tpl)) return 1;
    if (index < 0 || static_cast<size_t>(index) >= fields.size() || fields[index].vecFieldUnit.empty()) return 0;
    Chars& chars = fields[index].vecFieldUnit.front().recogInfo.vecResult;
    if (chars.empty()) return 0;
    return CheckEngineNoStart(fields, chars);
}

int CVINProcessor::CheckEngineNoStart(std::vector<COutPutResult>& fields, Chars& engineChars) const {
    const COutPutResult* vin = FieldOf(fields, kVinIndex);
    if (!vin) return 1;
    const Chars& chars = vin->vecFieldUnit.front().recogInfo.vecResult;
    // Only a VIN that checks serves as a reference; the test also guarantees the 17 characters
    // that the loop below indexes.
    if (!CheckRule(chars)) return 1;
    int64_t widths = 0, gaps = 0;
    for (size_t i = 0; i < kVinLength; ++i) {
        const tagRECT r = ClampedRect(chars[i].rcChar);
        widths += r.right - r.left;
        if (i > 0) gaps += r.left - ClampedRect(chars[i - 1].rcChar).right;
    }
    const int64_t width = widths / 17, gap = gaps / 16;
    if (width == 1 || gap == -1) return 1;
    const int64_t first = ClampedRect(chars[0].rcChar).left;
    // The limit lies two character pitches left of the VIN's first character. Width 20, gap 5 and
    // a start at 300 give 300 - 50 = 250; a start at 40 gives 0 instead of a negative limit.
    const int64_t minus = 2 * (width + gap);
    const int64_t limit = first < minus ? 0 : first - minus;
    // Dropping stops at the first character at or right of the limit, and what follows it is kept
    // whatever its position. If none reaches the limit, all are removed.
    const auto keep = std::find_if(engineChars.begin(), engineChars.end(),
                                   [limit](const _OCR_RESULT& r) { return ClampCoordinate(r.rcChar.left) >= limit; });
    engineChars.erase(engineChars.begin(), keep);
    return 1;
}

}  // namespace libRURuzuKernal
