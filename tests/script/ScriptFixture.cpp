// The fixture of the script module's tests (tests/script/*.test.js): a data directory, a card
// image file and a camera frame, and the recognition C interface's answers to the sequence the
// script tests run over them through the module.
//
// A second test reads specimens with the sample data directory the build writes: the C
// interface's answers to loading each from its file and from its pixels (written beside it as
// "<file>.rgba"), recognising it and reading its fields.
//
// Run by the script tests with CARDIVEX_SCRIPT_FIXTURE naming the folder to write into; run on
// its own it writes into its test folder.  The image classifier library is the stand-in of
// tests/stubs/ (the script tests load the module's libCardivex.so from a folder where it sits
// beside it, tests/script/CMakeLists.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DataDirectory.h"
#include "TestSupport.h"
#include "VarisortStub.h"
#include "cardivex/recognition.h"
#include "frontend/Process.h"
#include "kernel/engines/ClassifierVarisort.h"
#include "tools/sampledata/Truth.h"

namespace {

// The camera frame: an NV21 frame of this size (the script tests build the same bytes).
constexpr int kFrameWidth = 64;
constexpr int kFrameHeight = 48;

std::vector<unsigned char> FrameBytes() {
    std::vector<unsigned char> frame(kFrameWidth * kFrameHeight * 3 / 2);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<unsigned char>((i * 7) % 251);
    return frame;
}

// UTF-8 of a wide text through the C interface's converter.
std::string Utf8(const wchar_t* text) {
    std::vector<char> bytes(4 * std::wcslen(text) + 1, '\0');
    WCharToUTF8Char(bytes.data(), text, static_cast<int>(bytes.size()));
    return bytes.data();
}

std::string JsonText(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The answers as a JSON array of [label, value] pairs; a text the script sees as undefined is null.
class Answers {
public:
    void Int(const std::string& label, long long value) { Add(label, std::to_string(value)); }
    void Text(const std::string& label, int answer, const wchar_t* text) {
        Add(label, answer == 0 ? JsonText(Utf8(text)) : "null");
    }
    std::string Json() const { return "[\n" + m_items + "\n]\n"; }
    const std::vector<std::string>& Labels() const { return m_labels; }

private:
    void Add(const std::string& label, const std::string& value) {
        if (!m_items.empty()) m_items += ",\n";
        m_items += "  [" + JsonText(label) + ", " + value + "]";
        m_labels.push_back(label);
    }
    std::string m_items;
    std::vector<std::string> m_labels;
};

// The fields of the current result, as hos_GetFieldName, hos_GetRecogResult and
// hos_GetRecogFieldPos see them.
void AddFields(Answers& answers, const std::string& step, int count = 4) {
    for (int i = 0; i < count; ++i) {
        const std::string at = step + " field " + std::to_string(i);
        wchar_t text[300] = {};
        int capacity = 300;
        int answer = GetFieldName(i, text, &capacity);
        answers.Text(at + " name", answer, text);
        std::fill(std::begin(text), std::end(text), L'\0');
        capacity = 300;
        answer = GetRecogResult(i, text, &capacity);
        answers.Text(at + " result", answer, text);
        int rect[4] = {};
        answers.Int(at + " position", GetRecogFieldPos(i, &rect[0], &rect[1], &rect[2], &rect[3]));
    }
}

Answers RunSequence(const testsupport::DataDirectory& data, const std::string& dir) {
    Answers answers;
    wchar_t version[300] = {};
    GetVersionInfo(version, 300);
    answers.Text("version", 0, version);
    answers.Int("InitRURuzu", InitRURuzu(L"", 1, data.WidePath().c_str()));
    answers.Int("LoadImageToMemory", LoadImageToMemory(testsupport::Wide(dir + "/card.jpg").c_str(), 1));
    answers.Int("RecogRURuzuEX", RecogRURuzuEX(1015, 0));
    answers.Int("GetSubID", GetSubID());
    AddFields(answers, "file");
    std::vector<unsigned char> frame = FrameBytes();
    answers.Int("LoadBufferImageEx", LoadBufferImageEx(frame.data(), kFrameWidth, kFrameHeight, 24, 0));
    answers.Int("RecogRURuzu", RecogRURuzu());
    AddFields(answers, "frame");
    int c[8] = {};
    GetRealTimeFourConersEx(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]);
    for (int i = 0; i < 8; ++i) answers.Int("corner " + std::to_string(i), c[i]);
    FreeRURuzu();
    return answers;
}

// The folder to write into.
std::string FixtureDir() {
    const char* requested = std::getenv("CARDIVEX_SCRIPT_FIXTURE");
    return requested ? requested : testsupport::TempDir();
}

TEST(ScriptFixture, WritesTheFixtureAndTheCInterfaceAnswers) {
    const std::string dir = FixtureDir();
    frontend::ResetMainProcess();
    const testsupport::VarisortStub varisort;
    const testsupport::DataDirectory data(dir + "/data");
    CRawImage card = testsupport::MakeImage(320, 200, 24, [](int x, int y, int ch) {
        return (x / 16 + y / 16) % 2 ? 40 + 60 * ch : 220;
    });
    ASSERT_EQ(card.Save((dir + "/card.jpg").c_str(), 0), 1);
    {
        const std::vector<unsigned char> frame = FrameBytes();
        std::ofstream(dir + "/frame.nv21", std::ios::binary)
            .write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
    }
    const Answers answers = RunSequence(data, dir);
    std::ofstream(dir + "/answers.json") << answers.Json();
    frontend::ResetMainProcess();

    // The sequence is the one the script tests mirror; the fixture initialises and its files load.
    ASSERT_EQ(answers.Labels().size(), 1u + 4 + 12 + 2 + 12 + 8);
    EXPECT_NE(answers.Json().find("[\"InitRURuzu\", 0]"), std::string::npos);
    EXPECT_NE(answers.Json().find("[\"LoadImageToMemory\", 0]"), std::string::npos);
}

#ifdef CARDIVEX_SAMPLE_DATA
// The specimens read, and the fields asked for of each (more than any kind has).
const char* const kSpecimens[] = {"td3-flat.jpg", "td1-flat.jpg", "card-flat.jpg"};
constexpr int kSpecimenFields = 16;

// A specimen's pixels as rows of red, green, blue and opaque alpha bytes, as
// LoadBufferImageAndroidEx takes them (stride four bytes a pixel).
struct Pixels {
    std::vector<unsigned char> rgba;
    int width = 0, height = 0;
};

Pixels RgbaPixels(const std::string& path) {
    CRawImage image;
    EXPECT_EQ(image.Load(path.c_str()), 0) << path << ": " << image.GetLoadError();
    EXPECT_TRUE(image.m_nBitCount == 8 || image.m_nBitCount == 24) << path;
    Pixels out{{}, image.m_nWidth, image.m_nHeight};
    const int step = image.m_nBitCount / 8;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const unsigned char* p = image.m_ppRows[y] + x * step;  // grey, or blue, green, red
            out.rgba.insert(out.rgba.end(), {p[step - 1], p[step / 2], p[0], 255});
        }
    return out;
}

