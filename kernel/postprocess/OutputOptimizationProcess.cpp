/*
 * Runs a card template's merge rules by number. MergeProcess remembers the template in
 * m_pCurTemplate and hands its rules one after another to MergeUnitProcess, which looks the number
 * up in a table of plain function pointers and calls the handler on this object. Text finds
 * nothing until that pointer is set, and a rule works on the texts as the earlier rules left them.
 * The pointer stays set after the run, so the template has to outlive later calls.
 */
#include "kernel/postprocess/OutputOptimizationProcess.h"

#include <array>
#include <utility>

#include "kernel/dictionaries/Vehicle.h"

namespace libRURuzuKernal {
namespace {

using Engine = COutputOptimizationProcess;
using RuleRun = bool (*)(Engine&, const CMergeUnit&, CStdStr<wchar_t>&);

// One row of the dispatch table: the handler (null: the number does nothing and answers 0) and
// whether MergeUnitProcess passes the handler's answer on (otherwise it answers 1).
struct RuleEntry {
    RuleRun run = nullptr;
    bool passResult = true;
};

// The rule number is itself the index, so a rule 48 would need 49 here; the array size and the
// range check in MergeUnitProcess both follow this value.
constexpr int kRuleCount = 48;  // rule numbers 1 to 47; 0 is no rule

// The member pointer is a template argument, so each instantiation is an ordinary function that
// fits RuleRun and a row needs no stored state. The data directory is dropped here; handlers that
// take it have their own adapters below.
template <bool (Engine::*Handler)(const CMergeUnit&)>
bool Call(Engine& engine, const CMergeUnit& rule, CStdStr<wchar_t>&) {
    return (engine.*Handler)(rule);
}

// The template is tested first, so a null pointer is not dereferenced and the rule answers false
// instead.
bool CallTransCode(Engine& engine, const CMergeUnit& rule, CStdStr<wchar_t>& dataPath) {
    return engine.m_pCurTemplate &&
           mergerule::transChineseCommercialCode(*engine.m_pCurTemplate, engine.m_commercialCode, rule, dataPath);
}

bool CallCorrectByCode(Engine& engine, const CMergeUnit& rule, CStdStr<wchar_t>& dataPath) {
    return engine.m_pCurTemplate && mergerule::correctChineseByCommercialCode(*engine.m_pCurTemplate,
                                                                               engine.m_commercialCode, rule, dataPath);
}

bool CallPassportAddress(Engine& engine, const CMergeUnit& rule, CStdStr<wchar_t>& dataPath) {
    return engine.CheckCHNPassportAddress(rule, dataPath);
}

bool CallIDCheckAddress(Engine& engine, const CMergeUnit& rule, CStdStr<wchar_t>& dataPath) {
    return engine.IDCheckAddressProcess(rule, dataPath);
}

// The handler takes dataPath by reference, but it is the copy MergeUnitProcess received by value,
// so a change to it cannot reach the next rule.
bool CallVehicleType(Engine& engine, const CMergeUnit& rule, CStdStr<wchar_t>& dataPath) {
    return engine.SelectMaxMatchVehicleType(rule, dataPath);
}

// The rule numbers and their handlers.
const std::array<RuleEntry, kRuleCount>& RuleTable() {
    // Built once, on the first call, and shared by all engines. t{} leaves run null in each row,
    // so the rows not assigned below (0, 3, 9 and 34) stay without a handler.
    static const std::array<RuleEntry, kRuleCount> table = [] {
        std::array<RuleEntry, kRuleCount> t{};
        t[1] = {&Call<&Engine::ReplaceUnit>, true};
        t[2] = {&Call<&Engine::InsertUnit>, true};
        t[4] = {&Call<&Engine::InsertString>, false};
        t[21] = {&Call<&Engine::InsertFromStartPos>, false};
        t[22] = {&Call<&Engine::InsertFromEndPos>, false};
        t[29] = {&Call<&Engine::DeriveBothSideResultInText>, true};
        t[42] = {&Call<&Engine::ReplaceString>, true};
        t[44] = {&Call<&Engine::ConditionUnemptyReplace>, true};
        t[47] = {&Call<&Engine::DeleteFromEndPos>, false};
        t[5] = {&Call<&Engine::ConditionReplace>, true};
        t[7] = {&Call<&Engine::ConditionReplaceString>, true};
        t[10] = {&Call<&Engine::ConditonMatchDelete>, true};
        t[11] = {&Call<&Engine::ConditonMatchDeleteSpecifiedChar>, true};
        t[45] = {&Call<&Engine::delete_content_before_detiction>, true};
        t[46] = {&Call<&Engine::delete_content_after_detiction>, true};
        t[8] = {&Call<&Engine::UpperUniTString>, false};
        t[12] = {&Call<&Engine::ConditionMatchUpperUnit>, true};
        t[13] = {&Call<&Engine::TrimUnitLeft>, true};
        t[14] = {&Call<&Engine::TrimUnitRight>, true};
        t[16] = {&Call<&Engine::ConditionUpperUnit>, true};
        t[39] = {&Call<&Engine::filterByCharset>, true};
        t[6] = {&Call<&Engine::ConditonMatchReplace>, true};
        t[15] = {&Call<&Engine::VerifyUnitByStrMatch>, true};
        t[28] = {&Call<&Engine::ReplacePartialStringByMeetMatchRate>, true};
        t[32] = {&CallPassportAddress, true};
        t[37] = {&CallTransCode, true};
        t[38] = {&CallCorrectByCode, true};
        t[17] = {&Call<&Engine::ProcessDate>, false};
        t[18] = {&Call<&Engine::ProcessChnDate>, false};
        t[19] = {&Call<&Engine::ProcessBirth>, false};
        t[20] = {&Call<&Engine::ProcessNewPPIssueDate>, false};
        t[41] = {&Call<&Engine::CheckDateCentury>, true};
        t[43] = {&Call<&Engine::CheckDate>, true};
        t[24] = {&Call<&Engine::OperateVehicleDate>, false};
        t[25] = {&Call<&Engine::OperateDrivingDate>, false};
        t[26] = {&Call<&Engine::OperateVehicle2Date>, false};
        t[33] = {&Call<&Engine::OperateDrivingDate2>, false};
        t[23] = {&Call<&Engine::OperateSex>, false};
        t[27] = {&Call<&Engine::OperateExchangeResult>, false};
        t[30] = {&CallIDCheckAddress, true};
        t[31] = {&Call<&Engine::SRURuzuBirthIDNumber>, true};
        t[35] = {&Call<&Engine::SRURuzuReplaceHanzi>, true};
        t[36] = {&Call<&Engine::SRURuzuRReplaceDate>, true};
        t[40] = {&CallVehicleType, true};
        return t;
    }();
    return table;
}

// Prefixes of vehicle identification numbers of the makers the exchange rule knows.
const wchar_t* const kMakerPrefixes[] = {L"LDC", L"LFV", L"LSV", L"LZW", L"LVS", L"LVD", L"LS5H",
                                         L"LNB", L"SALF", L"LSY", L"LZY", L"LFZ", L"LA",  L"LFB",
                                         L"LKL", L"LJ",  L"LS5A", L"LS4B", L"LNP", L"WDB"};

}  // namespace

int COutputOptimizationProcess::MergeProcess(CRURuzuTemplate& tpl, CStdStr<wchar_t> dataPath) {
    m_pCurTemplate = &tpl;
    // The count is taken once; rules do not add or remove rules, and indexing keeps the loop
    // valid even if the list were changed.
    const size_t count = tpl.vecMergeUnit.size();
    for (size_t i = 0; i < count && i < tpl.vecMergeUnit.size(); ++i) {
        // The handler gets a reference to this copy, which stays valid and unchanged even if the
        // list itself is touched while the rule runs.
        const CMergeUnit rule = tpl.vecMergeUnit[i];
        // The answer is ignored: a rule that fails does not stop the ones after it.
        MergeUnitProcess(rule, dataPath);
    }
    return 1;
}

bool COutputOptimizationProcess::MergeUnitProcess(const CMergeUnit& rule, CStdStr<wchar_t> dataPath) {
    const int number = rule.nOperateType;
    // Must come before the lookup, because a negative number cast to size_t would index far
    // outside the table.
    if (number <= 0 || number >= kRuleCount) return false;
    const RuleEntry& entry = RuleTable()[static_cast<size_t>(number)];
    if (!entry.run) return false;
    const bool result = entry.run(*this, rule, dataPath);
    return entry.passResult ? result : true;
}

bool COutputOptimizationProcess::IsFind(CStdStr<wchar_t> text) {
    for (const wchar_t* prefix : kMakerPrefixes) {
        // Find gives the first occurrence or a negative value for none. "12LSV" has LSV at 2 and
        // passes, while "123LSV" has it at 3 and does not.
        const int at = text.Find(prefix);
        if (at >= 0 && at <= 2) return true;
    }
    return false;
}

void COutputOptimizationProcess::Free() {
    m_commercialCode.Free();
    CVehicle::Free();
}

CStdStr<wchar_t>* COutputOptimizationProcess::Text(int index, int type) const {
    return m_pCurTemplate ? FindMergeText(*m_pCurTemplate, index, type) : nullptr;
}

}  // namespace libRURuzuKernal
