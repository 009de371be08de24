/*
 * Checks the validators that TYKValidatorHelper puts on line edits, through typed keys and by
 * direct calls. A helper call installs, keeps, replaces or removes a validator; validate() then
 * judges the text, while fixup() corrects it where it can and colours the edit, yellow for numbers
 * and red for patterns. The colour outlives the correction: it goes when a later entry is
 * acceptable or when the kind of check changes.
 */
#include "widgets/TYKValidatorHelper.h"
#include "widgets/TYKDoubleValidator.h"
#include "widgets/TYKIntValidator.h"
#include "widgets/TYKStringValidator.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Compared with the whole style sheet, so the text must match character for character, spaces
// included.
const QString Yellow = QStringLiteral("QLineEdit { background: solid yellow; border: none; margin: 2px; }");
const QString Red = QStringLiteral("QLineEdit { background: solid red; border: none; margin: 2px; }");

// The way a user ends an entry: the line edit asks for a correction when the
// text is not acceptable.
void pressReturn(QLineEdit& edit, const QString& text)
{
    edit.setText(text);
    QTest::keyClick(&edit, Qt::Key_Return);
}

// The edit must already have a validator. The call goes straight to validate(), which can also
// clear a colour left by a correction, so asking for a verdict may change the edit.
QValidator::State verdict(const QLineEdit& edit, QString text)
{
    int pos = 0;
    return edit.validator()->validate(text, pos);
}

} // namespace

// Return makes the line edit call fixup() because the typed text is not acceptable. The corrected
// text is then validated in turn, and the colour has to survive that check.
TEST(Validators, IntCorrectionClampsAndStaysYellowUntilTheNextEntry)
{
    const struct {
        const char* typed;
        const char* corrected;
    } cases[] = {{"25", "10"}, {"0", "1"}, {"-4", "1"}};
    for (const auto& c : cases) {
        QLineEdit edit;
        TYKValidatorHelper::_setIntRange(&edit, 1, 10, false);
        pressReturn(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.corrected)) << c.typed;
        EXPECT_EQ(edit.styleSheet(), Yellow) << c.typed;
        // The user's next acceptable keystroke clears the colour.
        QTest::keyClick(&edit, Qt::Key_Backspace);
        // Needed for the entries corrected to 1, where Backspace leaves an empty text and only the
        // 3 is acceptable again. From 10, Backspace already leaves an acceptable 1.
        QTest::keyClick(&edit, Qt::Key_3);
        EXPECT_EQ(edit.styleSheet(), QString()) << c.typed;
    }
}

TEST(Validators, IntCorrectionOfAnInRangeValueStillMarksIt)
{
    QLineEdit edit;
    TYKValidatorHelper::_setIntRange(&edit, 1, 10, false);
    QString text = QStringLiteral("7");
    // Called directly, since Return would not ask for a correction of an acceptable 7. The edit is
    // marked even though the text does not change.
    edit.validator()->fixup(text);
    EXPECT_EQ(text, "7");
    EXPECT_EQ(edit.styleSheet(), Yellow);
}

TEST(Validators, EmptyIntEntry)
{
    QLineEdit edit;
    TYKValidatorHelper::_setIntRange(&edit, 0, 10, false);
    pressReturn(edit, QString());
    EXPECT_EQ(edit.text(), "") << "0 lies inside the range, so the text stays empty";
    EXPECT_EQ(edit.styleSheet(), Yellow);

    QLineEdit allowed;
    // With the last argument true, an empty text is a valid entry and needs no correction.
    TYKValidatorHelper::_setIntRange(&allowed, 0, 10, true);
    EXPECT_EQ(verdict(allowed, QString()), QValidator::Acceptable);
}

