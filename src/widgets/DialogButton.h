// One row of the sample project chooser: the sample's preview picture, its
// file name and an "Open" button.
#pragma once

#include <QDir>
#include <QWidget>

class ProjectOpener;
class QLabel;
class QPushButton;

class DialogButton : public QWidget {
    Q_OBJECT
public:
    DialogButton(QWidget* parent, QString name, ProjectOpener* form, QDir* dir);

    // Opens the named sample of the folder; false for an empty name.
    bool getFileName(QString& name);
    QLabel* nameLabel() const { return m_name; }
    QLabel* previewLabel() const { return m_preview; }
    QPushButton* openButton() const { return m_open; }

signals:
    void closeDialog();

public slots:
    void clikedButton();

private:
    QDir m_dir;
    ProjectOpener* m_form;
    QLabel* m_name;
    QLabel* m_preview;
    QPushButton* m_open;
};
