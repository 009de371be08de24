#include "web/dialogs/InstrSection.h"

#include "core/dialogs/Prompts.h"
#include "web/dialogs/PublishPatternDialog.h"
#include "web/dialogs/PublishReplies.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace InstrRecord {

QByteArray jpeg(const QImage& image)
{
    QImage sent = image;
    if (sent.width() > MaxSide || sent.height() > MaxSide)
        sent = sent.scaled(MaxSide, MaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    sent = sent.convertToFormat(QImage::Format_RGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    sent.save(&buffer, "JPEG", 88);
    return bytes;
}

QJsonObject section(const InstrSection& section, QHttpMultiPart* body, int& counter)
{
    QJsonArray images;
    for (const InstrPicture& picture : section.pictures) {
        if (picture.image.isNull())
            continue;
        const QString name = QStringLiteral("img_%1").arg(counter++);
        body->append(PublishReplies::filePart(name, name + QStringLiteral(".jpg"), "image/jpeg", jpeg(picture.image)));
        images.append(QJsonObject{{QStringLiteral("file"), name}, {QStringLiteral("caption"), picture.caption}});
    }
    return {{QStringLiteral("title"), section.title},
            {QStringLiteral("text"), section.text},
            {QStringLiteral("images"), images}};
}

} // namespace InstrRecord

// ---- The editor of one section ----

InstrSectionEditor::InstrSectionEditor(PublishPatternDialog* dialog, bool withTitle, const QString& titlePlaceholder,
                                       const QString& assistFieldType, QWidget* parent)
    : QWidget(parent), m_dialog(dialog), m_fieldType(assistFieldType)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (withTitle) {
        m_title = new QLineEdit(this);
        m_title->setObjectName(QStringLiteral("SectionTitle"));
        m_title->setPlaceholderText(titlePlaceholder);
        connect(m_title, &QLineEdit::textEdited, this, &InstrSectionEditor::titleEdited);
        layout->addWidget(m_title);
    }
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("SectionText"));
    m_text->setMinimumHeight(90);
    layout->addWidget(m_text, 1);
    if (!m_fieldType.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        m_assist = new QPushButton(tr("AI Assist"), this);
        m_assist->setObjectName(QStringLiteral("SectionAssist"));
        m_assist->setToolTip(tr("Write or polish this text from the project title and what you have written so far."));
        connect(m_assist, &QPushButton::clicked, this, &InstrSectionEditor::assist);
        row->addWidget(m_assist);
        layout->addLayout(row);
    }
    layout->addWidget(new QLabel(tr("Pictures (double-click one to write its caption):"), this));
    m_pictures = new QListWidget(this);
    m_pictures->setObjectName(QStringLiteral("SectionPictures"));
    m_pictures->setIconSize(QSize(72, 72));
    m_pictures->setMaximumHeight(110);
    m_pictures->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    connect(m_pictures, &QListWidget::itemChanged, this, [](QListWidgetItem* item) {
        item->setToolTip(item->text().trimmed().isEmpty() ? tr("Double-click to add a caption") : QString());
    });
    layout->addWidget(m_pictures);

    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(tr("Add Picture..."), this);
    connect(add, &QPushButton::clicked, this, &InstrSectionEditor::addPictures);
    auto* view = new QPushButton(tr("Add 3D View"), this);
    view->setToolTip(tr("Add a picture of the project as it is shown in the 3D view now."));
    view->setEnabled(m_dialog && m_dialog->hasPictureSource());
    connect(view, &QPushButton::clicked, this, [this] {
        const QImage picture = m_dialog ? m_dialog->takePicture() : QImage();
        if (!picture.isNull())
            addPicture(picture, QString());
    });
    auto* remove = new QPushButton(tr("Remove Picture"), this);
    connect(remove, &QPushButton::clicked, this, [this] { delete m_pictures->currentItem(); });
    buttons->addWidget(add);
    buttons->addWidget(view);
    buttons->addStretch(1);
    buttons->addWidget(remove);
    layout->addLayout(buttons);
}

void InstrSectionEditor::setSection(const InstrSection& section)
{
    if (m_title)
        m_title->setText(section.title);
    m_text->setPlainText(section.text);
    m_text->setPlaceholderText(section.hint.isEmpty() ? tr("Describe this step...") : section.hint);
    m_pictures->clear();
    for (const InstrPicture& picture : section.pictures)
        addPicture(picture.image, picture.caption);
}

InstrSection InstrSectionEditor::section(const QString& hint) const
{
    InstrSection out;
    out.title = m_title ? m_title->text().trimmed() : QString();
    out.text = m_text->toPlainText().trimmed();
    out.hint = hint;
    for (int i = 0; i < m_pictures->count(); ++i) {
        const QListWidgetItem* row = m_pictures->item(i);
        out.pictures.append({row->data(Qt::UserRole).value<QImage>(), row->text().trimmed()});
    }
    return out;
}

void InstrSectionEditor::addPicture(const QImage& image, const QString& caption)
{
    const QSignalBlocker block(m_pictures);
    auto* row = new QListWidgetItem(
        QIcon(QPixmap::fromImage(image.scaled(72, 72, Qt::KeepAspectRatio, Qt::SmoothTransformation))), caption);
    row->setData(Qt::UserRole, image);
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    if (caption.trimmed().isEmpty())
        row->setToolTip(tr("Double-click to add a caption"));
    m_pictures->addItem(row);
}

