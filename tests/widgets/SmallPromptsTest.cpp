/*
 * Runs four small modal dialogs and checks both what exec() returns and what the dialog's own
 * result field holds. The answer() helper starts each dialog and plays the user's part from inside
 * its event loop, by clicks, key presses or closing the window. The codes differ from dialog to
 * dialog, so a caller can't carry the meaning of 0, 1 or 2 from one to the next. A new dialog is
 * built for each answer, so no result is left over from the one before.
 */
#include "widgets/ConfirmDialog.h"
#include "widgets/GetNameDialog.h"
#include "widgets/PromptToSaveDlg.h"
#include "widgets/ReplaceDialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the dialog modally and answers it from a timer once it is up.
int answer(QDialog& dialog, std::function<void()> act)
{
    // exec() blocks, so the action has to be queued before it. A zero timer fires once exec() runs
    // its event loop, and with the dialog as context object it is dropped if the dialog is
    // destroyed first.
    QTimer::singleShot(0, &dialog, [&dialog, act] {
        if (!QTest::qWaitForWindowExposed(&dialog))
            dialog.reject();
        act();
    });
    return dialog.exec();
}

} // namespace

TEST(PromptToSaveDlg, AnswersAndTheirCodes)
{
    const QString message = QStringLiteral("Your board has changed.  Do you want to save these changes?");
    {
        PromptToSaveDlg dlg(message, QStringLiteral("Save Changes"));
        EXPECT_EQ(dlg.windowTitle(), "Save Changes");
        EXPECT_EQ(dlg.save_label->text(), "<p align=\"center\">" + message + "</p>");
        // Return presses the default button, Save.
        EXPECT_EQ(answer(dlg, [&] { QTest::keyClick(&dlg, Qt::Key_Return); }), 1);
    }
    {
        PromptToSaveDlg dlg(message, QStringLiteral("Save Changes"));
        // No gives 2, which is neither QDialog::Accepted nor Rejected. A caller that treats the
        // code as a bool would take No for Save.
        EXPECT_EQ(answer(dlg, [&] { dlg.buttonNo->click(); }), 2);
    }
    {
        PromptToSaveDlg dlg(message, QStringLiteral("Save Changes"));
        EXPECT_EQ(answer(dlg, [&] { dlg.buttonCancel->click(); }), 0);
    }
    {
        PromptToSaveDlg dlg(message, QStringLiteral("Save Changes"));
        // Escape gives the same 0 as the Cancel button, so closing by keyboard never counts as No.
        EXPECT_EQ(answer(dlg, [&] { QTest::keyClick(&dlg, Qt::Key_Escape); }), 0);
    }
}

