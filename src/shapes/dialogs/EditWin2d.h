// The flat drawing view of the shape editors (profile, envelope, trajectory):
// the board editor on a small board of its own, seen flat from above, with
// every drawing and editing tool of a document view but no turning, no
// middle-button pan and no context menus. While one exists the main window's
// carving list is out of the way.
#pragma once

#include "editor/BoardEditor.h"
#include "views/FlatView2d.h"

class MainForm;

class EditWin2d : public FlatView2d<BoardEditor> {
    Q_OBJECT
public:
    // Hides the main window's carving list, remembering whether it showed.
    EditWin2d(ViewArea* area, const char* name = nullptr, Qt::WindowFlags flags = {});
    // Gives the carving list back the state it had before.
    ~EditWin2d() override;

    // Context menus are swallowed; everything else goes on.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A middle-button press is taken and does nothing; others are the editor's.
    InputMode mousePress(QMouseEvent* event) override;
    // Announces the change (shownChanged); the carving list is hidden while
    // the view shows and has its remembered state while it is hidden.
    void setShown(bool shown) override;

    // The main window the editors work in; null without one (a view on its own).
    static MainForm* hostingWindow();

    bool carvListWasVisible() const { return panelWasVisible; }

private:
    bool panelWasVisible = false;
};
