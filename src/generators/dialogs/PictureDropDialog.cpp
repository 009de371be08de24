#include "generators/dialogs/PictureDropDialog.h"

#include "generators/dialogs/PictureSources.h"

#include <QDropEvent>
#include <QImage>

PictureDropDialog::PictureDropDialog(QWidget* parent) : QDialog(parent)
{
    setAcceptDrops(true);
}

void PictureDropDialog::dragEnterEvent(QDragEnterEvent* event)
{
    PictureSources::enterDrag(event);
}

void PictureDropDialog::dropEvent(QDropEvent* event)
{
    PictureSources::takeDrop(
        event, [this](const QImage& image) { loadImage(image, tr("Dropped picture")); },
        [this](const QString& path) { return loadImageFile(path); });
}
