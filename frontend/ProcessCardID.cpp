// The requested card identifiers: the setters that build the list (loading the serving template
// files on demand), the credibility-check switches, and the translation of sub identifiers of
// main identifiers 12 and 13 into the numbering callers expect.
#include <map>
#include <utility>

#include "frontend/Process.h"

namespace {

using SubIdMap = std::map<int, std::map<int, int>>;

// Found sub identifier -> reported sub identifier, per main identifier.  When a pair list names
// a found value twice the first pair wins.
const SubIdMap& map_subid() {
    // Built once, on the first call, and handed out by reference afterwards. Values missing from
    // the pair lists are dealt with in GetSubID.
    static const SubIdMap table = [] {
        static const int kMain13[][2] = {
            {1, 512},        {10102, 259},   {10103, 260},   {10104, 344},   {10107, 446},   {10201, 272},
            {10202, 273},    {10401, 275},   {10501, 288},   {10601, 256},   {10602, 257},   {20101, 840},
            {30101, 393},    {30102, 392},   {50101, 552},   {60101, 792},   {70101, 586},   {90101, 826},
            {100101, 4},     {110101, 522},  {120201, 368},  {130102, 622},  {140101, 532},  {170101, 417},
            {180101, 860},   {190101, 356},  {200101, 704},  {210101, 652},  {220101, 124},  {230102, 104},
            {240101, 702},   {250101, 566},  {260101, 289},  {270101, 804},  {280101, 36},   {290101, 542},
            {300101, 632},   {310101, 862},  {320101, 8},    {330101, 32},   {340101, 50},   {350101, 56},
            {360101, 70},    {370101, 76},   {380101, 100},  {390201, 108},  {400101, 112},  {410101, 116},
            {420101, 120},   {430101, 180},  {440101, 191},  {450101, 218},  {460101, 231},  {470101, 246},
            {480101, 268},   {490101, 274},  {500101, 300},  {510101, 324},  {520101, 348},  {530101, 372},
            {540101, 376},   {550101, 380},  {560101, 384},  {570101, 398},  {580101, 404},  {590101, 428},
            {600101, 466},   {610001, 498},  {620101, 554},  {630101, 562},  {640101, 572},  {650701, 578},
            {660101, 582},   {670101, 592},  {680101, 602},  {690101, 604},  {700101, 612},  {710101, 620},
            {720101, 642},   {730101, 643},  {740101, 662},  {750101, 672},  {760001, 682},  {770101, 688},
            {780101, 689},   {790101, 692},  {800101, 705},  {810101, 706},  {820101, 724},  {830101, 728},
            {840101, 729},   {850101, 752},  {860101, 756},  {870101, 800},  {880101, 807},  {890101, 834},
            {900101, 405}};
        static const int kMain12[][2] = {
            {101, 45},     {102, 46},     {10101, 1},    {10102, 2},    {10701, 6},    {10801, 47},
            {10802, 50},   {15001, 3},    {15002, 48},   {15101, 4},    {15201, 5},    {15301, 12},
            {20101, 22},   {20102, 49},   {30101, 25},   {50101, 44},   {80101, 37},   {90101, 42},
            {110301, 14},  {140301, 43},  {190101, 40},  {220101, 19},  {270101, 33},  {290101, 41},
            {310101, 32},  {350101, 13},  {370101, 11},  {470101, 16},  {500101, 34},  {520101, 36},
            {530101, 7},   {540101, 38},  {550301, 39},  {570101, 17},  {620101, 35},  {640101, 23},
            {650101, 24},  {660101, 30},  {720101, 15},  {750101, 18},  {760101, 9},   {790101, 27},
            {860101, 26},  {890101, 31},  {920101, 8},   {930101, 10},  {940101, 20},  {950101, 21},
            {960101, 28},  {970101, 29}};
        SubIdMap built;
        // emplace leaves an existing key alone, which is what lets the first pair win; assigning
        // through operator[] would let the last one win.
        for (const auto& pair : kMain13) built[13].emplace(pair[0], pair[1]);
        for (const auto& pair : kMain12) built[12].emplace(pair[0], pair[1]);
        return built;
    }();
    return table;
}

// The main identifier of the lowest set bit: bits 0 to 15 are 1 to 16, bits 16 to 31 are 1000 to
// 1015; 0 when no bit is set.
int MainIDOfMask(int mask) {
    // Unsigned, so that bit 31 is tested like the others. Mask 6 has bits 1 and 2 set and gives 2;
    // mask 0x10000 has only bit 16 and gives 984 + 16 = 1000.
    const unsigned bits = static_cast<unsigned>(mask);
    for (unsigned i = 0; i < 32; ++i)
        if (bits & (1u << i)) return i < 16 ? static_cast<int>(i) + 1 : 984 + static_cast<int>(i);
    return 0;
}

frontend::RequestedCard MakeCard(int mainID, const int* subIDs, int count) {
    frontend::RequestedCard card;
    card.m_nMainID = mainID;
    // A null pointer or a count of 0 or less leaves the sub list empty; the card is still made.
    if (subIDs && count > 0) card.m_vecSubID.assign(subIDs, subIDs + count);
    return card;
}

}  // namespace

