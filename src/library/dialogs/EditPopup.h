// The line editor of a tree list: Return accepts, Escape rejects, and losing
// the focus in the middle of an edit accepts.
#pragma once

#include <QLineEdit>

class QTreeWidget;
class QTreeWidgetItem;

class EditPopup : public QLineEdit {
    Q_OBJECT
public:
    explicit EditPopup(QTreeWidget* tree);

    // In-place editing of cells is not offered: shows nothing, returns false.
    bool exec(QTreeWidgetItem* item, int column, const QString& text);

    bool accepted = false;
    QTreeWidgetItem* editItem = nullptr;

public slots:
    void accept();
    void reject();
    virtual void hide();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
