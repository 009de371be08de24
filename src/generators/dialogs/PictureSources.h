// What the picture dialogs share of their picture sources: the start panel
// over the preview ("Choose a Picture to Start"), the pop-up of sources under
// "Replace Picture", and whether a drag holds a picture to drop.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QDragEnterEvent;
class QDropEvent;
class QImage;
class QLabel;
class QMimeData;
class QPushButton;
class QWidget;

namespace PictureSources {

// The title, the invitation, the buttons in a centred row and the hint line,
// stacked with 8 px between them, in a new widget under `parent`.
QWidget* startPanel(QWidget* parent, const QString& invite, const QList<QPushButton*>& buttons, QLabel* hint);
// A menu of the choices opened just below `under`'s bottom-left corner; the
// chosen one runs.
void chooseFrom(QWidget* under, const QList<QPair<QString, std::function<void()>>>& choices);
// Image data, or at least one local file.
bool offersPicture(const QMimeData* data);

enum Taken { NothingTaken, ImageTaken, FileTaken };
// The picture a clipboard or a drop offers: its image data (handed to
// `image`, whatever that answers), else the local files in order until
// `file` takes one.
Taken takePicture(const QMimeData* data, const std::function<void(const QImage&)>& image,
                  const std::function<bool(const QString& path)>& file);
// A drag that offers a picture is accepted, any other ignored.
void enterDrag(QDragEnterEvent* event);
// A drop's picture, taken as `takePicture` takes it; the drop is accepted when
// one was taken, ignored otherwise.
void takeDrop(QDropEvent* event, const std::function<void(const QImage&)>& image,
              const std::function<bool(const QString& path)>& file);

} // namespace PictureSources
