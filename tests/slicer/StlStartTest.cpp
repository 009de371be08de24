// The 3-D import start screen: which shipped samples each mode copies and
// offers, samples already in the library, a copy that fails, the buttons'
// files and captions, the tutorial page, and the screen going away after
// every button.
#include "SlicerTestSupport.h"

#include "core/TykSettings.h"
#include "core/dialogs/Prompts.h"
#include "slicer/StlStart.h"
#include "widgets/Cursors.h"

#include <QButtonGroup>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Records the file dialogs (with their filters) and the messages, answering
// each file dialog with `answer`.
class RecordingPrompts : public Prompts {
public:
    // The recorder installs itself as the shared Prompts instance and the destructor puts null
    // back. A test declares it before building the screen, since a failed copy is reported from
    // inside the screen's constructor.
    RecordingPrompts() { Prompts::setInstance(this); }
    ~RecordingPrompts() override { Prompts::setInstance(nullptr); }
    QString openFileName(QWidget*, const QString& caption, const QString&, const QString& filter) override
    {
        // Caption and filter go into one string, so a single comparison checks both, for example
        // "Resume STL|StereoLithography Work Space (*.sws);;".
        opened << caption + QLatin1Char('|') + filter;
        // An empty answer plays the part of a dialog the user cancelled.
        return answer;
    }
    int message(Kind, QWidget*, MessageID id, const QString&, const QStringList&, int, int) override
    {
        messages << id;
        return 0;
    }
    QString answer;
    QStringList opened;
    QList<int> messages;
};

