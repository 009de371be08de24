// The recent-documents page of the file menu: a caption over a list of file
// names, newest first, at most `size` of them; choosing one asks for it to be
// opened.
#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;

class RibbonRecentFilesPage : public QWidget {
    Q_OBJECT
public:
    RibbonRecentFilesPage(const QString& caption, QWidget* parent);

    void setCaption(const QString& caption);
    QString caption() const;
    // The most files listed; the list is cut at once when it is longer. At
    // least one.
    void setSize(int size);
    int sizeLimit() const { return m_size; }
    // The listed files, in order.
    QStringList files() const { return m_files; }
    QList<QToolButton*> fileButtons() const { return m_buttons; }

public slots:
    // Replaces the listed files by the first `size` entries of the list.
    void updateRecentFileActions(const QStringList& files);

signals:
    void openRecentFile(const QString& path);

private:
    void rebuild();

    QLabel* m_caption;
    QVBoxLayout* m_column;
    QList<QToolButton*> m_buttons;
    QStringList m_all;
    QStringList m_files;
    int m_size = 9;
};
