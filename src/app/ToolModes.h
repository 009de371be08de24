// The headless tool modes, picked by the first argument. Each ends the
// process with its own status.
#pragma once

#include "app/AppArguments.h"

namespace ToolModes {

// "--gen-index" and "--scan-quality": before anything else, with a plain
// application object of their own.
int runFirst(AppArguments::ToolMode mode, int argc, char** argv);
// The others, inside the program's application object once its fonts and
// web client exist.
int run(AppArguments::ToolMode mode, const QStringList& args);

// The status of a mode this build cannot run.
constexpr int NotAvailable = 2;

} // namespace ToolModes
