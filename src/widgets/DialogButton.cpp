// A row of the sample project chooser.
#include "widgets/DialogButton.h"

#include "widgets/ProjectOpener.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

// Builds one chooser row and opens its sample when the button is clicked. The constructor copies
// the folder (a null dir gives the current directory), keeps the form pointer without owning it,
// and parents the widgets to the row. A click runs clikedButton, which passes the label's text to
// getFileName and then emits closeDialog.
DialogButton::DialogButton(QWidget* parent, QString name, ProjectOpener* form, QDir* dir)
    : QWidget(parent), m_dir(dir ? *dir : QDir()), m_form(form)
{
    m_name = new QLabel(name, this);
    m_name->resize(150, 30);
    m_name->setMaximumSize(150, 30);
    m_preview = new QLabel(this);
    m_preview->resize(150, 70);
    m_open = new QPushButton(tr("Open"), this);
    m_open->resize(50, 20);

    // The preview is named after the part of the name before its first dot.
    const QString base = name.section(QLatin1Char('.'), 0, 0);
    QImage preview(m_dir.absolutePath() + QLatin1Char('/') + base + QStringLiteral(".bmp"));
    if (preview.isNull())
        preview.load(m_dir.absolutePath() + QStringLiteral("/nopreview.bmp"));
    if (!preview.isNull())
        m_preview->setPixmap(QPixmap::fromImage(
            preview.scaled(100, 70, Qt::KeepAspectRatioByExpanding, Qt::FastTransformation)));

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(2);
    layout->addWidget(m_preview);
    auto* column = new QVBoxLayout;
    column->addWidget(m_name);
    column->addWidget(m_open);
    layout->addLayout(column);
    connect(m_open, &QPushButton::clicked, this, &DialogButton::clikedButton);
}

void DialogButton::clikedButton()
{
    QString name = m_name->text();
    // The result is not consulted: closeDialog follows whether or not the project opened.
    getFileName(name);
    emit closeDialog();
}

bool DialogButton::getFileName(QString& name)
{
    if (name.isEmpty() || !m_form)
        return false;
    return m_form->fileOpen(m_dir.absolutePath() + QLatin1Char('/') + name, true, false, 0, 0);
}
