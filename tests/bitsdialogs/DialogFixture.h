// Runs a bit dialog test against the shipped stock library in a working
// folder of its own (as the bit library tests do), with the test board
// registered, and answers the modal boxes the dialogs raise.
#pragma once

#include "../bits/LibraryFixture.h"
#include "TestBoard.h"
#include "bits/Bit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Presses the button with `text` on the next modal message box and keeps
// what the box said.
struct BoxAnswer {
    QString button;
    QString title;
    QString text;
    QStringList buttons;
    bool shown = false;

    explicit BoxAnswer(const QString& press) : button(press)
    {
        QTimer::singleShot(0, [this] { poll(); });
    }

    void poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(5, [this] { poll(); });
            return;
        }
        shown = true;
        title = box->windowTitle();
        text = box->text();
        QAbstractButton* target = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            buttons << b->text();
            if (b->text() == button)
                target = b;
        }
        if (target)
            target->click();
        else
            box->reject();
    }
};

// Runs `act` on the next modal dialog of type T once it shows. Each poll
// hands `act` on to the next by value, so nothing outlives the last one.
template <class T> void onNextModal(std::function<void(T*)> act, int delayMs = 0)
{
    QTimer::singleShot(delayMs, [act = std::move(act)] {
        T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog) {
            onNextModal<T>(act, 5);
            return;
        }
        act(dialog);
    });
}

class DialogFixture : public LibraryFixture {
protected:
    TestBoardInfo boardInfo;

    void SetUp() override
    {
        LibraryFixture::SetUp();
        BoardBitInfo::setInstance(&boardInfo);
    }

    void TearDown() override
    {
        BoardBitInfo::setInstance(nullptr);
        LibraryFixture::TearDown();
    }

    static Bit* stock(const QString& name)
    {
        Bit* bit = manager()->getBit(name);
        EXPECT_NE(bit, nullptr) << qPrintable(name);
        return bit;
    }

    // A user-library bit copied from a stock bit, held by the manager.
    static Bit* addUserBit(const QString& from, const QString& name, bool asProject = false)
    {
        auto* bit = new Bit(*manager()->getBit(from));
        bit->description.name = name;
        // New, it is used by nothing, whatever earlier tests used the
        // stock bit for.
        bit->used = false;
        bit->genId(!asProject);
        return manager()->addBit(bit);
    }
};
