// The character-order pattern engine: what patterns accept, the no-match report the recogniser
// uses to correct characters, the compilation steps, the deterministic tables, malformed
// patterns, and agreement with std::wregex on generated patterns that mean the same in both.

// GCC 12 warns inside libstdc++'s wide-character regex compiler (a std::function member it
// considers uninitialised) once sanitizers are on; the warning is about the library, not this file.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <chrono>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OcrLines.h"
#include "kernel/postprocess/RegExp.h"

using libRURuzuKernal::CAdjacentTable;
using libRURuzuKernal::CRecogInfo;
using libRURuzuKernal::CRegExp;
using testsupport::OcrChar;
using testsupport::OcrLine;

namespace {

// The pattern must accept the whole text, not just part of it. A failed match leaves its report
// inside the engine, so a test reads it with Info before the next match on the same engine
// overwrites it.
bool Matches(CRegExp& engine, const std::wstring& pattern, const std::wstring& text) {
    const std::vector<_OCR_RESULT> line = OcrLine(text);
    return engine.MatchCharacters(pattern.c_str(), line.data(), line.size(), 0);
}

// A copy of the engine's failure report. The position starts at -2, which no test expects, because
// the engine itself reports -1 for "no failure"; a report that was not written therefore can't
// pass for that -1.
struct NoMatch {
    std::vector<wchar_t> labels;
    std::vector<int> states;
    int position = -2;
};

NoMatch Info(CRegExp& engine) {
    NoMatch info;
    engine.GetNFANoMatchInfo(info.labels, info.states, info.position);
    return info;
}

// Runs one compilation step alone on an engine of its own, so nothing left by another pattern can
// affect the result. The step rewrites its argument in place and must return true. The text is
// narrowed for the failure message only.
std::wstring Rewritten(bool (CRegExp::*step)(CStdStr<wchar_t>&), const std::wstring& text) {
    CRegExp engine;
    CStdStr<wchar_t> s(text);
    EXPECT_TRUE((engine.*step)(s)) << std::string(text.begin(), text.end());
    return s;
}

}  // namespace

TEST(RegExp, AcceptsWhatThePatternSays) {
    struct Case {
        const wchar_t* pattern;
        const wchar_t* text;
        bool match;
    };
    // Some rows pin rules that differ from common regex syntax. Brackets know no ranges, so [0-9]
    // takes '0', '-' or '9' but not '5'. A{3,} means exactly three, while the open form is A{3,-}.
    // A{0,2} takes one to three, since one copy is written before the two optional ones. '@' is
    // the joining operator, so A@B reads AB. An unknown escape such as \U stands for its two
    // characters.
    const Case cases[] = {
        {L"[FM]", L"F", true}, {L"[FM]", L"M", true}, {L"[FM]", L"X", false}, {L"[FM]", L"FM", false},
        {L"[\\D<]", L"7", true}, {L"[\\D<]", L"<", true}, {L"[\\D<]", L"A", false},
        {L"[0-9]", L"0", true}, {L"[0-9]", L"-", true}, {L"[0-9]", L"9", true}, {L"[0-9]", L"5", false},
        {L"\\D{9}", L"123456789", true}, {L"\\D{9}", L"12345678", false}, {L"\\D{9}", L"1234567890", false},
        {L"A{2,4}", L"A", false}, {L"A{2,4}", L"AA", true}, {L"A{2,4}", L"AAAA", true}, {L"A{2,4}", L"AAAAA", false},
        {L"A{3,-}", L"AA", false}, {L"A{3,-}", L"AAA", true}, {L"A{3,-}", L"AAAAAAA", true},
        {L"A{3,}", L"AAA", true}, {L"A{3,}", L"AAAA", false},
        {L"A{0,2}", L"A", true}, {L"A{0,2}", L"AAA", true}, {L"A{0,2}", L"AAAA", false},
        {L"(AB){2}", L"ABAB", true}, {L"(AB){2}", L"AB", false},
        {L"\\U", L"\\U", true}, {L"\\U", L"U", false},
        {L"\\(\\D\\)", L"(5)", true}, {L"(\\D)", L"(5)", false}, {L"\\[\\*\\+\\?\\|\\]", L"[*+?|]", true},
        {L"5", L"5", true}, {L"\\D", L"5", true}, {L"[5X]", L"5", true}, {L"[\\DX]", L"5", true},
        {L"A@B", L"AB", true}, {L"A@B", L"A@B", false},
        {L"\\C\\L\\S", L"Ab\u4E2D", true}, {L"\\C\\L\\S", L"ab\u4E2D", false}, {L"\\S", L"\u9FA6", false},
        {L"\\T", L"\u4E2D", false},
        {L"A(B|C)*D", L"AD", true}, {L"A(B|C)*D", L"ABCBD", true}, {L"A(B|C)*D", L"ABXD", false},
        {L"AB?C+", L"AC", true}, {L"AB?C+", L"ABCCC", true}, {L"AB?C+", L"AB", false},
        {L"P<\\C{3}[\\C<]{5}", L"P<UTOERIK<", true}, {L"P<\\C{3}[\\C<]{5}", L"P<UT0ERIK<", false},
        {L"A\\", L"A\\", true}, {L"\\\\D", L"\\7", true},
        {L"A*", L"", false},  // no characters never match
    };
    // One engine serves all the rows, so a row also fails if anything from the previous pattern
    // survives into the next.
    CRegExp engine;
    for (const Case& c : cases) {
        EXPECT_EQ(Matches(engine, c.pattern, c.text), c.match)
            << std::wstring(c.pattern).size() << " chars, pattern #" << (&c - cases);
    }
}

