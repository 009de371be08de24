// The glyph generator: parsing glyph outline text into items, and the thread's
// requests, results and completion events.
#include "curves/FontGenerator.h"
#include "curves/SplineData.h"
#include "curves/SplineList.h"
#include "curves/SplineOutlineProvider.h"
#include "curves/VCubicSpline.h"
#include "curves/VSplineBase.h"
#include "patterns/PatternOutline.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace fontgeneratortest {

namespace {

// Lets a unique_ptr own generator results: they are given back through SplineData::release instead
// of a plain delete.
struct Release {
    void operator()(SplineData* d) const { SplineData::release(d); }
};
using Data = std::unique_ptr<SplineData, Release>;

// Writes one letter per list item. The item's type number indexes the string, so the letters must
// stay in the order of the type values: 0 gives S, 3 gives C. A type above 4 would read past the
// letters.
QString kinds(const SplineData* d)
{
    QString out;
    for (const VSplineBase* item : d->splines->items)
        out += QLatin1Char("SLQCM"[item->type()]);
    return out;
}

// Runs the parser alone, with neither the thread nor a font, so the record text fully decides the
// items.
Data parse(const char* text)
{
    Data d(new SplineData());
    FontGenerator::parseGlyphText(QString::fromLatin1(text), d.get());
    return d;
}

// Counts the completion events the generator posts and passes other events on to QObject. A posted
// event arrives only once this thread handles events, so a test must wait with waitFor or call
// processEvents before it reads the count.
class Receiver : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::Type(1000)) {
            ++completions;
            return true;
        }
        return QObject::event(e);
    }
    int completions = 0;
};

bool waitFor(const std::function<bool()>& done, int ms = 20000)
{
    // qWaitFor keeps handling events while it polls, which lets the posted completions arrive. It
    // returns false if the condition still fails after ms milliseconds.
    return QTest::qWaitFor(done, ms);
}

// Locks the generator for one test and lets it go after.
class Generator : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    }
    void SetUp() override
    {
        // The lock is held until TearDown. Waiting comes before the release, since a request still
        // running could store its result after the slot had been emptied.
        gen = FontGenerator::getAndLockInstance();
        gen->wait();
        SplineData::release(gen->fontSplines());
    }
    void TearDown() override
    {
        // The order matters here too: let the thread finish, drop what it left, and only then give
        // the generator to others.
        gen->wait();
        SplineData::release(gen->fontSplines());
        FontGenerator::unlockInstance();
    }
    // The overload without a receiver blocks and returns the result, which the caller then owns. A
    // null result makes the Data test false.
    Data generate(const QString& text)
    {
        return Data(gen->genFontGlyphs(text, {}, QStringLiteral("DejaVu Sans"), 30, 400, QString(), false,
                                       false, 48, 0));
    }

    FontGenerator* gen = nullptr;
};

} // namespace

TEST(GlyphText, TwoGlyphsWithMarkersAndSpacers)
{
    // Record codes: 55 holds the line's text, 53 starts a line at a position, 48 moves, 49 draws a
    // line, 52 ends a character and 54 ends the line.
    const Data d = parse("55 \"AB\"\n53 0 0\n"
                         "48 0 0\n49 10 0\n49 10 10\n49 0 0\n52 0 0\n"
                         "48 20 0\n49 30 0\n49 30 10\n49 20 0\n52 0 0\n"
                         "54 40 0\n");
    // The line-end marker stands before the last segment, which is made only
    // when the text ends.
    EXPECT_EQ(kinds(d.get()), "MLLLSLLMLS");
    // Item 4 is the separator between the triangles. Item 7 is the line-end marker at the position
    // of record 54, and item 8 is the second triangle's last side, from (30, 10) to (20, 0).
    const QList<VSplineBase*>& items = d->splines->items;
    EXPECT_EQ(items[4]->start, TykMath::Point3d(0, 0, 0));
    EXPECT_EQ(items[7]->start, TykMath::Point3d(40, 0, 0));
    EXPECT_EQ(items[8]->start, TykMath::Point3d(30, 10, 0));
    EXPECT_EQ(items[8]->end, TykMath::Point3d(20, 0, 0));
    // The list's size() grows by 56 for each item; it is not the item count.
    EXPECT_EQ(d->splines->size(), 10u * 56u);
}

