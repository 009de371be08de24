// The template gallery: a row of large tiles to start a new project from.
// Its tile pictures are shared with the template picker and its store page.
#pragma once

#include <QDialog>
#include <QIcon>

class QImage;
class QPalette;
struct TemplateInfo;

class TemplateGalleryDialog : public QDialog {
    Q_OBJECT
public:
    // A template's tile picture: its own picture, or a "No preview" plate for
    // a real template without one, or a drawn blank board. A size of 0 or less
    // becomes 192 x 144.
    static QIcon iconFor(const TemplateInfo& info, const QPalette& palette, int width = 192, int height = 144);
    // The image scaled to fit and centred on a transparent picture of the size.
    static QIcon iconFromImage(const QImage& image, const QPalette& palette, int width = 192, int height = 144);
};
