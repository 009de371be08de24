// A message with up to three caller-labelled buttons (ok, discard, cancel);
// the caller reads which one was pressed from m_result.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    enum Result { Closed = -1, Ok = 1, Discard = 2, Cancel = 3 };

    // An empty discard or cancel text hides that button.
    ConfirmDialog(const QString& message, const QString& okText, const QString& discardText,
                  const QString& cancelText, QWidget* parent = nullptr, const char* name = nullptr,
                  bool modal = false);
    // The bare form.
    explicit ConfirmDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                           Qt::WindowFlags flags = {});

    QLabel* m_text = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_discard = nullptr;
    QPushButton* m_cancel = nullptr;

    // -1 until a button is pressed; exec() gives 1 for ok and discard, 0 otherwise.
    int m_result = Closed;

public slots:
    void ok();
    void discard();
    void cancel();

private:
    void setupUi(const char* name, bool modal);
    void retranslateUi();
};
