// The template picker's store page: the store's listing with prices and
// ownership, the entries' pictures, and the install of an owned template.
// Replies come from the network: bodies are capped while they are read,
// addresses from replies are fetched only over http or https, credentials
// go only in headers or post bodies and only where the account rule allows.
#include "templates/dialogs/TemplatePickerDialog.h"

#include "templates/TemplateSlug.h"
#include "templates/TemplateStore.h"
#include "templates/dialogs/TemplateGalleryDialog.h"

#include "core/AccountService.h"
#include "core/dialogs/Prompts.h"
#include "web/AccountAddress.h"
#include "web/StoreSite.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QSpacerItem>
#include <QTimer>

#include <memory>

namespace {

int listingLimitMs = 20000;
int picturesLimitMs = 20000;
int downloadLimitMs = 180000;

constexpr int IdRole = Qt::UserRole;
constexpr int UrlRole = Qt::UserRole + 1;
constexpr int OwnedRole = Qt::UserRole + 2;
constexpr int LicensedRole = Qt::UserRole + 3;
constexpr int TitleRole = Qt::UserRole + 4;
constexpr int ThumbRole = Qt::UserRole + 5;

struct Fetched {
    bool finished = false;
    bool failed = false; // a network error, or a body past its cap
    int status = 0;
    QByteArray body;
    QByteArray manifest;
    QByteArray thumb;
};

QNetworkRequest storeRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    return request;
}

// Aborts the reply as soon as it announces or brings more than `cap` bytes.
void capReply(QNetworkReply* reply, qint64 cap, bool* over)
{
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, cap, over](qint64 received, qint64 total) {
        if (received > cap || total > cap) {
            *over = true;
            reply->abort();
        }
    });
}

// Sends one request and waits in a local loop for at most `limitMs`.
Fetched fetch(QNetworkAccessManager& manager, const QNetworkRequest& request, const QByteArray* post, qint64 cap,
              int limitMs)
{
    Fetched out;
    QNetworkReply* reply = post ? manager.post(request, *post) : manager.get(request);
    bool over = false;
    capReply(reply, cap, &over);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    limit.start(limitMs);
    if (!reply->isFinished())
        loop.exec();
    if (!reply->isFinished()) {
        reply->abort();
        delete reply;
        return out;
    }
    out.finished = true;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    over = over || out.body.size() > cap;
    out.failed = over || reply->error() != QNetworkReply::NoError;
    out.manifest = reply->rawHeader("X-HB-Template-Manifest");
    out.thumb = reply->rawHeader("X-HB-Template-Thumb");
    if (over)
        out.body.clear();
    delete reply;
    return out;
}

} // namespace

void TemplatePickerDialog::setStoreLimits(int listingMs, int picturesMs, int downloadMs)
{
    listingLimitMs = listingMs;
    picturesLimitMs = picturesMs;
    downloadLimitMs = downloadMs;
}

void TemplatePickerDialog::setStoreStatus(const QString& text)
{
    if (m_storeStatus)
        m_storeStatus->setText(text);
}

