// The requests of the AI element finder and the careful reading of what the
// layer-planning service sends back.
#include "generators/AiLayers.h"

#include "core/AccountService.h"
#include "core/TykSettings.h"
#include "core/Version.h"
#include "generators/PictureDecode.h"
#include "web/AccountAddress.h"
#include "web/NetworkManager.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QMetaType>

namespace {

// The AI relief service's setting, which the layer-planning service sits
// beside.
const char* const EndpointKey = "genpattern/stl_endpoint";
const char* const DefaultEndpoint = "https://ai.hobbelstane.com/genpattern_stl.php";

QString aiText(const char* text)
{
    return QCoreApplication::translate("AiLayers", text);
}

void say(QString* message, const QString& text)
{
    if (message)
        *message = text;
}

// "ok" counts only as a JSON true.
bool okay(const QMap<QString, QVariant>& reply)
{
    const QVariant ok = reply.value(QStringLiteral("ok"));
    return ok.typeId() == QMetaType::Bool && ok.toBool();
}

// Only a real string counts: a number, a list or a missing field reads as empty, so callers need
// no check beyond isEmpty().
QString textOf(const QVariant& value)
{
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// Reads one byte per pixel, so the mask must be in an 8-bit format, as decodeMask returns it.
int countSet(const QImage& mask)
{
    int n = 0;
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* line = mask.constScanLine(y);
        for (int x = 0; x < mask.width(); ++x)
            n += line[x] != 0;
    }
    return n;
}

// Compares by shared area over joint area. With 100 pixels set here, 95 in the other mask and 90
// in both, the joint area is 100 + 95 - 90 = 105 and 90 / 105 = 0.857 passes the 0.85 limit.
// `inside` must be countSet(mask); masks of another size are never taken as duplicates.
bool duplicate(const QImage& mask, int inside, const QList<LayerElement>& elements)
{
    for (const LayerElement& e : elements) {
        if (e.mask.size() != mask.size())
            continue;
        const QImage other = e.mask.convertToFormat(QImage::Format_Grayscale8);
        long long a = 0, both = 0;
        for (int y = 0; y < mask.height(); ++y) {
            const uchar* p = other.constScanLine(y);
            const uchar* q = mask.constScanLine(y);
            for (int x = 0; x < mask.width(); ++x) {
                a += p[x] != 0;
                both += p[x] != 0 && q[x] != 0;
            }
        }
        // Two empty masks have no joint area; the test below keeps that from dividing by zero.
        const long long either = a + inside - both;
        if (either > 0 && double(both) / either > AiLayers::DuplicateOverlap)
            return true;
    }
    return false;
}

} // namespace

QUrl AiLayers::endpoint()
{
    QString address = TykSettings().value(QLatin1String(EndpointKey), QLatin1String(DefaultEndpoint)).toString();
    // Only the part after the last slash is replaced, so a changed setting moves both services to
    // the same host and folder. An address without a slash is used as it stands.
    const int slash = address.lastIndexOf(QLatin1Char('/'));
    if (slash > 0)
        address = address.left(slash + 1) + QStringLiteral("genlayers.php");
    return QUrl(address, QUrl::TolerantMode);
}

