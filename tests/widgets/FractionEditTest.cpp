/*
 * Tests the number field in two layers: the validator, which judges text as it is typed, and the
 * edit, which turns text into a value or a constraint variable. The variable tests install an
 * in-memory store as the global ConstraintVariables instance, and the edit looks names up there.
 * Asking for an unknown name with a default value opens a modal question, so a test has to
 * schedule the answer before it makes that call.
 */
#include "widgets/FractionEdit.h"
#include "widgets/ConstraintVariables.h"
#include "widgets/FractionValidator.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>

// The constraint solver's variables as the length fields see them.
class ConsValue {
public:
    QString name;
    double value = 0;
};

namespace {

// Owns its variables through unique_ptr, so a ConsValue pointer handed out stays valid while the
// map grows and until the store is destroyed.
class FakeVariables : public ConstraintVariables {
public:
    ConsValue* global(const QString& name) override
    {
        auto it = vars.find(name);
        return it == vars.end() ? nullptr : it->second.get();
    }
    // Finds or creates. An existing variable keeps its value and the passed one is ignored; an
    // empty name gives null. Only a real creation raises the counter, which lets tests tell a
    // lookup from an insertion.
    ConsValue* global(const QString& name, Dim value, bool) override
    {
        if (name.isEmpty())
            return nullptr;
        if (ConsValue* v = global(name))
            return v;
        auto v = std::make_unique<ConsValue>();
        v->name = name;
        v->value = value;
        ++created;
        return (vars[name] = std::move(v)).get();
    }
    QString name(const ConsValue* v) const override { return v->name; }
    Dim value(const ConsValue* v) const override { return v->value; }

    std::map<QString, std::unique_ptr<ConsValue>> vars;
    int created = 0;
};

class FractionEditVariables : public ::testing::Test {
protected:
    void SetUp() override { ConstraintVariables::setInstance(&vars); }
    // The instance is cleared here because vars dies with the fixture right afterwards and the
    // global pointer would dangle.
    void TearDown() override { ConstraintVariables::setInstance(nullptr); }
    FakeVariables vars;
};

QValidator::State check(const FractionValidator& v, const char* text)
{
    // validate() takes its text by non-const reference and so needs a variable. Latin-1 turns the
    // byte \xe9 into one accented letter.
    QString s = QString::fromLatin1(text);
    int pos = 0;
    return v.validate(s, pos);
}

// Answers the next question box with the button of that text.
void answerQuestion(const QString& button)
{
    // Must be called before the code that opens the box: that code blocks in the box's own event
    // loop, and the timer fires inside it. The text is captured by value because the lambda runs
    // after this function has returned.
    QTimer::singleShot(0, [button] {
        if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 2000))
            return;
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        for (QAbstractButton* b : box->buttons()) {
            // Button texts may carry a mnemonic mark, so "&Yes" has to match "Yes".
            if (b->text().remove(QLatin1Char('&')) == button) {
                b->click();
                return;
            }
        }
        // With no such button the box is still closed; otherwise its event loop would hold the
        // test forever.
        box->reject();
    });
}

} // namespace