void TemplatePickerDialog::quorrelRefresh()
{
    if (!m_storeStatus)
        return;
    QPointer<QListWidget> list = m_storeList;
    QPointer<QLabel> status = m_storeStatus;
    status->setText(tr("Checking Mallowyard…"));
    list->hide();
    QCoreApplication::processEvents();

    const QUrl url = StoreSite::url(QStringLiteral("/wp-json/hobbelstane/v1/templates"));
    QNetworkRequest request = storeRequest(url);
    AccountService* account = AccountService::instance();
    if (account && AccountAddress::mayCarryCredentials(url)) {
        const QString token = account->assistantToken();
        const QString cid = account->customerId();
        // Never in the address: addresses end up in logs and histories.
        if (!token.isEmpty() && !cid.isEmpty()) {
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
            request.setRawHeader("X-HB-Customer", cid.toUtf8());
        }
    }
    QNetworkAccessManager manager;
    const Fetched reply = fetch(manager, request, nullptr, TemplateStore::MaxListingBytes, listingLimitMs);
    if (!list || list != m_storeList)
        return;
    if (!reply.finished) {
        status->setText(tr("Mallowyard did not answer. Check your connection; it will try again the next time "
                           "this tab is opened."));
        m_storeLoaded = false;
        return;
    }
    const TemplateStore::Listing listing =
        reply.failed ? TemplateStore::Listing() : TemplateStore::parseListing(reply.body);
    if (!listing.ok) {
        status->setText(tr("Mallowyard could not be reached. It will try again the next time this tab is opened."));
        m_storeLoaded = false;
        return;
    }
    list->clear();
    QList<QString> addresses;
    const QIcon placeholder = TemplateGalleryDialog::iconFor(TemplateInfo(), palette());
    for (const TemplateStore::Item& item : listing.items) {
        const QString line = TemplateStore::priceLine(item);
        auto* entry = new QListWidgetItem(placeholder, line.isEmpty() ? item.title : item.title + u'\n' + line);
        entry->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        if (item.draft)
            entry->setToolTip(tr("Not released yet — visible to you only."));
        entry->setData(IdRole, item.id);
        entry->setData(UrlRole, item.storeUrl);
        entry->setData(OwnedRole, item.owned);
        entry->setData(LicensedRole, item.licensed);
        entry->setData(TitleRole, item.title);
        entry->setData(ThumbRole, item.thumb);
        list->addItem(entry);
        addresses.append(item.thumb);
    }
    fetchQuorrelThumbs(addresses);
    if (!list || list != m_storeList)
        return;
    if (listing.items.isEmpty()) {
        list->hide();
        status->setText(tr("No templates are for sale on Mallowyard yet.\n\nUse Add… to install one you have "
                           "already downloaded."));
        return;
    }
    list->show();
    if (QLayout* layout = list->parentWidget()->layout())
        for (int i = 0; i < layout->count(); ++i)
            if (QSpacerItem* spacer = layout->itemAt(i)->spacerItem())
                spacer->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    const int n = int(listing.items.size());
    status->setText(listing.released
                        ? tr("%1 template(s) on Mallowyard. Double-click one to install it if you own it, or to buy "
                             "it on the store.")
                              .arg(n)
                        : tr("%1 template(s) staged on Mallowyard. They are not on sale yet and customers cannot see "
                             "them.")
                              .arg(n));
}

void TemplatePickerDialog::fetchQuorrelThumbs(const QList<QString>& addresses)
{
    if (addresses.isEmpty())
        return;
    auto manager = std::make_unique<QNetworkAccessManager>();
    QPointer<QListWidget> list = m_storeList;
    QEventLoop loop;
    int pending = 0;
    for (int row = 0; row < addresses.size(); ++row) {
        const QUrl url(addresses.at(row));
        if (addresses.at(row).isEmpty() || !TemplateStore::fetchable(url))
            continue;
        QNetworkReply* reply = manager->get(storeRequest(url));
        auto over = std::make_shared<bool>(false);
        capReply(reply, TemplateStore::MaxPictureBytes, over.get());
        ++pending;
        connect(reply, &QNetworkReply::finished, &loop, [this, reply, row, list, over, &pending, &loop] {
            QImage image;
            if (reply->error() == QNetworkReply::NoError && !*over) {
                const QByteArray body = reply->readAll();
                if (body.size() <= TemplateStore::MaxPictureBytes)
                    image = QImage::fromData(body);
            }
            reply->deleteLater();
            if (!image.isNull() && list && row < list->count())
                list->item(row)->setIcon(TemplateGalleryDialog::iconFromImage(image, palette()));
            if (--pending == 0)
                loop.quit();
        });
    }
    if (pending == 0)
        return;
    QTimer::singleShot(picturesLimitMs, &loop, &QEventLoop::quit);
    loop.exec();
    // Pictures still on their way go with their manager: none reaches the list.
    for (QNetworkReply* reply : manager->findChildren<QNetworkReply*>())
        reply->disconnect(&loop);
}

