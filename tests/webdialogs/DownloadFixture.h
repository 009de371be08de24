// What the download manager's tests share: the stand-in serving the files a
// test makes (its downloads folder), the two service settings pointing at it,
// empty download folders, an observer that records what it hears, a wait on
// the event loop, and a watcher that answers and records modal messages.
#pragma once

#include "WebServiceProcess.h"
#include "web/dialogs/DownloadManager.h"
#include "web/dialogs/DownloadProgress.h"
#include "widgets/ProjectOpener.h"

#include <QByteArray>
#include <QColor>
#include <QFileInfo>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

struct Heard {
    DownloadManager::DLTypeEnum kind;
    QString name;
    QString file;
};

class RecordingObserver : public DownloadProgress {
public:
    void progress(int received, int) override { lastReceived = received, ++progressCalls; }
    void complete(DownloadManager::DLTypeEnum kind, QString name, QString file) override
    {
        heard.append({kind, name, file});
    }
    QList<Heard> heard;
    int progressCalls = 0;
    int lastReceived = 0;
};

// The main window's opening of projects, noting the file names it was given.
class RecordingOpener : public ProjectOpener {
public:
    bool fileOpen(const QString& path, bool, bool, double, double) override
    {
        opened << QFileInfo(path).fileName();
        return true;
    }
    QStringList opened;
};

// Closes every message box that opens while it lives, noting title and text.
class MessageWatcher {
public:
    MessageWatcher();
    ~MessageWatcher();
    QStringList titles;
    QStringList texts;

private:
    QTimer m_timer;
};

class DownloadTest : public ::testing::Test {
protected:
    DownloadTest();
    void SetUp() override;
    void TearDown() override;

    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000);
    static void spin(int ms);
    // A picture of one colour as PNG bytes.
    static QByteArray png(int width, int height, QColor colour);

    // A file in the stand-in's folder: "updates/Plankwise/NAME" or
    // "patterns/ID/NAME".
    QString serve(const QString& relativePath, const QByteArray& bytes);
    // Every file under the download folder (relative paths), and every file
    // under the isolated home outside it.
    static QStringList storedFiles();
    static QStringList filesOutsideDownloads();
    bool script(const QString& path, const QList<QJsonObject>& replies)
    {
        return service.script(path, replies);
    }

    DownloadManager* manager() const { return DownloadManager::getInstance(); }

    QTemporaryDir files;
    WebServiceProcess service;
};
