// What the update service lists for the demo account, so that a program
// run against the stand-in meets the start-up offer: the release notes of
// the running version, a newer installer for Windows (listed to Windows
// only: no other system is offered it), and firmware of both machine lines. Written into a folder of the
// stand-in's state at start.
#pragma once

#include <QString>

namespace DemoUpdates {

// Writes the files under `folder` ("updates/KIND/NAME") unless they are
// there; false when one cannot be written.
bool write(const QString& folder);

// The older line's ".mwm" file of a version: "TYKE", then the image header
// (marker, version, length, checksum) without a body.
QByteArray olderLineImage(int major, int minor);

} // namespace DemoUpdates