void InstrSectionEditor::addPictures()
{
    const QStringList files = Prompts::instance().openFileNames(this, tr("Add Pictures"), QString(),
                                                                tr("Pictures (*.jpg *.jpeg *.png *.gif *.webp)"));
    for (const QString& file : files) {
        const QImage image(file);
        if (!image.isNull())
            addPicture(image, QString());
    }
}

void InstrSectionEditor::assist()
{
    if (!m_dialog)
        return;
    QString context = tr("Project: %1").arg(m_dialog->titleText());
    if (m_title && !m_title->text().trimmed().isEmpty())
        context += tr(". This step: %1").arg(m_title->text().trimmed());
    if (!m_text->placeholderText().isEmpty())
        context += tr(". It should answer: %1").arg(m_text->placeholderText());
    QPointer<QPlainTextEdit> field(m_text);
    m_dialog->runAiAssist(m_assist, m_fieldType, m_text->toPlainText().trimmed(), context,
                          [field](const QString& result) {
                              if (field)
                                  field->setPlainText(result);
                          });
}

// ---- The list of sections ----

InstrSectionList::InstrSectionList(PublishPatternDialog* dialog, const QString& itemWord,
                                   const QString& titlePlaceholder, const QString& assistFieldType,
                                   QList<InstrSection> initial, QWidget* parent)
    : QWidget(parent), m_itemWord(itemWord), m_sections(std::move(initial))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    m_rows = new QListWidget(this);
    m_rows->setObjectName(QStringLiteral("SectionRows"));
    m_rows->setMaximumWidth(220);
    column->addWidget(m_rows, 1);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(tr("+ Add"), this);
    auto* remove = new QPushButton(tr("Remove"), this);
    auto* up = new QPushButton(QStringLiteral("▲"), this);
    auto* down = new QPushButton(QStringLiteral("▼"), this);
    up->setFixedWidth(28);
    down->setFixedWidth(28);
    for (QPushButton* b : {add, remove, up, down})
        buttons->addWidget(b);
    column->addLayout(buttons);
    layout->addLayout(column);
    m_editor = new InstrSectionEditor(dialog, true, titlePlaceholder, assistFieldType, this);
    layout->addWidget(m_editor, 1);

    connect(add, &QPushButton::clicked, this, &InstrSectionList::add);
    connect(remove, &QPushButton::clicked, this, &InstrSectionList::remove);
    connect(up, &QPushButton::clicked, this, &InstrSectionList::moveUp);
    connect(down, &QPushButton::clicked, this, &InstrSectionList::moveDown);
    connect(m_rows, &QListWidget::currentRowChanged, this, &InstrSectionList::showRow);
    connect(m_editor, &InstrSectionEditor::titleEdited, this, [this](const QString& title) {
        if (QListWidgetItem* row = m_rows->item(m_current))
            row->setText(rowText(m_current, title));
    });
    reload(m_sections.isEmpty() ? -1 : 0);
}

QString InstrSectionList::rowText(int index, const QString& title) const
{
    return QStringLiteral("%1 %2: %3").arg(m_itemWord).arg(index + 1).arg(title.isEmpty() ? tr("(untitled)") : title);
}

void InstrSectionList::commitCurrent()
{
    if (m_current >= 0 && m_current < m_sections.size())
        m_sections[m_current] = m_editor->section(m_sections[m_current].hint);
}

void InstrSectionList::reload(int row)
{
    m_current = -1;
    {
        const QSignalBlocker block(m_rows);
        m_rows->clear();
        for (int i = 0; i < m_sections.size(); ++i)
            m_rows->addItem(rowText(i, m_sections[i].title));
    }
    if (row >= 0) {
        m_rows->setCurrentRow(row);
        // The row list had no current row to change from when it was already
        // this one.
        if (m_current != row)
            showRow(row);
    } else {
        m_editor->setEnabled(false);
        m_editor->setSection({});
    }
}

void InstrSectionList::showRow(int row)
{
    commitCurrent();
    m_current = row;
    if (row < 0 || row >= m_sections.size()) {
        m_editor->setEnabled(false);
        m_editor->setSection({});
        return;
    }
    m_editor->setEnabled(true);
    m_editor->setSection(m_sections[row]);
}

void InstrSectionList::add()
{
    commitCurrent();
    m_sections.append(InstrSection{});
    reload(int(m_sections.size()) - 1);
}

void InstrSectionList::remove()
{
    if (m_current < 0 || m_current >= m_sections.size())
        return;
    m_sections.removeAt(m_current);
    m_current = -1;
    reload(m_sections.isEmpty() ? -1 : std::min(int(m_sections.size()) - 1, m_rows->currentRow()));
}

void InstrSectionList::moveUp()
{
    commitCurrent();
    if (m_current > 0) {
        m_sections.swapItemsAt(m_current, m_current - 1);
        reload(m_current - 1);
    }
}

void InstrSectionList::moveDown()
{
    commitCurrent();
    if (m_current >= 0 && m_current + 1 < m_sections.size()) {
        m_sections.swapItemsAt(m_current, m_current + 1);
        reload(m_current + 1);
    }
}