// A refused mode or an empty pattern is no mismatch at some character, so the reported position is
// -1. A mismatch inside the text gives the index of the character.
TEST(RegExp, OnlyModeZeroAndAPatternMatch) {
    CRegExp engine;
    const std::vector<_OCR_RESULT> line = OcrLine(L"AB");
    EXPECT_TRUE(engine.MatchCharacters(L"AB", line.data(), line.size(), 0));
    EXPECT_FALSE(engine.MatchCharacters(L"AB", line.data(), line.size(), 1));
    EXPECT_FALSE(engine.MatchCharacters(L"", line.data(), line.size(), 0));
    EXPECT_EQ(Info(engine).position, -1);
    // A character without any candidate (code 0) is accepted by no pattern position.
    std::vector<_OCR_RESULT> gap = OcrLine(L"AB");
    // Label 0 marks the empty edges of the graph, so a character with code 0 must not be taken for
    // a step along one of them. Here A is accepted at index 0 and the match stops at index 1.
    gap[1].wCandidate[0] = 0;
    EXPECT_FALSE(engine.MatchCharacters(L"AB?", gap.data(), gap.size(), 0));
    EXPECT_EQ(Info(engine).position, 1);
}

// The raw results are all X and would fail the pattern, so the first success proves that vecResult
// is what gets matched.
TEST(RegExp, MatchesTheItemsMainCharactersAndLeavesThemAlone) {
    CRecogInfo item;
    item.charOrder = L"\\D{6}[MF]";
    item.vecResult = OcrLine(L"240101F");
    item.vecRawResult = OcrLine(L"XXXXXXX");
    CRegExp engine;
    EXPECT_TRUE(engine.MatchRegExpress(item, 0));
    // The first candidate is P and the second F. Matching looks at the first one only, so it fails
    // although F would fit, and the choice of another candidate is left to the caller.
    item.vecResult[6] = OcrChar(L"PF");
    EXPECT_FALSE(engine.MatchRegExpress(item, 0));
    EXPECT_EQ(item.vecResult[6].wCandidate[0], L'P');
    const NoMatch info = Info(engine);
    EXPECT_EQ(info.position, 6);
    EXPECT_EQ(info.labels, (std::vector<wchar_t>{L'M', L'F'}));
    std::vector<int> next;
    // This is how a caller corrects a character: it takes the vertices of the failure report and
    // asks for each candidate whether a step from them exists. F has one and P has none. A refused
    // candidate also leaves the output list empty, although the call before had filled it.
    EXPECT_TRUE(engine.TransitNFA(info.states, item.vecResult[6].wCandidate[1], next));
    EXPECT_FALSE(engine.TransitNFA(info.states, L'P', next));
    EXPECT_TRUE(next.empty());
}

