// The modal text reader.
#include "widgets/TextReader.h"

#include <QDialog>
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
    return dialog.exec();
}
