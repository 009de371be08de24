// The program's version text, which the settings store, the crash upload and
// the web client's User-Agent carry.
#pragma once

struct Version {
    // A build constant; a null pointer reads as an empty text.
    static const char* s_fullVersion;

    static const char* fullVersionOrEmpty() { return s_fullVersion ? s_fullVersion : ""; }
};
