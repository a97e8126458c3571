// The script of the stand-in Arabic line recogniser (ArabicLineStub.cpp), shared with the tests
// that drive it: one event per callback the stand-in makes during a read.
#pragma once

#include <cstdint>

struct AraStubEvent {
    enum Kind : int { kChar = 1, kLine = 2, kSpace = 3, kWaitBar = 4, kReject = 5 };
    int kind = kChar;
    uint16_t code = 0;
    int64_t left = 0, top = 0, right = 0, bottom = 0;  // the character's box
    unsigned char confidence = 0;
    bool hasSimilar = false;
    uint16_t similar[5] = {};
};

// Entry points of the stand-in besides the library's own:
//   AraStubScript(events, count, readAnswer, startAnswer)  what the next reads report and answer
//   AraStubCalls()                                           the calls so far, one a line
//   AraStubReset()                                           script and log as at load
using AraStubScriptFn = void (*)(const AraStubEvent*, int, int, int);
