// Shared pieces of the recognition-flow tests: character results from a text, a scripted reader
// and line locator in place of the reading and line-locating work, and a guard that puts the
// flow's default links back around every test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/flow/FlowPorts.h"
#include "kernel/template/RecogResult.h"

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

// Answers whole-line readings from a script: each call takes the next text and gives one result
// per character spread over the item's rectangle; an empty script answers 2.  Every image the
// reader was handed is kept.
class ScriptedReader : public libRURuzuKernal::RecogReader {
public:
    std::vector<std::wstring> script;
    std::vector<CRawImage> seenImages;
    std::vector<int> seenAttributes;
    std::function<void(libRURuzuKernal::CRecogInfo&)> onChars;  // reads character items when set

    int RecogRegionWithDL(libRURuzuKernal::CRegionRecogInfo& item, int attribute) override {
        seenImages.push_back(item.imgColour);
        seenAttributes.push_back(attribute);
        if (script.empty()) return 2;
        const std::wstring text = script.front();
        script.erase(script.begin());
        const int64_t n = static_cast<int64_t>(text.size());
        const int64_t pitch = n ? (item.rcItem.right - item.rcItem.left) / n : 0;
        item.vecResult = Results(text, item.rcItem.left, item.rcItem.top, pitch > 1 ? pitch - 1 : 1,
                                 item.rcItem.bottom - item.rcItem.top, pitch);
        item.vecKernalIndex.assign(item.vecResult.size(), libRURuzuKernal::KERNALINDEX{5, 0, -1, -1});
        return 0;
    }
    int RecogAllChar(libRURuzuKernal::CRecogInfo& item, bool) override {
        if (!onChars) return 1;
        onChars(item);
        return 0;
    }
};

// Puts the default links back before and after a test.
class FlowPortsGuard {
public:
    FlowPortsGuard() { libRURuzuKernal::ResetFlowPorts(); }
    ~FlowPortsGuard() { libRURuzuKernal::ResetFlowPorts(); }
};

}  // namespace flowtest