TEST(RegExp, NoMatchInfoTellsWhereAndWhat) {
    CRegExp engine;
    // The text runs out: the last character's position and one kept vertex.
    EXPECT_FALSE(Matches(engine, L"ABC", L"AB"));
    // Both characters of AB are accepted and the pattern still wants C. No character is at fault,
    // so the report names the last one, index 1, with the label that would have continued the
    // match.
    NoMatch info = Info(engine);
    EXPECT_EQ(info.position, 1);
    EXPECT_EQ(info.labels, std::vector<wchar_t>{L'C'});
    EXPECT_EQ(info.states.size(), 1u);

    // A character the pattern cannot take: its position and the whole closed set.
    EXPECT_FALSE(Matches(engine, L"ABC", L"AXC"));
    info = Info(engine);
    EXPECT_EQ(info.position, 1);
    EXPECT_EQ(info.labels, std::vector<wchar_t>{L'B'});
    // The set includes vertices reached over empty edges, so it holds more than the one vertex
    // that A led to. TransitNFA can start from it directly.
    EXPECT_GT(info.states.size(), 1u);
    std::vector<int> next;
    EXPECT_TRUE(engine.TransitNFA(info.states, L'B', next));
    EXPECT_FALSE(engine.TransitNFA(info.states, L'X', next));

    // Classes and escapes are reported by their internal codes.
    EXPECT_FALSE(Matches(engine, L"A[\\D\\(]", L"AX"));
    info = Info(engine);
    // A caller that shows or compares labels has to expect these codes instead of plain
    // characters. TransitNFA resolves them itself, so it is asked with real characters such as '('
    // and '3'.
    EXPECT_EQ(info.labels, (std::vector<wchar_t>{CRegExp::kDigit, CRegExp::kEscLParen}));
    EXPECT_TRUE(engine.TransitNFA(info.states, L'(', next));
    EXPECT_TRUE(engine.TransitNFA(info.states, L'3', next));

    // Success and the empty text leave no failure behind them.
    EXPECT_TRUE(Matches(engine, L"ABC", L"ABC"));
    // The engine has just failed on AX, so these values also show that a successful match clears
    // the older report.
    info = Info(engine);
    EXPECT_EQ(info.position, -1);
    EXPECT_TRUE(info.states.empty());
    EXPECT_TRUE(info.labels.empty());
    EXPECT_FALSE(Matches(engine, L"ABC", L""));
    info = Info(engine);
    EXPECT_EQ(info.position, -1);
    EXPECT_TRUE(info.states.empty());

    // Vertices a caller makes up are ignored.
    EXPECT_FALSE(engine.TransitNFA({-5, 100000}, L'A', next));
}

