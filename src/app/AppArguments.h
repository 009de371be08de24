// How the command line picks the kind of run: a headless tool mode (by its
// first argument and the argument count), or the desktop program with its
// flags and file arguments.
#pragma once

#include "core/IpcRequest.h"

#include <QString>
#include <QStringList>

namespace AppArguments {

enum class ToolMode {
    None,
    GenIndex,
    ScanQuality,
    Thumb,
    ReproSave,
    FwCheck,
    PtnVer,
    SaveWithPattern,
    DumpProject,
    DumpMirror,
    MirrorCutout,
};

// The arguments as the process got them, the program's name first.
QStringList fromArgv(int argc, char** argv);

// The tool mode the arguments name with their right count; None otherwise
// (a tool flag with another count is a desktop run that ignores it).
ToolMode toolMode(const QStringList& args);
// The first argument of a mode ("--thumb"), empty for None.
const char* toolFlag(ToolMode mode);
// "--gen-index" and "--scan-quality" run before the desktop's application
// object exists; the others after its fonts and web client.
bool runsFirst(ToolMode mode);
// A run logs to "hblog_tool.txt" when its first argument begins with two
// dashes, whether or not it names a tool mode.
bool isToolRun(const QStringList& args);

// What a command line asks before any run: the usage or the version (both
// on standard output, status 0), a refusal (`error` is its one line, status
// 2), or a run. Refused are an argument that begins with two dashes and is no
// option of the program, a tool mode's flag anywhere but first, and a tool
// mode with the wrong number of arguments. Arguments after a tool mode's flag
// are its own; an argument with one dash that is no flag stays ignored.
struct CommandLine {
    enum Kind { Run, Help, Version, Error };
    Kind kind = Run;
    QString error;
};
CommandLine checkCommandLine(const QStringList& args);
// The text of "--help" and "--version", each ending in a newline.
QString usage();
QString versionText();
// The line under a refusal.
constexpr const char* UsageHint = "Try 'hobbelstane --help' for more information.";

// The folder the program was started in. Path arguments are resolved against
// it before the working folder moves to the data folder.
QString launchFolder();
void setLaunchFolder(const QString& folder);
// `path` made absolute against the launch folder (kept as it is when it
// already is absolute or is empty).
QString absolutePath(const QString& path, const QString& launchDir);

struct Desktop {
    int testMode = 0;     // "-t" seen
    int installMode = 0;  // "-install", or a first file ending ".mpn"
    int firmwareMode = 0; // "-firmware", or a first file ending ".mwm"
    bool requestWithFiles = false;
    QStringList files; // absolute, in command-line order
};

// Reads every argument after the program's name. Flags are spelled exactly
// "-t", "-install", "-firmware"; other dashed arguments are ignored; every
// other argument is a file path.
Desktop parseDesktop(const QStringList& args, const QString& launchDir);

// The mode of an open request handed to a running instance: 3 for firmware
// files, else 5 in test mode, else 0.
IpcRequestMode requestMode(const Desktop& desktop);

} // namespace AppArguments
