/*
 * Keeps an application-modal, endless progress window up while a compile runs in the same scope; a
 * half-second timer and setText both end in update, which builds the label again from the text and
 * the clock started on construction.
 */
#include "mainwindow/CompileBusyDialog.h"

#include <QCoreApplication>
#include <QProgressDialog>

CompileBusyDialog::CompileBusyDialog(QWidget* parent, const QString& text)
    : m_text(text), m_dialog(std::make_unique<QProgressDialog>(parent))
{
    m_elapsed.start();
    m_dialog->setWindowTitle(QCoreApplication::translate("MainForm", "Compiling"));
    m_dialog->setCancelButton(nullptr);
    m_dialog->setRange(0, 0);
    m_dialog->setMinimumDuration(0);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setWindowFlags((m_dialog->windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint);
    update();
    m_dialog->show();
    // The dialog is the context of the connection, so the lambda cannot be called once the dialog
    // is destroyed.
    QObject::connect(&m_timer, &QTimer::timeout, m_dialog.get(), [this] { update(); });
    m_timer.start(500);
    QCoreApplication::processEvents();
}

CompileBusyDialog::~CompileBusyDialog()
{
    m_timer.stop();
    m_dialog->hide();
}

void CompileBusyDialog::setText(const QString& text)
{
    m_text = text;
    update();
}

QString CompileBusyDialog::labelText(const QString& text, qint64 elapsedMs)
{
    QString label = text.isEmpty()
                        ? QCoreApplication::translate("MainForm", "Compiling the board at full detail...")
                        : text;
    const qint64 seconds = elapsedMs / 1000;
    // 125000 ms are 125 s and read 2:05; minutes are not carried into hours, so 3600 s read 60:00.
    label += QStringLiteral("\n\n%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // The note first appears at 45000 ms.
    if (elapsedMs > 44999)
        label += QCoreApplication::translate(
            "MainForm", "\n\nA high-resolution board, or one with a roughing bit, can take several minutes.");
    return label;
}

void CompileBusyDialog::update()
{
    m_dialog->setLabelText(labelText(m_text, m_elapsed.elapsed()));
}
