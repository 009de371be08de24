// The running operating system's version as "major.minor", for the few places
// (balloon messages) that adapt to it.
#pragma once

#include <QString>

// Never fails: falls back to "10.9" when the system does not say.
QString getOSXVersion();

// True on macOS 13 and newer, where list rows are dragged by an emulated
// drag rather than the platform's. Asked of the system once per process.
bool isOSXVentura();

// The answer for a Darwin kernel release text such as "22.1.0": macOS 13 is
// Darwin 22.
bool isVenturaKernelRelease(const char* release);
