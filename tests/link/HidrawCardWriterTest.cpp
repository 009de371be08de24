// The card writer's hidraw transport: the node found through sysfs by the
// writer's ids, reports across a fake node, the card file system through it,
// and a node that is there but may not be opened.
#include "link/CardFileSystem.h"
#include "link/CardWriterPackets.h"
#include "link/FlashUtil.h"
#include "link/HidUtil.h"

#include "HidrawRelay.h"

#include <QByteArray>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>


namespace {

TEST(HidrawCardWriter, FindsTheNodeOfTheWritersIdsOnly)
{
    SimulatedCardWriter card;
    HidrawRelay relay(card, QStringLiteral("hidraw12"));
    EXPECT_EQ(relay.writer().findNode(0x1716, 0x4457), relay.path(QStringLiteral("dev/hidraw12")));
    EXPECT_EQ(relay.writer().findNode(0x046D, 0xC52B), relay.path(QStringLiteral("dev/hidraw0")));
    EXPECT_TRUE(relay.writer().findNode(0x1716, 0x4458).isEmpty());
    // Nothing with the ids: no device, and nothing to tell the user.
    EXPECT_EQ(relay.writer().open(0x1716, 0x4458), -1);
    EXPECT_FALSE(relay.writer().isOpen());
    EXPECT_TRUE(relay.writer().problem().isEmpty());
    HidrawCardWriter nowhere(relay.path(QStringLiteral("none")), relay.path(QStringLiteral("none")));
    EXPECT_EQ(nowhere.open(0x1716, 0x4457), -1);
}

TEST(HidrawCardWriter, AReplyNotSentInTimeIsATimeOut)
{
    SimulatedCardWriter card;
    HidrawRelay relay(card);
    ASSERT_EQ(relay.writer().open(0x1716, 0x4457), 0);
    unsigned char report[CardWriterTransport::ReportSize] = {};
    const qint64 start = relay.writer().clockMs();
    EXPECT_EQ(relay.writer().receive(report, 50), CardWriterTransport::TimedOut);
    EXPECT_GE(relay.writer().clockMs() - start, 45);
    relay.writer().close();
    EXPECT_EQ(relay.writer().send(report), -1);
    EXPECT_EQ(relay.writer().receive(report, 0), -1);
}

TEST(HidrawCardWriter, TheCardFileSystemWorksThroughIt)
{
    SimulatedCardWriter card(1024 * 1024, 16 * 1024);
    HidrawRelay relay(card);
    CardWriterTransport::setInstance(&relay.writer());
    ASSERT_EQ(flash_format(0), 0);
    const QByteArray program = QByteArray("\xE3\x3E program ", 11) + QByteArray(5000, 'p');
    {
        FlashUtil flash;
        ASSERT_EQ(flash.write(FlashUtil::getFlashDevice(), QStringLiteral("HB:/sign"), program), int(program.size()));
        const QList<DirEntry> entries = flash.dir(QStringLiteral("HB:"));
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries.first().name, QStringLiteral("sign"));
        EXPECT_EQ(entries.first().type, int(FlashUtil::FileProgram));
        EXPECT_EQ(flash.read(FlashUtil::getFlashDevice(), QStringLiteral("sign"), 0), program);
    }
    CardWriterTransport::setInstance(nullptr);
}

// The node as a user without access to it meets it: the system refuses it.
class RefusedNode : public HidrawCardWriter {
public:
    using HidrawCardWriter::HidrawCardWriter;
    QString tried;

protected:
    int openNode(const QString& node) override
    {
        tried = node;
        return -EACCES;
    }
};

TEST(HidrawCardWriter, ANodeThatMayNotBeOpenedSaysSo)
{
    SimulatedCardWriter card;
    HidrawRelay relay(card);
    RefusedNode writer(relay.path(QStringLiteral("sys")), relay.path(QStringLiteral("dev")));
    const QString node = relay.path(QStringLiteral("dev/hidraw3"));
    EXPECT_EQ(writer.open(0x1716, 0x4457), EACCES);
    EXPECT_EQ(writer.tried, node);
    EXPECT_FALSE(writer.isOpen());
    EXPECT_TRUE(writer.problem().startsWith(
        QStringLiteral("The card writer is attached (%1) but this user may not open it.").arg(node)))
        << writer.problem().toStdString();
    EXPECT_TRUE(writer.problem().contains(QStringLiteral("udev rule in the README")));

    // The card file system's mount fails as with no card (code 8), and the
    // transport keeps the words for the card dialog.
    CardWriterTransport::setInstance(&writer);
    EXPECT_EQ(flash_mount(), 8);
    EXPECT_FALSE(CardWriterTransport::instance()->problem().isEmpty());
    CardWriterTransport::setInstance(nullptr);

    // Once the node opens, the words go.
    EXPECT_EQ(relay.writer().open(0x1716, 0x4457), 0);
    EXPECT_TRUE(relay.writer().problem().isEmpty());
}

} // namespace
