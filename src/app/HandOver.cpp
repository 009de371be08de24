/*
 * Decides whether a starting process passes its request to a running instance or goes on by
 * itself. tryHandOver gives reachInstance two callbacks, one connecting a fresh client and one
 * checking the other process, and the client that got through then sends the request. Whichever
 * way the hand-over fails, the marker is taken over before false is returned.
 */
#include "app/HandOver.h"

#include "core/CrashReporter.h"
#include "core/IpcClient.h"

#include <QElapsedTimer>
#include <QThread>

#include <memory>

namespace HandOver {

bool reachInstance(const Attempt& attempt, const std::function<bool()>& otherAlive, const Waits& waits)
{
    QElapsedTimer clock;
    clock.start();
    if (attempt())
        return true;
    while (otherAlive() && clock.elapsed() < waits.limitMs) {
        const qint64 left = waits.limitMs - clock.elapsed();
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(waits.stepMs, left)));
        // A sleep that used up the limit ends the wait without another attempt, since connecting
        // can itself take seconds.
        if (clock.elapsed() >= waits.limitMs)
            break;
        if (attempt())
            return true;
    }
    return false;
}

bool tryHandOver(const AppArguments::Desktop& desktop, long long otherPid, bool& crashArmed, const Waits& waits)
{
    std::unique_ptr<IpcClient> client;
    const Attempt attempt = [&client] {
        client.reset(); // the old client goes before a new one tries
        client = std::make_unique<IpcClient>();
        return client->connected();
    };
    const auto alive = [otherPid] { return otherPid > 0 && CrashReporter::plankwiseAlive(otherPid); };
    // This start becomes the instance: the crash marker names it from now on.
    const auto takeOverMarker = [&] {
        // With no other pid, crashArmed keeps the value the caller passed in.
        if (otherPid > 0)
            crashArmed = CrashReporter::checkAndArm(nullptr, true);
    };

    if (!reachInstance(attempt, alive, waits)) {
        client.reset();
        takeOverMarker();
        return false;
    }

    // Stays false unless the client confirms the send; having connected is not enough to end this
    // start.
    bool sent = false;
    if (desktop.requestWithFiles) {
        QList<QString> files = desktop.files;
        sent = client->sendOpenRequest(AppArguments::requestMode(desktop), files);
    } else {
        sent = client->sendRequest(QStringLiteral("notify"));
    }
    client.reset();
    if (!sent) {
        // Ending now would lose the files: this start goes on by itself.
        qWarning("startup: a running instance answered but took no request; starting on our own");
        takeOverMarker();
        return false;
    }
    if (!crashArmed)
        CrashReporter::markCleanExit();
    return true;
}

} // namespace HandOver