// The expected strings show what each step hands on. Counts become written-out copies, brackets
// become groups of alternatives, escapes become single codes, and '@' is put wherever two items
// simply follow each other.
TEST(RegExp, RewritingSteps) {
    EXPECT_EQ(Rewritten(&CRegExp::ConvertMatchNum, L"A{3}"), L"AAA");
    // The lower bound gives plain copies and the rest optional ones: {2,4} is AA followed by A?
    // twice. The open form {3,-} puts '+' on its last copy instead.
    EXPECT_EQ(Rewritten(&CRegExp::ConvertMatchNum, L"A{2,4}"), L"AAA?A?");
    EXPECT_EQ(Rewritten(&CRegExp::ConvertMatchNum, L"A{3,-}"), L"AAA+");
    EXPECT_EQ(Rewritten(&CRegExp::ConvertMatchNum, L"A{0,2}"), L"AA?A?");
    EXPECT_EQ(Rewritten(&CRegExp::ConvertMatchNum, L"A{1}B{2}"), L"ABB");
    // The repeated item is the whole bracketed group, found across nested brackets. Taking the
    // nearest '(' would copy only part of it.
    EXPECT_EQ(Rewritten(&CRegExp::ConvertMatchNum, L"X(A(B)){2}"), L"X(A(B))(A(B))");
    EXPECT_EQ(Rewritten(&CRegExp::ConvertChooseChar, L"[abc]d[e]"), L"(a|b|c)d(e)");
    // An unclosed bracket is not refused by this step. It turns into an unclosed group, and the
    // full compilation then rejects the pattern.
    EXPECT_EQ(Rewritten(&CRegExp::ConvertChooseChar, L"A["), L"A(");
    // Each known escape shrinks to one code, so later steps can treat it as a single symbol and
    // don't mistake an escaped '(' or '|' for an operator. \U and a final backslash stay as they
    // are.
    EXPECT_EQ(Rewritten(&CRegExp::ConvertESC, L"\\D\\C\\L\\S\\T\\(\\|\\U\\"),
              std::wstring({22, 23, 24, 25, 26, 1, 10, L'\\', L'U', L'\\'}));
    // No '@' goes before '|', ')' or a repetition sign, nor after '(' or '|'. It does follow a
    // repetition sign when another item comes next, as in *@D.
    EXPECT_EQ(Rewritten(&CRegExp::InsertCatNode, L"A(B|C)*D?E"), L"A@(B|C)*@D?@E");

    CRegExp engine;
    EXPECT_EQ(CRegExp::Precedence(L'*'), 3);
    EXPECT_EQ(CRegExp::Precedence(L'+'), 3);
    EXPECT_EQ(CRegExp::Precedence(L'?'), 3);
    EXPECT_EQ(CRegExp::Precedence(L'@'), 2);
    EXPECT_EQ(CRegExp::Precedence(L'|'), 1);
    EXPECT_EQ(CRegExp::Precedence(L'('), 0);
    // Repetition binds tightest, then '@', then '|'. So B* is finished before it is joined to A, C
    // is joined to D? next, and '|' comes last because it combines the two finished halves.
    ASSERT_TRUE(engine.RegExpToPost(L"A@B*|C@D?"));
    EXPECT_EQ(std::wstring(engine.m_vecPostfix.begin(), engine.m_vecPostfix.end()), L"AB*@CD?@|");
    engine.GetEdgeChar();
    EXPECT_EQ(std::wstring(engine.m_vecEdgeChar.begin(), engine.m_vecEdgeChar.end()), L"ABCD?");
}

// Vertex 0 is the start, 1 and 2 belong to the symbol A, and 3 and 4 to the star around it, which
// makes five. The checks on edge positions also fix the order in which the edges are added.
TEST(RegExp, ThompsonGraphOfOneSymbolAndAStar) {
    CRegExp engine;
    ASSERT_EQ(engine.ConvertRegExpToNFA(L"A*"), 1);
    const CAdjacentTable& g = engine.m_graph;
    ASSERT_EQ(g.VertexCount(), 5);
    EXPECT_EQ(g.GetEdgeChar(1, 2), L'A');
    // The star's vertices 3 and 4: 3 to 4, 2 back to 1, 3 to 1, 2 to 4, then the start's edge.
    EXPECT_EQ(g.m_vecVertex[3].m_vecEdge.size(), 2u);
    EXPECT_EQ(g.m_vecVertex[3].m_vecEdge[0].m_nTarget, 4);
    EXPECT_EQ(g.m_vecVertex[3].m_vecEdge[1].m_nTarget, 1);
    EXPECT_EQ(g.m_vecVertex[2].m_vecEdge[0].m_nTarget, 1);
    EXPECT_EQ(g.m_vecVertex[2].m_vecEdge[1].m_nTarget, 4);
    EXPECT_EQ(g.GetEdgeChar(0, 3), 0);
    // '}' is the answer for "no edge", also when the target vertex doesn't exist. It has to differ
    // from 0, which is the label of a real empty edge.
    EXPECT_EQ(g.GetEdgeChar(0, 1), L'}');
    EXPECT_EQ(g.GetEdgeChar(0, 99), L'}');
    // An empty postfix leaves the graph as it was.
    engine.m_vecPostfix.clear();
    EXPECT_FALSE(engine.ThompsonConstruction());
    EXPECT_EQ(engine.m_graph.VertexCount(), 5);
}

