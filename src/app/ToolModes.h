// The headless tool modes, picked by the first argument. Each ends the
// process with its own status.
#pragma once

#include "app/AppArguments.h"

class Board;

namespace ToolModes {

// "--gen-index" and "--scan-quality": before anything else, with a plain
// application object of their own.
int runFirst(AppArguments::ToolMode mode, int argc, char** argv);
// The others, inside the program's application object once its fonts and
// web client exist.
int run(AppArguments::ToolMode mode, const QStringList& args);

// The status of a mode this build cannot run.
constexpr int NotAvailable = 2;

// Chooses the window system platform of a tool run before its application
// object is made: where no display is set (and the user named no platform),
// every mode but "--fwcheck fetch gui" shows no window and runs on the
// offscreen platform. False, with the reason, when the mode cannot run here
// (a window asked for with no display).
bool choosePlatform(AppArguments::ToolMode mode, const QStringList& args, QString* why);

// Argument `index` as a path, absolute against the folder the program was
// started in.
QString pathArgument(const QStringList& args, int index);

// ---- Pattern modes (one file each) ----
// "--scan-quality": the quality scan's status.
int scanQuality(const QString& source, const QString& output);
// "--ptnver": 0 written, 2 on any error.
int patternVersion(const QString& version, const QString& input, const QString& output);
// "--thumb": the whole argument list; 0 when nothing failed.
int thumbnails(const QStringList& args);

// ---- Project modes (one file each) ----
// "--repro-save": 0 written, 2 unreadable or unwritable, 3 not saved.
int reproSave(const QStringList& args);
// "--save-with-pattern": 0 saved, 1 the save failed, 2 an input unreadable.
int saveWithPattern(const QStringList& args);
// The bit the desktop start-up selects.
void setDefaultBit();
// A project file in memory: the header (project type, `headerVersion`) and
// the board's record; false with the first error.
bool writeProjectBytes(Board& board, int headerVersion, QByteArray& bytes, QString* error);
// The board of a project file (its header version through `headerVersion`),
// or null when it cannot be read.
Board* readProjectFile(const QString& path, int* headerVersion);
// `bytes` put in `path` only once they are all written.
bool writeWhole(const QString& path, const QByteArray& bytes);
// "--dump-project": 0, or 2 when the project cannot be read.
int dumpProject(const QStringList& args);
// Name tables of the dumps.
const char* surfaceKindName(int kind);
const char* mergeModeName(int mode);
// The memory of a w x h grid reduced by `shift`, in MB.
double rasterMegabytes(int width, int height, int shift);
// The part of a dump picture's file name taken from a carving's name: runs
// of blanks one underscore, no separators, no leading dot.
QString dumpFileName(const QString& carvingName);
// "--mirror-cutout": 0 the test ran, 2 the cut-out refused, 3 the test
// project not saved or read back.
int mirrorCutout(const QStringList& args);
// "--dump-mirror": 0, or 2 when the project cannot be read.
int dumpMirror(const QStringList& args);
// The dumps' name of a carving type ("CLines"); "?" when unknown.
const char* carvingTypeName(int type);
// "--fwcheck": always 0.
int firmwareCheck(const QStringList& args);

} // namespace ToolModes
