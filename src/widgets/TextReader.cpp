// The modal text reader.
#include "widgets/TextReader.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

int openReader(QWidget* parent, const QString& title, const QString& path, bool html)
{
    QString text;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(file.readAll());
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.resize(800, 600);
    auto* layout = new QVBoxLayout(&dialog);
    auto* browser = new QTextBrowser(&dialog);
    if (html)
        browser->setHtml(text);
    else
        browser->setPlainText(text);
    layout->addWidget(browser);
    // Its own way out: without a window manager there is no title bar to
    // close it by.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return dialog.exec();
}
