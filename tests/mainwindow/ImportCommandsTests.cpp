// The Import Image and DXF Layout commands against fake importers: what
// reaches the library's save dialog, what a cancel leaves, the start
// screen's hand-over to the workspace; the actions and Importing page
// buttons follow their providers.
#include "MainFormFixture.h"
#include "ScriptedPrompts.h"

#include "mainwindow/FileProviders.h"
#include "mainwindow/ImportProviders.h"
#include "mainwindow/OperationDialogs.h"
#include "patterns/Pattern.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QToolButton>

#include <memory>

namespace importcommandstests {

namespace {

Pattern ramp()
{
    const float heights[16] = {0, 1, 2, 3, 1, 2, 3, 4, 2, 3, 4, 5, 3, 4, 5, 6};
    return Pattern(QStringLiteral("Ramp"), 4, 4, heights, 6, 0, 0, 4, 16);
}

class FakeWizard : public ImageImportProvider {
public:
    FakeWizard() { setInstance(this); }
    ~FakeWizard() override { setInstance(nullptr); }
    bool runImageWizard(QWidget* parent, bool fromClipboard, Pattern* out) override
    {
        parents << parent;
        clipboard << fromClipboard;
        if (!accept)
            return false;
        *out = ramp();
        return true;
    }
    bool accept = true;
    QList<QWidget*> parents;
    QList<bool> clipboard;
};

class FakeLibrary : public PatternLibraryProvider {
public:
    bool saveToLibrary(Pattern* pattern, const QString& name) override
    {
        names << name;
        widths << (pattern && pattern->body ? pattern->width() : -1);
        return save;
    }
    bool save = true;
    QStringList names;
    QList<int> widths;
};

class FakeDxf : public DxfImportProvider {
public:
    FakeDxf() { setInstance(this); }
    ~FakeDxf() override { setInstance(nullptr); }
    QDialog* makeStart(QWidget* parent, std::function<void(const QString&)> chosen) override
    {
        auto* start = new QDialog(parent);
        startParent = parent;
        hand = std::move(chosen);
        current = start;
        if (closesItself)
            start->deleteLater();
        return start;
    }
    void runWorkspace(QWidget* parent, const QString& path) override
    {
        workspaceParent = parent;
        // The start screen is still open while the workspace runs.
        ran << (path + (current ? QStringLiteral(" (start open)") : QString()));
    }
    std::function<void(const QString&)> hand;
    QWidget* startParent = nullptr;
    QWidget* workspaceParent = nullptr;
    QPointer<QDialog> current;
    bool closesItself = false;
    QStringList ran;
};

using ImportCommands = MainFormTest;

QToolButton* pageButton(MainForm& form, const char* name)
{
    return form.findChild<QToolButton*>(QLatin1String(name));
}

} // namespace

TEST_F(ImportCommands, ActionsAndButtonsFollowTheirProviders)
{
    struct Row {
        const char* action;
        std::function<std::shared_ptr<void>()> install;
    } rows[] = {
        {"Import Image", [] { return std::make_shared<FakeWizard>(); }},
        {"DXF Layout", [] { return std::make_shared<FakeDxf>(); }},
    };
    for (const Row& r : rows) {
        {
            m_form.reset();
            MainForm& form = build();
            EXPECT_FALSE(form.action(QLatin1String(r.action))->isEnabled()) << r.action;
            ASSERT_TRUE(pageButton(form, r.action)) << r.action;
            EXPECT_FALSE(pageButton(form, r.action)->isEnabled()) << r.action;
        }
        std::shared_ptr<void> installed = r.install();
        m_form.reset();
        MainForm& form = build();
        EXPECT_TRUE(form.action(QLatin1String(r.action))->isEnabled()) << r.action;
        EXPECT_TRUE(pageButton(form, r.action)->isEnabled()) << r.action;
    }
}

TEST_F(ImportCommands, TheImageButtonRunsTheWizardAndTheLibrarySavesItsRelief)
{
    FakeWizard wizard;
    MainForm& form = build();
    FakeLibrary library;
    PatternLibraryProvider::setInstance(&library);
    pageButton(form, "Import Image")->click();
    QCoreApplication::processEvents(); // the command is queued
    EXPECT_EQ(wizard.clipboard, QList<bool>{false});
    EXPECT_EQ(wizard.parents, QList<QWidget*>{&form});
    EXPECT_EQ(library.names, QStringList{QStringLiteral("Ramp")});
    EXPECT_EQ(library.widths, QList<int>{4});
    PatternLibraryProvider::setInstance(nullptr);
}

TEST_F(ImportCommands, ACancelledWizardSavesNothing)
{
    FakeWizard wizard;
    wizard.accept = false;
    MainForm& form = build();
    FakeLibrary library;
    PatternLibraryProvider::setInstance(&library);
    form.importImageFile();
    EXPECT_EQ(wizard.clipboard.size(), 1);
    EXPECT_TRUE(library.names.isEmpty());
    PatternLibraryProvider::setInstance(nullptr);
}

TEST_F(ImportCommands, PastingAnImageStartsTheWizardOnTheClipboard)
{
    FakeWizard wizard;
    MainForm& form = build();
    FakeLibrary library;
    PatternLibraryProvider::setInstance(&library);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QGuiApplication::clipboard()->setImage(picture);
    form.editPaste();
    EXPECT_EQ(wizard.clipboard, QList<bool>{true});
    EXPECT_EQ(library.names.size(), 1);
    QGuiApplication::clipboard()->clear();
    PatternLibraryProvider::setInstance(nullptr);
}

TEST_F(ImportCommands, TheDxfStartScreenHandsEachChosenFileToTheWorkspace)
{
    FakeDxf dxf;
    ScriptedPrompts prompts;
    MainForm& form = build();
    // The user picks the sample, then a workspace, then closes the screen;
    // an empty hand-over runs nothing.
    prompts.answer(int(QDialog::Rejected), [&dxf](QDialog*) {
        dxf.hand(QStringLiteral("/samples/SampleSign.dxf"));
        dxf.hand(QString());
        dxf.hand(QStringLiteral("/work/sign.dws"));
    });
    pageButton(form, "DXF Layout")->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].title, QStringLiteral("DxfStart"));
    EXPECT_EQ(dxf.startParent, &form);
    EXPECT_EQ(dxf.workspaceParent, &form);
    EXPECT_EQ(dxf.ran, (QStringList{QStringLiteral("/samples/SampleSign.dxf (start open)"),
                                    QStringLiteral("/work/sign.dws (start open)")}));
}

TEST_F(ImportCommands, TheDxfStartScreenIsGoneAfterItsRunWhoeverDeletesIt)
{
    for (const bool closesItself : {false, true}) {
        FakeDxf dxf;
        dxf.closesItself = closesItself;
        ScriptedPrompts prompts;
        m_form.reset();
        MainForm& form = build();
        form.importDXFFile();
        EXPECT_TRUE(dxf.current.isNull()) << closesItself;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dxf.ran.isEmpty());
    }
}

} // namespace importcommandstests