void TemplatePickerDialog::quorrelActivated(QListWidgetItem* item)
{
    if (!item || item->data(IdRole).toInt() <= 0)
        return;
    const int id = item->data(IdRole).toInt();
    const QString title = item->data(TitleRole).toString();
    if (!item->data(OwnedRole).toBool()) {
        const QUrl page(item->data(UrlRole).toString());
        if (TemplateStore::fetchable(page))
            QDesktopServices::openUrl(page);
        setStoreStatus(tr("\"%1\" is open on Mallowyard. After you get it, click Check Mallowyard and double-click it "
                          "here to install it.")
                           .arg(title));
        return;
    }
    Prompts& prompts = Prompts::instance();
    if (!item->data(LicensedRole).toBool()) {
        prompts.box(Prompts::Kind::Information, this, tr("Install Template"),
                    tr("\"%1\" was published by an older Plankwise and cannot be installed from here yet. Download "
                       "it from your Mallowyard account and use Add… instead.")
                        .arg(title),
                    {tr("OK")});
        return;
    }
    const QString signIn = tr("Please sign in to your Hobbelstane account to install templates you own.");
    AccountService* account = AccountService::instance();
    // Acting for the user: a fresh token, never one kept from an earlier request.
    if (account)
        account->forgetAssistantToken();
    const QString token = account ? account->assistantToken() : QString();
    if (token.isEmpty()) {
        prompts.box(Prompts::Kind::Warning, this, tr("Install Template"), signIn, {tr("OK")});
        return;
    }
    const QString cid = account->customerId();
    const QUrl url = StoreSite::url(QStringLiteral("/wp-json/hobbelstane/v1/template-download"));
    if (!AccountAddress::checkCredentials(url, "template install")) {
        setStoreStatus(tr("\"%1\" could not be installed: %2").arg(title, tr("the store's address may not carry your "
                                                                               "account")));
        return;
    }
    setStoreStatus(tr("Downloading \"%1\"…").arg(title));
    QCoreApplication::processEvents();

    const QByteArray body = "cid=" + QUrl::toPercentEncoding(cid) + "&token=" + QUrl::toPercentEncoding(token) +
                            "&id=" + QByteArray::number(id);
    QNetworkRequest request = storeRequest(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkAccessManager manager;
    const Fetched reply = fetch(manager, request, &body, TemplateStore::MaxDownloadBytes, downloadLimitMs);
    if (!reply.finished) {
        setStoreStatus(tr("Mallowyard did not answer. Check your connection and try again."));
        return;
    }
    if (reply.status != 200 || reply.body.isEmpty() || reply.failed) {
        setStoreStatus(tr("\"%1\" could not be installed: %2").arg(title, TemplateStore::refusal(reply.status, reply.body)));
        return;
    }
    // Only a project is installed: a proxy's page or a cut download is not.
    QString reason;
    if (!TemplateStore::isProject(reply.body, &reason)) {
        setStoreStatus(tr("\"%1\" could not be installed: %2").arg(title, reason));
        return;
    }
    TemplateInfo t = TemplateStore::describe(reply.manifest, title);
    const QString folder = TemplateCatalog::userDir() + QLatin1Char('/') + templateSlug(t.category);
    QDir().mkpath(folder);
    const QString path = TemplateStore::freeProjectPath(folder, templateSlug(t.name));
    const QString notSaved = tr("\"%1\" could not be saved to %2.").arg(title, QDir(folder).absolutePath());
    if (path.isEmpty()) {
        setStoreStatus(notSaved);
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(reply.body) != reply.body.size() || !file.commit()) {
        setStoreStatus(notSaved);
        return;
    }
    t.projectPath = path;

    QImage picture;
    const QUrl thumb(QString::fromUtf8(reply.thumb));
    if (!reply.thumb.isEmpty() && TemplateStore::fetchable(thumb)) {
        const Fetched image = fetch(manager, storeRequest(thumb), nullptr, TemplateStore::MaxPictureBytes,
                                    picturesLimitMs);
        if (image.finished && !image.failed)
            picture = QImage::fromData(image.body);
    }
    if (picture.isNull())
        picture = item->icon().pixmap(192, 144).toImage();
    TemplateCatalog::save(t, &picture);

    catalogueChanged = true;
    m_templates = TemplateCatalog::scan();
    populate();
    selectTemplate(&TemplateInfo::projectPath, path);
    if (!chosen().projectPath.isEmpty() && chosen().projectPath == path)
        return;
    setStoreStatus(tr("\"%1\" is installed in %2.").arg(title, t.category));
}
