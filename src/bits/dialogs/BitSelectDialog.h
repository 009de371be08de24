// The bit chooser of the older machine line: the stock bits that suit the
// operation as one icon list, grouped by tool type, with inset, depth and pass
// depth below. It shows and returns the numbers it is given, in inches.
#pragma once

#include "bits/dialogs/BitChooserDialog.h"
#include "ui_BitSelectDialog.h"
#include "widgets/TYKValidatorHelper.h"

#include <QList>

class QListWidgetItem;

class BitSelectDialog : public BitChooserDialog, public Ui_BitSelectDialog, private TYKValidatorHelper {
    Q_OBJECT
public:
    // The board, face and title do not change this dialog.
    BitSelectDialog(Board* board, int face, QWidget* parent, const QString& title);
    ~BitSelectDialog() override;

    void setBit(Bit* bit, BitOperation operation) override;

    // The list order: names with a leading fraction (1/16, 1/8 ...) by its
    // value, everything else by the exact text.
    static bool sortByName(const Bit* a, const Bit* b);

    // The groups shown per operation, in order.
    static const QList<int> _groupList[OperationCount];

public slots:
    void BitListBox_selected(QListWidgetItem* item);
    void on_OKPushButton_clicked();
    void on_CancelPushButton_clicked();

private:
    void _populateBitList(BitOperation operation);
    void _addSeparator(int row);
    void _setRanges(const Bit* bit);
};