TEST(RegExp, AdjacentTableEdgesClosureAndMove) {
    CAdjacentTable g;
    for (int i = 0; i < 6; ++i) g.AddVertex();
    // Six vertices make 0 to 5 the valid numbers. An edge with either end outside that range is
    // refused with 0.
    EXPECT_EQ(g.AddEdge(0, 6, 0), 0);
    EXPECT_EQ(g.AddEdge(-1, 0, 0), 0);
    EXPECT_EQ(g.AddEdge(0, 2, 0), 1);
    EXPECT_EQ(g.AddEdge(0, 2, L'x'), 1);  // a second edge to the same vertex is not added
    // The repeated call returned 1, yet the first label stays. A return of 1 therefore means that
    // the two vertices are connected, not that the given label was stored.
    EXPECT_EQ(g.GetEdgeChar(0, 2), 0);
    g.AddEdge(0, 1, 0);
    g.AddEdge(2, 3, 0);
    g.AddEdge(3, 0, 0);
    g.AddEdge(1, 4, L'a');
    g.AddEdge(5, 4, L'a');
    std::vector<int> closure;
    g.Closure({5, 0}, closure);
    // The given vertices come first in their own order, then the rest breadth first: 0 leads to 2
    // and 1, and 2 leads to 3. The edge from 3 back to 0 adds nothing, which also ends the cycle.
    // Vertex 4 is absent because only edges labelled 'a' reach it.
    EXPECT_EQ(closure, (std::vector<int>{5, 0, 2, 1, 3}));
    std::vector<int> out{4};
    g.Move({1, 5}, L'a', out);
    // Vertices 1 and 5 both reach 4 by 'a' and the output already holds 4, yet it is listed once.
    EXPECT_EQ(out, std::vector<int>{4});
    out.clear();
    g.Move(closure, L'a', out);
    EXPECT_EQ(out, std::vector<int>{4});
}

TEST(RegExp, DeterministicTables) {
    CRegExp engine;
    ASSERT_EQ(engine.ConvertRegExpToDFA(L"A(B|C)*D"), 1);
    // Walks the tables from state 0 and reads the accept flag of the last state. The engine is
    // captured by reference, so the answers belong to the pattern compiled last. A negative state
    // must end the walk before it is used as an index.
    auto accepts = [&](const std::wstring& text) {
        int state = 0;
        for (wchar_t c : text) {
            state = engine.TransitDFA(state, static_cast<unsigned short>(c));
            if (state < 0) return false;
        }
        return engine.m_vecDFAAccept[state] == 1;
    };
    EXPECT_TRUE(accepts(L"AD"));
    EXPECT_TRUE(accepts(L"ABCCBD"));
    EXPECT_FALSE(accepts(L"ABX"));
    EXPECT_FALSE(accepts(L"AB"));
    EXPECT_EQ(engine.TransitDFA(99, L'A'), -1);
    EXPECT_EQ(engine.TransitDFA(-1, L'A'), -1);

    // The two accepting states after A and after B have equal rows and merge.
    ASSERT_EQ(engine.ConvertRegExpToDFA(L"A|B"), 1);
    // State 0 is the start and state 1 the single accepting state. Without the merge there would
    // be three.
    EXPECT_EQ(engine.m_vecDFAState.size(), 2u);
    EXPECT_EQ(engine.TransitDFA(0, L'A'), 1);
    EXPECT_EQ(engine.TransitDFA(0, L'B'), 1);
    EXPECT_EQ(engine.m_vecDFAAccept, (std::vector<int>{0, 1}));

    // Classes by range, \T like \S, escaped metacharacters never.
    ASSERT_EQ(engine.ConvertRegExpToDFA(L"\\D\\T\\("), 1);
    // The tables and the graph differ on \T: the same character is refused by MatchCharacters in
    // the acceptance table above. The pattern compiles, but its last step can't be taken.
    const int s1 = engine.TransitDFA(0, L'4');
    ASSERT_GE(s1, 0);
    const int s2 = engine.TransitDFA(s1, 0x4E2D);
    ASSERT_GE(s2, 0);
    EXPECT_EQ(engine.TransitDFA(s2, L'('), -1);
}

