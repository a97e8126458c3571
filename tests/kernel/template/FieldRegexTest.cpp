// The regular-expression rules of field formatting, compared with ECMAScript as Node implements
// it: String.prototype.replace with a global expression, the groups of RegExp.prototype.exec, and
// a whole-text match.  Patterns that do not compile leave the text unchanged.
//
// The engine differs from ECMAScript in corners that the table leaves out: captures inside a
// repeated group are not reset at each repetition (so /(?:(a)|b)+/ on "ab" keeps "a" for group 1
// where ECMAScript has none), and a few Perl forms that ECMAScript rejects compile (a
// possessive quantifier such as a*+).
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NodeScript.h"
#include "TemplateXml.h"
#include "TestSupport.h"
#include "foundation/text/CommanfuncRURuzu.h"
#include "kernel/template/FieldRegex.h"

namespace {

struct RegexCase {
    char op;  // 'r' replace, 's' search, 'm' whole-text match
    std::string pattern;
    std::string format;  // replace only
    std::string text;
};

const std::vector<RegexCase>& Cases() {
    static const std::vector<RegexCase> cases = {
        // Replace: plain, groups, every $ form of the format.
        {'r', "O", "0", "FOO BOO"},
        {'r', "[0-9]+", "#", "ab12cd345"},
        {'r', "(\\d{4})-(\\d{2})-(\\d{2})", "$3/$2/$1", "2020-01-05 and 1999-12-31"},
        {'r', "(a)", "$0 $00 $01 $10 $2 $$ $& $` $' $", "xay"},
        {'r', "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", "$11-$10-$1-$12", "abcdefghijk"},
        {'r', "(a)", "$11|$1$", "a"},
        {'r', "(a)|(b)", "[$1|$2]", "abc"},
        {'r', "(x)?y", "[$1]", "y xy"},
        {'r', "\\d", "$", "a1b2"},
        {'r', "(\\w+)@(\\w+)\\.com", "$2 at $1", "me@site.com, you@web.com"},
        {'r', "(\\d)(?=(\\d{3})+$)", "$1,", "1234567"},
        // Empty matches: the search goes on one character further.
        {'r', "a*", "X", "baaac"},
        {'r', "", "-", "abc"},
        {'r', "|a", "X", "a"},
        {'r', "x*", "$&$&", "axxb"},
        {'r', "(?=b)", "^", "abcb"},
        {'r', "\\b", "|", "ab cd"},
        // Anchors and boundaries see the text before the search position.
        {'r', "\\bfoo\\b", "bar", "foo foofoo foo"},
        {'r', "^a", "X", "aaa"},
        {'r', "a$", "X", "aaa"},
        {'r', "\\Ba", "X", "aaa a"},
        // Classes, quantifiers, alternation, backreferences, lookahead.
        {'r', "\\s+", " ", "a \t b\n\nc"},
        {'r', "(?!a).", "_", "aab"},
        {'r', "[^A-Z]", "", "AbCdE1"},
        {'r', "(a+)+b", "X", "aaab"},
        {'r', "a{2,3}", "X", "aaaaaaa"},
        {'r', "a+?", "X", "aaa"},
        {'r', "(.)\\1", "<$1>", "aabbcdd"},
        {'r', "[.]", "!", "a.b.c"},
        {'r', "\\.", ",", "1.5.9"},
        {'r', "O(?=\\d)", "0", "AO1O2OX"},
        {'r', ".", "x", "a\nb\rc"},
        {'r', "[\\s\\S]", "x", "a\nb"},
        {'r', "a|ab", "X", "abc"},
        {'r', "b|ab", "X", "ab"},
        {'r', "\\x41|\\u0042", "x", "ABAC"},
        {'r', "\\D+", "-", "ab12cd"},
        {'r', "\\W", "_", "a-b c"},
        {'r', "(?:ab)+", "X", "ababab ab"},
        {'r', "[A-Z]{2}<+", "$&|", "P<UTOERIKSSON<<ANNA<<<"},
        // ECMAScript's readings: $ only at the very end, the empty and the full class, a
        // backreference to a group that took no part, \u escapes.
        {'r', "a$", "X", "a\n"},
        {'r', "[^]", "x", "a\nb"},
        {'r', "[]a", "x", "a"},
        {'r', "\\u00", "x", "u00"},
        // Search: the groups of the first match joined, else the text unchanged.
        {'s', "([0-9]+)-([0-9]+)", "", "12-34"},
        {'s', "[0-9]+", "", "ab12"},
        {'s', "(\\d+)", "", "abc"},
        {'s', "(a)|(b)", "", "cb"},
        {'s', "(a)?b", "", "b"},
        {'s', "^(\\w+)\\s(\\w+)$", "", "John Smith"},
        {'s', "(\\d{2})(\\d{2})(\\d{4})", "", "ID 05031990 X"},
        {'s', "(\\w)(\\w)?", "", "a"},
        {'s', "([A-Z]+)<+([A-Z]+)", "", "P<UTOERIKSSON<<ANNA<MARIA"},
        {'s', "(a+)(a*)", "", "xaaa"},
        {'s', "", "", "abc"},
        // Whole-text match.
        {'m', "\\d+", "", "123"},
        {'m', "\\d+", "", "123a"},
        {'m', "a|ab", "", "ab"},
        {'m', "(a)\\1", "", "aa"},
        {'m', "", "", ""},
        {'m', "[A-Z]{2}\\d{6}", "", "AB123456"},
        {'m', ".*", "", "a\nb"},
        {'m', "b", "", "abc"},
        {'m', "(a)?\\1b", "", "b"},
        {'m', "(?:a|ab)(?:c|bcd)", "", "abcd"},
        // Patterns that do not compile.
        {'r', "(", "x", "a(b"},
        {'r', "[a-", "x", "a[b"},
        {'s', "a{2,1}", "", "aaa"},
        {'s', "*a", "", "aa"},
        {'r', "[b-a]", "x", "ab"},
        {'r', "\\", "x", "a\\b"},
        {'m', "(", "", "("},
    };
    return cases;
}

std::wstring Wide(const std::string& text) { return CCommanfuncRURuzu::s2ws(text); }
std::string Narrow(const std::wstring& text) { return CCommanfuncRURuzu::ws2s(text); }

// What this library answers, in the form the script prints.
std::string Ours(const RegexCase& c) {
    switch (c.op) {
        case 'r': return Narrow(CRegex::Regex_Replace(Wide(c.text), Wide(c.pattern), Wide(c.format)));
        case 's': return Narrow(CRegex::Regex_Search(Wide(c.text), Wide(c.pattern)));
        default: return CRegex::Regex_match(Wide(c.text), Wide(c.pattern)) ? "1" : "0";
    }
}

// One line per case: the hexadecimal result, or "!" when the pattern does not compile.
std::string Script(const std::vector<RegexCase>& cases) {
    std::ostringstream js;
    js << "const h = s => Buffer.from(s, 'hex').toString('latin1');\n"
          "const cases = [\n";
    for (const RegexCase& c : cases) {
        js << "  ['" << c.op << "', '" << testsupport::ToHex(c.pattern) << "', '" << testsupport::ToHex(c.format)
           << "', '" << testsupport::ToHex(c.text) << "'],\n";
    }
    js << "];\n"
          "for (const [op, p, f, t] of cases) {\n"
          "  const [P, F, T] = [h(p), h(f), h(t)];\n"
          "  let out;\n"
          "  try {\n"
          "    if (op === 'r') out = T.replace(new RegExp(P, 'g'), F);\n"
          "    else if (op === 's') {\n"
          "      const m = new RegExp(P).exec(T);\n"
          "      out = m && m.length > 1 ? m.slice(1).map(g => g === undefined ? '' : g).join('') : T;\n"
          "    } else out = new RegExp('^(?:' + P + ')$').test(T) ? '1' : '0';\n"
          "  } catch (e) { console.log('!'); continue; }\n"
          "  console.log(Buffer.from(out, 'latin1').toString('hex'));\n"
          "}\n";
    return js.str();
}

}  // namespace

TEST(FieldRegex, AgreesWithEcmaScriptAsNodeRunsIt) {
    if (testsupport::NodePath().empty()) GTEST_SKIP() << "node is not installed";
    const std::vector<RegexCase>& cases = Cases();
    const auto output = testsupport::RunNodeScript(testsupport::TempDir(), "regex.js", Script(cases));
    ASSERT_TRUE(output.has_value());
    std::istringstream lines(*output);
    for (const RegexCase& c : cases) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << "node printed too few lines";
        // A pattern that does not compile leaves the text unchanged and matches nothing.
        const std::string expected = line == "!" ? (c.op == 'm' ? "0" : c.text) : testsupport::FromHex(line);
        EXPECT_EQ(Ours(c), expected) << c.op << " /" << c.pattern << "/ \"" << c.format << "\" on \"" << c.text
                                     << "\"" << (line == "!" ? " (invalid in ECMAScript)" : "");
    }
}
