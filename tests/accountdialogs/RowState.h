// What a row of the account dialog's tables shows in its state cell.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>

// The label's text, "bar" for a progress bar, "none" without a cell widget
// and "empty" for a cell without a child.
inline QString rowState(QTableWidget* table, int row)
{
    QWidget* cell = table->cellWidget(row, 0);
    if (!cell)
        return "none";
    if (cell->findChild<QProgressBar*>())
        return "bar";
    auto* label = cell->findChild<QLabel*>();
    return label ? label->text() : "empty";
}
