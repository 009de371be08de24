// Reads the pattern service's store replies as the store code does: a reply
// body through the web client's decoding, then as an item lookup (the
// Base64 "detail" picture decoded under its limits) and as a catalogue
// import through the media catalogue's parse. An import row is only ever
// one with a positive id and an identifier; a picture is never larger than
// the pixel cap.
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
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    start();
    const VariantMap reply =
        NetworkManager::decodeBody(FuzzSupport::bytes(data, size), {}, "application/json", {}, 1 << 20);
    const PatternQuorrel::InfoType info = PatternQuorrel::parseInfo(reply);
    const QImage picture = PatternQuorrel::decodePicture(info.detail);
    if (qint64(picture.width()) * picture.height() > PatternQuorrel::MaxPicturePixels)
        std::abort();
    for (const MediaManager::AvailableRow& row : MediaManager::parseImport(reply))
        if (row.id <= 0 || row.checksum.isEmpty())
            std::abort();
    return 0;
}
