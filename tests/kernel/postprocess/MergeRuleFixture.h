// A working template and rule maker for the merge-rule tests: output fields 1 and 2, and a unit
// list holding two units of index 7 (only the first is ever named) and one of index 8.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "XmlSupport.h"
#include "kernel/postprocess/OutputOptimizationProcess.h"

namespace mergerule_test {

using namespace libRURuzuKernal;

constexpr int kUnit = CMergeUnit::kRecogUnit;
constexpr int kField = CMergeUnit::kOutputField;

// A rule of number op from (src, srcType) to (dest, destType); the other fields as given.
inline CMergeUnit Rule(int op, int src, int srcType, int dest, int destType, const std::wstring& strSrc = L"",
                       const std::wstring& strDest = L"", int pos = 0, int meet = 1, int sync = 0) {
    CMergeUnit rule;
    rule.nOperateType = op;
    rule.nSrcUnitIndex = src, rule.nSrcUnitType = srcType;
    rule.nDestUnitIndex = dest, rule.nDestUnitType = destType;
    rule.strSrc = strSrc, rule.strDest = strDest;
    rule.nProcessPos = pos, rule.bMeet = meet, rule.bSynchronous = sync;
    return rule;
}

// One row of a rule table: rule op with position pos, operands strSrc and strDest, run on field 1
// (source) and field 2 (dest; null: the rule names field 1 as both S and D).
struct RuleCase {
    int op;
    int pos;
    const wchar_t* strSrc;
    const wchar_t* strDest;
    const wchar_t* source;
    const wchar_t* dest;
    bool result;
    const wchar_t* wantSource;
    const wchar_t* wantDest;
    int meet = 1;
    int sync = 0;
};

class MergeRuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_tpl.vecOutPutResult.resize(2);
        m_tpl.vecOutPutResult[0].nIndex = 1;
        m_tpl.vecOutPutResult[1].nIndex = 2;
        m_tpl.m_vecAllRecogUnit.resize(3);
        m_tpl.m_vecAllRecogUnit[0].nIndex = 7;
        m_tpl.m_vecAllRecogUnit[1].nIndex = 7;
        m_tpl.m_vecAllRecogUnit[2].nIndex = 8;
        m_engine.m_pCurTemplate = &m_tpl;
    }
    CStdStr<wchar_t>& F(int i) { return m_tpl.vecOutPutResult[static_cast<size_t>(i - 1)].strResult; }
    CStdStr<wchar_t>& U(size_t i) { return m_tpl.m_vecAllRecogUnit[i].strResult; }
    bool Run(const CMergeUnit& rule) { return m_engine.MergeUnitProcess(rule, L"/nonexistent/"); }
    // Field 1 holds source, field 2 dest; runs rule with those as S and D.
    bool Run2(CMergeUnit rule, const std::wstring& source, const std::wstring& dest) {
        F(1) = source, F(2) = dest;
        rule.nSrcUnitIndex = 1, rule.nSrcUnitType = kField, rule.nDestUnitIndex = 2, rule.nDestUnitType = kField;
        return Run(rule);
    }

    // Runs the row and checks the answer and both texts.
    void Check(const RuleCase& c) {
        SCOPED_TRACE(testing::Message() << "rule " << c.op << " pos " << c.pos << " on " << testsupport::Utf8FromWide(c.source));
        CMergeUnit rule = Rule(c.op, 0, 0, 0, 0, c.strSrc, c.strDest, c.pos, c.meet, c.sync);
        bool result;
        if (c.dest) {
            result = Run2(rule, c.source, c.dest);
        } else {
            F(1) = c.source;
            rule.nSrcUnitIndex = rule.nDestUnitIndex = 1;
            rule.nSrcUnitType = rule.nDestUnitType = kField;
            result = Run(rule);
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(F(1), c.wantSource);
        if (c.dest) {
            EXPECT_EQ(F(2), c.wantDest);
        }
    }

    CRURuzuTemplate m_tpl;
    COutputOptimizationProcess m_engine;
};

}  // namespace mergerule_test
