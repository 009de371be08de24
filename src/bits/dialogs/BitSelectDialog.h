// The bit chooser of the older machine line: the stock bits that suit the
// operation as one icon list, grouped by tool type, with inset, depth and pass
// depth below. It shows and returns the numbers it is given, in inches.
#pragma once

#include "bits/dialogs/BitCutFields.h"
#include "ui_BitSelectDialog.h"
#include "widgets/TYKValidatorHelper.h"

#include <QDialog>
#include <QList>

class Bit;
class BitManager;
class QListWidgetItem;

class BitSelectDialog : public QDialog,
                        public BitCutFields,
                        public Ui_BitSelectDialog,
                        private TYKValidatorHelper {
    Q_OBJECT
public:
    // The board, face and title do not change this dialog.
    BitSelectDialog(Board* board, int face, QWidget* parent, const QString& title);
    ~BitSelectDialog() override;

    // The cut depth, not the paint device's colour depth.
    using BitCutFields::depth;

    Bit* bit() override { return _bit; }
    void setBit(Bit* bit, BitOperation operation) override;
    int exec() override;

    // The list order: names with a leading fraction (1/16, 1/8 ...) by its
    // value, everything else by the exact text.
    static bool sortByName(const Bit* a, const Bit* b);

    static constexpr int GroupCount = 8;
    // The groups shown per operation, in order.
    static const QList<int> _groupList[OperationCount];

public slots:
    void BitListBox_selected(QListWidgetItem* item);
    void on_OKPushButton_clicked();
    void on_CancelPushButton_clicked();

private:
    void _populateBitGroups();
    void _populateBitList(BitOperation operation);
    void _addSeparator(int row);
    void _setRanges(const Bit* bit);

    QList<Bit*> _bitGroups[GroupCount];
    Bit* _bit = nullptr;
    BitManager* _bitManager = nullptr;
};
