// What the board view's drops need of the import subsystems that sit above
// the editor: the image-to-relief wizard for dropped pictures, the SVG
// catalogue's download and the window's SVG import. The main window (or a
// test) installs one; without one, image drops are ignored and catalogue
// drops open their undo step and import nothing.
#pragma once

#include <QByteArray>
#include <QPointF>
#include <QString>

class Board;
class BoardWin;
class Pattern;
class QImage;
class QMimeData;
class QWidget;

class DropImportProvider {
public:
    virtual ~DropImportProvider();

    // Not owned; null removes it.
    static void setInstance(DropImportProvider* provider);
    static DropImportProvider* instance();

    // Runs the image import wizard on a dropped picture; true, with the relief
    // in out, when the user accepted it.
    virtual bool importImage(QWidget* parent, const QString& title, const QImage& image, Pattern* out) = 0;
    // The SVG text of a catalogue item (never a "my:" id: the editor reads
    // those itself); empty when it cannot be had.
    virtual QByteArray downloadSvg(const QString& id) = 0;
    // The folder that holds the user's own SVGs; empty when there is none.
    virtual QString userSvgFolder() const = 0;
    // Imports an SVG file onto the board's face with its position at (x, y)
    // board units; pathReader chooses the plain path reader (the user's own
    // files) over the fill-resolving reader of catalogue items.
    virtual bool importSvgFromPath(BoardWin* view, Board* board, int face, const QString& path, const QPointF& at,
                                   bool pathReader) = 0;
};

// Catalogue ids of dropped SVGs. Any program can start a drag, so the id is
// outside data: a user id names a file only as a plain name inside the user's
// SVG folder.
inline constexpr char svgIdMimeType[] = "application/vnd.tykworks.svgid";

// The name of the relief made from a dropped picture: the complete base name
// of the first file or address the drag names with it (a file manager's or a
// browser's drag carries both), else "Picture".
QString droppedPictureName(const QMimeData* data);

// True when the id names one of the user's own SVGs (it begins with "my:").
bool isUserSvgId(const QString& id);
// The file name a user id stands for, or empty when the id is not a user id
// or its name is not a plain file name (a separator, "..", a drive or an
// absolute path, control characters, or longer than 255 characters).
QString userSvgFileName(const QString& id);
// The text of a user SVG read from the folder; empty when the id is refused,
// the file is not a plain file directly inside the folder, is larger than
// maxBytes or does not hold "<svg".
QByteArray readUserSvg(const QString& folder, const QString& id, qint64 maxBytes = 32 * 1024 * 1024);
// Whether downloaded text is taken as an SVG: it holds "<svg".
bool looksLikeSvg(const QByteArray& text);
