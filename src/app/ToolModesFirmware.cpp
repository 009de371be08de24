// "--fwcheck": the firmware images this computer holds and what the server
// offers.
#include "app/FirmwareServer.h"
#include "app/ToolModes.h"

#include "link/CardFileSources.h"

#include <QWidget>

#include <cstdio>
#include <memory>

namespace {

// Not owned here. It stays null until setInstance() is called, so firmwareCheck() tests it before
// use.
FirmwareServer* s_firmwareServer = nullptr;

constexpr int CheckedMajor = 6;
// Indexed by the same number that is cast to FirmwareStore::Kind, so the order here must follow
// that enum.
const char* const StoreNames[] = {"MWM (K/L/M)", "TVF (Tarvish)", "TBF (Tarvish2)"};

// Joins the version parts with dots: 6, 0, 12 becomes "6.0.12". No parts give an empty string,
// which the callers print as EMPTY.
QString storeVersion(FirmwareStore::Kind kind)
{
    return FirmwareStore::instance()->defaultVersion(kind).join(QLatin1Char('.'));
}

} // namespace

FirmwareServer* FirmwareServer::instance()
{
    return s_firmwareServer;
}

void FirmwareServer::setInstance(FirmwareServer* server)
{
    s_firmwareServer = server;
}

namespace ToolModes {

int firmwareCheck(const QStringList& args)
{
    std::printf("local stores:\n");
    for (int kind = 0; kind < 3; ++kind) {
        const QString version = storeVersion(FirmwareStore::Kind(kind));
        std::printf("  %-12s %s\n", StoreNames[kind],
                    version.isEmpty() ? "EMPTY -- dialog would say \"None Available\"" : qPrintable(version));
    }
    // A missing server object and a server with nothing to offer both end as an empty list, so one
    // message below covers both.
    const QStringList latest =
        FirmwareServer::instance() ? FirmwareServer::instance()->latestAvailable(CheckedMajor, 0) : QStringList();
    if (latest.isEmpty())
        std::printf("\nserver lists no firmware for major %d (or was unreachable)\n", CheckedMajor);
    else
        std::printf("\nserver latest for major %d: %s\n", CheckedMajor, qPrintable(latest.join(QLatin1Char('.'))));
    std::fflush(stdout);

    if (args.value(2) == QLatin1String("fetch")) {
        const bool gui = args.value(3) == QLatin1String("gui");
        // Lives outside the loop so that one window serves both fetches. Without "gui" it stays
        // null and get() passes null as the parent.
        std::unique_ptr<QWidget> parent;
        if (gui) {
            parent = std::make_unique<QWidget>();
            parent->show();
        }
        // Store 0 is listed above but not fetched.
        for (int kind : {1, 2}) {
            const bool ok = FirmwareStore::instance()->ensureLatestFirmware(CheckedMajor, FirmwareStore::Kind(kind),
                                                                            parent.get());
            // Read again after the call, so the line shows what the store holds even when the
            // fetch failed.
            const QString after = storeVersion(FirmwareStore::Kind(kind));
            std::printf("ensureLatestFirmware(%s%s) -> %s   store now %s\n", StoreNames[kind],
                        gui ? ", with progress box" : "", ok ? "ok" : "FAILED",
                        after.isEmpty() ? "EMPTY" : qPrintable(after));
            std::fflush(stdout);
        }
    }
    return 0;
}

} // namespace ToolModes