// Covers three kinds of refusal: broken syntax, counts too large to hold, and patterns that are
// well formed but grow too big or nest too deep. Three nested {60} would write 216000 copies of A.
// 100 nested brackets are refused while 60 are accepted.
TEST(RegExp, MalformedPatternsAreRejectedQuickly) {
    const std::wstring deep = std::wstring(100, L'(') + L"A" + std::wstring(100, L')');
    const std::wstring fine = std::wstring(60, L'(') + L"A" + std::wstring(60, L')');
    const std::wstring cases[] = {
        L")", L"(", L"A)", L"(A", L"*", L"+", L"?", L"|", L"A|", L"|A", L"()", L"A()", L"@", L"A@@B",
        L"{3}", L"A{", L"A{3", L"[", L"[A", L"A[", L"A)){2}", L"A{99999999999999}", L"A{2,99999999999}",
        L"((A{60}){60}){60}", L"(A|B){4000}", std::wstring(5000, L'A'), deep,
    };
    CRegExp engine;
    const std::vector<_OCR_RESULT> line = OcrLine(L"A");
    for (const std::wstring& pattern : cases) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(engine.ConvertRegExpToNFA(pattern.c_str()), 0) << pattern.size();
        // A refused pattern leaves an empty graph, so a later TransitNFA can't walk the graph of
        // an earlier pattern. Even vertex 0 is then unknown.
        EXPECT_EQ(engine.m_graph.VertexCount(), 0);
        EXPECT_FALSE(engine.MatchCharacters(pattern.c_str(), line.data(), line.size(), 0));
        const NoMatch info = Info(engine);
        EXPECT_EQ(info.position, -1);
        EXPECT_TRUE(info.states.empty() && info.labels.empty());
        std::vector<int> next{1};
        EXPECT_FALSE(engine.TransitNFA({0}, L'A', next));
        EXPECT_EQ(engine.ConvertRegExpToDFA(pattern.c_str()), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
    EXPECT_TRUE(Matches(engine, fine, L"A"));
    // A pattern whose deterministic form would need thousands of states is refused there only.
    EXPECT_EQ(engine.ConvertRegExpToDFA(L"(A|B)*A(A|B){12}"), 0);
    EXPECT_TRUE(engine.m_vecDFAState.empty());
    EXPECT_TRUE(Matches(engine, L"(A|B)*A(A|B){12}", L"BBABBBBBBBBBBBB"));
}

// Random patterns written both ways, with texts drawn from each pattern and at random.
namespace {

// A pattern in both notations, with a few texts it accepts.
struct Written {
    // Both strings must accept exactly the same texts, or the comparison with std::wregex would
    // report a difference that isn't the engine's.
    std::wstring ours, ecma;
    std::vector<std::wstring> samples;
};

// Builds a pattern by recursion: Pattern joins alternatives, Sequence joins pieces, Quantified
// repeats an atom, and Atom may call Pattern again one level deeper. Every level extends both
// notations and the sample texts together, so the samples remain texts the pattern accepts.
class PatternMaker {
public:
    // Every piece carries exactly this many samples, which lets the loops index two pieces with
    // the same k.
    static constexpr int kSamples = 4;

    explicit PatternMaker(unsigned seed) : m_rng(seed) {}

    Written Pattern(int depth = 0) {
        Written out = Sequence(depth);
        if (depth < 2 && Chance(15)) {
            const Written other = Sequence(depth);
            for (int k = 0; k < kSamples; ++k) {
                // A text of either alternative is accepted by the whole, so samples can be swapped
                // one by one.
                if (Chance(50)) out.samples[k] = other.samples[k];
            }
            out.ours += L"|" + other.ours;
            out.ecma += L"|" + other.ecma;
        }
        return out;
    }

    std::wstring Text() {
        static const wchar_t alphabet[] = L"AB1<a9Z";
        std::wstring text;
        const int length = 1 + Pick(7);
        // The array also holds a closing zero, which Pick(7) can't reach. The length is 1 to 7, so
        // the text is never empty.
        for (int i = 0; i < length; ++i) text += alphabet[Pick(7)];
        return text;
    }

private:
    // Gives 0 to n - 1 and needs n above zero. The generator's sequence is fixed by the standard
    // and so is the remainder, unlike the result of a standard distribution, so a seed gives the
    // same patterns with every library.
    int Pick(int n) { return static_cast<int>(m_rng() % static_cast<unsigned>(n)); }
    bool Chance(int percent) { return Pick(100) < percent; }

    // An atom accepting one character out of chars.
    Written OneOf(const std::wstring& ours, const std::wstring& ecma, const std::wstring& chars) {
        Written w{ours, ecma, {}};
        for (int k = 0; k < kSamples; ++k) w.samples.push_back(std::wstring(1, chars[Pick(static_cast<int>(chars.size()))]));
        return w;
    }

    Written Sequence(int depth) {
        Written out{L"", L"", std::vector<std::wstring>(kSamples)};
        const int items = 1 + Pick(3);
        for (int i = 0; i < items; ++i) {
            const Written piece = Quantified(depth);
            out.ours += piece.ours;
            out.ecma += piece.ecma;
            for (int k = 0; k < kSamples; ++k) out.samples[k] += piece.samples[k];
        }
        return out;
    }

    Written Atom(int depth) {
        // At depth 2 only the seven simple atoms can be drawn. Dropping the group case there is
        // what ends the recursion.
        switch (Pick(depth < 2 ? 8 : 7)) {
            case 0: return OneOf(L"A", L"A", L"A");
            case 1: return OneOf(L"1", L"1", L"1");
            case 2: return OneOf(L"<", L"<", L"<");
            case 3: return OneOf(L"\\D", L"[0-9]", L"0159");
            case 4: return OneOf(L"\\C", L"[A-Z]", L"ABZ");
            case 5: return OneOf(L"\\L", L"[a-z]", L"az");
            case 6: return Chance(50) ? OneOf(L"[AB1]", L"[AB1]", L"AB1") : OneOf(L"[\\D<]", L"[0-9<]", L"19<");
            default: {
                Written inner = Pattern(depth + 1);
                inner.ours = L"(" + inner.ours + L")";
                inner.ecma = L"(" + inner.ecma + L")";
                return inner;
            }
        }
    }

    // Texts of the atom repeated between low and high times (each repetition drawn anew).
    void Repeat(Written& w, const std::vector<std::wstring>& atom, int low, int high) {
        for (int k = 0; k < kSamples; ++k) {
            // Both bounds are included. With low 0 the sample can become empty, and the test
            // leaves such texts out.
            const int times = low + Pick(high - low + 1);
            std::wstring text;
            for (int t = 0; t < times; ++t) text += atom[Pick(kSamples)];
            w.samples[k] = text;
        }
    }

    Written Quantified(int depth) {
        Written atom = Atom(depth);
        const int n = 1 + Pick(3);
        // n is 1 to 3 and m is one or two more, so a lower bound of zero never occurs. That
        // matters because {0,2} takes one to three here but none to two in ECMAScript.
        const int m = n + 1 + Pick(2);
        const std::wstring sn = std::to_wstring(n), sm = std::to_wstring(m);
        // The copy keeps the atom's own samples for the cases without a repetition sign. The
        // untouched atom serves Repeat, which overwrites the samples of w while drawing from them.
        Written w = atom;
        switch (Pick(9)) {
            case 0: w.ours += L"*"; w.ecma += L"*"; Repeat(w, atom.samples, 0, 3); break;
            case 1: w.ours += L"+"; w.ecma += L"+"; Repeat(w, atom.samples, 1, 3); break;
            case 2: w.ours += L"?"; w.ecma += L"?"; Repeat(w, atom.samples, 0, 1); break;
            case 3:
                w.ours += L"{" + sn + L"}";
                w.ecma += L"{" + sn + L"}";
                Repeat(w, atom.samples, n, n);
                break;
            case 4:
                w.ours += L"{" + sn + L"," + sm + L"}";
                w.ecma += L"{" + sn + L"," + sm + L"}";
                Repeat(w, atom.samples, n, m);
                break;
            case 5:
                // The open count is the one place where the notations differ in a quantifier:
                // ",-}" here and ",}" in ECMAScript. Two repetitions above n are enough to test it
                // and keep the samples short.
                w.ours += L"{" + sn + L",-}";
                w.ecma += L"{" + sn + L",}";
                Repeat(w, atom.samples, n, n + 2);
                break;
            default: break;
        }
        return w;
    }

    // One stream feeds all choices, so an added or removed draw changes every pattern after it.
    std::mt19937 m_rng;
};

// Shortest texts first: every text over the alphabet up to the given length, for small patterns.
std::vector<std::wstring> AllTexts(const std::wstring& alphabet, size_t maxLength) {
    // The layer holds the texts of the previous length and starts with the empty one, which is
    // never added to the result. Four characters up to length 4 give 4 + 16 + 64 + 256 texts.
    std::vector<std::wstring> texts, layer{L""};
    for (size_t len = 1; len <= maxLength; ++len) {
        std::vector<std::wstring> next;
        for (const std::wstring& t : layer) {
            for (wchar_t c : alphabet) next.push_back(t + c);
        }
        texts.insert(texts.end(), next.begin(), next.end());
        layer.swap(next);
    }
    return texts;
}

}  // namespace

// Both sides must take the text as a whole, which regex_match does too. Short texts are tried
// exhaustively, random ones reach further, and the samples make sure that longer matches occur.
TEST(RegExp, AgreesWithStdRegexOnGeneratedPatterns) {
    PatternMaker maker(20240601);
    const std::vector<std::wstring> exhaustive = AllTexts(L"A1<a", 4);  // 340 texts
    CRegExp engine;
    int checked = 0, matched = 0, patterns = 0;
    for (int p = 0; p < 300; ++p) {
        const Written pattern = maker.Pattern();
        const std::wregex reference(pattern.ecma, std::regex::ECMAScript);
        ASSERT_EQ(engine.ConvertRegExpToNFA(pattern.ours.c_str()), 1);
        ++patterns;
        std::vector<std::wstring> texts = exhaustive;
        for (int t = 0; t < 40; ++t) texts.push_back(maker.Text());
        for (const std::wstring& sample : pattern.samples) {
            if (!sample.empty()) texts.push_back(sample);  // no characters never match
        }
        for (const std::wstring& text : texts) {
            const bool expected = std::regex_match(text, reference);
            // The first difference ends the test with its pattern and text. The generated
            // characters are all ASCII, so narrowing them for the message loses nothing.
            ASSERT_EQ(Matches(engine, pattern.ours, text), expected)
                << "pattern " << std::string(pattern.ecma.begin(), pattern.ecma.end()) << " text "
                << std::string(text.begin(), text.end());
            ++checked;
            matched += expected;
        }
    }
    RecordProperty("checked", checked);
    RecordProperty("matched", matched);
    EXPECT_EQ(patterns, 300);
    // Two engines that refused everything would agree as well, so at least one text in fifty has
    // to match.
    EXPECT_GT(matched, checked / 50);  // the table holds matches as well as failures
    // Each pattern brings 340 + 40 texts and up to four samples, so 300 patterns give at least
    // 114000 checks. A smaller alphabet or fewer patterns would fall below this limit.
    EXPECT_GT(checked, 100000);
}
