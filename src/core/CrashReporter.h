// Notices that the previous run did not end cleanly (its marker file is still
// there and names no live instance) and gathers that run's logs, so that the
// user can send them to support.
#pragma once

#include "core/CrashUploader.h"

#include <QList>
#include <QString>

class CrashReporter {
public:
    CrashReporter() = delete;

    static constexpr qint64 LogTailBytes = 0x400000;
    static constexpr qint64 MaxProjectBytes = 0x1800000;

    // "running.lock" in the library folder: "<seconds> <pid>", no line end.
    static QString markerPath();
    // The pid in the marker; 0 when it cannot be read.
    static long long readMarkerNumber(const QString& path);
    // Another running process of this program (never this process itself).
    static bool plankwiseAlive(long long pid);

    // True when the last run crashed. A live other instance is reported in
    // `livePid` and its marker is left alone unless `takeOverWhenAlive`.
    static bool checkAndArm(long long* livePid, bool takeOverWhenAlive);
    static void markCleanExit();

    // Copies the logs (and the project, when given and not too large) into a
    // fresh staging folder of this user's own and returns the copies' paths.
    static QList<QString> gatherLogFiles(const QString& project);

    // The form the upload sends for these files.
    static CrashUploadForm uploadForm(const QString& customerId, const QString& token,
                                      const QList<QString>& files);

    // Removes the staging folder that holds the first file, when this
    // process made it; any other folder is left alone.
    static bool removeStagingFolder(const QList<QString>& files);
};
