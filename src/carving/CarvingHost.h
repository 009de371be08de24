// What carvings ask of the main window and the board editor above them: the
// active drawing tool, the icons of the main window's actions (appended to a
// carving's list icon), the catalogue messages of model code, and the editor
// operations carving edits call. The main window implements it and installs
// it at start-up; with none installed every tool counts as "any other tool",
// no action icons are appended and messages are only logged.
#pragma once

#include <QImage>
#include <QList>
#include <QString>

class Carving;
class Undo;

class CarvingHost {
public:
    // Tool identifiers carving code tests for.
    enum Tool { NoTool = -1, SecondBezierTool = 9, TrimTool = 24 };

    virtual ~CarvingHost();

    // The process-wide host; null when none is installed.
    static CarvingHost* instance();
    static void setInstance(CarvingHost* host);

    virtual int currentTool() const = 0;
    // The icon of a main-window action named by its text ("Laser Cut",
    // "Select Bit", ...) at the given size; a null image when there is none.
    virtual QImage actionIcon(const QString& action, int width, int height) const = 0;
    // Shows a catalogue message as an information box.
    virtual void information(int messageId) = 0;
    // Editor operations: edit the selected carving's text, scale carvings
    // through their constraints, refresh the carving list. (Rounded
    // rectangles are refitted by the carving itself.)
    virtual void editText() = 0;
    virtual bool scaleCarvings(const QList<Carving*>& carvings, double factor, Undo* history) = 0;
    virtual void refreshCarvingList() = 0;

    // ---- What carving code calls: safe without a host ----
    static int tool();
    static QImage icon(const QString& action, int width, int height);
    // The editor operations; without a host, scaling scales the carvings'
    // vertices and length constraints about the origin (as a change of units
    // does) and the other two do nothing.
    static bool scale(const QList<Carving*>& carvings, double factor, Undo* history);
    static void editSelectedText();
    static void refreshList();
    // Catalogue messages 5 ("Too Wide to Flatten") and 6 ("Maximum Depth
    // Exceeded"): shown by the host, always logged.
    static void message(int messageId);
};
