// CRegExp: the pattern engine of recognition items.  A template's charOrder pattern is compiled
// into a nondeterministic automaton (Thompson construction) and the first candidates of the
// item's recognised characters are walked through it; after a failed walk the engine tells where
// it stopped and which symbols the pattern would have taken there, so that the recogniser can try
// other candidates of that character with TransitNFA.
//
// Pattern language (wide text):
//   x            any character not named below stands for itself
//   ( ) | * + ?  grouping, either side, zero or more, one or more, zero or one
//   [abc]        one of the listed characters, rewritten to (a|b|c); no ranges: [0-9] is 0, - or 9
//   {n} {n,m} {n,-}  counts after an element: exactly n, n to m, n or more.  An m of 0 means n,
//                so {n,} is exactly n; {0,m} is one to m+1 (the written unit stays once)
//   \( \) \[ \] \{ \} \* \+ \? \|   that character itself (internal codes 1 to 10)
//   \D \C \L \S  a digit, an upper-case letter A-Z, a lower-case letter a-z, a Chinese character
//                U+4E00..U+9FA5 (codes 22 to 25); \T (code 26) matches nothing in the automaton
//   \x           any other escape is the backslash itself followed by x
// There is no escape for the backslash, and '@' is the concatenation operator, never a literal.
// A recognised '(' ')' '[' ']' '{' '}' '*' '+' '?' '|' matches only its escaped form.  A
// recognised code 0 (no candidate) matches nothing.
//
// Compilation rewrites a copy of the pattern (escapes, sets, counts, explicit '@'), turns it into
// postfix form and builds the automaton; vertex 0 is the start and the last vertex accepts.
//
// Malformed patterns and limits.  A pattern is rejected (ConvertRegExpToNFA answers 0, the graph
// is left empty and nothing matches) when a ')' has no '(' or a '(' is never closed, an operator
// lacks an operand, nothing is left to match, a count has no unit before it or no closing '}',
// a count group has no opening '(', or it breaks one of these limits:
//   * kMaxRewrittenLength symbols in the pattern as written and after its sets and counts are
//     rewritten (so the automaton has at most twice as many vertices plus one, each with at most
//     two edges);
//   * kMaxNestingDepth levels of open parentheses.
// No step recurses.  A match costs time linear in the number of recognised characters times the
// size of the automaton.  The deterministic compilation stops and answers 0 beyond kMaxDFAStates
// states, kMaxDFACells table cells or kMaxDFAWork vertex visits.
#pragma once

#include <vector>

#include "foundation/text/StdStr.h"
#include "kernel/postprocess/AdjacentTable.h"
#include "kernel/template/RecogInfo.h"
#include "kernel/template/RecogResult.h"

namespace libRURuzuKernal {

class CRegExp {
public:
    // Internal codes of the escapes, in the order ( ) [ ] { } * + ? | and D C L S T.
    enum : wchar_t {
        kEscLParen = 1, kEscRParen, kEscLBracket, kEscRBracket, kEscLBrace, kEscRBrace, kEscStar,
        kEscPlus, kEscQuestion, kEscBar,
        kDigit = 22, kUpper = 23, kLower = 24, kChinese = 25, kTraditional = 26
    };
    static constexpr wchar_t kCat = L'@';  // concatenation operator inserted by compilation
    static constexpr size_t kMaxRewrittenLength = 4096;
    static constexpr int kMaxNestingDepth = 64;
    static constexpr size_t kMaxDFAStates = 512;
    static constexpr size_t kMaxDFACells = size_t(1) << 18;
    static constexpr long long kMaxDFAWork = 1LL << 22;

    std::vector<int> m_vecPostfix;              // the rewritten pattern in postfix form
    std::vector<wchar_t> m_vecEdgeChar;         // distinct operand symbols, in order of appearance
    std::vector<std::vector<int>> m_vecDFAState;  // per DFA state: its NFA vertices
    std::vector<std::vector<int>> m_vecDFATable;  // per DFA state: one target per edge symbol, -1 none
    std::vector<int> m_vecDFAAccept;            // per DFA state: 1 when it holds the accepting vertex
    std::vector<int> m_vecNoMatchState;         // vertex set kept after a failed match
    int m_nNoMatchPos = -1;                     // character index where the last match failed
    CAdjacentTable m_graph;                     // the automaton of the last compiled pattern

    CRegExp() = default;
    ~CRegExp() = default;

    // Whether the first candidates of info.vecResult spell a text that info.charOrder accepts.
    // Only mode 0 matches; other modes, an empty or malformed pattern answer false.  The failure
    // information is reset first and set by a failed walk.
    bool MatchRegExpress(CRecogInfo& info, int mode);
    // The same walk over count characters given directly.
    bool MatchCharacters(const wchar_t* pattern, const _OCR_RESULT* chars, size_t count, int mode);
    // After a failed match: the symbols the pattern accepts at the failure point (characters or
    // internal codes), the vertex set kept there and the failure position (-1 when none).  1.
    int GetNFANoMatchInfo(std::vector<wchar_t>& labels, std::vector<int>& states, int& position);
    // One step of the automaton from states on ch (no closure after the step); whether next (emptied
    // first) is non-empty.  Vertices outside the automaton are ignored.
    bool TransitNFA(std::vector<int> states, unsigned short ch, std::vector<int>& next);
    // Rewrites and compiles pattern into m_graph; 1, or 0 when the pattern is malformed or too large.
    int ConvertRegExpToNFA(const wchar_t* pattern);
    // ConvertRegExpToNFA, SubsetConstruction and MinimizeDFAStates; 1, or 0 when the pattern is
    // rejected or the tables would grow beyond the limits (they are then left empty).
    int ConvertRegExpToDFA(const wchar_t* pattern);
    // The DFA state reached from state on ch, or -1 (also for a state that does not exist).
    int TransitDFA(int state, unsigned short ch);

    // Compilation steps, each rewriting text in place; false when the text is malformed or grows
    // beyond kMaxRewrittenLength.
    bool ConvertESC(CStdStr<wchar_t>& text);
    bool ConvertChooseChar(CStdStr<wchar_t>& text);
    bool ConvertMatchNum(CStdStr<wchar_t>& text);
    bool InsertCatNode(CStdStr<wchar_t>& text);
    // 3 for * + ?, 2 for '@', 1 for '|', 0 for anything else.
    static int Precedence(wchar_t op);
    // Fills m_vecPostfix from the rewritten text; false for unbalanced or too deeply nested
    // parentheses.
    bool RegExpToPost(const wchar_t* text);
    // Extends m_vecEdgeChar (emptied first) with the postfix operands and the + and ? operators.
    void GetEdgeChar();
    // Builds m_graph from m_vecPostfix; true when exactly one fragment is left.  An empty postfix
    // answers false and leaves the graph as it was; an operator without its operands empties the
    // graph and answers false.
    bool ThompsonConstruction();
    // Builds the DFA tables from m_graph; false (tables emptied) beyond the limits.
    bool SubsetConstruction();
    // Merges equal DFA states; 1.
    int MinimizeDFAStates();

private:
    // Empties the automaton and the postfix form.
    void ClearAutomaton();
    int AcceptingVertex() const { return m_graph.VertexCount() - 1; }
    // TransitNFA without the copy of states.
    bool Step(const std::vector<int>& states, unsigned short ch, std::vector<int>& next);

    std::vector<int> m_vecCurrent, m_vecNext, m_vecClosure;  // scratch sets of a match
};

}  // namespace libRURuzuKernal
