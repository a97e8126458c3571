// Stand-in Arabic line recogniser ("libarabicline.so"): every read plays the scripted callback
// events and answers the scripted value; every call is logged with the record fields it got.
// STUB_OMIT_REGION_EX leaves out RecogOneRegionEx.
#include <string>
#include <vector>

#include "ArabicLineStub.h"
#include "kernel/engines/GrayAraRecords.h"

// C linkage keeps the plain names, so the entry points can be looked up by name, and default
// visibility exports them even in a build that hides symbols.
#define STUB_API extern "C" __attribute__((visibility("default")))

namespace {
// Reads do not consume the events: each one replays the whole list until a new script or a reset.
std::vector<AraStubEvent> g_events;
int g_readAnswer = 0;
int g_startAnswer = 0;
std::string g_calls;

void Log(const std::string& line) { g_calls += line + "\n"; }

std::string Str(int64_t v) { return std::to_string(v); }

// Calls the callbacks in script order before the read returns. The pointers are not checked, so
// the record must supply a callback for each scripted kind; a kind outside the enum is skipped.
int Play(ARA_REGION_INFO* r) {
    for (const AraStubEvent& e : g_events) {
        switch (e.kind) {
            case AraStubEvent::kChar: {
                // This lives on the stack, so a callback must copy the codes it wants to keep.
                SIMILARWORD similar;
                for (int i = 0; i < 5; ++i) similar.wCode[i] = e.similar[i];
                tagRECT box{e.left, e.top, e.right, e.bottom};
                r->pfnOutputChar(e.code, box, e.hasSimilar ? &similar : nullptr, nullptr, e.confidence, 0,
                                 r->pUserData, 0);
                break;
            }
            // The remaining kinds pass fixed arguments and ignore the event's other fields.
            case AraStubEvent::kLine: r->pfnOutputLine(0, 0, 0, 0, r->pUserData); break;
            case AraStubEvent::kSpace: r->pfnOutputSpace(1, r->pUserData); break;
            case AraStubEvent::kWaitBar: r->pfnWaitBar(50, 0, r->pUserData); break;
            case AraStubEvent::kReject: r->pfnOutputRejectInfo(nullptr, 0, r->pUserData); break;
        }
    }
    return g_readAnswer;
}

// Pointers are logged as yes or no because addresses change between runs, for example "640x48 area
// 0,0,640,48 rows yes flag 0 option 0 user yes".
std::string Describe(const ARA_REGION_INFO* r) {
    return Str(r->nImageWidth) + "x" + Str(r->nImageHeight) + " area " + Str(r->rcArea.left) + "," +
           Str(r->rcArea.top) + "," + Str(r->rcArea.right) + "," + Str(r->rcArea.bottom) + " rows " +
           (r->ppImageRows ? "yes" : "no") + " flag " + Str(r->bFlag) + " option " + Str(r->nOption) + " user " +
           (r->pUserData ? "yes" : "no");
}
}  // namespace

STUB_API void AraStubScript(const AraStubEvent* events, int count, int readAnswer, int startAnswer) {
    // The events are copied, so the caller's array may go afterwards. The call log is kept.
    g_events.assign(events, events + count);
    g_readAnswer = readAnswer;
    g_startAnswer = startAnswer;
}
// The pointer refers to the live log, so copy the text before the next logged call or reset.
STUB_API const char* AraStubCalls() { return g_calls.c_str(); }
STUB_API void AraStubReset() {
    g_events.clear();
    g_readAnswer = g_startAnswer = 0;
    g_calls.clear();
}

STUB_API int RecogStart(ARA_START_INFO* start) {
    Log("RecogStart " + Str(start->nReserved0) + " " + Str(start->nSubType) + " " + Str(start->nReserved1));
    return g_startAnswer;
}
STUB_API void RecogEnd() { Log("RecogEnd"); }
STUB_API int RecogOneRegion(ARA_REGION_INFO* r) {
    Log("RecogOneRegion " + Describe(r));
    return Play(r);
}
#ifndef STUB_OMIT_REGION_EX
// The two extra numbers reach only the log; the replay and answer are those of RecogOneRegion.
STUB_API int RecogOneRegionEx(ARA_REGION_INFO* r, int a, int b) {
    Log("RecogOneRegionEx " + Describe(r) + " " + Str(a) + " " + Str(b));
    return Play(r);
}
#endif
