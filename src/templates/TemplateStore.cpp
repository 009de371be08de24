/*
 * Turns replies of the template store into values the program can use, and finds the path a
 * download is stored under. Listings and refusals go through one JSON reader that answers an empty
 * object for unreadable input, so a bad reply ends in a listing that is not ok or in a plain
 * status text. A download is tested, described and given a path by separate calls that share no
 * state.
 */
#include "templates/TemplateStore.h"

#include "templates/TemplateCatalog.h"

#include "board/Board.h"
#include "board/ProjectFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace {

// The class is no QObject and has no tr(), so the translation context is named by hand.
QString storeText(const char* text)
{
    return QCoreApplication::translate("TemplateStore", text);
}

// An array or malformed text gives an empty object, whose lookups then read as false, zero or an
// empty string.
QJsonObject objectOf(const QByteArray& body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    return doc.isObject() ? doc.object() : QJsonObject();
}

// Titles and addresses from a listing are cut to a sane length.
QString bounded(const QJsonValue& value, qsizetype limit)
{
    QString text = value.toString();
    text.truncate(limit);
    return text;
}

} // namespace

TemplateStore::Listing TemplateStore::parseListing(const QByteArray& body)
{
    Listing listing;
    if (body.size() > MaxListingBytes)
        return listing;
    const QJsonObject root = objectOf(body);
    if (root.value(QStringLiteral("ok")).toBool() != true)
        return listing;
    listing.ok = true;
    listing.released = root.value(QStringLiteral("released")).toBool();
    for (const QJsonValue& v : root.value(QStringLiteral("templates")).toArray()) {
        if (!v.isObject())
            continue;
        // Entries that are no objects are skipped before this test, so they use up none of the
        // limit.
        if (listing.items.size() >= MaxItems)
            break;
        const QJsonObject o = v.toObject();
        Item item;
        const double id = o.value(QStringLiteral("id")).toDouble();
        // The range is tested before the cast, since converting a double beyond int is undefined;
        // 7.9 becomes 7, while a missing id or 3e9 becomes 0 and the entry stays listed.
        item.id = id >= 1 && id <= 2147483647.0 ? int(id) : 0;
        item.title = bounded(o.value(QStringLiteral("title")), 200);
        item.price = bounded(o.value(QStringLiteral("price")), 40);
        item.owned = o.value(QStringLiteral("owned")).toBool();
        item.licensed = o.value(QStringLiteral("licensed")).toBool();
        item.storeUrl = bounded(o.value(QStringLiteral("storeUrl")), 2000);
        item.thumb = bounded(o.value(QStringLiteral("thumb")), 2000);
        item.draft = o.value(QStringLiteral("draft")).toBool();
        listing.items.append(item);
    }
    return listing;
}

// A price of "12.50" gives "$12.50", "0.00" gives "Free" and an empty one gives no line; ownership
// is tested first and hides the price.
QString TemplateStore::priceLine(const Item& item)
{
    if (item.owned)
        return storeText("Owned - double-click to install");
    if (item.price.isEmpty())
        return QString();
    bool number = false;
    const double price = item.price.toDouble(&number);
    return number && price > 0 ? QStringLiteral("$") + item.price : storeText("Free");
}

bool TemplateStore::fetchable(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool TemplateStore::isProject(const QByteArray& body, QString* reason)
{
    QString error;
    // The board is built only as a test and freed on return.
    std::unique_ptr<Board> board(ProjectFile::fromBytes(body, &error));
    if (board)
        return true;
    if (reason)
        *reason = storeText("the store sent no project");
    return false;
}

TemplateInfo TemplateStore::describe(const QByteArray& manifestBase64, const QString& title)
{
    TemplateInfo t;
    const auto decoded = QByteArray::fromBase64Encoding(manifestBase64);
    if (decoded && !decoded.decoded.isEmpty() && decoded.decoded.size() <= TemplateCatalog::MaxManifestBytes)
        TemplateCatalog::applyManifestJson(decoded.decoded, t);
    // The defaults come after the manifest, so they fill only what it left blank.
    if (t.name.trimmed().isEmpty())
        t.name = title;
    if (t.category.trimmed().isEmpty())
        t.category = QStringLiteral("Other");
    return t;
}

QString TemplateStore::freeProjectPath(const QString& folder, const QString& slug)
{
    // A leftover oak.png alone makes "oak" taken, as it would otherwise sit beside the new project
    // as its picture; the next try is "oak (2)".
    auto taken = [&folder](const QString& base) {
        for (const char* suffix : {".tvn", ".json", ".png", ".jpg"})
            if (QFileInfo::exists(folder + QLatin1Char('/') + base + QLatin1String(suffix)))
                return true;
        return false;
    };
    if (!taken(slug))
        return folder + QLatin1Char('/') + slug + QStringLiteral(".tvn");
    for (int n = 2; n <= 999; ++n) {
        const QString base = QStringLiteral("%1 (%2)").arg(slug).arg(n);
        if (!taken(base))
            return folder + QLatin1Char('/') + base + QStringLiteral(".tvn");
    }
    return QString();
}

QString TemplateStore::refusal(int status, const QByteArray& body)
{
    const QString error = objectOf(body).value(QStringLiteral("error")).toString();
    if (!error.isEmpty())
        return error.left(300);
    return storeText("the store answered %1").arg(status);
}