// The bounds have a slack of 0.0001: 5.00009 is 0.00009 over and passes, 5.0002 is 0.0002 over and
// fails. The 3 decimals of the range do not limit the digits typed.
TEST(Validators, DoubleNearnessToTheBounds)
{
    QLineEdit edit;
    TYKValidatorHelper::_setDblRange(&edit, 0, 5, 3, false);
    const struct {
        const char* text;
        QValidator::State state;
    } cases[] = {
        {"5.00009", QValidator::Acceptable}, // within 0.0001 of the upper bound
        {"5.0002", QValidator::Invalid},     {"-0.00005", QValidator::Acceptable},
        {"2.5", QValidator::Acceptable},     {"", QValidator::Intermediate},
        {"x", QValidator::Invalid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(verdict(edit, QString::fromLatin1(c.text)), c.state) << c.text;
}

TEST(Validators, DoubleEmptyEntry)
{
    QLineEdit edit;
    TYKValidatorHelper::_setDblRange(&edit, 2, 5, 3, false);
    pressReturn(edit, QString());
    // An empty entry becomes the lower bound 2, written with the 3 decimals of the range.
    EXPECT_EQ(edit.text(), "2.000");
    EXPECT_EQ(edit.styleSheet(), Yellow);

    QLineEdit allowed;
    TYKValidatorHelper::_setDblRange(&allowed, 2, 5, 3, true);
    EXPECT_EQ(verdict(allowed, QString()), QValidator::Acceptable);

    QLineEdit wide;
    TYKValidatorHelper::_setDblRange(&wide, 0, 10, 2, false);
    EXPECT_NE(verdict(wide, QString()), QValidator::Acceptable);
    EXPECT_NE(verdict(wide, QStringLiteral("a")), QValidator::Acceptable);
}

TEST(Validators, DoubleCorrectionAboveTheRange)
{
    QLineEdit edit;
    TYKValidatorHelper::_setDblRange(&edit, 0.5, 2.25, 2, false);
    pressReturn(edit, QStringLiteral("9"));
    EXPECT_EQ(edit.text(), "2.25");
    EXPECT_EQ(edit.styleSheet(), Yellow);
}

TEST(Validators, RangeTooltips)
{
    QLineEdit edit;
    TYKValidatorHelper::_setIntRange(&edit, -3, 12, false);
    EXPECT_EQ(edit.toolTip(), "Range is -3 to 12");
    TYKValidatorHelper::_setDblRange(&edit, 0, 180, 1, false);
    EXPECT_EQ(edit.toolTip(), "Range is 0.0 to 180.0");
    TYKValidatorHelper::_setDblRange(&edit, 0.125, 4, 3.9, false); // decimals truncate to 3
    EXPECT_EQ(edit.toolTip(), "Range is 0.125 to 4.000");
}

TEST(Validators, ZeroRangeRemovesTheCheckAndANewRangeMakesAFreshOne)
{
    QLineEdit edit;
    TYKValidatorHelper::_setIntRange(&edit, 1, 5, false);
    // A QPointer turns null when its object is destroyed, so it can tell a deleted validator from
    // one that was merely detached.
    QPointer<const QValidator> first = edit.validator();
    TYKValidatorHelper::_setIntRange(&edit, 0, 0, false);
    EXPECT_EQ(edit.validator(), nullptr);
    EXPECT_TRUE(first.isNull()) << "removing a validator destroys it";
    EXPECT_EQ(edit.toolTip(), "");
    TYKValidatorHelper::_setIntRange(&edit, 1, 5, false);
    ASSERT_NE(edit.validator(), nullptr);
    EXPECT_EQ(verdict(edit, QStringLiteral("5")), QValidator::Acceptable);
}

TEST(Validators, ChangingTheKindReplacesTheCheckAndClearsTheColour)
{
    QLineEdit edit;
    TYKValidatorHelper::_setIntRange(&edit, 1, 10, false);
    pressReturn(edit, QStringLiteral("50"));
    ASSERT_EQ(edit.styleSheet(), Yellow);
    TYKValidatorHelper::_setDblRange(&edit, 0, 1, 2, false);
    EXPECT_NE(qobject_cast<const TYKDoubleValidator*>(edit.validator()), nullptr);
    EXPECT_EQ(edit.styleSheet(), "");
    // The same kind stays, with the empty-allowed flag it was made with.
    const QValidator* same = edit.validator();
    TYKValidatorHelper::_setDblRange(&edit, 0, 3, 2, true);
    EXPECT_EQ(edit.validator(), same);
    EXPECT_FALSE(qobject_cast<const TYKDoubleValidator*>(same)->emptyAllowed());
}

TEST(Validators, RegexOnlyOnAnEditWithoutACheck)
{
    QLineEdit edit;
    TYKValidatorHelper::_setIntRange(&edit, 1, 5, false);
    const QValidator* before = edit.validator();
    // Has no effect, because the edit already carries a range check.
    TYKValidatorHelper::_setRegex(&edit, QRegularExpression(QStringLiteral("^[a-z]+$")));
    EXPECT_EQ(edit.validator(), before);

    QLineEdit text;
    TYKValidatorHelper::_setRegex(&text, QRegularExpression(QStringLiteral("^[a-z]+$")));
    ASSERT_NE(qobject_cast<const TYKStringValidator*>(text.validator()), nullptr);
    QString bad = QStringLiteral("AB");
    text.validator()->fixup(bad);
    EXPECT_EQ(bad, "AB") << "a pattern correction changes no text";
    EXPECT_EQ(text.styleSheet(), Red);
    EXPECT_EQ(verdict(text, QStringLiteral("ab")), QValidator::Acceptable);
    EXPECT_EQ(text.styleSheet(), "");

    // An unclosed group is not a valid pattern, and it takes the existing pattern check away
    // instead of leaving it in force.
    TYKValidatorHelper::_setRegex(&text, QRegularExpression(QStringLiteral("(")));
    EXPECT_EQ(text.validator(), nullptr);
}

TEST(Validators, SettingValuesFromCode)
{
    QLineEdit edit;
    TYKValidatorHelper::_setIntRange(&edit, 1, 10, false);
    // Values set from code are corrected in the same way: 50 is clamped to 10 and marked, then 5
    // fits and clears the mark.
    TYKValidatorHelper::_setValidInt(&edit, 50);
    EXPECT_EQ(edit.text(), "10");
    EXPECT_EQ(edit.styleSheet(), Yellow);
    TYKValidatorHelper::_setValidInt(&edit, 5);
    EXPECT_EQ(edit.text(), "5");
    EXPECT_EQ(edit.styleSheet(), "") << "no correction was pending any more";

    QLineEdit dbl;
    TYKValidatorHelper::_setDblRange(&dbl, 0, 2, 3, false);
    // The value is rounded to three places, not cut: 1.23456 becomes 1.235. Below, -7 is raised to
    // the lower bound 0.
    TYKValidatorHelper::_setValidDbl(&dbl, 1.23456);
    EXPECT_EQ(dbl.text(), "1.235");
    TYKValidatorHelper::_setValidDbl(&dbl, -7);
    EXPECT_EQ(dbl.text(), "0.000");
    EXPECT_EQ(dbl.styleSheet(), Yellow);

    TYKValidatorHelper::_setValidInt(nullptr, 3); // ignored
}

TEST(Validators, MarkedTextStaysDarkInTheDarkTheme)
{
    // The palette belongs to the whole application, so it is saved here and put back at the end;
    // otherwise later tests would run with the light text colour.
    const QPalette before = QApplication::palette();
    QPalette light = before;
    light.setColor(QPalette::Text, QColor(0xE6, 0xE6, 0xE6));
    QApplication::setPalette(light);
    QLineEdit edit;
    TYKValidatorHelper::_setIntRange(&edit, 1, 10, false);
    pressReturn(edit, QStringLiteral("25"));
    EXPECT_EQ(edit.palette().color(QPalette::Text).name(), "#1a1a1a");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    ASSERT_EQ(edit.styleSheet(), "");
    EXPECT_EQ(edit.palette().color(QPalette::Text).name(), "#e6e6e6") << "the theme's text colour again";
    QApplication::setPalette(before);
}
