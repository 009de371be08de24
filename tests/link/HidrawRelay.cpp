/*
 * Sets up the fake device tree and the pseudo-terminal, and carries reports between its master end
 * and the simulated writer. The constructor must finish before the transport waits for a report,
 * since pump needs the master end.
 */
#include "HidrawRelay.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

// The root folder is declared before the transport in the class, so its path is ready when the
// transport's two folders are built from it.
HidrawRelay::HidrawRelay(SimulatedCardWriter& card, const QString& node)
    : card(card)
    , transport(*this, root.path() + QStringLiteral("/sys"), root.path() + QStringLiteral("/dev"))
{
    EXPECT_TRUE(root.isValid());
    // A second device with other ids, so finding the writer takes a comparison and not just the
    // first node.
    addDevice(QStringLiteral("hidraw0"), "HID_ID=0003:0000046D:0000C52B\n");
    addDevice(node, "DRIVER=hid-generic\nHID_ID=0003:00001716:00004457\nHID_NAME=Card Writer\n");
    QDir(root.path()).mkpath(QStringLiteral("dev"));
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    // The slave end cannot be opened until it has been granted and unlocked.
    EXPECT_EQ(::grantpt(master), 0);
    EXPECT_EQ(::unlockpt(master), 0);
    const QString slave = QString::fromLocal8Bit(::ptsname(master));
    // Held open so that the line stays up between the transport's opens,
    // and raw so that every byte passes as it is.
    slaveKeep = ::open(QFile::encodeName(slave).constData(), O_RDWR | O_NOCTTY);
    EXPECT_GE(slaveKeep, 0);
    termios raw{};
    ::tcgetattr(slaveKeep, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slaveKeep, TCSANOW, &raw);
    // The transport opens the node by its usual name and reaches the terminal through this link.
    EXPECT_TRUE(QFile::link(slave, root.path() + QStringLiteral("/dev/") + node));
}

HidrawRelay::~HidrawRelay()
{
    transport.close();
    ::close(slaveKeep);
    ::close(master);
}

void HidrawRelay::addDevice(const QString& name, const QByteArray& uevent)
{
    const QString folder = QStringLiteral("sys/class/hidraw/%1/device").arg(name);
    QDir(root.path()).mkpath(folder);
    QFile f(path(folder + QStringLiteral("/uevent")));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(uevent);
}

void HidrawRelay::pump()
{
    for (;;) {
        // The timeout of 0 makes this a mere look, so pump does not block the caller's wait.
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0)
            return;
        // Asks for no more than the rest of the current report, so two reports in a row do not run
        // together. After 40 of 65 bytes it asks for 25, and an unfinished report stays in
        // `pending` for the next call.
        const ssize_t n = ::read(master, pending + pendingBytes, size_t(CardWriterTransport::ReportSize - pendingBytes));
        if (n <= 0)
            return;
        pendingBytes += int(n);
        if (pendingBytes < CardWriterTransport::ReportSize)
            continue;
        pendingBytes = 0;
        if (!card.isOpen())
            card.open(SimulatedCardWriter::VendorId, SimulatedCardWriter::ProductId);
        card.send(pending);
        // Every reply the writer has for this report, in order.
        unsigned char reply[CardWriterTransport::ReportSize];
        // Skips the leading report number, so 64 of the 65 bytes go back.
        while (card.receive(reply, 0) == CardWriterTransport::Received)
            if (::write(master, reply + 1, CardWriterTransport::ReportSize - 1) != CardWriterTransport::ReportSize - 1)
                return;
    }
}
