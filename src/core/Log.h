// Where the program's diagnostics go as it starts: first an early file in the
// user's runtime folder, then the log file "hblog.txt" in the library (the
// previous run's kept as "hblog_old.txt"), and once the main window exists a
// log with time stamps. A user's log can then be sent after a crash.
#pragma once

#include <QString>
#include <QtGlobal>

// The early file: "debug_4th.txt" in the user's own runtime folder (never a
// shared temporary folder), readable by the user alone.
QString earlyLogPath();

// Opens the early file (replacing any earlier content, not following a link)
// and makes it the early descriptor; the application entry's first step.
// Returns the descriptor, or -1 when it cannot be opened.
int openEarlyLog();
int earlyLogDescriptor();
void setEarlyLogDescriptor(int fd);

// Headless tool runs log to "hblog_tool.txt" and leave the normal logs alone.
void setToolRun(bool on);
bool toolRun();

// The early handler: each message alone, to the early file.
void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

// Opens the log file and installs utilMessageHandler. Called once, after the
// settings store can name the library folder.
void initUtil();
QString logFilePath();

// The log-file handler: each message alone, then on to the early handler; a
// fatal message ends the process with exit code 1.
void utilMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

// The main window's handler: milliseconds since its first message before each
// line; a fatal message writes its banner and a back-trace.
void qtMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

// The descriptor the crash hooks write to: standard error until a log is open.
int logDescriptor();
void setLogDescriptor(int fd);
