// The running operating system's version as "major.minor", for the few places
// (balloon messages) that adapt to it.
#pragma once

#include <QString>

// Never fails: falls back to "10.9" when the system does not say.
QString getOSXVersion();