TEST(GlyphText, Cases)
{
    struct Case {
        const char* what;
        const char* text;
        const char* kinds;
    };
    // S follows a character only if the list already holds an outline. In the case with spaces,
    // records 53 and 54 each give an M and the two 52 records add nothing.
    const Case cases[] = {
        // The contour's last point is not its first: a closing line is added.
        {"open contour", "48 0 0\n49 10 0\n49 10 10\n52 0 0\n", "LLLS"},
        {"closed contour", "48 0 0\n49 10 0\n49 0 0\n52 0 0\n", "LLS"},
        {"spaces only", "55 \"__\"\n53 0 0\n52 0 0\n52 0 0\n54 20 0\n", "MM"},
        // Its only segment is still being collected when the character ends,
        // so the list holds no outline yet and no separator follows.
        {"cubic", "48 0 0\n50 1 1\n51 2 1\n51 3 0\n52 0 0\n", "CL"},
        {"quadratic", "48 0 0\n50 1 1\n51 2 0\n49 0 0\n52 0 0\n", "QLS"},
        {"two contours of one glyph", "48 0 0\n49 5 0\n49 0 0\n48 1 1\n49 2 1\n49 1 1\n52 0 0\n", "LLLLS"},
        {"nothing", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kinds(parse(c.text).get()), QString::fromLatin1(c.kinds)) << c.what;

    // Record 50 holds the first control point, and the two 51 records hold the second one and the
    // end. A single 51 makes a quadratic instead. No 52 follows here, so the end of the text has
    // to complete the pending curve.
    const Data cubic = parse("48 0 0\n50 1 1\n51 2 1\n51 3 0\n");
    ASSERT_EQ(cubic->splines->items.first()->type(), VSplineBase::Cubic);
    const auto* c = static_cast<const VCubicSpline*>(cubic->splines->items.first());
    EXPECT_EQ(c->start, TykMath::Point3d(0, 0, 0));
    EXPECT_EQ(c->control1, TykMath::Point3d(1, 1, 0));
    EXPECT_EQ(c->control2, TykMath::Point3d(2, 1, 0));
    EXPECT_EQ(c->end, TykMath::Point3d(3, 0, 0));
}

TEST(GlyphText, UnknownRecordIsLoggedAndSkipped)
{
    LogCapture log;
    const Data d = parse("48 0 0\n49 10 0\n57 4 4\n49 0 0\n52 0 0\n");
    // Code 57 is 0x39. The skipped record must not move the pen: the next line still runs from
    // (10, 0) back to (0, 0) and closes the contour, so no extra L appears.
    EXPECT_TRUE(log.contains("Undefined Glyph Type! (0x39)"));
    EXPECT_EQ(kinds(d.get()), "LLS");
}

TEST_F(Generator, AsynchronousRequestPostsCompletion)
{
    Receiver receiver;
    gen->genFontGlyphs(&receiver, QStringLiteral("AB"), {}, QStringLiteral("DejaVu Sans"), 30, 400, QString(),
                       false, false, 48, 0);
    ASSERT_TRUE(waitFor([&] { return receiver.completions == 1; }));
    // fontSplines hands the result over, so it must be owned here; a second call finds nothing.
    const Data d(gen->fontSplines());
    ASSERT_TRUE(d);
    const QString k = kinds(d.get());
    EXPECT_TRUE(k.startsWith(QLatin1Char('M')));
    EXPECT_EQ(k.count(QLatin1Char('S')), 2);
    EXPECT_EQ(k.count(QLatin1Char('M')), 2);
    EXPECT_TRUE(k.endsWith(QLatin1Char('S')));
    // Two separators in a row would mean a character group without any items.
    EXPECT_FALSE(k.contains(QLatin1String("SS")));
    EXPECT_EQ(gen->fontSplines(), nullptr); // taken
}

TEST_F(Generator, EmptyAndBlankTexts)
{
    Receiver receiver;
    gen->genFontGlyphs(&receiver, QString(), {}, QStringLiteral("DejaVu Sans"), 30, 400, QString(), false,
                       false, 48, 0);
    // The thread has to be done and the posted events handled first, or a count of zero would
    // prove nothing.
    gen->wait();
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.completions, 0);
    EXPECT_EQ(gen->fontSplines(), nullptr);

    // Spaces draw nothing, but their markers are a result.
    gen->genFontGlyphs(&receiver, QStringLiteral("  "), {}, QStringLiteral("DejaVu Sans"), 30, 400, QString(),
                       false, false, 48, 0);
    ASSERT_TRUE(waitFor([&] { return receiver.completions == 1; }));
    const Data blank(gen->fontSplines());
    ASSERT_TRUE(blank);
    EXPECT_EQ(kinds(blank.get()), "MM");
}

TEST_F(Generator, RequestWhileBusyRunsAfterTheCurrentOne)
{
    Receiver receiver;
    // 44 characters repeated 100 times give 4400, enough work that the second request is likely to
    // come while the first still runs.
    const QString longText =
        QString(QStringLiteral("The quick brown fox jumps over the lazy dog\n")).repeated(100);
    gen->genFontGlyphs(&receiver, longText, {}, QStringLiteral("DejaVu Sans"), 30, 400, QString(), false,
                       false, 48, 0);
    gen->genFontGlyphs(&receiver, QStringLiteral("BBBB"), {}, QStringLiteral("DejaVu Sans"), 30, 400,
                       QString(), false, false, 48, 0);
    // The newest text is generated, whether or not the first had finished.
    Data newest;
    // Either one or two results may turn up, depending on timing. Each one taken replaces the one
    // before, and the wait ends when the kept result has four separators, one per B.
    ASSERT_TRUE(waitFor([&] {
        if (receiver.completions == 0)
            return false;
        Data d(gen->fontSplines());
        if (d)
            newest = std::move(d);
        return newest && kinds(newest.get()).count(QLatin1Char('S')) == 4;
    }));
}

