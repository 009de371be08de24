// Runs the cut-out and tab dialogs against the stock bit library in a working
// folder of its own, and acts on modal dialogs from single-shot timers.
#pragma once

#include "bits/LibraryFixture.h"
#include "board/Board.h"
#include "core/TargetNames.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

// Runs `act` once a modal dialog of type T is the active modal widget and is
// not `skip` (the dialog that is already showing).
template <class T> void onNextModal(std::function<void(T*)> act, QWidget* skip = nullptr, int delayMs = 0)
{
    QTimer::singleShot(delayMs, [act = std::move(act), skip] {
        T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || dialog == skip) {
            onNextModal<T>(act, skip, 5);
            return;
        }
        act(dialog);
    });
}

// A plank of the given size in board units, for the newer machine line.
inline std::unique_ptr<Board> makeBoard(int upm, int thickness, bool metric = false)
{
    auto board =
        std::make_unique<Board>(upm, 12 * upm, 8 * upm, thickness, metric ? Board::Metric : Board::Inches,
                                QStringLiteral("Plank"), false, false, false, false);
    board->machineTarget = QLatin1String(tarvishTargetName);
    return board;
}

// Picks `name` in the landed tree chooser once it shows over `over` ("No Bit"
// for the no-bit entry; a null name cancels it).
#include "bits/dialogs/BitTreeDialog.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

inline void answerBitTree(const char* name, QWidget* over)
{
    onNextModal<BitTreeDialog>(
        [name](BitTreeDialog* chooser) {
            if (!name) {
                chooser->on_CancelPushButton_clicked();
                return;
            }
            const QList<QTreeWidgetItem*> found = chooser->BitTreeWidget->findItems(
                QString::fromUtf8(name), Qt::MatchExactly | Qt::MatchRecursive, 0);
            if (found.isEmpty()) {
                ADD_FAILURE() << "no entry " << name;
                chooser->on_CancelPushButton_clicked();
                return;
            }
            // A group may carry the name of its bits' kind: the bit is the leaf.
            QTreeWidgetItem* leaf = found.last();
            chooser->BitTreeWidget->setCurrentItem(leaf);
            chooser->on_BitTreeWidget_itemClicked(leaf, 0);
            chooser->on_OkPushButton_clicked();
        },
        over);
}
