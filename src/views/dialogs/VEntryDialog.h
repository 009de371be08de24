// The form of the value entry popup: one length entry field.
#pragma once

#include <QDialog>

class FractionEdit;
class QHBoxLayout;

class VEntryDialog : public QDialog {
    Q_OBJECT
public:
    explicit VEntryDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    QHBoxLayout* hboxLayout;
    FractionEdit* entryBox;
};