TEST(GetNameDialog, TypedNameIsReadAfterOk)
{
    GetNameDialog dlg(QStringLiteral("Category Name"), true);
    EXPECT_EQ(dlg.windowTitle(), "Category Name");
    EXPECT_EQ(dlg.parentWidget(), nullptr);
    EXPECT_EQ(dlg.size(), QSize(250, 120));
    const int r = answer(dlg, [&] {
        // The keys go to whichever widget has the focus, not to name_textbox by name. The text
        // arrives there only if the dialog focuses that field itself.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Walnut"));
        dlg.buttonOk->click();
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(dlg.name_textbox->text(), "Walnut") << "the name field has the focus from the start";

    GetNameDialog empty(QStringLiteral("Category Name"), true);
    // Return on an untouched field still accepts, so a caller must be ready for an empty name
    // together with code 1.
    EXPECT_EQ(answer(empty, [&] { QTest::keyClick(&empty, Qt::Key_Return); }), 1);
    EXPECT_EQ(empty.name_textbox->text(), "");

    GetNameDialog cancelled(QStringLiteral("Category Name"), true);
    EXPECT_EQ(answer(cancelled, [&] { cancelled.buttonCancel->click(); }), 0);
}

TEST(ConfirmDialog, OnlyTheOkButtonWhenTheOthersHaveNoText)
{
    // A null text for the second and third button hides them. The test asks isHidden() because
    // isVisible() is false for every child until the dialog is shown.
    ConfirmDialog dlg(QStringLiteral("Delete it?"), QStringLiteral("Delete"), QString(), QString());
    EXPECT_EQ(dlg.m_text->text(), "Delete it?");
    EXPECT_EQ(dlg.m_ok->text(), "Delete");
    EXPECT_TRUE(dlg.m_discard->isHidden());
    EXPECT_TRUE(dlg.m_cancel->isHidden());
    // Equal minimum and maximum sizes mean the user can't resize the dialog.
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
    EXPECT_EQ(answer(dlg, [&] { dlg.m_ok->click(); }), 1);
    EXPECT_EQ(dlg.m_result, ConfirmDialog::Ok);
}

TEST(ConfirmDialog, ResultCodes)
{
    // Each row gives the button, the exec() code and the expected m_result. Cancel and Escape both
    // return 0 and differ only in m_result, 3 against -1, while Discard returns 1 just as Ok does.
    const struct {
        const char* button;
        int exec;
        int result;
    } cases[] = {{"m_discard", 1, 2}, {"m_cancel", 0, 3}, {"escape", 0, -1}};
    for (const auto& c : cases) {
        ConfirmDialog dlg(QStringLiteral("Leave?"), QStringLiteral("Save"), QStringLiteral("Discard"),
                          QStringLiteral("Cancel"));
        const int r = answer(dlg, [&] {
            // Escape is a key and not a child widget. The other names are looked up as object
            // names, so the buttons must keep theirs.
            if (QByteArray(c.button) == "escape")
                QTest::keyClick(&dlg, Qt::Key_Escape);
            else
                dlg.findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
        });
        EXPECT_EQ(r, c.exec) << c.button;
        EXPECT_EQ(dlg.m_result, c.result) << c.button;
    }
}

TEST(ReplaceDialog, EveryButtonAcceptsAndTheResultTells)
{
    QPixmap oldPic(64, 64), newPic(32, 32);
    oldPic.fill(Qt::red);
    newPic.fill(Qt::blue);
    {
        // The name holds characters that are markup in a rich-text label. They must arrive
        // escaped, <Leaf> as &lt;Leaf&gt;, or the label would read them as a tag.
        ReplaceDialog dlg(QStringLiteral("Oak <Leaf> & Acorn"), QStringLiteral("Trees"), false, oldPic,
                          newPic);
        EXPECT_TRUE(dlg.replaceAllBtn->isHidden());
        EXPECT_EQ(dlg.messageLabel->text(),
                  "<p>There is already an item named <b>Oak &lt;Leaf&gt; &amp; Acorn</b> in category "
                  "<b>Trees</b>.</p>Would you like to replace the old item with the new item?");
        EXPECT_EQ(dlg.oldPixmap->pixmap().size(), QSize(64, 64));
        // Even Cancel accepts the dialog, so 1 says only that a button was pressed and m_result
        // has to be read to learn which.
        EXPECT_EQ(answer(dlg, [&] { dlg.cancelBtn->click(); }), 1);
        EXPECT_EQ(dlg.m_result, ReplaceDialog::Cancel);
    }
    {
        ReplaceDialog dlg(QStringLiteral("Oak"), QStringLiteral("Trees"), true, oldPic, newPic);
        EXPECT_FALSE(dlg.replaceAllBtn->isHidden());
        EXPECT_EQ(answer(dlg, [&] { dlg.replaceAllBtn->click(); }), 1);
        EXPECT_EQ(dlg.m_result, ReplaceDialog::ReplaceAll);
    }
    {
        ReplaceDialog dlg(QStringLiteral("Oak"), QStringLiteral("Trees"), true, oldPic, newPic);
        // Closing the window is the one path here that returns 0, and it has its own result,
        // distinct from Cancel.
        EXPECT_EQ(answer(dlg, [&] { dlg.close(); }), 0);
        EXPECT_EQ(dlg.m_result, ReplaceDialog::Closed);
    }
}
