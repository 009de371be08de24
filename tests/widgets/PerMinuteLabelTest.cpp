/*
 * Checks a label that follows a text field and shows its number times 60, with one decimal and a
 * metric or inch unit.
 */
#include "widgets/PerMinuteLabel.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

TEST(PerMinuteLabel, FollowsTheFieldWhileItReadsAsANumber)
{
    struct Case {
        bool metric;
        const char* text;
        const char* label;
    };
    // For example 0.004 x 60 = 0.24 is shown as 0.2. Text that is not a number empties the label.
    const Case cases[] = {
        {false, "1.5", "(90.0 in/min)"},
        {true, "1.5", "(90.0 cm/min)"},
        {false, "0.004", "(0.2 in/min)"},
        {false, "", ""},
        {false, "fast", ""},
        {true, "-1", "(-60.0 cm/min)"},
    };
    for (const Case& c : cases) {
        QLineEdit edit;
        std::unique_ptr<QLabel> label(makePerMinuteLabel(&edit, c.metric));
        EXPECT_FALSE(label->isEnabled());
        // Without a parent the label belongs to the caller, hence the unique_ptr.
        EXPECT_EQ(label->parent(), nullptr);
        edit.setText(QString::fromLatin1(c.text));
        EXPECT_EQ(label->text(), QString::fromLatin1(c.label)) << c.text;
    }
}

TEST(PerMinuteLabel, StartsFromTheFieldAndOutlivesIt)
{
    auto edit = std::make_unique<QLineEdit>("2");
    std::unique_ptr<QLabel> label(makePerMinuteLabel(edit.get(), false));
    EXPECT_EQ(label->text(), "(120.0 in/min)");
    // The label keeps its last text when the field is destroyed.
    edit.reset();
    EXPECT_EQ(label->text(), "(120.0 in/min)");
    std::unique_ptr<QLabel> lone(makePerMinuteLabel(nullptr, true));
    EXPECT_TRUE(lone->text().isEmpty());
}
