// A push button that takes files of its accepted kinds, or data of its
// accepted types, dragged onto it (the firmware update and thumbnail buttons).
#pragma once

#include <QPushButton>
#include <QStringList>

class QMimeData;

// Turns a file-reference path into an ordinary path; other paths pass
// unchanged, and a reference that cannot be resolved gives an empty name.
QString convertFilename(const QString& path);

class DropButton : public QPushButton {
    Q_OBJECT
public:
    explicit DropButton(QWidget* parent = nullptr);

    void setAcceptedExts(const QStringList& exts);
    void setAcceptedMimes(const QStringList& mimes);
    QStringList acceptedExts() const { return m_exts; }
    QStringList acceptedMimes() const { return m_mimes; }
    void clear();

    // Whether a drag of this data would be taken.
    bool accepts(const QMimeData* data) const;

signals:
    void dropClickedFiles(const QStringList& files);
    void dropClickedData(const QString& mimeType, const QByteArray& data);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QStringList m_exts;
    QStringList m_mimes;
};
