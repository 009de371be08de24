// The ribbon at the smallest common screen: every page shown in turn, every
// button showing its whole label (on two lines where it is long), never cut;
// and the start screen. Each is written as a picture into the test's
// screenshot folder, for a person to look at.
#include "MainFormFixture.h"

#include "platform/ribbon/RibbonBar.h"
#include "platform/ribbon/RibbonButton.h"
#include "platform/ribbon/RibbonPage.h"
#include "widgets/StartWizard.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QStyleOptionToolButton>
#include <QTest>
#include <QToolButton>

namespace {

QString screenshotPath(const QString& name)
{
    QDir().mkpath(QStringLiteral(HB_SCREENSHOT_DIR));
    // A second run at another pixel ratio names its pictures apart.
    const QString suffix = qEnvironmentVariable("HB_SCREENSHOT_SUFFIX");
    return QDir(QStringLiteral(HB_SCREENSHOT_DIR)).filePath(name + suffix + QStringLiteral(".png"));
}

// The label a button stands for, as its text shows it (a lone '&' of an
// action's text is doubled so that it is no mnemonic).
QString labelOf(QToolButton* button)
{
    QString label = button->text();
    label.replace(QLatin1String("&&"), QLatin1String("&"));
    return label;
}

QString shownTextOf(QToolButton* button)
{
    auto* ribbon = qobject_cast<RibbonButton*>(button);
    QString shown = ribbon ? ribbon->shownText() : button->text();
    shown.replace(QLatin1String("&&"), QLatin1String("&"));
    return shown;
}

// Why a button's text is not shown whole, or empty when it is.
QString cutText(QToolButton* button)
{
    if (button->toolButtonStyle() == Qt::ToolButtonIconOnly || button->text().isEmpty())
        return {};
    const QString label = labelOf(button);
    QString shown = shownTextOf(button);
    if (QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' ')) != label)
        return QStringLiteral("shows \"%1\"").arg(shown);
    if (shown.count(QLatin1Char('\n')) > 1)
        return QStringLiteral("takes more than two lines");
    if (button->width() < button->sizeHint().width())
        return QStringLiteral("is %1 px wide, its label needs %2").arg(button->width()).arg(button->sizeHint().width());
    const QFontMetrics metrics = button->fontMetrics();
    for (const QString& line : shown.split(QLatin1Char('\n'))) {
        if (metrics.horizontalAdvance(line) > button->contentsRect().width())
            return QStringLiteral("line \"%1\" is wider than the button").arg(line);
    }
    return {};
}

} // namespace

class RibbonLabels : public MainFormTest {};

TEST_F(RibbonLabels, EveryPageAt1366x768ShowsEveryButtonsWholeLabel)
{
    MainForm& form = build();
    // Fixed: the window is exactly this size whatever its parts ask for, so a
    // ribbon that does not fit squeezes its buttons and the test sees it.
    form.setFixedSize(1366, 768);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    RibbonBar* bar = form.ribbonBar();
    ASSERT_GE(bar->pageCount(), 5);
    // A board with its own roughing and carving bits shows their buttons
    // too: the page fits them in after it was first laid out.
    QApplication::processEvents();
    form.carvingProperties().controls().roughingBit->show();
    form.carvingProperties().controls().individualBit->show();
    int checked = 0;
    for (int index = 0; index < bar->pageCount(); ++index) {
        RibbonPage* page = bar->page(index);
        // The setup and laser pages open with a board or a laser machine:
        // shown here all the same.
        page->setEnabled(true);
        page->setPageVisible(true);
        bar->setCurrentPageIndex(index);
        QApplication::processEvents();
        QTest::qWait(20);
        ASSERT_EQ(bar->currentPageIndex(), index);
        EXPECT_LE(page->width(), 1366);
        for (QToolButton* button : page->findChildren<QToolButton*>()) {
            if (!button->isVisibleTo(page))
                continue;
            ++checked;
            const QString cut = cutText(button);
            EXPECT_TRUE(cut.isEmpty()) << qPrintable(page->title()) << ": \"" << qPrintable(labelOf(button))
                                       << "\" " << qPrintable(cut);
        }
        EXPECT_TRUE(form.grab().save(screenshotPath(QStringLiteral("ribbon-") + page->title().replace(' ', '-'))));
    }
    EXPECT_GT(checked, 40);

    // The window the program opens on such a screen is narrower still
    // (1161 px): every page, its groups collapsed as far as they go, fits.
    form.setFixedSize(1161, 650);
    for (int index = 0; index < bar->pageCount(); ++index) {
        bar->setCurrentPageIndex(index);
        QApplication::processEvents();
        EXPECT_LE(bar->page(index)->minimumWidth(), bar->width()) << qPrintable(bar->page(index)->title());
        for (QToolButton* button : bar->page(index)->findChildren<QToolButton*>()) {
            if (button->isVisibleTo(bar->page(index))) {
                EXPECT_TRUE(cutText(button).isEmpty())
                    << qPrintable(bar->page(index)->title()) << ": \"" << qPrintable(labelOf(button)) << "\"";
            }
        }
    }
}

