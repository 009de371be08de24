// The picture dialogs' frame and their picture input.
#include "generators/dialogs/PictureDropDialog.h"

#include "core/dialogs/Prompts.h"
#include "generators/dialogs/PictureSources.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The settings column: 300 px wide, or wider where its controls need more
// (a host's style sheet may pad them), so that none is drawn cut off.
class SettingsColumn : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return widened(QWidget::sizeHint()); }
    QSize minimumSizeHint() const override { return widened(QWidget::minimumSizeHint()); }

private:
    static constexpr int Width = 300;
    // Replaces the hint's width and keeps its height: controls needing 250 px give 300, controls
    // needing 340 give 340. Without a layout the width is 300.
    QSize widened(QSize size) const
    {
        const int needed = layout() ? layout()->minimumSize().width() : 0;
        size.setWidth(std::max(Width, needed));
        return size;
    }
};

} // namespace

PictureDropDialog::PictureDropDialog(QWidget* parent) : QDialog(parent)
{
    // Drags over child widgets that do not accept drops themselves are passed up to the dialog, so
    // the whole window serves as a target.
    setAcceptDrops(true);
}

// Has to be called first: it creates m_outer and m_top, which addPreview() and addButtons() add
// to. The caller fills the returned layout, whose parent widget is the column.
QVBoxLayout* PictureDropDialog::addSettingsColumn()
{
    resize(900, 640);
    m_outer = new QVBoxLayout(this);
    m_top = new QHBoxLayout;
    m_top->setSpacing(24);
    m_outer->addLayout(m_top, 1);
    auto* column = new SettingsColumn(this);
    // A fixed horizontal policy takes the width from sizeHint(), so the column keeps its widened()
    // width and the preview gets the space left over.
    column->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    m_top->addWidget(column);
    return columnLayout;
}

// Needs addSettingsColumn() before it, and creates the hint, start panel and Replace button that
// showPictureInput() and the loading code use. The extra sources are kept as well, because
// replacePicture() offers them again later.
void PictureDropDialog::addPreview(QWidget* preview, const QString& invite, const QString& filter,
                                   const QList<Source>& more)
{
    m_filter = filter;
    m_more = more;
    m_top->addWidget(preview, 1);
    // The layout belongs to the preview itself, so the panel and the button lie on top of what it
    // draws.
    auto* onTop = new QVBoxLayout(preview);
    onTop->setContentsMargins(10, 10, 10, 10);
    auto* fileButton = new QPushButton(tr("Image File…"));
    fileButton->setObjectName(QStringLiteral("ImageFileButton"));
    connect(fileButton, &QPushButton::clicked, this, &PictureDropDialog::pickImageFile);
    QList<QPushButton*> buttons{fileButton};
    for (const Source& source : more) {
        auto* button = new QPushButton(source.label);
        // With the dialog as context, the connection ends when the dialog is destroyed.
        connect(button, &QPushButton::clicked, this, source.take);
        buttons.append(button);
    }
    auto* clipButton = new QPushButton(tr("From Clipboard"));
    clipButton->setObjectName(QStringLiteral("ClipboardButton"));
    connect(clipButton, &QPushButton::clicked, this, &PictureDropDialog::pasteClipboard);
    buttons.append(clipButton);
    m_hint = new QLabel;
    m_startPanel = PictureSources::startPanel(preview, invite, buttons, m_hint);
    onTop->addStretch(1);
    onTop->addWidget(m_startPanel, 0, Qt::AlignCenter);
    onTop->addStretch(1);
    m_replace = new QPushButton(tr("Replace Picture"), preview);
    // Keeps Enter from opening the source menu when this button has the focus; Create is the
    // dialog's default.
    m_replace->setAutoDefault(false);
    m_replace->hide();
    onTop->addWidget(m_replace, 0, Qt::AlignRight);
    connect(m_replace, &QPushButton::clicked, this, &PictureDropDialog::replacePicture);
}

// Connects only Cancel. The accepted signal is left to the caller, which can then check its
// settings before closing; without that connection Create does nothing.
QDialogButtonBox* PictureDropDialog::addButtons()
{
    auto* box = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_create = box->addButton(tr("Create"), QDialogButtonBox::AcceptRole);
    m_create->setDefault(true);
    m_outer->addWidget(box);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    return box;
}

// Shows exactly one of the two ways to a picture: the start panel while there is none, the Replace
// button afterwards.
void PictureDropDialog::showPictureInput(bool hasPicture)
{
    m_startPanel->setVisible(!hasPicture);
    m_replace->setVisible(hasPicture);
}

void PictureDropDialog::pickImageFile()
{
    const QString path = Prompts::instance().openFileName(this, tr("Choose a Picture"), QString(), m_filter);
    // An empty path means the user cancelled, and the present picture stays.
    if (!path.isEmpty())
        loadImageFile(path);
}

void PictureDropDialog::pasteClipboard()
{
    // An image on the clipboard goes to loadImage() under a general name, a file path to
    // loadImageFile(), whose result tells takePicture() whether the file was usable.
    const auto taken = PictureSources::takePicture(
        QApplication::clipboard()->mimeData(), [this](const QImage& image) { loadImage(image, tr("Pasted picture")); },
        [this](const QString& path) { return loadImageFile(path); });
    if (taken == PictureSources::NothingTaken)
        m_hint->setText(tr("There is no picture on the clipboard."));
}

void PictureDropDialog::replacePicture()
{
    // Offers the same sources in the same order as the start panel: file, extra sources,
    // clipboard.
    QList<QPair<QString, std::function<void()>>> choices{{tr("Image File…"), [this] { pickImageFile(); }}};
    for (const Source& source : m_more)
        choices.append({source.label, source.take});
    choices.append({tr("From Clipboard"), [this] { pasteClipboard(); }});
    PictureSources::chooseFrom(m_replace, choices);
}

void PictureDropDialog::dragEnterEvent(QDragEnterEvent* event)
{
    PictureSources::enterDrag(event);
}

void PictureDropDialog::dropEvent(QDropEvent* event)
{
    // Takes the same two routes as pasting, but without a hint of its own when nothing is taken.
    PictureSources::takeDrop(
        event, [this](const QImage& image) { loadImage(image, tr("Dropped picture")); },
        [this](const QString& path) { return loadImageFile(path); });
}
