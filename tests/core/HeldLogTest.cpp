#include "core/HeldLog.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

QStringList& messages()
{
    static QStringList list;
    return list;
}

void keep(QtMsgType, const QMessageLogContext&, const QString& text)
{
    messages().append(text);
}

class HeldLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        messages().clear();
        _before = qInstallMessageHandler(keep);
    }
    void TearDown() override { qInstallMessageHandler(_before); }

private:
    QtMessageHandler _before = nullptr;
};

// What the crash hooks would write now.
QByteArray crashWrite()
{
    const char* held = nullptr;
    size_t size = 0;
    return heldLogBytes(&held, &size) ? QByteArray(held, qsizetype(size)) : QByteArray();
}

} // namespace

TEST_F(HeldLog, LinesGoOutTogetherInTheirOrderWhenFlushed)
{
    {
        // An empty line is a line too, first as anywhere.
        HeldLogLines held;
        held.add("");
        EXPECT_FALSE(held.isEmpty());
        held.add("second");
        held.flush();
        EXPECT_EQ(messages(), QStringList{QStringLiteral("\nsecond")});
        messages().clear();
    }
    HeldLogLines held;
    held.add("first");
    held.add("");
    held.add("third");
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_FALSE(held.isEmpty());
    EXPECT_EQ(crashWrite(), QByteArray("first\n\nthird"));
    held.flush();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("first\n\nthird")});
    EXPECT_TRUE(held.isEmpty());
    // Nothing is held any more: the crash hooks write nothing, and a second
    // flush sends nothing.
    EXPECT_EQ(crashWrite(), QByteArray());
    held.flush();
    EXPECT_EQ(messages().size(), 1);
}

TEST_F(HeldLog, ALineThatWouldNotFitSendsWhatIsHeldFirst)
{
    {
        HeldLogLines held(10);
        held.add("12345");
        held.add("6789"); // 5 + 1 + 4: just fits
        EXPECT_TRUE(messages().isEmpty());
        held.add("abc");
        EXPECT_EQ(messages(), QStringList{QStringLiteral("12345\n6789")});
        // Longer than the room: it goes out alone, after what was held.
        held.add("a line of more than ten bytes");
        EXPECT_EQ(messages(), (QStringList{QStringLiteral("12345\n6789"), QStringLiteral("abc"),
                                           QStringLiteral("a line of more than ten bytes")}));
        held.add("last");
    }
    // The holder sends what it holds as it goes.
    EXPECT_EQ(messages().last(), QStringLiteral("last"));
}

TEST_F(HeldLog, WhileOneHolderHoldsLinesAnotherSendsItsOwnAtOnce)
{
    HeldLogLines first, second;
    first.add("held");
    second.add("at once");
    EXPECT_EQ(messages(), QStringList{QStringLiteral("at once")});
    EXPECT_TRUE(second.isEmpty());
    EXPECT_EQ(crashWrite(), QByteArray("held"));
    first.flush();
    // Now the second may hold.
    second.add("held later");
    EXPECT_EQ(messages().size(), 2);
    EXPECT_EQ(crashWrite(), QByteArray("held later"));
    second.flush();
    EXPECT_EQ(messages().last(), QStringLiteral("held later"));
}
