/*
 * Checks that a ScriptedPrompts stands in for Prompts::instance() while it lives, gives its queued
 * answers first in, first out, and falls back to fixed defaults once the queue is empty. Both
 * tests ask through Prompts::instance(), so the installation done by the script's constructor is
 * exercised too.
 */
#include "ScriptedPrompts.h"

#include <QDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

TEST(Prompts, ScriptedAnswersInOrderAndRestoresTheBuiltInOnes)
{
    // Taken before the script exists, so that comparing addresses after the inner scope shows what
    // the script's destructor put back.
    Prompts* builtIn = &Prompts::instance();
    {
        ScriptedPrompts script;
        EXPECT_EQ(&Prompts::instance(), &script);
        script.answer(2);
        script.answer(QStringLiteral("/tmp/a.hbp"));
        EXPECT_EQ(Prompts::instance().box(Prompts::Kind::Question, nullptr, "T", "Sure?",
                                          {"Yes", "No", "Cancel"}),
                  2);
        EXPECT_EQ(Prompts::instance().saveFileName(nullptr, "Save", "/tmp", "*"),
                  QStringLiteral("/tmp/a.hbp"));
        // Nothing queued: the default button, a cancelled file dialog.
        EXPECT_EQ(Prompts::instance().box(Prompts::Kind::Warning, nullptr, "T", "x",
                                          {"A", "B"}, 1),
                  1);
        EXPECT_TRUE(Prompts::instance().openFileName(nullptr, "Open", "", "").isEmpty());
        QString value = QStringLiteral("start");
        EXPECT_FALSE(Prompts::instance().text(nullptr, "Name", "Name:", value));
        EXPECT_EQ(value, QStringLiteral("start"));
        // Calls are recorded whether or not an answer was queued: two answered, three on defaults.
        ASSERT_EQ(script.asked.size(), 5);
        EXPECT_EQ(script.asked[0].text, QStringLiteral("Sure?"));
        EXPECT_EQ(script.asked[0].buttons, (QStringList{"Yes", "No", "Cancel"}));
    }
    EXPECT_EQ(&Prompts::instance(), builtIn);
}

TEST(Prompts, ScriptedDialogIsFilledBeforeItIsAnswered)
{
    ScriptedPrompts script;
    QDialog dialog;
    auto* edit = new QLineEdit(&dialog);
    script.answer(int(QDialog::Accepted), [](QDialog* d) {
        d->findChild<QLineEdit*>()->setText(QStringLiteral("filled"));
    });
    EXPECT_EQ(Prompts::instance().dialog(&dialog, QStringLiteral("NameDialog")),
              int(QDialog::Accepted));
    EXPECT_EQ(edit->text(), QStringLiteral("filled"));
    // The single queued answer is used up, so the same dialog is now rejected.
    EXPECT_EQ(Prompts::instance().dialog(&dialog, QStringLiteral("NameDialog")),
              int(QDialog::Rejected));
}
