// What the card-classifier tests share: a scripted front end (classifier mode, the reading
// template's recognition and the recognised fields), a scripted line pattern scorer, image sets
// and descriptions read straight from generated XML.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ClassifierXml.h"
#include "LogSupport.h"
#include "TestSupport.h"
#include "kernel/engines/ClassifierBase.h"
#include "kernel/template/TemplateReader.h"

namespace cltest {

using namespace libRURuzuKernal;
using testsupport::XmlNode;

// Recognised characters whose first candidates spell text.
inline std::vector<_OCR_RESULT> Chars(const std::wstring& text) {
    std::vector<_OCR_RESULT> chars(text.size());
    for (size_t i = 0; i < text.size(); ++i) chars[i].wCandidate[0] = static_cast<uint16_t>(text[i]);
    return chars;
}

// The main identifiers of a list of templates (pointers or owners), in order.
template <class List>
std::vector<int> MainIDs(const List& list) {
    std::vector<int> ids;
    for (const auto& t : list) ids.push_back(t->m_nMainID);
    return ids;
}

// The front end as the filters see it.
class ScriptedHost : public CClassifierHost {
public:
    int mode = 2;
    int recognised = 1;                    // answer of RecogRURuzuClass
    std::map<int, std::wstring> fields;    // recognised text per output-field index
    std::vector<std::pair<int, int>> reads;  // templates RecogRURuzuClass was asked for

    int ClassifierMode() const override { return mode; }
    int RecogRURuzuClass(int mainID, int subID) override {
        reads.emplace_back(mainID, subID);
        return recognised;
    }
    void GetOcrResult(int fieldIndex, std::vector<_OCR_RESULT>& chars) override {
        const auto found = fields.find(fieldIndex);
        chars = found == fields.end() ? std::vector<_OCR_RESULT>() : Chars(found->second);
    }
};

// A line pattern scorer for the tests: a pattern "=N" scores N; any other pattern scores 1000
// when some line's first candidates spell it exactly, else 0; a list scores the mean.
inline double ScriptedScore(const std::vector<std::wstring>& patterns, const std::vector<_OCR_RESULT*>& lines,
                            const std::vector<int>& counts) {
    double total = 0;
    for (const std::wstring& pattern : patterns) {
        if (!pattern.empty() && pattern[0] == L'=') {
            total += std::stod(pattern.substr(1));
            continue;
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            std::wstring text;
            for (int c = 0; c < counts[i]; ++c) text += static_cast<wchar_t>(lines[i][c].wCandidate[0]);
            if (text == pattern) {
                total += 1000;
                break;
            }
        }
    }
    return patterns.empty() ? 0 : total / patterns.size();
}

// A one-entry image set: a grey work image of width x height pixels at dpi, light type 1.
struct ImageSet {
    ImageSet(int width, int height, int dpi, int bits = 8, int lightType = 1) {
        color = testsupport::MakeImage(width, height, bits, [](int x, int y, int c) { return (x * 7 + y * 3 + c) % 256; },
                                       dpi);
        work = color;
        views = {ClassifierImage{lightType, &color, &work}};
    }
    ImageSet(const ImageSet&) = delete;
    ImageSet& operator=(const ImageSet&) = delete;
    CRawImage color;
    CRawImage work;
    ClassifierImageSet views;
};

// Each test starts from the load-time classifier state, with its own timing log.
class ClassifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetClassifierGlobals();
        dir = testsupport::TempDir();
        log = std::make_unique<testsupport::ScopedTimingLog>(dir);
    }
    void TearDown() override {
        log.reset();
        ResetClassifierGlobals();
    }
    // Positions xml inside root's element (as a filter's Init finds it inside "Filter").
    static void Inside(CMarkup& xml, const XmlNode& root) {
        ASSERT_TRUE(testsupport::SetMarkup(xml, root));
        ASSERT_TRUE(xml.FindElem(testsupport::Wide(root.name).c_str()));
        ASSERT_TRUE(xml.IntoElem());
    }
    // Writes a description under the test folder; the folder (with "/") is the data directory.
    std::wstring Write(const std::string& name, const XmlNode& doc) {
        testsupport::WriteXmlFile(dir, name, doc);
        return testsupport::Wide(dir + "/");
    }

    std::string dir;
    std::unique_ptr<testsupport::ScopedTimingLog> log;
    ScriptedHost host;
};

}  // namespace cltest