TEST(FractionValidator, AcceptedForms)
{
    FractionValidator v;
    FractionEdit edit;
    // Intermediate means more typing can complete the text, as "3/" can become "3/4"; Invalid
    // means the key is refused. Acceptable does not promise a full number: "-" and "/4" pass and
    // count as 0. A leading minus covers the whole mixed number, so "-1 1/2" is -(1 + 0.5) = -1.5
    // and not -0.5.
    const struct {
        const char* text;
        QValidator::State state;
        float value;
    } cases[] = {
        {"", QValidator::Acceptable, 0},
        {"12", QValidator::Acceptable, 12},
        {"1000", QValidator::Invalid, 0},
        {"05", QValidator::Invalid, 0},
        {"00", QValidator::Invalid, 0},
        {"3/4", QValidator::Acceptable, 0.75f},
        {"3/", QValidator::Intermediate, 0},
        {"1 3/4", QValidator::Acceptable, 1.75f},
        {"1 3", QValidator::Intermediate, 0},
        {"1 ", QValidator::Acceptable, 1},
        {"1 3/0", QValidator::Invalid, 0},
        {"1 03/4", QValidator::Invalid, 0},
        {"/4", QValidator::Acceptable, 0},
        {"0/4", QValidator::Invalid, 0},
        {"1.375", QValidator::Acceptable, 1.375f},
        {"0.5", QValidator::Acceptable, 0.5f},
        {".5", QValidator::Acceptable, 0.5f},
        {"1.2345", QValidator::Invalid, 0},
        {"1.", QValidator::Acceptable, 1},
        {"-1 1/2", QValidator::Acceptable, -1.5f}, // the default minimum is -999
        {"-", QValidator::Acceptable, 0},
        {"1/3/4", QValidator::Invalid, 0},
        {"1-3/4", QValidator::Invalid, 0},
        {"1.3/4", QValidator::Invalid, 0},
        {"width_2", QValidator::Invalid, 0},
        {"1\xe9", QValidator::Invalid, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(check(v, c.text), c.state) << c.text;
        if (c.state == QValidator::Acceptable) {
            edit.setText(QString::fromLatin1(c.text));
            EXPECT_FLOAT_EQ(float(edit.value()), c.value) << c.text;
        }
    }
}

TEST(FractionValidator, NegativeOnlyWithANegativeMinimum)
{
    FractionValidator v;
    v.setMinLimit(0);
    EXPECT_EQ(check(v, "-1 1/2"), QValidator::Invalid);
    EXPECT_EQ(check(v, "-"), QValidator::Invalid);
    // -1.5 lies below -0.5 and still passes, so code that needs the lower bound kept has to
    // compare the value itself.
    v.setMinLimit(-0.5);
    EXPECT_EQ(check(v, "-1 1/2"), QValidator::Acceptable) << "the minimum only admits the sign";
}

TEST(FractionValidator, MaximumTruncatesAfterAHair)
{
    FractionValidator v;
    // A tiny amount is added to the maximum before its fraction is dropped: 11.9995 becomes 12,
    // whereas 11.5 becomes 11 and refuses 12.
    v.setMaxLimit(11.9995);
    EXPECT_EQ(check(v, "12"), QValidator::Acceptable);
    EXPECT_EQ(check(v, "13"), QValidator::Invalid);
    v.setMaxLimit(11.5);
    EXPECT_EQ(check(v, "11"), QValidator::Acceptable);
    EXPECT_EQ(check(v, "12"), QValidator::Invalid);
    // A maximum beyond the range of a 32-bit int must still let large numbers in.
    v.setMaxLimit(1e12);
    EXPECT_EQ(check(v, "123456"), QValidator::Acceptable);
}

TEST(FractionValidator, IntegerOnly)
{
    FractionValidator v;
    v.setIntOnly(true);
    EXPECT_EQ(check(v, "12"), QValidator::Acceptable);
    EXPECT_EQ(check(v, "3/4"), QValidator::Invalid);
    EXPECT_EQ(check(v, "1.5"), QValidator::Invalid);
    EXPECT_EQ(check(v, "-3"), QValidator::Acceptable);
}

TEST(FractionValidator, VariableNames)
{
    FractionValidator v;
    v.setAllowVars(true);
    for (const char* name : {"a", "width_2", "Depth", "x9"})
        EXPECT_EQ(check(v, name), QValidator::Acceptable) << name;
    // A name starts with a letter and goes on with letters, digits or underscores. Intermediate
    // would do as well as Invalid here, hence the NE.
    for (const char* name : {"_a", "2b", "a-b", "a b"})
        EXPECT_NE(check(v, name), QValidator::Acceptable) << name;
}

TEST(FractionValidator, TypingIntoTheEditRefusesBadKeys)
{
    FractionEdit edit;
    // Typed keys pass through the validator one at a time: the x is dropped, while "1 3" and "1
    // 3/" survive as intermediate steps.
    QTest::keyClicks(&edit, QStringLiteral("1 3x/4"));
    EXPECT_EQ(edit.text(), "1 3/4");
    EXPECT_DOUBLE_EQ(edit.value(), 1.75);
    EXPECT_TRUE(edit.valid());
    // setText() bypasses the validator, so the edit can hold unfinished text and valid() has to
    // report it.
    edit.setText(QStringLiteral("3/"));
    EXPECT_FALSE(edit.valid());
    EXPECT_DOUBLE_EQ(edit.value(), 0.0) << "parsed as far as the machine takes it";
}

TEST(FractionEdit, SetValueFormats)
{
    FractionEdit edit;
    edit.setValue(2.6, 0);
    EXPECT_EQ(edit.text(), "3");
    edit.setValue(1.23456, 3);
    EXPECT_EQ(edit.text(), "1.235");
    // Integer-only overrides the number of decimals the caller asks for, so 1.23456 with 3
    // decimals shows as "1".
    edit.fractionValidator()->setIntOnly(true);
    edit.setValue(1.23456, 3);
    EXPECT_EQ(edit.text(), "1");
}

TEST_F(FractionEditVariables, ExistingVariableGivesItsValue)
{
    vars.global(QStringLiteral("width"), 7.25, false);
    FractionEdit edit;
    edit.setText(QStringLiteral("width"));
    EXPECT_EQ(edit.var(), nullptr) << "variables are off by default";
    EXPECT_FALSE(edit.valid());
    edit.fractionValidator()->setAllowVars(true);
    ASSERT_NE(edit.var(), nullptr);
    EXPECT_TRUE(edit.valid());
    EXPECT_DOUBLE_EQ(edit.value(), 7.25);
    edit.setText(QStringLiteral("Width"));
    // Without a default value an unknown name just gives null; no answer is scheduled here, so a
    // question box would block the test.
    EXPECT_EQ(edit.var(), nullptr) << "names are case-sensitive";
    EXPECT_DOUBLE_EQ(edit.value(), 0.0) << "no variable of that name: 0";
}

TEST_F(FractionEditVariables, SetValueShowsTheVariableName)
{
    ConsValue* w = vars.global(QStringLiteral("width"), 7.25, false);
    FractionEdit edit;
    edit.setValue(w, 7.25, 2);
    EXPECT_EQ(edit.text(), "7.25") << "without variables the number is shown";
    edit.fractionValidator()->setAllowVars(true);
    edit.setValue(w, 7.25, 2);
    EXPECT_EQ(edit.text(), "width");
    // Without a variable the number is shown, even where names are allowed.
    edit.setValue(nullptr, 1.5, 1);
    EXPECT_EQ(edit.text(), "1.5");
}

TEST_F(FractionEditVariables, UnknownNameIsCreatedOnlyOnYes)
{
    FractionEdit edit;
    edit.fractionValidator()->setAllowVars(true);
    edit.setText(QStringLiteral("depth"));

    answerQuestion(QStringLiteral("No"));
    // The 0.5 is the value a new variable would start with. After No nothing is stored, and the
    // text stays for the second attempt.
    EXPECT_EQ(edit.var(0.5), nullptr);
    EXPECT_EQ(vars.created, 0);

    answerQuestion(QStringLiteral("Yes"));
    ConsValue* made = edit.var(0.5);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, "depth");
    EXPECT_DOUBLE_EQ(made->value, 0.5);
    EXPECT_EQ(vars.created, 1);

    // Known now: no question, the same variable.
    EXPECT_EQ(edit.var(9.0), made);
    // The 9.0 passed above was only a default for creation, so the known variable keeps its 0.5.
    EXPECT_DOUBLE_EQ(edit.value(), 0.5);
}

TEST_F(FractionEditVariables, NumbersAreNeverOfferedAsVariables)
{
    FractionEdit edit;
    edit.fractionValidator()->setAllowVars(true);
    edit.setText(QStringLiteral("1 3/4"));
    // No answer is scheduled, so a question about creating a variable named "1 3/4" would stall
    // here.
    EXPECT_EQ(edit.var(2.0), nullptr);
    EXPECT_EQ(vars.created, 0);
}
