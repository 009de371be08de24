#include "app/BasicLibrary.h"

#include "app/DataFolder.h"
#include "core/TykSettings.h"
#include "core/Unzip.h"
#include "web/AccountAddress.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressDialog>
#include <QUrl>

const char* const BasicLibrary::BaseUrlKey = "downloads/baseUrl";
const char* const BasicLibrary::ArchivePath = "/downloads/basic-library-6.zip";

namespace {

const char* const MarkerName = ".basic_library_installed";
const char* const PartName = ".basic-library.zip.part";
const char* const FirstCategory = "01_Basic";

QString setupTitle()
{
    return QStringLiteral("Hobbelstane Setup");
}

// An empty file; a failure is ignored (the "01_Basic" rule finds the library).
// Created new only, so an existing link is never followed.
void writeMarker(const QString& path)
{
    QFile marker(path);
    if (marker.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        marker.close();
}

} // namespace

QString BasicLibrary::dataFolder()
{
    const QString found = DataFolder::foundFolder();
    return (found.isEmpty() ? QCoreApplication::applicationDirPath() : found) + QStringLiteral("/data");
}

bool BasicLibrary::isInstalled()
{
    const QString data = dataFolder();
    const QString marker = data + QLatin1Char('/') + QLatin1String(MarkerName);
    if (QFileInfo::exists(marker))
        return true;
    // "01_Basic" only ever appears complete: it is moved into place after the whole archive unpacked.
    const QDir first(data + QLatin1Char('/') + QLatin1String(FirstCategory));
    if (first.exists() && !first.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        writeMarker(marker);
        return true;
    }
    return false;
}

bool BasicLibrary::ensureInstalled(QWidget* parent)
{
    if (isInstalled())
        return true;

    const QString data = dataFolder();
    QDir().mkpath(data);
    const QString partPath = data + QLatin1Char('/') + QLatin1String(PartName);
    QFile::remove(partPath);
    QFile part(partPath);
    if (!part.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        qDebug() << "BasicLibrary: cannot create" << partPath;
        return false;
    }

    QString base =
        TykSettings().value(QLatin1String(BaseUrlKey), QStringLiteral("https://www.hobbelstane.com")).toString();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url(base + QLatin1String(ArchivePath));

    QNetworkAccessManager network;
    QProgressDialog progress(QStringLiteral("Downloading the pattern library (one time only)\u2026"),
                             QStringLiteral("Cancel"), 0, 100, parent);
    progress.setWindowTitle(setupTitle());
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    progress.show();

    bool cancelled = false;
    bool failed = false;
    // The archive is only taken over https, or plain http from the local stand-in.
    if (!url.isValid() || !AccountAddress::mayCarryCredentials(url)) {
        qDebug() << "BasicLibrary: refusing to download from host" << url.host();
        failed = true;
    } else {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply* reply = network.get(request);
        bool writeFailed = false;
        const auto drain = [&] {
            const QByteArray bytes = reply->readAll();
            if (!bytes.isEmpty() && part.write(bytes) != bytes.size() && !writeFailed) {
                writeFailed = true;
                reply->abort();
            }
        };
        QObject::connect(reply, &QNetworkReply::readyRead, &progress, drain);
        QObject::connect(reply, &QNetworkReply::downloadProgress, &progress, [&](qint64 received, qint64 total) {
            if (total > 0)
                progress.setValue(int(received * 100 / total));
        });
        const QMetaObject::Connection cancelButton =
            QObject::connect(&progress, &QProgressDialog::canceled, reply, [&] {
                cancelled = true;
                reply->abort();
            });
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        // Closing the dialog below emits canceled() too; that is no user's cancel.
        QObject::disconnect(cancelButton);
        drain();
        failed = reply->error() != QNetworkReply::NoError || writeFailed;
        if (failed && !cancelled)
            qDebug() << "BasicLibrary: download failed:" << reply->errorString();
        reply->deleteLater();
    }
    part.close();
    failed = failed || part.error() != QFileDevice::NoError;

    if (failed || cancelled) {
        QFile::remove(partPath);
        progress.close();
        if (!cancelled)
            QMessageBox::information(parent, setupTitle(),
                                     QStringLiteral("The pattern library could not be downloaded right now.\n\n"
                                                    "The program will still run, and will try again the next "
                                                    "time it starts."),
                                     QMessageBox::Ok);
        return false;
    }

    progress.setLabelText(QStringLiteral("Installing the pattern library\u2026"));
    progress.setValue(100);
    QCoreApplication::processEvents();
    bool unpacked = false;
    {
        Unzip unzip(partPath);
        unpacked = unzip.init() && unzip.extractAll(data);
    }
    QFile::remove(partPath);
    progress.close();
    if (unpacked) {
        writeMarker(data + QLatin1Char('/') + QLatin1String(MarkerName));
        return true;
    }
    QMessageBox::information(parent, setupTitle(),
                             QStringLiteral("The pattern library could not be installed.\n\n"
                                            "It will be retried the next time the program starts."),
                             QMessageBox::Ok);
    return false;
}
