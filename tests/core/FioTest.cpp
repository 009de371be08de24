/*
 * Pins down the bytes Fio writes and the rules its errors follow. written() runs a writer on an
 * empty buffer and returns the bytes, which are compared with hand-written hex; Reader opens fixed
 * bytes for the opposite direction. The state that ties the calls together is errorText: the first
 * failure sets it, later ones leave it, and the next open clears it. Failed reads are expected to
 * leave the caller's variable as it was, which is why many tests start from a recognisable value.
 * The later tests use files, a pipe, fonts and images.
 */
#include "core/Fio.h"
#include "support/Absent.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>

#include <limits>
#include <sys/stat.h>

namespace fiotest {

namespace {

// The bytes a writer puts into a fresh buffer.
QByteArray written(const std::function<bool(Fio&)>& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // Declared after the buffer and the bytes so that it is destroyed before them.
    Fio fio(buffer, Fio::Write);
    EXPECT_TRUE(write(fio)) << fio.errorText.toStdString();
    // Catches a writer that returns true although an error was kept.
    EXPECT_TRUE(fio.errorText.isEmpty()) << fio.errorText.toStdString();
    fio.close();
    return bytes;
}

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

const QString newer = QStringLiteral("File was written by a newer version of this software.\nSelect 'Check "
                                     "For Updates' from the Help menu to upgrade.");
const QString corrupted = QStringLiteral("Corrupted or not a recognized format.");

// A reader over fixed bytes; the buffer lives as long as the reader.
struct Reader {
    QByteArray bytes;
    QBuffer buffer;
    Fio fio;
    // The buffer points at this object's own `bytes`, so the members must stay in this order:
    // bytes are set first, and the stream is destroyed first.
    explicit Reader(const QByteArray& b) : bytes(b), buffer(&bytes) { fio.open(buffer, Fio::Read); }
};

} // namespace

TEST(Fio, IntegersAreBigEndian)
{
    EXPECT_EQ(written([](Fio& f) { return f.writeByte(0xAB); }), hex("ab"));
    EXPECT_EQ(written([](Fio& f) { return f.writeShort(0x1234); }), hex("1234"));
    EXPECT_EQ(written([](Fio& f) { return f.writeShort(-2); }), hex("fffe"));
    EXPECT_EQ(written([](Fio& f) { return f.writeInt(0x12345678); }), hex("12345678"));
    EXPECT_EQ(written([](Fio& f) { return f.writeInt(-1); }), hex("ffffffff"));
    // A record head is the magic followed by the version, 16 bits each: 33 is 0x0021.
    EXPECT_EQ(written([](Fio& f) { return f.writeMagic(0x1E58, 33); }), hex("1e580021"));
}

TEST(Fio, ReadsWidenBySignedness)
{
    // Four bytes, four shorts and two ints, 20 bytes in all. The same patterns are read into
    // different types, and the end check proves that each read took its stored width and not that
    // of the variable.
    Reader r(hex("ff"
                 "ff"
                 "07"
                 "00"
                 "fffe"
                 "fffe"
                 "fffe"
                 "fffe"
                 "fffffffe"
                 "fffffffe"));
    unsigned char uc = 0;
    int i = 0;
    unsigned int u = 0;
    bool b = false, b0 = true;
    unsigned short us = 0;
    short s = 0;
    EXPECT_TRUE(r.fio.readByte(&uc));
    EXPECT_EQ(uc, 255);
    EXPECT_TRUE(r.fio.readByte(&i));
    EXPECT_EQ(i, 255);
    EXPECT_TRUE(r.fio.readByte(&b));
    EXPECT_TRUE(b); // any non-zero byte is true
    EXPECT_TRUE(r.fio.readByte(&b0));
    EXPECT_FALSE(b0);
    EXPECT_TRUE(r.fio.readShort(&us));
    EXPECT_EQ(us, 0xFFFE);
    EXPECT_TRUE(r.fio.readShort(&s));
    EXPECT_EQ(s, -2);
    // The type of the target decides how fffe widens: -2 for an int here, 65534 for an unsigned
    // int two lines on.
    EXPECT_TRUE(r.fio.readShort(&i));
    EXPECT_EQ(i, -2);
    EXPECT_TRUE(r.fio.readShort(&u));
    EXPECT_EQ(u, 0xFFFEu);
    EXPECT_TRUE(r.fio.readInt(&i));
    EXPECT_EQ(i, -2);
    EXPECT_TRUE(r.fio.readInt(&u));
    EXPECT_EQ(u, 0xFFFFFFFEu);
    EXPECT_TRUE(r.fio.assertEOF());
}

TEST(Fio, StringsByHand)
{
    EXPECT_EQ(written([](Fio& f) { return f.writeString(QString()); }), hex("ffff"));
    // Null and empty strings share the form ffff, so the difference between them does not survive
    // a save.
    EXPECT_EQ(written([](Fio& f) { return f.writeString(QStringLiteral("")); }), hex("ffff"));
    EXPECT_EQ(written([](Fio& f) { return f.writeString(QStringLiteral("Oak")); }), hex("00034f616b"));
    // UTF-8 bytes are counted, not characters.
    EXPECT_EQ(written([](Fio& f) { return f.writeString(QString::fromUtf8("\xc3\xa9t\xc3\xa9")); }),
              hex("0005c3a974c3a9"));
    // Only the bytes before the first zero are written.
    EXPECT_EQ(written([](Fio& f) { return f.writeString(QString::fromLatin1("ab\0cd", 5)); }),
              hex("00026162"));
}

TEST(Fio, StringReads)
{
    // Counts up to fffa are real lengths, ffff is the empty string, and fffb, fffc and fffe are
    // refused as coming from newer software. That is why fffa with nothing behind it fails for
    // lack of data instead.
    struct Case {
        const char* bytes;
        bool ok;
        QString text;
        QString error;
    } cases[] = {
        {"ffff", true, QString(), QString()},
        {"0000", true, QString(), QString()},
        {"00034f616b", true, QStringLiteral("Oak"), QString()},
        {"0005c3a974c3a9", true, QString::fromUtf8("\xc3\xa9t\xc3\xa9"), QString()},
        {"fffb", false, QStringLiteral("keep"), newer},
        {"fffc", false, QStringLiteral("keep"), newer},
        {"fffe", false, QStringLiteral("keep"), newer},
        {"00054f61", false, QStringLiteral("keep"), QStringLiteral("Premature end-of-file")},
        {"fffa", false, QStringLiteral("keep"), QStringLiteral("Premature end-of-file")},
        {"00", false, QStringLiteral("keep"), QStringLiteral("I/O Error")},
        {"", false, QStringLiteral("keep"), QStringLiteral("Premature end-of-file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        Reader r(hex(c.bytes));
        QString text = QStringLiteral("keep");
        EXPECT_EQ(r.fio.readString(&text), c.ok);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(r.fio.errorText, c.error);
    }
}

TEST(Fio, LongestStringAndOneMore)
{
    const QString longest(65530, QLatin1Char('x'));
    const QByteArray bytes = written([&](Fio& f) { return f.writeString(longest); });
    // 65530 bytes of text plus the 2-byte count, which is fffa, the highest one that still means a
    // length.
    ASSERT_EQ(bytes.size(), 65532);
    EXPECT_EQ(bytes.left(2), hex("fffa"));
    Reader r(bytes);
    QString back;
    EXPECT_TRUE(r.fio.readString(&back));
    EXPECT_EQ(back, longest);

    QByteArray out;
    QBuffer buffer(&out);
    Fio fio(buffer, Fio::Write);
    // 65531 would need the count fffb, which readers refuse. Nothing is written, not even the
    // count.
    EXPECT_FALSE(fio.writeString(QString(65531, QLatin1Char('x'))));
    EXPECT_EQ(fio.errorText, QStringLiteral("String too long"));
    EXPECT_TRUE(out.isEmpty());
    // A string of many characters whose UTF-8 form is too long fails too.
    QByteArray out2;
    QBuffer buffer2(&out2);
    Fio fio2(buffer2, Fio::Write);
    // Each character takes two bytes in UTF-8, so 33000 of them make 66000, over the limit
    // although the character count is far below it.
    EXPECT_FALSE(fio2.writeString(QString(33000, QChar(0x00e9))));
    EXPECT_EQ(fio2.errorText, QStringLiteral("String too long"));
}

TEST(Fio, RealsAreTenSignificantDigits)
{
    // Ten digits are kept and trailing zeros dropped: 12345678901 rounds to 1.234567890e+10 and is
    // stored as 1.23456789e+10. The sign of a NaN is dropped too.
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {1.5, "1.5"},
        {0.1, "0.1"},
        {1e20, "1e+20"},
        {1.0 / 3.0, "0.3333333333"},
        {-2.0, "-2"},
        {0.0, "0"},
        {100.0, "100"},
        {1234567890.0, "1234567890"},
        {12345678901.0, "1.23456789e+10"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {-1.0 / 7.0, "-0.1428571429"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QByteArray text(c.text);
        QByteArray expected;
        // The expected form is built by hand: the text's length as two bytes, high byte first,
        // then the text itself.
        expected.append(char(text.size() >> 8)).append(char(text.size() & 0xff)).append(text);
        const QByteArray bytes = written([&](Fio& f) { return f.writeFloat(c.value); });
        EXPECT_EQ(bytes, expected);
        Reader r(bytes);
        double back = 0;
        EXPECT_TRUE(r.fio.readFloat(&back));
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(back));
        else
            EXPECT_EQ(back, std::strtod(c.text, nullptr));
    }
}

TEST(Fio, RealReadsAcceptWhatTheCParserAccepts)
{
    // Blanks on either side, a plus sign, hex and upper case all pass. Empty text, a comma or any
    // other trailing character fails.
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1.5", true, 1.5},      {"  2", true, 2.0},   {"+3", true, 3.0},   {"1E3", true, 1000.0},
        {"INF", true, HUGE_VAL}, {"0x10", true, 16.0}, {"1.5 ", true, 1.5}, {"", false, 0},
        {"abc", false, 0},       {"1,5", false, 0},    {"1.5x", false, 0},  {"-", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QByteArray bytes = written([&](Fio& f) {
            // The empty text goes out as FF FF, which reads as the empty string.
            return f.writeString(QString::fromLatin1(c.text));
        });
        Reader r(bytes);
        double value = -7;
        float single = -7;
        EXPECT_EQ(r.fio.readFloat(&value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
            // The first reader has used up the text, so the float overload needs a fresh one over
            // the same bytes.
            Reader again(bytes);
            EXPECT_TRUE(again.fio.readFloat(&single));
            EXPECT_EQ(single, float(c.value));
        } else {
            EXPECT_EQ(value, -7);
            EXPECT_EQ(r.fio.errorText, corrupted + QStringLiteral(" (float conversion)"));
        }
    }
}

// A locale that writes 2,25: an installed one, or else German compiled from
// the C library's locale sources (package locales) into `folder`, which then
// becomes the process's LOCPATH.
bool enterCommaLocale(const QString& folder)
{
    // setlocale returns null and changes nothing when a locale is missing, so the second name is
    // tried only if the first is not installed.
    if (setlocale(LC_NUMERIC, "de_DE.UTF-8") || setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        return true;
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                                  QStringLiteral("UTF-8"), folder + QStringLiteral("/de_DE.UTF-8")});
    // Looks only at whether the tool ran and ended without crashing; whether it made a usable
    // locale is decided by the setlocale call at the end.
    if (!localedef.waitForFinished(60000) || localedef.exitStatus() != QProcess::NormalExit)
        return false;
    // Must come before that call, since the C library consults LOCPATH when it looks a locale up.
    qputenv("LOCPATH", QFile::encodeName(folder));
    return setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

TEST(Fio, RealsIgnoreTheProcessLocale)
{
    // Qt sets the process locale from the environment; a comma locale must
    // not change the stored text.
    const char* old = setlocale(LC_NUMERIC, nullptr);
    // Copied because later setlocale calls may overwrite the string behind the returned pointer.
    const std::string saved = old ? old : "C";
    QTemporaryDir locales;
    if (!enterCommaLocale(locales.path()))
        HB_ABSENT("no comma locale installed, and localedef (package locales) could not make one");
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", 2.25);
    ASSERT_STREQ(text, "2,25"); // the C library itself now writes a comma
    const QByteArray bytes = written([](Fio& f) { return f.writeFloat(2.25); });
    Reader r(bytes);
    double back = 0;
    const bool ok = r.fio.readFloat(&back);
    // The locale belongs to the whole process, so it is put back before the results are checked
    // and before other tests run.
    setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(bytes, hex("0004322e3235"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(back, 2.25);
}

TEST(Fio, RecordHead)
{
    // Zero means failure, so a stored version 0 has to count as corrupt. Versions from 1 to the
    // given maximum are accepted; 0x22 is 34, one above 33, and gives the newer-version text.
    struct Case {
        const char* bytes;
        unsigned short result;
        QString error;
    } cases[] = {
        {"1e580021", 33, QString()}, {"1e580001", 1, QString()},
        {"1e580022", 0, newer},      {"1e590021", 0, corrupted},
        {"1e580000", 0, corrupted},  {"1e58", 0, QStringLiteral("Premature end-of-file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        Reader r(hex(c.bytes));
        EXPECT_EQ(r.fio.readVerifyMagic(0x1E58, 33), c.result);
        EXPECT_EQ(r.fio.errorText, c.error);
    }
    Reader r(hex("abcd0102"));
    unsigned short magic = 0, version = 0;
    EXPECT_TRUE(r.fio.readMagic(&magic, &version));
    EXPECT_EQ(magic, 0xABCD);
    EXPECT_EQ(version, 0x0102);
    // readMagic hands over both fields without judging them. Going back to the start lets
    // readVerifyMagic judge the same four bytes.
    EXPECT_TRUE(r.fio.seek(0));
    EXPECT_EQ(r.fio.readVerifyMagic(0xABCD, 0x0200), 0x0102);
}

TEST(Fio, FirstErrorIsKeptUntilTheNextOpen)
{
    Reader r(hex("1e59"));
    // The magic is wrong and the version is missing. The kept text is the one for missing data, so
    // both fields are read before the magic is compared.
    EXPECT_EQ(r.fio.readVerifyMagic(0x1E58, 1), 0);
    unsigned short v;
    EXPECT_FALSE(r.fio.readShort(&v));
    // setError follows the same rule as failing reads and does not replace a text that is already
    // there.
    r.fio.setError(QStringLiteral("Checksum failed on Board::load"));
    EXPECT_EQ(r.fio.errorText, QStringLiteral("Premature end-of-file"));
    EXPECT_TRUE(r.fio.close());
    EXPECT_TRUE(r.fio.open(r.buffer, Fio::Read));
    EXPECT_TRUE(r.fio.errorText.isEmpty());
}

TEST(Fio, NothingOpen)
{
    Fio fio;
    unsigned char b;
    EXPECT_FALSE(fio.readByte(&b));
    EXPECT_EQ(fio.errorText, QStringLiteral("File not open"));
    EXPECT_FALSE(fio.writeByte(1));
    // Without an attachment even close reports failure, and tell returns -1 where an offset would
    // stand.
    EXPECT_FALSE(fio.close());
    EXPECT_EQ(fio.tell(), -1);
    EXPECT_FALSE(fio.seek(0));
    EXPECT_FALSE(fio.assertEOF());
    EXPECT_EQ(fio.errorText, QStringLiteral("File not open"));
}

TEST(Fio, NegativeAndEmptyData)
{
    QByteArray out;
    QBuffer buffer(&out);
    Fio fio(buffer, Fio::Write);
    char c = 0;
    EXPECT_TRUE(fio.writeData(&c, 0));
    // A length of zero succeeds in either direction, even for a read on a stream opened for
    // writing.
    EXPECT_TRUE(fio.readData(&c, 0));
    EXPECT_FALSE(fio.writeData(&c, -1));
    EXPECT_EQ(fio.errorText, QStringLiteral("Negative write"));
    QByteArray in;
    QBuffer inBuffer(&in);
    Fio reader(inBuffer, Fio::Read);
    EXPECT_FALSE(reader.readData(&c, -1));
    EXPECT_EQ(reader.errorText, QStringLiteral("Negative read"));
}

TEST(Fio, EndOfData)
{
    Reader r(hex("0102"));
    unsigned char b;
    EXPECT_TRUE(r.fio.readByte(&b));
    // The check does not consume the byte it finds, so the next read still gets the 2.
    EXPECT_FALSE(r.fio.assertEOF());
    EXPECT_EQ(r.fio.errorText, QStringLiteral("Extra data at end-of-file"));
    // A kept error does not block the stream: this read succeeds, as does the end check after it,
    // while the old text stays.
    EXPECT_TRUE(r.fio.readByte(&b));
    EXPECT_EQ(b, 2);
    EXPECT_TRUE(r.fio.assertEOF());
    EXPECT_EQ(r.fio.tell(), 2);
}

TEST(Fio, BufferSeekPastEndIsRefused)
{
    Reader r(hex("0102"));
    EXPECT_TRUE(r.fio.seek(1));
    EXPECT_EQ(r.fio.tell(), 1);
    EXPECT_FALSE(r.fio.seek(-4));
    EXPECT_EQ(r.fio.errorText, QStringLiteral("Invalid offset"));
}

TEST(Fio, AlreadyOpenKeepsTheFirstAttachment)
{
    QByteArray a = hex("07"), b = hex("09");
    QBuffer first(&a), second(&b);
    Fio fio(first, Fio::Read);
    // A refused open must leave the first attachment working: the byte read below is 07 from
    // `first`, not 09 from `second`.
    EXPECT_FALSE(fio.open(second, Fio::Read));
    EXPECT_EQ(fio.errorText, QStringLiteral("Already open"));
    EXPECT_FALSE(fio.open(QStringLiteral("/nonexistent"), Fio::Read));
    unsigned char v = 0;
    EXPECT_TRUE(fio.readByte(&v));
    EXPECT_EQ(v, 7);
}

TEST(Fio, AppendAddsToTheBuffer)
{
    QByteArray bytes = hex("01");
    QBuffer buffer(&bytes);
    {
        // The block ends the stream and so frees the buffer for the next open.
        Fio fio(buffer, Fio::Append);
        EXPECT_TRUE(fio.writeByte(2));
    }
    EXPECT_EQ(bytes, hex("0102"));
    {
        // Write, unlike Append, starts by emptying the buffer, so the two bytes from before are
        // gone.
        Fio fio(buffer, Fio::Write);
        EXPECT_TRUE(fio.writeByte(3));
    }
    EXPECT_EQ(bytes, hex("03"));
}

TEST(Fio, FileRoundTripWithNonLatinName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path =
        dir.path() +
        QString::fromUtf8("/\xe6\x9c\xa8\xe6\x9d\xbf \xd0\xb4\xd0\xbe\xd1\x81\xd0\xba\xd0\xb0.hbp");
    {
        Fio fio(path, Fio::Write);
        ASSERT_TRUE(fio.errorText.isEmpty()) << fio.errorText.toStdString();
        EXPECT_TRUE(fio.writeMagic(0x1234, 2));
        EXPECT_TRUE(fio.writeString(QStringLiteral("walnut")));
        EXPECT_TRUE(fio.writeFloat(0.75));
        // 4 bytes of head, 2 + 6 for "walnut" and 2 + 4 for "0.75" make 18, the offset at which
        // the appended integer will start.
        EXPECT_EQ(fio.tell(), 4 + 8 + 6);
        EXPECT_TRUE(fio.close());
    }
    {
        Fio fio(path, Fio::Append);
        EXPECT_TRUE(fio.writeInt(42));
    }
    // Read with plain QFile, so the layout is checked without relying on Fio's own reader.
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_EQ(raw.readAll(), hex("12340002"
                                 "000677616c6e7574"
                                 "0004302e3735"
                                 "0000002a"));

    Fio fio(path, Fio::Read);
    QString name;
    double value = 0;
    int answer = 0;
    EXPECT_EQ(fio.readVerifyMagic(0x1234, 2), 2);
    EXPECT_TRUE(fio.readString(&name));
    EXPECT_TRUE(fio.readFloat(&value));
    EXPECT_FALSE(fio.assertEOF());
    // The check above found the integer still unread and kept an error. It is cleared by hand, or
    // the last line of the test would see that text instead of the new one.
    fio.errorText.clear();
    EXPECT_TRUE(fio.readInt(&answer));
    EXPECT_TRUE(fio.assertEOF());
    EXPECT_EQ(name, QStringLiteral("walnut"));
    EXPECT_EQ(value, 0.75);
    EXPECT_EQ(answer, 42);
    // Offset 4 is just behind the head, where the string's count begins.
    EXPECT_TRUE(fio.seek(4));
    EXPECT_TRUE(fio.readString(&name));
    int more;
    EXPECT_TRUE(fio.seek(18));
    EXPECT_TRUE(fio.readInt(&more));
    // The integer at offset 18 fills the last four bytes, so this read starts exactly at the end.
    EXPECT_FALSE(fio.readInt(&more));
    EXPECT_EQ(fio.errorText, QStringLiteral("Premature end-of-file"));
}

TEST(Fio, FileOpenFailureKeepsTheSystemText)
{
    // The constructor cannot return a result, so a failed open shows in isOpen() and errorText.
    Fio fio(QStringLiteral("/nonexistent-folder/board.hbp"), Fio::Read);
    EXPECT_FALSE(fio.isOpen());
    EXPECT_EQ(fio.errorText, QString::fromLocal8Bit(strerror(ENOENT)));
    unsigned char b;
    EXPECT_FALSE(fio.readByte(&b));
}

TEST(Fio, FileStringCountBeyondTheEndIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/short.bin";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The count fff0 promises 65520 bytes, but only the three of "abc" follow.
    f.write(hex("fff0616263"));
    f.close();
    Fio fio(path, Fio::Read);
    QString text = QStringLiteral("keep");
    EXPECT_FALSE(fio.readString(&text));
    EXPECT_EQ(text, QStringLiteral("keep"));
    EXPECT_EQ(fio.errorText, QStringLiteral("Premature end-of-file"));
}

TEST(Fio, PipeCountsGrowOnlyWithTheData)
{
    // A pipe cannot say what remains; a huge image count must fail at the
    // pipe's end without reserving the count up front.
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.path() + "/pipe");
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    // Needs its own thread: opening a pipe for writing blocks until the other end is opened for
    // reading, which happens below.
    std::thread writer([&] {
        FILE* f = std::fopen(fifo.constData(), "wb");
        // The count promises almost 4 GiB, while a little over 3 MiB follows before the pipe
        // closes.
        const QByteArray bytes = hex("fffffff0") + QByteArray(3 * 1024 * 1024 + 5, 'p');
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
        std::fclose(f);
    });
    Fio fio(QString::fromLocal8Bit(fifo), Fio::Read);
    QImage image;
    EXPECT_FALSE(fio.readImage(&image));
    EXPECT_EQ(fio.errorText, QStringLiteral("Premature end-of-file"));
    // Joined after the read, because a pipe holds far less than 3 MiB and the writer can finish
    // only once the reader has drained it.
    writer.join();
}

TEST(Fio, FontsAndImages)
{
    QFont font(QStringLiteral("DejaVu Sans"), 13);
    font.setBold(true);
    QImage image(5, 3, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30, 200));
    // A single odd pixel away from the centre reveals a flipped or shifted image, which a plain
    // fill would not.
    image.setPixel(1, 2, qRgba(250, 0, 0, 255));
    const QByteArray bytes = written([&](Fio& f) { return f.writeFont(font) && f.writeImage(image); });
    Reader r(bytes);
    QFont fontBack;
    QImage imageBack;
    EXPECT_TRUE(r.fio.readFont(&fontBack));
    EXPECT_TRUE(r.fio.readImage(&imageBack));
    EXPECT_TRUE(r.fio.assertEOF());
    EXPECT_EQ(fontBack.toString(), font.toString());
    // The PNG decoder chooses its own pixel format, so the image is converted before the
    // comparison.
    EXPECT_EQ(imageBack.convertToFormat(QImage::Format_ARGB32), image);
    // The image is a 32-bit count and a PNG stream.
    const QByteArray fontText = font.toString().toUtf8();
    // Skips the font's 2-byte count and text, then the 4-byte image count.
    const QByteArray png = bytes.mid(2 + fontText.size() + 4);
    EXPECT_TRUE(png.startsWith("\x89PNG"));
}

TEST(Fio, FontAndImageFailures)
{
    {
        const QByteArray bytes =
            written([](Fio& f) { return f.writeString(QStringLiteral("not,a,font,x,y")); });
        Reader r(bytes);
        QFont font;
        // The text reads correctly as a string and fails only when it is turned into a font, so
        // the error can quote it.
        EXPECT_FALSE(r.fio.readFont(&font));
        EXPECT_EQ(r.fio.errorText, QStringLiteral("Unknown font: not,a,font,x,y"));
    }
    {
        Reader r(hex("00000004"
                     "01020304"));
        // Starts as a real image to show that a failed decode leaves a null one, unlike the scalar
        // reads, which keep the old value.
        QImage image(2, 2, QImage::Format_RGB32);
        EXPECT_FALSE(r.fio.readImage(&image));
        EXPECT_TRUE(image.isNull());
        EXPECT_EQ(r.fio.errorText, QStringLiteral("Image decode failure"));
    }
    {
        // A count far beyond the data is refused before any allocation.
        Reader r(hex("fffffff0"
                     "89504e47"));
        QImage image;
        EXPECT_FALSE(r.fio.readImage(&image));
        EXPECT_EQ(r.fio.errorText, QStringLiteral("Premature end-of-file"));
    }
    {
        QByteArray out;
        QBuffer buffer(&out);
        Fio fio(buffer, Fio::Write);
        // A null image has no pixels to encode, so the failure is reported when writing and not
        // left to the reader.
        EXPECT_FALSE(fio.writeImage(QImage()));
        EXPECT_EQ(fio.errorText, QStringLiteral("Image encoding failure"));
    }
}

TEST(Fio, DirectoryTimestampLeavesNoFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/board.hbp";
    // The board file itself does not exist; its folder is enough for the call to succeed. A folder
    // that is missing makes it return false, as the last line checks.
    EXPECT_TRUE(Fio::updateDirectoryTimestamp(path));
    EXPECT_FALSE(QFile::exists(dir.path() + "/TYK_TEMP_FILE"));
    EXPECT_FALSE(Fio::updateDirectoryTimestamp(QStringLiteral("/nonexistent-folder/board.hbp")));
}

} // namespace fiotest