QByteArray AiLayers::sentPicture(const QImage& picture)
{
    QImage image = picture;
    // Only shrinks, keeping the proportions: 2800 x 1000 goes out as 1400 x 500, while a smaller
    // picture keeps its size.
    if (image.width() > MaxSentSide || image.height() > MaxSentSide)
        image = image.scaled(MaxSentSide, MaxSentSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QImage AiLayers::decodeMask(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    const QImage image = PictureDecode::fromBytes(bytes, MaxMaskSide);
    if (image.isNull())
        return {};
    // Grey values in between, as from softened outlines, are settled at 128, so that countSet and
    // duplicate can treat every nonzero byte as inside.
    QImage mask = image.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < mask.height(); ++y) {
        uchar* line = mask.scanLine(y);
        for (int x = 0; x < mask.width(); ++x)
            line[x] = line[x] >= 128 ? 255 : 0;
    }
    return mask;
}

bool AiLayers::readPlan(const QMap<QString, QVariant>& reply, QString* session, QList<Planned>* planned,
                        QString* message)
{
    session->clear();
    planned->clear();
    // A missing or non-boolean "ok" means that no proper answer came, which is reported
    // differently from a plain false, the service's own refusal.
    if (reply.isEmpty() || !reply.value(QStringLiteral("ok")).isValid() ||
        reply.value(QStringLiteral("ok")).typeId() != QMetaType::Bool) {
        say(message, aiText("Could not reach the server."));
        return false;
    }
    if (!okay(reply)) {
        // The service's text is shown to the user, so it is cut to 400 characters; an error that
        // is no string gives the general text instead.
        const QString error = textOf(reply.value(QStringLiteral("error"))).left(MaxErrorLength);
        say(message, error.isEmpty() ? aiText("The server refused the request.") : error);
        return false;
    }
    *session = textOf(reply.value(QStringLiteral("session")));
    // Without a session the plan is useless, since every cut-out request has to send it back.
    const QVariant list = reply.value(QStringLiteral("elements"));
    if (session->isEmpty() || list.typeId() != QMetaType::QVariantList) {
        say(message, aiText("The server found nothing in this design."));
        return false;
    }
    const QVariantList items = list.toList();
    for (qsizetype i = 0; i < items.size() && i < MaxPlannedElements; ++i) {
        const QMap<QString, QVariant> item = items[i].toMap();
        Planned p;
        p.name = textOf(item.value(QStringLiteral("name")));
        p.prompt = textOf(item.value(QStringLiteral("prompt")));
        // Only the exact word "engrave" selects engraving; a missing or unknown role becomes a
        // cut.
        p.role = textOf(item.value(QStringLiteral("role"))) == QLatin1String("engrave") ? LayerElement::Engrave
                                                                                        : LayerElement::Cut;
        // Elements without a prompt stay in the plan. findElements passes over them, but they
        // still count in its progress numbers.
        planned->append(p);
    }
    return true;
}

void AiLayers::readConcept(const QMap<QString, QVariant>& reply, const Planned& element,
                           QList<LayerElement>& elements, int* dropped)
{
    // A failed or refused reply adds nothing and is not counted as dropped, so one bad answer does
    // not end the whole search.
    if (!okay(reply))
        return;
    const QVariantList masks = reply.value(QStringLiteral("masks")).toList();
    // Masks past the limit are ignored without being added to `dropped`.
    const qsizetype offered = std::min<qsizetype>(masks.size(), MaxMasksPerElement);
    int kept = 0;
    for (qsizetype i = 0; i < offered; ++i) {
        const QByteArray text = textOf(masks[i]).toLatin1();
        // Faulty base64 gives no decoded value, hence a null mask with nothing inside, which is
        // dropped below like an empty one.
        const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
        const QImage mask = decoded ? decodeMask(*decoded) : QImage();
        const int inside = mask.isNull() ? 0 : countSet(mask);
        const double total = double(mask.width()) * mask.height();
        // The order matters: a null or empty mask is caught before the costlier pixel comparison.
        // In a 100 x 100 mask 5501 set pixels are too many. Masks are compared with those of
        // earlier elements too, so the first one found wins.
        if (inside == 0 || inside > MaxInsideShare * total || duplicate(mask, inside, elements)) {
            ++*dropped;
            continue;
        }
        LayerElement e;
        e.id = int(elements.size());
        // The number counts kept masks, not offered ones: of three masks with the second dropped,
        // the others end in 1 and 2. The choice to number at all depends on how many were sent, so
        // a lone survivor of two still gets a 1.
        e.name = masks.size() < 2 ? element.name : QStringLiteral("%1 %2").arg(element.name).arg(kept + 1);
        ++kept;
        e.mask = mask;
        e.role = element.role;
        elements.append(e);
    }
}

bool AiLayers::findElements(AiLayersProgress* progress, const QImage& picture, QList<LayerElement>& elements,
                            QString* message)
{
    elements.clear();
    if (message)
        message->clear();
    if (picture.isNull()) {
        say(message, aiText("There is nothing loaded to look at yet."));
        return false;
    }
    const QUrl url = endpoint();
    NetworkManager* network = NetworkManager::instance();
    if (!network) {
        say(message, aiText("No network manager."));
        return false;
    }
    // Every request carries the account token and the customer id.
    if (!AccountAddress::checkCredentials(url, "Find Elements")) {
        say(message, aiText("The AI service address is not secure."));
        return false;
    }
    // Ends the progress on every return from here on, including a failed plan. The returns above
    // leave the progress object untouched.
    struct Finish {
        AiLayersProgress* progress;
        ~Finish()
        {
            if (progress)
                progress->finish();
        }
    } finish{progress};

    // The fields shared by all requests; the plan and each cut-out start from a copy, so fields of
    // one request do not leak into the next.
    QMap<QString, QVariant> common{{QStringLiteral("version"), QString::fromLatin1(Version::fullVersionOrEmpty())}};
    if (AccountService* account = AccountService::instance()) {
        common.insert(QStringLiteral("token"), account->assistantToken());
        common.insert(QStringLiteral("cid"), account->customerId());
    }
    QMap<QString, QVariant> plan = common;
    plan.insert(QStringLiteral("action"), QStringLiteral("plan"));
    plan.insert(QStringLiteral("image_b64"), QString::fromLatin1(sentPicture(picture).toBase64()));
    // The plan has to be answered first, because its session and prompts make up the later
    // requests.
    const QMap<QString, QVariant> planReply = network->post(url, plan, PlanTimeoutSeconds, nullptr);

    QString session;
    QList<Planned> planned;
    if (!readPlan(planReply, &session, &planned, message))
        return false;
    // One step more than there are elements: five elements give a maximum of 6 and a last step of
    // 5, and finish() closes the rest.
    if (progress)
        progress->setMaximum(int(planned.size()) + 1);
    int dropped = 0;
    bool stopped = false;
    for (int i = 0; i < planned.size(); ++i) {
        // Stop is heard only between requests, so one under way first runs to its answer or
        // timeout. Elements already cut out are kept.
        if (progress && progress->stopped()) {
            stopped = true;
            break;
        }
        const Planned& p = planned[i];
        if (p.prompt.isEmpty())
            continue;
        if (progress)
            progress->setStep(i + 1, aiText("Cutting out %1  (%2 of %3)").arg(p.name).arg(i + 1).arg(planned.size()));
        QMap<QString, QVariant> cutOut = common;
        cutOut.insert(QStringLiteral("action"), QStringLiteral("concept"));
        cutOut.insert(QStringLiteral("session"), session);
        cutOut.insert(QStringLiteral("prompt"), p.prompt);
        readConcept(network->post(url, cutOut, ConceptTimeoutSeconds, nullptr), p, elements, &dropped);
    }
    // One element is enough for success, even after a stop. The message, emptied at the start,
    // then stays empty unless masks were dropped.
    if (!elements.isEmpty()) {
        if (dropped > 0)
            say(message, aiText("Found %1 pieces. %2 were dropped as duplicates or as too large to be a piece.")
                             .arg(elements.size())
                             .arg(dropped));
        return true;
    }
    say(message, stopped ? aiText("Stopped before anything was found.") : aiText("Nothing could be cut out of this design."));
    return false;
}