TEST_F(Generator, SynchronousRequestAnswersItsOwnText)
{
    Receiver receiver;
    const QString longText = QString(QStringLiteral("Many words to keep the thread busy\n")).repeated(20);
    gen->genFontGlyphs(&receiver, longText, {}, QStringLiteral("DejaVu Sans"), 30, 400, QString(), false,
                       false, 48, 0);
    // Two separators show that the answer belongs to "AB" and not to the long text still in
    // progress. No result may be left waiting afterwards.
    const Data own = generate(QStringLiteral("AB"));
    ASSERT_TRUE(own);
    EXPECT_EQ(kinds(own.get()).count(QLatin1Char('S')), 2);
    EXPECT_EQ(gen->fontSplines(), nullptr);

    // An empty text answers whatever result still waits.
    gen->genFontGlyphs(&receiver, QStringLiteral("C"), {}, QStringLiteral("DejaVu Sans"), 30, 400, QString(),
                       false, false, 48, 0);
    // The result for "C" must be stored before the empty request comes to collect it.
    gen->wait();
    const Data waiting = generate(QString());
    ASSERT_TRUE(waiting);
    EXPECT_EQ(kinds(waiting.get()).count(QLatin1Char('S')), 1);
}

// A program that ends right after its last glyphs must not find the thread
// still tearing down its fonts while the process destroys the font library.
TEST_F(Generator, NoThreadOutlivesASynchronousRequestOrShutdown)
{
    // The thread used to end a moment after the answer; repeated, so that
    // the window shows.
    for (int i = 0; i < 100; ++i) {
        // The temporary result is released at the end of this statement, so the check below
        // concerns the thread alone.
        ASSERT_TRUE(generate(QStringLiteral("AB")));
        ASSERT_FALSE(FontGenerator::generatorRunning()) << "after request " << i;
    }

    Receiver receiver;
    gen->genFontGlyphs(&receiver, QStringLiteral("Several words\n").repeated(10), {}, QStringLiteral("DejaVu Sans"),
                       30, 400, QString(), false, false, 48, 0);
    // Shutdown has to end the thread within 30 seconds yet keep a finished result, which can still
    // be taken below.
    EXPECT_TRUE(FontGenerator::shutdown(30000));
    EXPECT_FALSE(FontGenerator::generatorRunning());
    const Data waiting(gen->fontSplines());
    EXPECT_TRUE(waiting);
}

TEST_F(Generator, SizePastTheFontEnginesYieldsNoOutline)
{
    LogCapture log;
    EXPECT_FALSE(Data(gen->genFontGlyphs(QStringLiteral("Oak"), {}, QStringLiteral("DejaVu Sans"), 80000, 400,
                                         QString(), false, false, 48, 0)));
    // A request of ordinary size must work right after the refused one, so the failure may not
    // stick to the generator.
    EXPECT_TRUE(generate(QStringLiteral("Oak")));
}

TEST_F(Generator, FontSplinesKeepsTheNewest)
{
    Receiver receiver;
    // Waiting inside the loop lets both requests finish, and the first result is left untaken on
    // purpose: there are two completions, but just the later result remains.
    for (const char* text : {"A", "AB"}) {
        gen->genFontGlyphs(&receiver, QString::fromLatin1(text), {}, QStringLiteral("DejaVu Sans"), 30, 400,
                           QString(), false, false, 48, 0);
        gen->wait();
    }
    ASSERT_TRUE(waitFor([&] { return receiver.completions == 2; }));
    const Data newest(gen->fontSplines());
    ASSERT_TRUE(newest);
    EXPECT_EQ(kinds(newest.get()).count(QLatin1Char('S')), 2);
    EXPECT_EQ(gen->fontSplines(), nullptr);
}

TEST(GeneratorLock, TextReliefGlyphsWhileTheToolHoldsTheGenerator)
{
    // The text tool holds the generator while a pattern with text loads on the same thread.
    SplineOutlineProvider::installSplineOutlines();
    // This thread now holds the generator, and the call below needs it again. If that call waited
    // for the lock, the test would hang.
    FontGenerator::getAndLockInstance();
    std::unique_ptr<PatternOutline> outline(PatternOutlineProvider::installed()->generateGlyphs(
        QStringLiteral("AB"), {}, QStringLiteral("DejaVu Sans"), 30, 400, QString(), false, false, 48, 0));
    // Unlock before the assertions: a failed ASSERT returns at once and would leave the generator
    // locked for later tests.
    FontGenerator::unlockInstance();
    ASSERT_TRUE(outline);
    EXPECT_FALSE(outline->items().isEmpty());
}

} // namespace fontgeneratortest
