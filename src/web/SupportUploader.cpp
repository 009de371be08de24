/*
 * Posts a crash report's fields and files as one multipart form and tells the caller through done
 * whether the transfer went well. send() makes its own access manager under the owner and does not
 * wait for the reply. The form and its opened files hang on the reply and are freed with it.
 */
#include "web/SupportUploader.h"

#include "core/SupportSite.h"
#include "core/TykSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

QUrl SupportUploader::uploadUrl()
{
    const QString base =
        TykSettings().value(QLatin1String(SupportSiteKey), QLatin1String(SupportSiteDefault)).toString();
    // One trailing slash is dropped, so a base path "/x/" gives "/x/support_upload.php".
    QUrl url(base.endsWith(QLatin1Char('/')) ? base.chopped(1) : base);
    url.setPath(url.path() + QStringLiteral("/support_upload.php"));
    return url;
}

void SupportUploader::send(const CrashUploadForm& form, QObject* owner, std::function<void(bool ok)> done)
{
    const QUrl url = uploadUrl();
    // The form carries the account token: it goes out encrypted, except to
    // this computer itself.
    const bool loopback =
        url.host() == QLatin1String("127.0.0.1") || url.host() == QLatin1String("localhost");
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("https") && !(url.scheme() == QLatin1String("http") && loopback))) {
        qDebug("crash report: refusing to send to %s", qPrintable(url.toString()));
        // Here done runs before send() returns, otherwise later from the event loop.
        done(false);
        return;
    }
    auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto& field : form.fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(field.first));
        part.setBody(field.second.toUtf8());
        multi->append(part);
    }
    for (const QString& path : form.files) {
        auto* file = new QFile(path, multi);
        if (!file->open(QIODevice::ReadOnly)) {
            // A file that cannot be opened is left out and the rest still goes.
            delete file;
            continue;
        }
        QHttpPart part;
        part.setHeader(
            QNetworkRequest::ContentDispositionHeader,
            QStringLiteral("form-data; name=\"files[]\"; filename=\"%1\"").arg(QFileInfo(path).fileName()));
        part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
        // The part reads from the device while the request is sent, so the file must stay open
        // until then; its parent multi keeps it alive.
        part.setBodyDevice(file);
        multi->append(part);
    }
    auto* manager = new QNetworkAccessManager(owner);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QNetworkReply* reply = manager->post(request, multi);
    multi->setParent(reply);
    // With manager as the context, an owner destroyed first takes the manager and this connection
    // along, and done is not called.
    QObject::connect(reply, &QNetworkReply::finished, manager, [reply, manager, done] {
        const bool ok = reply->error() == QNetworkReply::NoError;
        reply->deleteLater();
        manager->deleteLater();
        done(ok);
    });
}
