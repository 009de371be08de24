/*
 * Tests the small core helpers: timing lines, the log stream, memory figures, file copying and the
 * system version. The timing tests first set the logging category through a scoped filter, then
 * capture the log and compare its text. Timers, log stream and category filter belong to the whole
 * process, so a test sets the state it relies on instead of assuming a fresh one. The file tests
 * work in temporary folders, one of them under a file size limit.
 */
#include "core/FileCopy.h"
#include "core/HrTimer.h"
#include "core/LogCategories.h"
#include "core/LogStream.h"
#include "support/FileSizeLimit.h"
#include "core/MemoryStatus.h"
#include "core/PerfPrint.h"
#include "core/SystemVersion.h"
#include "support/LogStreamCapture.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace utilitiestest {

namespace {

// A missing file and an empty one both give an empty array, so tests that care check existence
// separately.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function returning void, and on failure it leaves this helper but not the
// calling test.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Turns the timing lines' category on or off while it lives, over whatever
// rules the process has.
class TimingCategory {
public:
    explicit TimingCategory(bool on)
    {
        // Set before installing, because installFilter() runs the filter over the registered
        // categories at once. Just one object may live at a time: a nested one would get filter
        // itself as s_previous, and filter would then call itself without end.
        s_on = on;
        s_previous = QLoggingCategory::installFilter(&filter);
    }
    ~TimingCategory() { QLoggingCategory::installFilter(s_previous); }

private:
    static void filter(QLoggingCategory* category)
    {
        // Null on the first use, while installFilter() is still running and has not yet returned
        // the old filter. The old filter goes first so that the setting below wins for the timing
        // category.
        if (s_previous)
            s_previous(category);
        if (qstrcmp(category->categoryName(), "hb.perf") == 0)
            category->setEnabled(QtDebugMsg, s_on);
    }
    // Static because Qt takes a plain function pointer as filter, with no room for an object.
    static inline QLoggingCategory::CategoryFilter s_previous = nullptr;
    static inline bool s_on = false;
};

} // namespace

// The timing lines are debug lines of their category: off, they write nothing.
TEST(Utilities, TimingLinesOnlyUnderTheirCategory)
{
    TimingCategory off(false);
    LogStreamCapture log;
    perfPrintMillis("*stage %d begins", 1);
    perfPrintMillis("render %s", "face");
    perfPrint("pass");
    perfPrintInSeconds("whole");
    EXPECT_EQ(log.text(), QString());
}

TEST(Utilities, TimingLines)
{
    TimingCategory on(true);
    // The times are the process's: lines of earlier tests measured from theirs.
    perfResetTimers();
    const int64_t t0 = hrTimer();
    // The bound is 1.6e15, so a count starting with the process would fail. The int64_t cast keeps
    // the product from overflowing int.
    EXPECT_GT(t0, int64_t(1600000000) * 1000000);
    LogStreamCapture log;
    perfPrintMillis("*stage %d begins", 1);
    perfPrintMillis("render %s", "face");
    // Of these 400 characters 255 must come out, followed by the usual colon.
    perfPrintMillis("%s", std::string(400, 'x').c_str());
    perfPrint("pass");
    perfPrintInSeconds("whole");
    const QString text = log.text();
    // A leading star is dropped from the output and makes a line without a time, unlike the
    // "render face" line.
    EXPECT_TRUE(text.startsWith("stage 1 begins\n")) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("\\nrender face: +\\d+\\.\\d msec\\.\\n")));
    // A text longer than the buffer is cut, not overrun.
    EXPECT_TRUE(text.contains("\n" + QString(255, 'x') + ": "));
    EXPECT_TRUE(text.contains(QRegularExpression("\\npass: 0 +0 +\\n")));
    EXPECT_TRUE(text.contains("\nwhole: 0 0\n"));
    // The time base is the timer's microseconds: nothing sleeps to calibrate it.
    EXPECT_EQ(ticksPerSecond(), 1000000);
}

TEST(Utilities, NoLogStreamWritesNothing)
{
    // Writers run before the log opens: they must neither crash nor open a stream.
    setLogStream(nullptr);
    logPrintf("nobody hears this %d\n", 1);
    perfPrint("nor this");
    EXPECT_EQ(logStream(), nullptr);
}

TEST(Utilities, MemoryHasNoAvailableFigure)
{
    // Starting at 1 shows that the zero for available was really written by memStatus().
    unsigned long long total = 1, available = 1;
    memStatus(&total, &available);
    EXPECT_GT(total, 0u);
    EXPECT_EQ(available, 0u);
    // Both pointers may be null.
    memStatus(nullptr, nullptr);
}

TEST(Utilities, FileCopy)
{
    QTemporaryDir dir;
    // The distinct tail after 10000 equal bytes would reveal a copy that loses its end.
    const QByteArray data = QByteArray(10000, 'a') + "end";
    writeFile(dir.path() + "/from.tvn", data);
    // The result is an error text, so empty means success.
    EXPECT_EQ(fileCopy(dir.path() + "/from.tvn", dir.path() + "/to.tvn"), "");
    EXPECT_EQ(readFile(dir.path() + "/to.tvn"), data);

    writeFile(dir.path() + "/empty", "");
    EXPECT_EQ(fileCopy(dir.path() + "/empty", dir.path() + "/empty2"), "");
    EXPECT_TRUE(QFile::exists(dir.path() + "/empty2"));

    EXPECT_EQ(fileCopy(dir.path() + "/missing", dir.path() + "/x"),
              dir.path() + "/missing: No such file or directory");
    // A source that cannot be opened must not leave an empty destination behind.
    EXPECT_FALSE(QFile::exists(dir.path() + "/x"));
    EXPECT_TRUE(fileCopy(dir.path() + "/from.tvn", dir.path() + "/no/such/folder/x")
                    .startsWith(dir.path() + "/no/such/folder/x: "));
}

TEST(Utilities, FileCopyOntoAFullDiskKeepsTheOldFile)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/big", QByteArray(64 * 1024, 'b'));
    writeFile(dir.path() + "/old", "the previous good copy");

    // A file size limit stands in for a full disk.
    FileSizeLimit limit(16 * 1024);
    ASSERT_TRUE(limit.active());
    const QString result = fileCopy(dir.path() + "/big", dir.path() + "/old");
    limit.lift();

    EXPECT_EQ(result, dir.path() + "/old: short write -- disk full?");
    // The old content can survive a failed write just when the copy does not write into the old
    // file directly.
    EXPECT_EQ(readFile(dir.path() + "/old"), "the previous good copy");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2); // no partial file left
}

TEST(Utilities, SystemVersionIsShortMajorDotMinor)
{
    const QString v = getOSXVersion();
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+$").match(v).hasMatch()) << v.toStdString();
    EXPECT_LE(v.size(), 7);
}

TEST(Utilities, VenturaStartsAtDarwin22)
{
    // The major number must be compared as a number: as text, "9.8.0" would sort after "22". A
    // release without a dot is accepted; text that does not start with a digit, empty text and
    // null give false.
    const struct {
        const char* release;
        bool ventura;
    } cases[] = {
        {"21.6.0", false}, {"22.1.0", true}, {"23", true}, {"9.8.0", false},
        {"", false},       {"x22", false},   {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isVenturaKernelRelease(c.release), c.ventura) << (c.release ? c.release : "null");
#ifndef Q_OS_MACOS
    EXPECT_FALSE(isOSXVentura());
#endif
    // Asking again must not change the answer.
    EXPECT_EQ(isOSXVentura(), isOSXVentura());
}

} // namespace utilitiestest
