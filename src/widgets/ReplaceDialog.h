// Asks what to do when a saved item meets one of the same name: replace it,
// replace all, or cancel, with both items' pictures side by side.
#pragma once

#include <QDialog>
#include <QPixmap>

class QFrame;
class QLabel;
class QPushButton;

class ReplaceDialog : public QDialog {
    Q_OBJECT
public:
    enum Result { Closed = -1, Replace = 1, ReplaceAll = 2, Cancel = 3 };

    ReplaceDialog(const QString& itemName, const QString& categoryName, bool showReplaceAll,
                  const QPixmap& oldPicture, const QPixmap& newPicture, QWidget* parent = nullptr,
                  const char* name = nullptr, bool modal = false);
    // The bare form.
    explicit ReplaceDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                           Qt::WindowFlags flags = {});

    QLabel* messageLabel = nullptr;
    QFrame* pixmapFrame = nullptr;
    QLabel* oldLabel = nullptr;
    QLabel* newLabel = nullptr;
    QLabel* oldPixmap = nullptr;
    QLabel* newPixmap = nullptr;
    QFrame* pixmapSeperator = nullptr;
    QPushButton* replaceBtn = nullptr;
    QPushButton* replaceAllBtn = nullptr;
    QPushButton* cancelBtn = nullptr;

    // Every button accepts the dialog: callers decide by this, -1 when closed.
    int m_result = Closed;

public slots:
    void replace();
    void replaceAll();
    void cancel();

private:
    void setupUi(const char* name, bool modal);
    void retranslateUi();
};
