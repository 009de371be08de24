// Answers the board view's value popup as a user would: waits for the popup to
// show, notes the text it offers, types the answer and presses Return (or
// Escape for a null answer). Also a directory of named variables backed by
// the constraint system's globals, so that names typed into the popup resolve.
#pragma once

#include "views/dialogs/EntryDialog.h"

#include "constraints/ConsValue.h"
#include "views/ConstraintDirectory.h"
#include "widgets/FractionEdit.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>

class EntryScript {
public:
    // Queues one answer for the next popup.
    void answer(const QString& text)
    {
        answers.append(text);
        if (answers.size() == 1)
            arm();
    }
    void cancelNext() { answer(QString()); }

    // What each popup offered, in order.
    QStringList shown;

private:
    void arm()
    {
        QTimer::singleShot(0, [this] { poll(); });
    }
    void poll()
    {
        EntryDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<EntryDialog*>(w); d && d->isVisible())
                dialog = d;
        if (!dialog) {
            QTimer::singleShot(5, [this] { poll(); });
            return;
        }
        const QString text = answers.takeFirst();
        shown.append(dialog->entryBox->text());
        if (text.isNull()) {
            dialog->reject();
        } else {
            dialog->entryBox->setText(text);
            QTest::keyClick(dialog->entryBox, Qt::Key_Return);
        }
        if (!answers.isEmpty())
            arm();
    }
    QStringList answers;
};

class GlobalVariables : public ConstraintDirectory {
public:
    GlobalVariables() { setInstance(this); }
    ~GlobalVariables() override { setInstance(nullptr); }
};
