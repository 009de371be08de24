// The program's entry: the tool modes by their first argument, else the
// desktop program, built in a fixed order and taken down in a fixed order
// with bounded waits.
#pragma once

#include "app/HandOver.h"

#include <QString>

class AppWindow;

#include <functional>

class QWidget;

namespace Startup {

// What a program built on the same start-up may add: what runs once the main
// window is shown, inside the event loop (the end-to-end test's input script,
// which drives the window as a user would; the program itself has none).
struct Options {
    std::function<void(QWidget* mainWindow)> whenShown;
};

// The whole program: returns the exit status, or ends the process through
// exit() after the shutdown sequence.
int run(int argc, char** argv);
int run(int argc, char** argv, const Options& options);

// Step 9's failure: the catalogue's "Install Error" box, naming the required
// files the program's folder lacks; the status -1.
int reportMissingDataFiles();

// "Hobbelstane Version ..." as the log's first lines.
QString versionBanner(bool beta);

// The shutdown sequence after the event loop (or a start without a login);
// ends the process with `rc` through exit() unless `exitProcess` is false.
void shutdown(int rc, AppWindow* window, bool exitProcess = true);

// The hand-over's waits: 60 s in 500 ms steps, or what the environment's
// "HB_INSTANCE_WAIT_MS" asks (for tests of the wait).
HandOver::Waits instanceWaits();

} // namespace Startup
