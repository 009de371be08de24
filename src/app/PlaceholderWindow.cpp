/*
 * Stands in for the main window with a centred text label: it opens no project, but records and
 * logs each path it is asked for. install() makes AppWindow's factory build it, and a second
 * start's requests go through the same fileOpen() as direct ones.
 */
#include "app/PlaceholderWindow.h"

#include <QLabel>

PlaceholderWindow::PlaceholderWindow(bool noFiles) : m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Hobbelstane"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setText(tr("Hobbelstane is running and signed in.\n\nThe design window is not part of this build "
                        "yet: projects cannot be opened or edited here."));
    setCentralWidget(m_label);
    resize(800, 500);
    qDebug("mainwindow: placeholder built (%s)", noFiles ? "no files waiting" : "files waiting");
}

void PlaceholderWindow::install()
{
    AppWindow::setFactory([](bool noFiles) -> AppWindow* { return new PlaceholderWindow(noFiles); });
}

void PlaceholderWindow::cleanup()
{
    qDebug("mainwindow: cleanup");
}

bool PlaceholderWindow::fileOpen(const QString& path, bool, bool, double, double)
{
    // The path is recorded although the answer is false.
    m_opened << path;
    qDebug("mainwindow: cannot open %s: no design window in this build", qPrintable(path));
    return false;
}

void PlaceholderWindow::processIpcOpenRequest(IpcRequestMode mode, QList<QString>& paths)
{
    qDebug("ipc: open request mode %u: %s", mode, qPrintable(paths.join(QLatin1Char('|'))));
    for (const QString& path : paths)
        fileOpen(path, true, false, 0, 0);
}

void PlaceholderWindow::userNotify()
{
    qDebug("ipc: notify");
    // raise() lifts the window above its siblings, activateWindow() asks for the keyboard focus,
    // which the window system may refuse.
    raise();
    activateWindow();
}
