#include "mainwindow/MyProgressHelper.h"

#include "mainwindow/MainForm.h"
#include "mainwindow/MyProgressBar.h"

MyProgressHelper::MyProgressHelper(const QString& title, MainForm* form) : m_form(form)
{
    if (form && form->progressBar() && form->progressBar()->ownText() != title)
        form->setProgressText(title);
}

MyProgressHelper::~MyProgressHelper()
{
    if (ProgramUpdateProvider* provider = ProgramUpdateProvider::instance())
        provider->withdraw(this);
}

void MyProgressHelper::progress(int received, int expected)
{
    if (m_form && expected > 0)
        m_form->setProgress(received, expected);
}

void MyProgressHelper::complete(const QString& file)
{
    if (m_form) {
        m_form->setProgressText(QString());
        m_form->setProgress(0, 100);
    }
    emit finish(file);
    deleteLater();
}
