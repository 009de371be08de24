// Forms whose text fits: the new-board form, the setup page and the text
// dialog, at the common screen sizes, with their fields holding the widest
// values they show. Run once more at twice the pixel ratio (QT_SCALE_FACTOR=2,
// a test of its own under ctest).
#include "MainFormFixture.h"

#include "mainwindow/NewDialog.h"
#include "platform/ribbon/RibbonBar.h"
#include "platform/ribbon/RibbonPage.h"
#include "text/TextDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTest>

namespace {

int widestLine(const QFontMetrics& metrics, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The room a line edit gives its text: the style's contents rectangle less
// the 2 px the edit keeps each side and its text margins.
int textRoom(const QLineEdit* edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    return contents.width() - 4 - margins.left() - margins.right();
}

// Every shown label, line edit and check or radio box under `root` whose text
// is wider than the room it has, described.
QStringList clippedTexts(QWidget* root)
{
    QStringList clipped;
    auto name = [](QWidget* w) {
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    };
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(root) || label->text().isEmpty() || label->wordWrap()
            || label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))
            continue;
        const int room = label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
        const int need = widestLine(label->fontMetrics(), label->text());
        if (need > room)
            clipped << QStringLiteral("label \"%1\" needs %2 px, has %3").arg(label->text()).arg(need).arg(room);
    }
    for (QLineEdit* edit : root->findChildren<QLineEdit*>()) {
        // A spin box's or combo box's own edit is sized by its box.
        if (!edit->isVisibleTo(root) || qobject_cast<QComboBox*>(edit->parentWidget()))
            continue;
        const QString text = edit->text().isEmpty() ? edit->placeholderText() : edit->displayText();
        const int need = edit->fontMetrics().horizontalAdvance(text);
        const int room = textRoom(edit);
        if (need > room)
            clipped << QStringLiteral("field %1 \"%2\" needs %3 px, has %4").arg(name(edit), text).arg(need).arg(room);
    }
    for (QAbstractButton* box : root->findChildren<QAbstractButton*>()) {
        if (!qobject_cast<QCheckBox*>(box) && !qobject_cast<QRadioButton*>(box))
            continue;
        if (!box->isVisibleTo(root) || box->text().isEmpty())
            continue;
        if (box->width() < box->sizeHint().width())
            clipped << QStringLiteral("box \"%1\" is %2 px wide, needs %3")
                           .arg(box->text())
                           .arg(box->width())
                           .arg(box->sizeHint().width());
    }
    return clipped;
}

// The widest value each kind of field of these forms shows.
void fillWithWidestValues(QWidget* root)
{
    for (QLineEdit* edit : root->findChildren<QLineEdit*>()) {
        if (!qobject_cast<QComboBox*>(edit->parentWidget()) && edit->validator() == nullptr && !edit->isReadOnly()
            && edit->objectName() != QLatin1String("fontFilterLineEdit"))
            edit->setText(QLatin1String(BoardEntry::widestNumber));
    }
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QTest::qWait(10);
    }
}

const QSize screens[] = {{1366, 768}, {1920, 1080}};

QString sizeName(QSize size)
{
    return QStringLiteral("%1 x %2 at ratio %3").arg(size.width()).arg(size.height()).arg(qApp->devicePixelRatio());
}

} // namespace

class FormFit : public MainFormTest {};

TEST_F(FormFit, TheNewBoardFormShowsEveryTextWhole)
{
    NewDialog dialog(nullptr);
    fillWithWidestValues(&dialog);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (int unit = 0; unit < 2; ++unit) {
        dialog.form().scaleBox->setCurrentIndex(unit);
        for (int tab = 0; tab < dialog.form().tabWidget->count(); ++tab) {
            dialog.form().tabWidget->setCurrentIndex(tab);
            settle();
            const QStringList clipped = clippedTexts(&dialog);
            EXPECT_TRUE(clipped.isEmpty()) << "tab " << tab << ": " << qPrintable(clipped.join(QStringLiteral("; ")));
        }
    }
    // Every length carries its unit.
    ASSERT_FALSE(dialog.form().unitLabels.isEmpty());
    for (QLabel* unit : dialog.form().unitLabels)
        EXPECT_EQ(unit->text(), dialog.form().scaleBox->currentText());
}

TEST_F(FormFit, TheSetupPageShowsEveryTextWholeAtBothScreenSizes)
{
    for (const QSize screen : screens) {
        MainForm& form = build();
        form.setFixedSize(screen);
        RibbonPage* page = form.ribbonBar()->page(0);
        page->setEnabled(true);
        form.ribbonBar()->setCurrentPageIndex(0);
        fillWithWidestValues(page);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        settle();
        const QStringList clipped = clippedTexts(page);
        EXPECT_TRUE(clipped.isEmpty()) << qPrintable(sizeName(screen)) << ": "
                                       << qPrintable(clipped.join(QStringLiteral("; ")));
        m_form.reset();
    }
}

TEST_F(FormFit, TheTextDialogShowsEveryTextWholeAndStaysStillAcrossRoutModes)
{
    TextDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.ui.ptSizeSpinBox->setValue(dialog.ui.ptSizeSpinBox->maximum());
    settle();
    QList<QRect> places;
    for (int mode = 0; mode < dialog.ui.routModeComboBox->count(); ++mode) {
        dialog.ui.routModeComboBox->setCurrentIndex(mode);
        settle();
        const QStringList clipped = clippedTexts(&dialog);
        EXPECT_TRUE(clipped.isEmpty()) << "mode " << mode << ": " << qPrintable(clipped.join(QStringLiteral("; ")));
        places.append(dialog.ui.ptSizeGroupBox->geometry());
        places.append(dialog.ui.RoutModeGroupBox->geometry());
    }
    for (qsizetype i = 2; i < places.size(); ++i)
        EXPECT_EQ(places.at(i), places.at(i % 2)) << "the layout moved at mode " << i / 2;
    // The size shows its unit.
    EXPECT_TRUE(dialog.ui.ptSizeSpinBox->text().endsWith(QLatin1String(" pt")))
        << qPrintable(dialog.ui.ptSizeSpinBox->text());
}
