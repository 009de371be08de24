// A picture dialog that takes a picture dropped on it: image data, else the
// first dropped local file it can load. The dialog says how it loads each.
#pragma once

#include <QDialog>

class QImage;

class PictureDropDialog : public QDialog {
    Q_OBJECT
public:
    explicit PictureDropDialog(QWidget* parent);

    virtual bool loadImage(const QImage& image, const QString& name) = 0;
    virtual bool loadImageFile(const QString& path) = 0;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    // Each unreadable file before the one that loads says so as its dialog does.
    void dropEvent(QDropEvent* event) override;
};
