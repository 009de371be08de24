// The dock that holds the profile editor: at the top or bottom of the main
// window or floating, where the user had it last (or where the dock
// preference says), with the perspective view off while it is open.
#pragma once

#include "patterns/Surface.h"

#include <QDockWidget>
#include <QList>
#include <QPointer>

class Carving;
class ProfileEditWidget;

class ProfileEditDockWin : public QDockWidget {
    Q_OBJECT
public:
    // Opens the editor for the surface type on the carvings (the one to take
    // the surface first, then a two-rail sweep's second rail).
    ProfileEditDockWin(Surface::Type type, QList<Carving*> carvings, QWidget* parent, const char* title = nullptr,
                       Qt::WindowFlags flags = {});
    // Stores the size and position. Perspective comes back with the editor's
    // hand-back; a dock taken down without one leaves it to a queued step.
    ~ProfileEditDockWin() override;

    // The editor in the main window; null without a window, a carving or a
    // surface type it edits, or while another profile editor is open.
    static ProfileEditDockWin* open(Surface::Type type, const QList<Carving*>& carvings);

    ProfileEditWidget* panel() const { return editor; }

public slots:
    void newPlace(Qt::DockWidgetArea area);

protected:
    // Closing the dock (its window's close on a floating dock, a close from
    // the window) is the editor's Cancel, run from the event loop: no
    // hand-back, render or wait runs inside the close.
    void closeEvent(QCloseEvent* event) override;

private:
    // The window's perspective as it was before the editor opened.
    void givePerspectiveBack();
    bool perspectiveGivenBack = false;
    ProfileEditWidget* editor = nullptr;
    QPointer<QWidget> window;
    bool perspectiveWasOn = false;
};
