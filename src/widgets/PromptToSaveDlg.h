// Asks whether to save a changed document before it closes: Save, Don't Save
// or Cancel.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class PromptToSaveDlg : public QDialog {
    Q_OBJECT
public:
    enum Answer { Cancelled = 0, Save = 1, DontSave = 2 };

    // exec() gives 1 for Save, 2 for Don't Save, 0 for Cancel or closing.
    PromptToSaveDlg(const QString& message, const QString& title, QWidget* parent = nullptr,
                    const char* name = nullptr, bool modal = false, Qt::WindowFlags flags = {});
    // The bare form.
    explicit PromptToSaveDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                             Qt::WindowFlags flags = {});

    QLabel* save_label = nullptr;
    QPushButton* buttonOk = nullptr;
    QPushButton* buttonNo = nullptr;
    QPushButton* buttonCancel = nullptr;

public slots:
    void doNotSave();

private:
    void setupUi(const char* name, bool modal);
    void retranslateUi();
};
