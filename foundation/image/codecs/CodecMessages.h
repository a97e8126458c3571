// Why a load failed, in words.  The library never prints: the codec libraries' error and warning
// texts (libjpeg, libpng, libwebp) and the loader's own finding are gathered here, per thread,
// for the load that is running, and end up in the image's failure text (CDib::GetLoadError).
// With no load running on the thread they are dropped.
//
//   LoadReport report;                        // opened by CDib::Load around the reader/writer
//   ReportCodecMessage("libpng", "...");      // from a codec's message handler
//   ReportLoadReason("PNG content in ...");   // from the loader, once it knows what went wrong
//   report.Text();                            // the reason, else the codec messages
#pragma once

#include <string>

namespace cardivex::codecs {

class LoadReport {
public:
    // Starts gathering on this thread; an enclosing report gets nothing until this one ends.
    LoadReport();
    ~LoadReport();
    LoadReport(const LoadReport&) = delete;
    LoadReport& operator=(const LoadReport&) = delete;

    // The loader's reason when it gave one, else the codec messages joined by "; ", else empty.
    std::string Text() const;
    // The codec messages gathered so far, joined by "; " ("libjpeg: Not a JPEG file: ...").
    const std::string& CodecMessages() const { return m_messages; }

private:
    friend void ReportCodecMessage(const char*, const char*) noexcept;
    friend void ReportLoadReason(std::string) noexcept;
    std::string m_messages;
    std::string m_reason;
    LoadReport* m_outer;
};

// Adds "library: message" to the running report of this thread (its first kilobyte or so).
void ReportCodecMessage(const char* library, const char* message) noexcept;
// Sets the running report's reason (a later call replaces it).
void ReportLoadReason(std::string reason) noexcept;
// The running report of this thread, or null.
const LoadReport* RunningLoadReport();

}  // namespace cardivex::codecs
