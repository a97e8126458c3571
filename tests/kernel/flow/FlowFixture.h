// Shared pieces of the recognition-flow tests: character results from a text, the zone dictionary
// for reading printed characters through the recognition kernel, and a guard that puts the flow's
// default O/0 link back around a test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GreyCharKernel.h"
#include "kernel/engines/KernalEngine.h"
#include "kernel/flow/FlowPorts.h"
#include "kernel/flow/Recog.h"
#include "kernel/template/RecogResult.h"
#include "tests/kernel/engines/GrayLibFixture.h"

namespace flowtest {

// One result per character: boxes of the given width and height, `pitch` apart, starting at left.
inline std::vector<_OCR_RESULT> Results(const std::wstring& text, int64_t left = 10, int64_t top = 5, int64_t width = 8,
                                        int64_t height = 12, int64_t pitch = 10) {
    std::vector<_OCR_RESULT> out;
    for (size_t i = 0; i < text.size(); ++i) {
        _OCR_RESULT r;
        r.rcChar = {left + static_cast<int64_t>(i) * pitch, top, left + static_cast<int64_t>(i) * pitch + width,
                    top + height};
        r.wCandidate[0] = static_cast<uint16_t>(text[i]);
        r.wDistance[0] = static_cast<uint16_t>(10 + i);
        out.push_back(r);
    }
    return out;
}

inline std::wstring Text(const std::vector<_OCR_RESULT>& results) {
    std::wstring s;
    for (const _OCR_RESULT& r : results) s += static_cast<wchar_t>(r.wCandidate[0]);
    return s;
}

// The zone characters' OCR-B dictionary of the grey recogniser (main type 1, sub type 23) written
// to the test's data directory and made the engine directory while the object lives: character
// items of the flow read printed OCR-B capitals and digits through the recognition kernel with
// Kernel().
class ZoneReader {
public:
    ZoneReader() : m_dir(graylibtest::DataDir()) {
        libRURuzuKernal::ResetKernal();
        graylibtest::WriteLib(graylibtest::ZoneModel(), m_dir, "KAVEL_ocrb.lib");
        libRURuzuKernal::CRecog::SetEngineDirectory(std::wstring(m_dir.begin(), m_dir.end()).c_str());
    }
    ~ZoneReader() {
        libRURuzuKernal::CRecog::ResetRecogState();
        libRURuzuKernal::ResetKernal();
    }
    ZoneReader(const ZoneReader&) = delete;
    ZoneReader& operator=(const ZoneReader&) = delete;

    // One kernel reading each located character of the grey work image.
    static libRURuzuKernal::CKernalInfo Kernel() { return testsupport::GreyCharKernel(23, -1, 0, 70); }
    // The test's data directory (ending with '/') holding the dictionary.
    const std::string& Directory() const { return m_dir; }

private:
    std::string m_dir;
};

// Puts the default O/0 link back before and after a test.
class FlowPortsGuard {
public:
    FlowPortsGuard() { libRURuzuKernal::ResetFlowPorts(); }
    ~FlowPortsGuard() { libRURuzuKernal::ResetFlowPorts(); }
};

}  // namespace flowtest
