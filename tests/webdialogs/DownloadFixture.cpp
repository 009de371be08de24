/*
 * Gives each download test a fresh start and the means to see what came of it. SetUp starts the
 * service over the folder that serve fills, points both address settings at it and empties the
 * download folder; TearDown aborts requests and clears the settings. Waiting runs the event loop,
 * which replies and the MessageWatcher timer both depend on. Afterwards storedFiles and
 * filesOutsideDownloads tell what landed inside the download folder and what lies elsewhere.
 */
#include "DownloadFixture.h"

#include "core/TykSettings.h"
#include "web/NetworkManager.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QThread>
#include <QTest>

MessageWatcher::MessageWatcher()
{
    m_timer.setInterval(20);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            // A box that was already answered may still exist but is hidden; skipping it keeps it
            // from being noted twice.
            if (!box || !box->isVisible())
                continue;
            titles << box->windowTitle();
            texts << box->text();
            // Ends the box's own event loop, in which this timer is firing, so the code that
            // showed it can go on.
            box->done(0);
        }
    });
    m_timer.start();
}

MessageWatcher::~MessageWatcher() = default;

// files is declared before service in the class, so the folder exists when its path is passed
// here.
DownloadTest::DownloadTest()
    : service({QStringLiteral("--test-control"), QStringLiteral("--downloads-folder"), files.path()})
{}

void DownloadTest::SetUp()
{
    ASSERT_TRUE(service.start()) << qPrintable(service.error());
    TykSettings settings;
    settings.clear();
    settings.setValue(QLatin1String(DownloadManager::UpdateUrlKey), service.base().toString());
    settings.setValue(QLatin1String(DownloadManager::PatternUrlKey), service.base().toString());
    settings.sync();
    QDir(TykSettings::downloadDir()).removeRecursively();
    QDir().mkpath(TykSettings::downloadDir());
    // One manager serves all tests, so its lists are asked for again now that the folders are
    // empty.
    for (int kind = DownloadManager::Firmware; kind <= DownloadManager::Library; ++kind)
        manager()->getFileList(DownloadManager::DLTypeEnum(kind));
    manager()->setUpdateType(QString());
    DownloadManager::setDownloadTimeout(0);
}

void DownloadTest::TearDown()
{
    NetworkManager::instance()->abort(QUrl(), nullptr);
    DownloadManager::setDownloadTimeout(0);
    TykSettings().clear();
}

bool DownloadTest::waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

QByteArray DownloadTest::png(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void DownloadTest::spin(int ms)
{
    QTest::qWait(ms);
}

QString DownloadTest::serve(const QString& relativePath, const QByteArray& bytes)
{
    const QString path = files.filePath(relativePath);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

QStringList DownloadTest::storedFiles()
{
    QStringList found;
    const QDir root(TykSettings::downloadDir());
    // Hidden and system entries count as well, so a temporary file with a leading dot shows up.
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << root.relativeFilePath(it.next());
    found.sort();
    return found;
}

QStringList DownloadTest::filesOutsideDownloads()
{
    QStringList found;
    const QString downloads = QFileInfo(TykSettings::downloadDir()).canonicalFilePath();
    QDirIterator it(QDir::homePath(), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QFileInfo(it.next()).canonicalFilePath();
        // The slash keeps a sibling folder whose name merely starts alike from passing as the
        // download folder.
        if (!path.startsWith(downloads + QLatin1Char('/')))
            found << path;
    }
    return found;
}
