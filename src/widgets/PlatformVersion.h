// The running operating system's version as "major.minor", for the few places
// that work around a particular system's drawing. The application entry
// installs its own query; until then the system's own answer is used.
#pragma once

#include <QString>

class PlatformVersion {
public:
    using Query = QString (*)();

    // "10.9" where the system offers no version query.
    static QString text();
    static void setQuery(Query query);
};
