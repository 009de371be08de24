// The store site's tag list and publish paths in the stand-in.
#include "platform/webservice/ServiceState.h"
#include "platform/webservice/TemplateStoreRoutes.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

// Whole literals: another file's statics (Prefix) may not be made yet.
const QString TemplateStoreRoutes::TagsPath = QStringLiteral("/wp-json/hobbelstane/v1/pattern-tags");
const QString TemplateStoreRoutes::PublishPatternPath = QStringLiteral("/wp-json/hobbelstane/v1/publish-pattern");
const QString TemplateStoreRoutes::PublishTemplatePath = QStringLiteral("/wp-json/hobbelstane/v1/publish-template");
const QString TemplateStoreRoutes::PublishProjectPath = QStringLiteral("/wp-json/hobbelstane/v1/publish-project");

namespace {

// File bodies up to this size are kept whole (base64) for the tests.
constexpr qsizetype KeptFileBytes = 64 * 1024;

ServiceReply refused(const QString& why, int status = 400)
{
    return ServiceReply::json({{QStringLiteral("ok"), false}, {QStringLiteral("error"), why}}, status);
}

QJsonObject kept(const FormPart& part)
{
    QJsonObject out{{QStringLiteral("name"), part.name}};
    if (part.hasFileName) {
        out.insert(QStringLiteral("filename"), part.fileName);
        out.insert(QStringLiteral("type"), QString::fromLatin1(part.contentType));
        out.insert(QStringLiteral("size"), double(part.body.size()));
        if (part.body.size() <= KeptFileBytes)
            out.insert(QStringLiteral("bytes"), QString::fromLatin1(part.body.toBase64()));
        QByteArray copy = part.body;
        QBuffer buffer(&copy);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        if (size.isValid()) {
            out.insert(QStringLiteral("width"), size.width());
            out.insert(QStringLiteral("height"), size.height());
        }
    } else if (part.name != QLatin1String("token") && part.name != QLatin1String("cid")) {
        out.insert(QStringLiteral("value"), QString::fromUtf8(part.body));
    }
    return out;
}

// Reads parts from `at` on as the expected text parts; the error names the
// first one that is missing or out of place.
QString expectText(const QList<FormPart>& parts, qsizetype& at, const QStringList& names)
{
    for (const QString& name : names) {
        const QStringList alternatives = name.split(QLatin1Char('|'));
        if (at >= parts.size() || !alternatives.contains(parts[at].name) || parts[at].hasFileName)
            return QStringLiteral("expected the text part \"%1\"").arg(name);
        ++at;
    }
    return {};
}

QString expectFile(const QList<FormPart>& parts, qsizetype& at, const QString& name, const QString& fileName,
                   const QByteArray& type)
{
    if (at >= parts.size() || parts[at].name != name || !parts[at].hasFileName)
        return QStringLiteral("expected the file part \"%1\"").arg(name);
    const FormPart& part = parts[at];
    if ((!fileName.isEmpty() && part.fileName != fileName) || part.fileName.isEmpty())
        return QStringLiteral("the part \"%1\" has the file name \"%2\"").arg(name, part.fileName);
    if (part.contentType != type)
        return QStringLiteral("the part \"%1\" is not %2").arg(name, QString::fromLatin1(type));
    ++at;
    return {};
}

QString checkSection(const QJsonValue& value, const QSet<QString>& pictures)
{
    const QJsonObject section = value.toObject();
    if (!value.isObject() || !section.value(QStringLiteral("title")).isString() ||
        !section.value(QStringLiteral("text")).isString() || !section.value(QStringLiteral("images")).isArray())
        return QStringLiteral("a section needs \"title\", \"text\" and \"images\"");
    for (const QJsonValue& image : section.value(QStringLiteral("images")).toArray())
        if (!pictures.contains(image.toObject().value(QStringLiteral("file")).toString()))
            return QStringLiteral("a section names a picture that was not sent");
    return {};
}

QString checkInstructions(const QByteArray& body, const QSet<QString>& pictures)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const QJsonObject record = doc.object();
    if (!doc.isObject())
        return QStringLiteral("\"instructions\" is not a JSON object");
    const QJsonObject materials = record.value(QStringLiteral("materials")).toObject();
    for (const char* key : {"bits", "boards", "other"})
        if (!materials.value(QLatin1String(key)).isArray())
            return QStringLiteral("\"materials\" needs \"%1\"").arg(QLatin1String(key));
    const QJsonArray steps = record.value(QStringLiteral("steps")).toArray();
    if (steps.isEmpty())
        return QStringLiteral("the instructions have no step");
    QString error;
    for (const QJsonValue& step : steps)
        if (error.isEmpty())
            error = checkSection(step, pictures);
    if (!record.value(QStringLiteral("appendixes")).isArray())
        return QStringLiteral("\"appendixes\" is not a list");
    for (const QJsonValue& page : record.value(QStringLiteral("appendixes")).toArray())
        if (error.isEmpty())
            error = checkSection(page, pictures);
    return error.isEmpty() ? checkSection(record.value(QStringLiteral("final")), pictures) : error;
}

} // namespace

ServiceReply TemplateStoreRoutes::tags(const ServiceCall&)
{
    const auto tag = [](const char* name, int count) {
        QJsonObject t{{QStringLiteral("name"), QLatin1String(name)}};
        if (count >= 0)
            t.insert(QStringLiteral("count"), count);
        return t;
    };
    return ServiceReply::json({{QStringLiteral("ok"), true},
                               {QStringLiteral("tags"), QJsonArray{tag("Floral", 42), tag("Celtic", 17),
                                                                    tag("Animals", 0), tag("Lettering", -1)}}});
}