TEST(ScriptFixture, ReadsTheSpecimens) {
    const std::string dir = FixtureDir();
    const std::string specimens = std::string(CARDIVEX_SOURCE_DIR) + "/samples/documents/";
    frontend::ResetMainProcess();
    // The sample data's classifiers need the real image classifier library.
    libRURuzuKernal::CVarisortLinux::SetLibraryPath(CARDIVEX_VARISORT_LIBRARY);
    Answers answers;
    std::string described;  // {"file", "mainID", "width", "height"} of each specimen read
    answers.Int("InitRURuzu", InitRURuzu(L"", 1, testsupport::Wide(CARDIVEX_SAMPLE_DATA).c_str()));
    for (const sampledata::TruthRecord& s : sampledata::ReadTruth(specimens + "truth.tsv")) {
        if (std::find(std::begin(kSpecimens), std::end(kSpecimens), s.file) == std::end(kSpecimens)) continue;
        Pixels pixels = RgbaPixels(specimens + s.file);
        std::ofstream(dir + "/" + s.file + ".rgba", std::ios::binary)
            .write(reinterpret_cast<const char*>(pixels.rgba.data()), static_cast<std::streamsize>(pixels.rgba.size()));
        described += std::string(described.empty() ? "" : ", ") + "{\"file\": " + JsonText(s.file) +
                     ", \"mainID\": " + std::to_string(s.mainID) + ", \"width\": " + std::to_string(pixels.width) +
                     ", \"height\": " + std::to_string(pixels.height) + "}";

        answers.Int(s.file + " LoadImageToMemory", LoadImageToMemory(testsupport::Wide(specimens + s.file).c_str(), 1));
        answers.Int(s.file + " file RecogRURuzuEX", RecogRURuzuEX(s.mainID, 0));
        answers.Int(s.file + " file GetSubID", GetSubID());
        AddFields(answers, s.file + " file", kSpecimenFields);
        answers.Int(s.file + " LoadBufferImageAndroidEx",
                    LoadBufferImageAndroidEx(pixels.rgba.data(), pixels.width, pixels.height, 4 * pixels.width));
        answers.Int(s.file + " buffer RecogRURuzuEX", RecogRURuzuEX(s.mainID, 0));
        AddFields(answers, s.file + " buffer", kSpecimenFields);
    }
    FreeRURuzu();
    frontend::ResetMainProcess();
    libRURuzuKernal::CVarisortLinux::SetLibraryPath(std::string());
    std::ofstream(dir + "/specimens.json") << "{\"data\": " << JsonText(CARDIVEX_SAMPLE_DATA) << ", \"folder\": "
                                           << JsonText(specimens) << ",\n\"specimens\": [" << described
                                           << "],\n\"answers\": " << answers.Json() << "}\n";
    EXPECT_EQ(answers.Labels().size(), 1u + std::size(kSpecimens) * (5 + 6 * kSpecimenFields));
    EXPECT_NE(answers.Json().find("[\"td3-flat.jpg file RecogRURuzuEX\", 13]"), std::string::npos) << answers.Json();
}
#endif

}  // namespace