// Keeps the addresses the screen asks the browser to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher()
    {
        // QDesktopServices calls the slot by its name, "open", through the meta-object, which is
        // why the class needs Q_OBJECT and the moc include at the end. With the handlers in place,
        // no real browser starts.
        for (const char* scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~UrlCatcher() override
    {
        // URL handlers belong to the whole process, so they are taken out here and later tests get
        // the default handling back.
        for (const char* scheme : {"http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

class StartScreen : public ::testing::Test {
public:
    void SetUp() override
    {
        initCursors();
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // unusable folder.
        ASSERT_TRUE(shipped.isValid());
        // The samples folder is pointed at the temporary directory, so ship() alone decides which
        // samples a screen finds.
        TykSettings::setSamplesDir(shipped.path());
        // The library folder outlives a single test. Leftovers from an interrupted run would count
        // as samples already present, so it is cleared before the test as well as after it.
        QDir(library()).removeRecursively();
    }
    void TearDown() override
    {
        TykSettings::setSamplesDir(QString());
        QDir(library()).removeRecursively();
    }
    void ship(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            QFile f(QDir(shipped.path()).filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The tests compare names and paths, not geometry, so an empty solid is enough. The
            // file is closed at the end of each pass, before a screen reads it.
            f.write("solid shipped\nendsolid\n");
        }
    }
    static QString library() { return TykSettings::libraryDir() + QStringLiteral("/samples"); }
    static QStringList inLibrary()
    {
        // A missing folder gives an empty list, and QDir's default sort orders the names.
        return QDir(library()).entryList(QDir::Files);
    }
    // Presses a button and lets the screen's deferred deletion run.
    static void press(QPointer<StlStart>& screen, int id)
    {
        // The pointer is taken by reference, so the caller's own QPointer turns null once the
        // screen is deleted. Screens passed here must come from new, because they delete
        // themselves.
        screen->buttons->button(id)->click();
        // No event loop runs in the test, so a deferred deletion would stay queued. Sending the
        // posted DeferredDelete events carries it out before press() returns.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir shipped;
};

} // namespace

TEST_F(StartScreen, EachModeCopiesAndOffersItsOwnSamples)
{
    // The names mix upper and lower case on purpose: the two co2 files differ in case, and one
    // suffix is written as STL.
    ship({"jet.stl", "co2_racer.stl", "Car.STL", "CO2car.stl"});
    {
        StlStart screen(nullptr, StlImportWizard::ModelSlicing);
        EXPECT_EQ(screen.samplePath, QDir(library()).absoluteFilePath(QStringLiteral("jet.stl")));
        EXPECT_EQ(inLibrary(), QStringList({"jet.stl"})) << "Car.STL is never taken";
    }
    StlStart dragster(nullptr, StlImportWizard::Dragster);
    QStringList co2;
    // The expected pair comes from listing the folder, not from a written order, so the check does
    // not depend on how QDir sorts "co2_racer.stl" against "CO2car.stl".
    for (const QString& name : QDir(shipped.path()).entryList())
        if (name.contains(QLatin1String("co2"), Qt::CaseInsensitive) && name.endsWith(QLatin1String(".stl")))
            co2 << name;
    ASSERT_EQ(co2.size(), 2);
    EXPECT_EQ(dragster.samplePath, QDir(library()).absoluteFilePath(co2.last())) << "the last listed";
    // One file from the first screen plus two co2 files make three. The dragster mode therefore
    // copies both of its samples although it offers one.
    EXPECT_EQ(inLibrary().size(), 3);
}

TEST_F(StartScreen, ASampleInTheLibraryIsNotCopiedAgain)
{
    ship({"jet.stl"});
    QDir().mkpath(library());
    QFile mine(QDir(library()).filePath(QStringLiteral("jet.stl")));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    // This text differs from what ship() writes, so an overwritten file would show when it is read
    // back.
    mine.write("mine");
    mine.close();
    StlStart screen(nullptr, StlImportWizard::ModelSlicing);
    QFile back(QDir(library()).filePath(QStringLiteral("jet.stl")));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), "mine");
    EXPECT_FALSE(screen.samplePath.isEmpty());
}

TEST_F(StartScreen, ACopyThatFailsSaysSoAndOffersNoSample)
{
    ship({"jet.stl"});
    // A file where the library's samples folder should be.
    QDir().mkpath(TykSettings::libraryDir());
    // With a plain file at this path the samples folder cannot be created, which makes the copy
    // fail on any platform.
    QFile blocker(library());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    RecordingPrompts prompts;
    QPointer<StlStart> screen = new StlStart(nullptr, StlImportWizard::ModelSlicing);
    EXPECT_EQ(prompts.messages, QList<int>({22}));
    EXPECT_TRUE(screen->samplePath.isEmpty());
    // The spy has to be attached before the press. It keeps its own record, so it can still be
    // read after the screen is gone.
    QSignalSpy chosen(screen.data(), &StlStart::fileChosen);
    press(screen, StlStart::SampleButton);
    EXPECT_EQ(chosen.size(), 0) << "the sample button starts nothing";
    EXPECT_TRUE(screen.isNull()) << "and the screen still goes";
    // The fixture's removeRecursively() deals with directories, so this plain file has to be
    // removed here or it would block the samples folder in later tests.
    QFile::remove(library());
}

TEST_F(StartScreen, TheButtonsHandOnTheFileAndTheMode)
{
    ship({"co2_racer.stl"});
    RecordingPrompts prompts;
    {
        QPointer<StlStart> screen = new StlStart(nullptr, StlImportWizard::Dragster);
        QSignalSpy chosen(screen.data(), &StlStart::fileChosen);
        press(screen, StlStart::SampleButton);
        ASSERT_EQ(chosen.size(), 1);
        // The path handed on is the library's copy, not the shipped file.
        EXPECT_EQ(chosen[0][0].toString(), QDir(library()).absoluteFilePath(QStringLiteral("co2_racer.stl")));
        EXPECT_EQ(chosen[0][1].toInt(), int(StlImportWizard::Dragster));
        EXPECT_TRUE(screen.isNull());
    }
    // The text in `asked` has the recorder's form, caption, bar, filter. The import caption
    // depends on the mode, while the resume row is the same for both.
    struct Row {
        StlImportWizard::Mode mode;
        int button;
        const char* asked;
    };
    const Row rows[] = {
        {StlImportWizard::ModelSlicing, StlStart::ImportButton,
         "3D Model File|3D models (*.stl *.3mf *.obj);;StereoLithography (*.stl);;3MF (*.3mf);;Wavefront OBJ "
         "(*.obj);;"},
        {StlImportWizard::Dragster, StlStart::ImportButton,
         "Hobbelstane Racing Model|3D models (*.stl *.3mf *.obj);;StereoLithography (*.stl);;3MF (*.3mf);;"
         "Wavefront OBJ (*.obj);;"},
        {StlImportWizard::ModelSlicing, StlStart::ResumeButton, "Resume STL|StereoLithography Work Space (*.sws);;"},
        {StlImportWizard::Dragster, StlStart::ResumeButton, "Resume STL|StereoLithography Work Space (*.sws);;"},
    };
    for (const Row& row : rows) {
        // Four rows with two answers each give eight screens, each built afresh because a press
        // ends it.
        for (const QString& answer : {QStringLiteral("/some/model.stl"), QString()}) {
            // One recorder serves all the passes, so the previous pass's entry must go before the
            // list is compared.
            prompts.opened.clear();
            prompts.answer = answer;
            QPointer<StlStart> screen = new StlStart(nullptr, row.mode);
            QSignalSpy chosen(screen.data(), &StlStart::fileChosen);
            press(screen, row.button);
            EXPECT_EQ(prompts.opened, QStringList({QString::fromLatin1(row.asked)}));
            ASSERT_EQ(chosen.size(), answer.isEmpty() ? 0 : 1) << row.asked;
            if (!answer.isEmpty()) {
                EXPECT_EQ(chosen[0][0].toString(), answer);
                EXPECT_EQ(chosen[0][1].toInt(), int(row.mode));
            }
            EXPECT_TRUE(screen.isNull()) << "a cancelled dialog still ends the screen";
        }
    }
}

TEST_F(StartScreen, TheTutorialsOpenTheLearningGuide)
{
    // The catcher must be in place before the press, or the address would go to the system's
    // browser.
    UrlCatcher browser;
    QPointer<StlStart> screen = new StlStart(nullptr, StlImportWizard::ModelSlicing);
    press(screen, StlStart::TutorialButton);
    ASSERT_EQ(browser.urls.size(), 1);
    EXPECT_EQ(browser.urls[0].path(), "/learning_guide");
    EXPECT_TRUE(screen.isNull());
}

TEST_F(StartScreen, TheScreenSitsCentredOnItsParentsSizeWithItsPictures)
{
    QWidget parent;
    parent.setGeometry(300, 200, 1000, 800);
    StlStart screen(&parent, StlImportWizard::ModelSlicing);
    EXPECT_EQ(screen.splashWidth, 552);
    EXPECT_EQ(screen.splashHeight, 451);
    // Integer division gives a corner at (224, 174). The parent's own position, (300, 200), does
    // not enter into it.
    EXPECT_EQ(screen.geometry(), QRect((1000 - 552) / 2, (800 - 451) / 2, 552, 451));
    EXPECT_TRUE(screen.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(screen.isModal());
    StlStart dragster(&parent, StlImportWizard::Dragster);
    EXPECT_EQ(dragster.splashWidth, 551);
    // The picture buttons swap to their hover pictures and back.
    auto* import = screen.buttons->button(StlStart::ImportButton);
    EXPECT_EQ(import->accessibleName(), "import");
    EXPECT_FALSE(import->icon().isNull());
    // The events are made by hand and passed straight to the filter, so the check needs no real
    // mouse pointer.
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    // False lets the event travel on to the button, which still does its own hover handling.
    EXPECT_FALSE(screen.eventFilter(import, &enter));
    // Equal cache keys mean the button shows the very same icon: entry 1 while hovered, entry 0
    // otherwise.
    EXPECT_EQ(import->icon().cacheKey(), screen.pictures[1].cacheKey());
    screen.eventFilter(import, &leave);
    EXPECT_EQ(import->icon().cacheKey(), screen.pictures[0].cacheKey());
}

#include "StlStartTest.moc"