ServiceReply TemplateStoreRoutes::publish(const ServiceCall& call, const QString& kind)
{
    if (call.body.size() > MaxUpload)
        return refused(QStringLiteral("The upload is larger than the store takes."), 413);
    const QList<FormPart> parts = call.formParts();
    QJsonArray received;
    QHash<QString, QString> text;
    for (const FormPart& part : parts) {
        received.append(kept(part));
        if (!part.hasFileName)
            text.insert(part.name, QString::fromUtf8(part.body));
    }
    QJsonObject record{{QStringLiteral("path"), QStringLiteral("publish-") + kind},
                       {QStringLiteral("parts"), received}};
    const auto answer = [&](const ServiceReply& reply) {
        record.insert(QStringLiteral("status"), reply.status);
        m_state.store(QStringLiteral("publish-received"), record);
        return reply;
    };

    QString error;
    for (const FormPart& part : parts)
        if (part.malformed && error.isEmpty())
            error = QStringLiteral("a part's head could not be read");
    qsizetype at = 0;
    if (error.isEmpty() && kind == QLatin1String("project")) {
        QSet<QString> pictures;
        while (at < parts.size() && parts[at].name.startsWith(QLatin1String("img_")) && error.isEmpty()) {
            const QString name = QStringLiteral("img_%1").arg(pictures.size());
            error = expectFile(parts, at, name, name + QStringLiteral(".jpg"), "image/jpeg");
            if (error.isEmpty() && QImage::fromData(parts[at - 1].body, "JPEG").isNull())
                error = QStringLiteral("the picture \"%1\" is not a JPEG").arg(name);
            pictures.insert(name);
        }
        if (error.isEmpty())
            error = expectText(parts, at, {QStringLiteral("instructions")});
        if (error.isEmpty())
            error = checkInstructions(parts[at - 1].body, pictures);
        if (error.isEmpty())
            error = expectFile(parts, at, QStringLiteral("project_0"), QString(), "application/octet-stream");
        for (int extra = 1; error.isEmpty() && at < parts.size() && parts[at].hasFileName &&
                            parts[at].name.startsWith(QLatin1String("project_"));
             ++extra)
            error = expectFile(parts, at, QStringLiteral("project_%1").arg(extra), QString(),
                               "application/octet-stream");
    }
    if (error.isEmpty())
        error = expectText(parts, at,
                           {QStringLiteral("cid"), QStringLiteral("token"), QStringLiteral("title"),
                            QStringLiteral("price"), QStringLiteral("description"), QStringLiteral("tags|keywords")});
    if (error.isEmpty() && kind == QLatin1String("template")) {
        error = expectText(parts, at, {QStringLiteral("category")});
        if (error.isEmpty() && text.value(QStringLiteral("category")) != QLatin1String("Templates"))
            error = QStringLiteral("a template's category is \"Templates\"");
        if (error.isEmpty() && at < parts.size() && parts[at].name == QLatin1String("manifest")) {
            if (!QJsonDocument::fromJson(parts[at].body).isObject())
                error = QStringLiteral("\"manifest\" is not a JSON object");
            ++at;
        }
    }
    if (error.isEmpty() && kind == QLatin1String("pattern"))
        error = expectFile(parts, at, QStringLiteral("pattern"), QStringLiteral("pattern.ptn"),
                           "application/octet-stream");
    if (error.isEmpty() && kind == QLatin1String("template"))
        error = expectFile(parts, at, QStringLiteral("project"), QStringLiteral("template.tvn"),
                           "application/octet-stream");
    if (error.isEmpty() && at < parts.size()) {
        error = expectFile(parts, at, QStringLiteral("thumb"), QStringLiteral("thumb.png"), "image/png");
        if (error.isEmpty() && QImage::fromData(parts[at - 1].body, "PNG").isNull())
            error = QStringLiteral("\"thumb\" is not a PNG picture");
    }
    if (error.isEmpty() && at < parts.size())
        error = QStringLiteral("an unexpected part \"%1\"").arg(parts[at].name);
    if (!error.isEmpty())
        return answer(refused(error));

    if (signedIn(text.value(QStringLiteral("token")), text.value(QStringLiteral("cid"))).isEmpty())
        return answer(refused(QStringLiteral("Please sign in to publish."), 403));
    const QString title = text.value(QStringLiteral("title"));
    if (title.trimmed().isEmpty() || title.size() > 120)
        return answer(refused(QStringLiteral("A title of 1 to 120 characters is needed.")));
    static const QRegularExpression priceForm(QStringLiteral("^[0-9]{1,3}\\.[0-9]{2}$"));
    const QString price = text.value(QStringLiteral("price"));
    if (!priceForm.match(price).hasMatch())
        return answer(refused(QStringLiteral("The price \"%1\" is not a price.").arg(price)));
    if (price.toDouble() > 0)
        return answer(ServiceReply::json(
            {{QStringLiteral("needsStripe"), true},
             {QStringLiteral("setupUrl"), QStringLiteral("https://store.hobbelstane.com/vendor/stripe")}},
            409));
    const int id = int(m_state.document(QStringLiteral("publish-count")).value(QStringLiteral("n")).toInt()) + 1;
    m_state.store(QStringLiteral("publish-count"), {{QStringLiteral("n"), id}});
    QJsonObject ok{{QStringLiteral("ok"), true},
                   {QStringLiteral("storeUrl"),
                    QStringLiteral("https://store.hobbelstane.com/shop/%1/%2").arg(kind).arg(9000 + id)}};
    // Templates on the store are held as drafts until the store sells them.
    if (kind == QLatin1String("template"))
        ok.insert(QStringLiteral("draft"), true);
    return answer(ServiceReply::json(ok));
}
