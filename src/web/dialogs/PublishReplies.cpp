/*
 * Turns the store's HTTP answers into small result values and builds the texts and form parts that
 * go up to it. Nothing here keeps state or sends a request. The three parsers read the body
 * through objectOf, so malformed JSON acts like an object without keys and ends as a failure.
 * Links in a publish answer pass httpsOnly, and names in part headers pass escapeFileName.
 */
#include "web/dialogs/PublishReplies.h"

#include <QHttpPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QTextDocument>

namespace PublishReplies {

// An oversized body, broken JSON and a top-level array all give an empty object, whose missing
// keys then read as false, 0 or empty text.
QJsonObject objectOf(const QByteArray& body)
{
    if (body.size() > MaxReplyBytes)
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    return doc.isObject() ? doc.object() : QJsonObject();
}

// No value means the answer was refused; a list whose entries all lack a name still comes back as
// an empty list.
std::optional<QList<Tag>> parseTags(int status, const QByteArray& body)
{
    if (status != 200)
        return std::nullopt;
    const QJsonObject answer = objectOf(body);
    const QJsonArray tags = answer.value(QStringLiteral("tags")).toArray();
    // toBool() gives false for anything but a JSON boolean, so "ok": 1 is refused too.
    if (answer.value(QStringLiteral("ok")).toBool() != true || tags.isEmpty())
        return std::nullopt;
    QList<Tag> out;
    for (const QJsonValue& v : tags) {
        const QJsonObject tag = v.toObject();
        const QString name = tag.value(QStringLiteral("name")).toString();
        if (name.isEmpty())
            continue;
        out.append({name, tag.value(QStringLiteral("count")).toInt(0)});
    }
    return out;
}

// Fills either result or error, never both; error stays empty when a failed answer carries no such
// text.
Assist parseAssist(int status, const QByteArray& body)
{
    const QJsonObject answer = objectOf(body);
    Assist out;
    out.ok = status == 200 && answer.value(QStringLiteral("ok")).toBool() == true;
    if (out.ok)
        out.result = answer.value(QStringLiteral("result")).toString();
    else
        out.error = answer.value(QStringLiteral("error")).toString();
    return out;
}

// Relative links, other schemes and non-string values become an empty QUrl, which callers must
// expect.
QUrl httpsOnly(const QJsonValue& value)
{
    const QUrl url(value.toString(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return {};
    return url;
}

Publish parsePublish(int status, const QByteArray& body, const QString& transportError)
{
    const QJsonObject answer = objectOf(body);
    Publish out;
    const auto flag = [&](const char* key) { return answer.value(QLatin1String(key)).toBool() == true; };
    // Decided by status alone, so it holds even when the body isn't JSON.
    if (status == 413) {
        out.outcome = Outcome::TooLarge;
    } else if (status == 409 && flag("needsSeller")) {
        out.outcome = Outcome::NeedsSeller;
        out.page = httpsOnly(answer.value(QStringLiteral("signupUrl")));
    } else if (status == 409 && flag("needsStripe")) {
        out.outcome = Outcome::NeedsStripe;
        out.page = httpsOnly(answer.value(QStringLiteral("setupUrl")));
    } else if (status == 409 && flag("needsLink")) {
        out.outcome = Outcome::NeedsLink;
        out.page = httpsOnly(answer.value(QStringLiteral("linkUrl")));
    } else if (status == 200 && flag("ok")) {
        out.outcome = Outcome::Published;
        out.draft = flag("draft");
        out.page = httpsOnly(answer.value(QStringLiteral("storeUrl")));
    } else {
        // Also reached by a 409 without a known flag and a 200 without ok.
        out.outcome = Outcome::Failed;
        out.message = answer.value(QStringLiteral("error")).toString();
        if (out.message.isEmpty())
            out.message = transportError;
    }
    return out;
}

// Escapes only what Qt would take for markup, so "<b>x</b>" shows its tags literally.
QString shownAsPlain(const QString& message)
{
    return Qt::mightBeRichText(message) ? Qt::convertFromPlainText(message, Qt::WhiteSpaceNormal) : message;
}

// 3.5 gives "3.50", and a negative price gives "0.00".
QString priceText(double price)
{
    // Not the user's locale: the store reads a point.
    return QString::number(price < 0 ? 0.0 : price, 'f', 2);
}

// A raw quote would end the quoted header value and a line break would end the header: a"b becomes
// a%22b.
QString escapeFileName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('"'))
            out += QLatin1String("%22");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("%0D");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("%0A");
        else
            out += c;
    }
    return out;
}

QHttpPart textPart(const QString& name, const QString& value)
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition",
                      QStringLiteral("form-data; name=\"%1\"").arg(escapeFileName(name)).toUtf8());
    part.setBody(value.toUtf8());
    return part;
}

QHttpPart filePart(const QString& name, const QString& fileName, const QByteArray& type, const QByteArray& body)
{
    QHttpPart part;
    // The two-argument arg() substitutes in one pass; chained calls would replace a "%2" inside
    // the name itself.
    part.setRawHeader("Content-Disposition", QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"")
                                                 .arg(escapeFileName(name), escapeFileName(fileName))
                                                 .toUtf8());
    part.setRawHeader("Content-Type", type);
    part.setBody(body);
    return part;
}

} // namespace PublishReplies
