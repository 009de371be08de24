// Reads the news service's article replies as the news popup shows them (the body through _sanitizeHtml, the
// banner, the link and the popup's size), and banner bytes through the banner decode. A reply that is no
// article shows nothing and leaves the stored article id alone; a shown body never keeps a colour
// declaration.
#include "FuzzSupport.h"

#include "core/TykSettings.h"
#include "web/NetworkManager.h"
#include "web/dialogs/News.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The first byte of an input, modulo ReaderCount, picks the reader (3 gives BannerReader), and the
// rest is what that reader gets. The article reader resets the stored id, decodes the bytes as a
// JSON reply, builds a real popup and compares its state with the id stored afterwards. The banner
// reader only decodes. A broken rule ends in abort(), which the fuzzer reports as a crash.
enum Reader : unsigned char { ArticleReader, BannerReader, ReaderCount };

constexpr qint64 kCap = 1 << 20;
// Differs from the seed article's id of 14, so a stored id that was replaced can be told from one
// left alone.
const QString kSeenId = QStringLiteral("7");

void application()
{
    static const bool ready = [] {
        FuzzSupport::offlineApplication();
        return true;
    }();
    (void)ready;
}

void article(const QByteArray& input)
{
    // One parent serves all runs. It is created on first use because a QWidget needs the
    // application to exist already.
    static auto* parent = new QWidget;
    parent->resize(900, 700);
    // The stored id outlives a run, so it is set again here; otherwise an article shown earlier
    // would decide this result.
    News::_setKey(QLatin1String(News::articleKey), kSeenId);
    const VariantMap reply = NetworkManager::decodeBody(input, {}, "application/json", {}, kCap);
    // QPointer turns null if the popup is deleted during or after its construction, so the tests
    // below never touch a dead widget.
    QPointer<News> news = new News(parent, reply);
    const QString stored = News::_getKey(QLatin1String(News::articleKey));
    if (!news || !news->shown()) {
        if (stored != kSeenId)
            std::abort();
    } else {
        // Matches a declaration in any letter case, such as "color:red" or "Background-Color :".
        // An attribute like color=red has no colon and does not match.
        static const QRegularExpression colour(QStringLiteral("(?i)(?:color|background(?:-color)?)\\s*:"));
        const QString body =
            reply.value(QStringLiteral("News")).toMap().value(QStringLiteral("body")).toString();
        if (News::_sanitizeHtml(body).contains(colour) || news->height() < 60 ||
            news->width() != News::PopupWidth)
            std::abort();
    }
    if (news)
        news->close();
}

void banner(const QByteArray& input)
{
    const QImage image = News::decodeBanner(input);
    // The product is taken in 64 bits, since two large int dimensions could overflow. A null image
    // counts as a refusal and passes.
    if (!image.isNull() && qint64(image.width()) * image.height() > News::MaxBannerPixels)
        std::abort();
}

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A 2 x 2 PNG, written by the image writer.
QByteArray smallPng()
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return bytes;
}

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    application();
    seeds.add(
        QStringLiteral("article"), ArticleReader,
        json({{"Status", "OK"},
              {"News",
               QJsonObject{
                   {"id", 14},
                   {"banner", QString::fromLatin1(smallPng().toBase64())},
                   {"body", "<h1 style=\"color:red; font-weight:bold\">Hi</h1><font color=red>x</font>"},
                   {"link_name", "Read"},
                   {"link", "https://example.org/"}}}}));
    seeds.add(QStringLiteral("empty"), ArticleReader, json({{"Status", "OK"}, {"News", QJsonObject()}}));
    seeds.add(QStringLiteral("failed"), ArticleReader, json({{"Status", "Busy"}}));
    seeds.add(QStringLiteral("banner"), BannerReader, smallPng());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    application();
    const QByteArray rest = FuzzSupport::bytes(data + 1, size - 1);
    switch (data[0] % ReaderCount) {
    case ArticleReader: article(rest); break;
    case BannerReader: banner(rest); break;
    }
    // No event loop runs here, so deletions queued with deleteLater would pile up from run to run
    // unless they are delivered now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
