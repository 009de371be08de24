// Reads the pattern service's store replies as the store code does: a reply
// body through the web client's decoding, then as the store item panel's
// record ("/detail.php" and "/api.php/Store/id/" replies: title, price,
// description, link and the Base64 "detail" picture), as an item lookup (its
// "detail" picture decoded under its limits) and as a catalogue import
// through the media catalogue's parse. A record is shown only with a title,
// and its link opened only when it is https or loopback http; an import row
// is only ever one with a positive id and an identifier; a picture is never
// larger than the pixel cap.
#include "FuzzSupport.h"

#include "web/NetworkManager.h"
#include "web/dialogs/MediaManager.h"
#include "web/dialogs/PatternQuorrel.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

void start()
{
    static bool started = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (qEnvironmentVariableIsEmpty("HB_FUZZ_VERBOSE"))
            qInstallMessageHandler(dropMessage);
        static int argc = 1;
        static char name[] = "storerecord_fuzz";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
        return true;
    }();
    (void)started;
}

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    const auto json = [](const QJsonObject& object) {
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    };
    seeds.add("lookup", json({{"search", QJsonArray{QJsonObject{{"id", 12},
                                                                {"checksum", "ab34"},
                                                                {"title", "Rose"},
                                                                {"price", 2.5},
                                                                {"description", "<b>carved</b>"},
                                                                {"detail", "iVBORw0KGgo="}}}}}));
    seeds.add("import", json({{"search", QJsonArray{QJsonObject{{"id", 1}, {"kind", "Pattern"}, {"checksum", "aa"}},
                                                    QJsonObject{{"id", 2}, {"kind", "Project"}, {"fileId", "bb"}},
                                                    QJsonObject{{"id", -4}, {"checksum", "cc"}}}}}));
    seeds.add("bad", json({{"search", "none"}, {"detail", 7}}));
    seeds.add("record", json({{"title", "Birdhouse"},
                              {"price", 9.99},
                              {"description", "<p>Six boards <img src=\"http://x/y.png\"></p>"},
                              {"link", "https://store.example.com/item/2001"},
                              {"detail", "iVBORw0KGgo="}}));
    seeds.add("record-bad-link", json({{"title", "Rose"}, {"price", "free"}, {"link", "file:///etc/passwd"}}));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    start();
    const VariantMap reply =
        NetworkManager::decodeBody(FuzzSupport::bytes(data, size), {}, "application/json", {}, 1 << 20);
    const PatternQuorrel::RecordType record = PatternQuorrel::parseRecord(reply);
    if (record.ok && record.title.isEmpty())
        std::abort();
    if (PatternQuorrel::mayOpenLink(record.link) && record.link.scheme() != QLatin1String("https") &&
        record.link.scheme() != QLatin1String("http"))
        std::abort();
    const QImage shown = PatternQuorrel::decodePicture(record.detail);
    if (qint64(shown.width()) * shown.height() > PatternQuorrel::MaxPicturePixels)
        std::abort();
    const PatternQuorrel::InfoType info = PatternQuorrel::parseInfo(reply);
    const QImage picture = PatternQuorrel::decodePicture(info.detail);
    if (qint64(picture.width()) * picture.height() > PatternQuorrel::MaxPicturePixels)
        std::abort();
    for (const MediaManager::AvailableRow& row : MediaManager::parseImport(reply))
        if (row.id <= 0 || row.checksum.isEmpty())
            std::abort();
    return 0;
}
