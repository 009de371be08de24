// What the mesh operations that make whole projects need of the window: the
// catalogue's warnings with their buttons, a warning of their own, and a new
// document tab for the board they made. The application entry installs the
// window's; tests install a recording one. Without one, nothing is shown and
// a made board is freed.
#pragma once

#include <QString>
#include <QStringList>

class Board;

class MeshDocumentHost {
public:
    virtual ~MeshDocumentHost() = default;

    // Catalogue message `id` as a warning, with its arguments joined by ":"
    // and the given buttons: the index of the pressed one (0 without buttons).
    virtual int warning(int id, const QString& arguments, const QStringList& buttons) = 0;
    // A warning with its own title and text.
    virtual void warn(const QString& title, const QString& text) = 0;
    // Opens the board in a new document tab, which owns it from then on, and
    // refreshes the window's actions.
    virtual void openBoard(Board* board) = 0;
    // Runs the window's compile command on a board the caller keeps (the
    // dragster board of the slicing wizard); a host without one does nothing.
    virtual void compileBoard(Board* board) { (void)board; }

    static MeshDocumentHost* instance();
    // Not owned; null removes the registration.
    static void setInstance(MeshDocumentHost* host);
};
