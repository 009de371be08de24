// Gives each test process its own HOME, XDG folders and TMPDIR, so tests never
// read or write the user's settings, library or temporary files, and the
// fonts the test build chooses, so that no font of the machine's own changes
// what a test measures.
#pragma once

class QTemporaryDir;

namespace TestEnvironment {

// Call first in main(), before any Qt application object exists.
void isolate();

} // namespace TestEnvironment