// The card joins the list only after its template file is available: -1 from the check and any
// non-zero loading answer are returned with the list unchanged. Duplicates are not looked for
// here; AddRURuzuID does that before calling.
int CProcess::RequestCard(int mainID, const int* subIDs, int count) {
    const int exists = CheckTemplateExist(mainID);
    if (exists == -1) return -1;
    if (exists == 1) {
        const int loaded = AddSingleTemplate(m_strTemplatePath);
        if (loaded != 0) return loaded;
    }
    m_vecCID.push_back(MakeCard(mainID, subIDs, count));
    // Makes the next ClassifyRURuzuML match the SVM model against the new list.
    m_bIDChanged = true;
    return 0;
}

// The old list goes first, so main identifier 0 or a failed request leaves it empty rather than as
// it was.
int CProcess::SetRURuzuID(int mainID, const int* subIDs, int count) {
    m_vecCID.clear();
    if (mainID == 0) return 0;
    return RequestCard(mainID, subIDs, count);
}

int CProcess::AddRURuzuID(int mainID, const int* subIDs, int count) {
    if (mainID == 0) return 0;
    // A main identifier already in the list counts as success, and the sub identifiers of the
    // repeated call are ignored.
    for (const frontend::RequestedCard& card : m_vecCID)
        if (card.m_nMainID == mainID) return 0;
    const int answer = RequestCard(mainID, subIDs, count);
    // Requesting 31 requests 2 as well, because ClassifyRURuzuML can turn a found 2 into 31 by a
    // judging template. The answer for 2 is dropped, so 31 still succeeds if 2 cannot be added.
    // The nested call ends there, since 2 adds nothing further.
    if (answer == 0 && mainID == 31) {
        const int sub = 0;
        AddRURuzuID(2, &sub, 1);
    }
    return answer;
}

// Zeros are skipped and the first failure ends the loop, with the cards added before it kept: if
// the third of three fails, the first two stay requested. A null list just clears.
int CProcess::SetRURuzuRecogID(const int* mainIDs, int count) {
    m_vecCID.clear();
    if (!mainIDs) return 0;
    const int sub = 0;
    for (int i = 0; i < count; ++i) {
        if (mainIDs[i] == 0) continue;
        const int answer = RequestCard(mainIDs[i], &sub, 1);
        if (answer != 0) return answer;
    }
    return 0;
}

int CProcess::SetRecogID(int mask, const int* subIDs, int count) {
    m_vecCID.clear();
    return AddRecogID(mask, subIDs, count);
}

// One call adds at most one card, that of the lowest set bit. Unlike RequestCard it neither checks
// for nor loads a template file, and an empty mask changes nothing and still answers 0.
int CProcess::AddRecogID(int mask, const int* subIDs, int count) {
    const int mainID = MainIDOfMask(mask);
    if (mainID != 0) {
        m_vecCID.push_back(MakeCard(mainID, subIDs, count));
        m_bIDChanged = true;
    }
    return 0;
}

void CProcess::ResetRURuzuID() { m_vecCID.clear(); }

int CProcess::SetRURuzuRejectType(int mainID, bool enabled) {
    // An existing entry is changed in place, so each main identifier keeps a single switch.
    for (auto& entry : m_vecRejectType)
        if (entry.first == mainID) {
            entry.second = enabled;
            return 0;
        }
    m_vecRejectType.emplace_back(mainID, enabled);
    return 0;
}

int CProcess::GetSubID() {
    const SubIdMap& table = map_subid();
    const auto forMain = table.find(m_nMainID);
    if (forMain == table.end()) return m_nSubID;
    const auto found = forMain->second.find(m_nSubID);
    // The translation is stored back, so call this once per found value: for main 13, 10102
    // becomes 259, and a second call would look up 259, find nothing and give 0. Main identifiers
    // without a table keep their sub identifier.
    m_nSubID = found == forMain->second.end() ? 0 : found->second;
    return m_nSubID;
}
