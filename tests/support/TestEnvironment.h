// Gives each test process its own HOME, XDG folders and TMPDIR, so tests never
// read or write the user's settings, library or temporary files.
#pragma once

class QTemporaryDir;

namespace TestEnvironment {

// Call first in main(), before any Qt application object exists.
void isolate();

} // namespace TestEnvironment
