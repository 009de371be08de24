// The picture dialogs' shared source controls.
#include "generators/dialogs/PictureSources.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace PictureSources {

// Builds the start panel, runs the pop-up of sources, and takes pictures from clipboard or drag
// data for the dialogs. Dialogs pass in callbacks that do the loading, so nothing here keeps state
// between calls. enterDrag() and takeDrop() wrap offersPicture() and takePicture() and answer the
// event; a drag can be accepted and its drop still ignored, when no file loads.
QWidget* startPanel(QWidget* parent, const QString& invite, const QList<QPushButton*>& buttons, QLabel* hint)
{
    auto* panel = new QWidget(parent);
    auto* layout = new QVBoxLayout(panel);
    layout->setSpacing(8);
    auto* title = new QLabel(QCoreApplication::translate("PictureSources", "Choose a Picture to Start"), panel);
    title->setStyleSheet(QStringLiteral("color: #FFFFFF; font-weight: bold; font-size: 14px;"));
    auto* inviting = new QLabel(invite, panel);
    inviting->setStyleSheet(QStringLiteral("color: #ADABAB;"));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    for (QPushButton* button : buttons) {
        button->setParent(panel);
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    row->addStretch(1);
    hint->setParent(panel);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #ADABAB;"));
    for (QLabel* label : {title, inviting, hint}) {
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
        if (label == inviting)
            layout->addLayout(row);
    }
    return panel;
}

void chooseFrom(QWidget* under, const QList<QPair<QString, std::function<void()>>>& choices)
{
    QMenu menu(under);
    QList<QAction*> actions;
    for (const auto& choice : choices)
        actions.append(menu.addAction(choice.first));
    // exec() blocks until the menu closes. Dismissing it returns null, which is not in `actions`,
    // so the index is -1 and nothing runs.
    QAction* chosen = menu.exec(under->mapToGlobal(QPoint(0, under->height())));
    const qsizetype index = actions.indexOf(chosen);
    if (index >= 0)
        choices[index].second();
}

bool offersPicture(const QMimeData* data)
{
    if (!data)
        return false;
    // Web addresses do not count, since takePicture() passes on only local files.
    const QList<QUrl> urls = data->urls();
    return data->hasImage() || std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

Taken takePicture(const QMimeData* data, const std::function<void(const QImage&)>& image,
                  const std::function<bool(const QString& path)>& file)
{
    if (!data)
        return NothingTaken;
    // Image data wins over files in the same data, and the files are then not tried.
    if (data->hasImage()) {
        image(qvariant_cast<QImage>(data->imageData()));
        return ImageTaken;
    }
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && file(url.toLocalFile()))
            return FileTaken;
    return NothingTaken;
}

void enterDrag(QDragEnterEvent* event)
{
    if (offersPicture(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void takeDrop(QDropEvent* event, const std::function<void(const QImage&)>& image,
              const std::function<bool(const QString& path)>& file)
{
    // The callbacks run before the event is answered, as their result decides the answer.
    if (takePicture(event->mimeData(), image, file) == NothingTaken)
        event->ignore();
    else
        event->acceptProposedAction();
}

} // namespace PictureSources