// The choice buttons of the Optimization group name what they choose under
// the icon of the choice made.
TEST_F(RibbonLabels, TheOptimizationChoicesNameWhatTheyChoose)
{
    MainForm& form = build();
    const struct {
        const char* button;
        const char* label;
    } cases[] = {{"featherButton", "Feather"}, {"draftButton", "Draft"}, {"bitOptButton", "Bit Optimization"}};
    for (const auto& c : cases) {
        auto* button = form.findChild<QToolButton*>(QLatin1String(c.button));
        ASSERT_NE(button, nullptr) << c.button;
        EXPECT_EQ(labelOf(button), QLatin1String(c.label)) << c.button;
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon) << c.button;
        EXPECT_FALSE(button->icon().isNull()) << c.button;
    }
}

TEST(RibbonButtonText, LongLabelsBreakOnceAtTheSpaceThatMakesTheWiderLineNarrowest)
{
    const QFontMetrics metrics(QFont(QStringLiteral("DejaVu Sans"), 10));
    struct Case {
        const char* label;
        int lineWidth;
        const char* expected;
    };
    const Case cases[] = {
        {"Puff", 10, "Puff"},                                    // one word never breaks
        {"Global Carving Bit", 1000, "Global Carving Bit"},      // fits on one line
        {"Global Carving Bit", 10, "Global\nCarving Bit"},       // the narrower of the two breaks
        {"Carving Cutout", 10, "Carving\nCutout"},
        {"Launch Pattern Fennimold", 10, "Launch Pattern\nFennimold"},
        {"Cleaning\npass", 10, "Cleaning\npass"},                // broken already
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RibbonButton::wrapped(QString::fromUtf8(c.label), metrics, c.lineWidth), QString::fromUtf8(c.expected))
            << c.label;
    }
}

TEST_F(RibbonLabels, TheStartScreenHoldsItsChoicesInsideItsPanel)
{
    MainForm& form = build(true);
    form.setFixedSize(1366, 768);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QApplication::processEvents();
    StartWizard* start = form.findChild<StartWizard*>();
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start->isVisible());
    QCheckBox* again = start->findChild<QCheckBox*>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->text(), QStringLiteral("Show on Startup"));
    // On the panel's picture, not below it on the window.
    QWidget* panel = again->parentWidget();
    ASSERT_NE(panel, start);
    EXPECT_TRUE(panel->rect().contains(again->geometry())) << again->geometry().y() << " in " << panel->height();
    EXPECT_TRUE(start->rect().contains(panel->geometry()));
    EXPECT_GE(again->width(), again->sizeHint().width());
    EXPECT_TRUE(form.grab().save(screenshotPath(QStringLiteral("start-screen"))));
}
