// The store site's publishing conventions, apart from the dialog so that the
// answers can be read (and fuzzed) without a window: the tag list, the
// writing assistant's and the upload's answers, the price as the store reads
// it, and the form parts of a multipart body with their file names escaped.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class QHttpPart;

namespace PublishReplies {

// The largest answer the dialog reads; a longer one is cut off and dropped.
constexpr qint64 MaxReplyBytes = qint64(1) << 20;

// The body as a JSON object; anything else (a list, text, nothing) is empty.
QJsonObject objectOf(const QByteArray& body);

struct Tag {
    QString name;
    int count = 0;
};
// The store's tag list in its order, without nameless tags; nothing when the
// list is not usable (a failed transfer, another status, "ok" not true, no or
// an empty "tags"), so the dialog falls back to typed keywords.
std::optional<QList<Tag>> parseTags(int status, const QByteArray& body);

struct Assist {
    bool ok = false;
    QString result; // the new text when ok (may be empty)
    QString error;  // the store's reason; empty when it gave none
};
Assist parseAssist(int status, const QByteArray& body);

enum class Outcome { TooLarge, NeedsSeller, NeedsStripe, NeedsLink, Published, Failed };
struct Publish {
    Outcome outcome = Outcome::Failed;
    // The page the answer offers (store page, sign-up, Stripe set-up, link
    // page): only ever an https address, else empty.
    QUrl page;
    bool draft = false;
    // Of a failure: the store's "error", else the transport's text.
    QString message;
};
Publish parsePublish(int status, const QByteArray& body, const QString& transportError);

// An address from an answer that may be opened in the browser: https only.
QUrl httpsOnly(const QJsonValue& value);

// A message holding the store's text as the message boxes show it: one that
// would pass for rich text is escaped, so the store's markup shows as typed.
QString shownAsPlain(const QString& message);

// The price as the store reads it: two decimals and a point in every locale.
QString priceText(double price);

// A file name as it goes into a quoted form-data parameter: the double quote,
// CR and LF percent-encoded (RFC 7578), so no name can end the header or the
// part.
QString escapeFileName(const QString& name);
QHttpPart textPart(const QString& name, const QString& value);
QHttpPart filePart(const QString& name, const QString& fileName, const QByteArray& type, const QByteArray& body);

} // namespace PublishReplies
