// The program's version text, which the settings store, the crash upload and
// the web client's User-Agent carry, and the build data of the start-up
// banner.
#pragma once

struct Version {
    // A build constant; a null pointer reads as an empty text.
    static const char* s_fullVersion;

    // The banner's parts: "6.0", the build number, a one-line description,
    // and whether (and by whom) this is a developer's own build.
    static const char* s_version;
    static int s_buildNum;
    static const char* s_buildDesc;
    static bool s_devFlag;
    static const char* s_developer;
    // When this file was compiled ("Mmm dd yyyy", "hh:mm:ss").
    static const char* s_buildDate;
    static const char* s_buildTime;

    static const char* fullVersionOrEmpty() { return s_fullVersion ? s_fullVersion : ""; }
};
