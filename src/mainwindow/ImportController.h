// The Importing page's commands that bring reliefs into the pattern library
// (pictures, 3-D models, probe scans, model slices), DXF layouts in as
// project boards, tracing pictures and G-code programs in as new boards and
// SVG drawings onto the board in front, through the importers installed
// from above.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class Board;
class MainFormShell;
namespace TykMath {
struct Point2d;
}
class Pattern;
class QImage;
class SculptingController;

class ImportController : public QObject {
    Q_OBJECT
public:
    // What the commands ask of the window besides its shell.
    struct Peers {
        // A new document tab for a board, rendered and made active; showing
        // `picture`, when given, as its tracing picture.
        std::function<void(Board* board, QImage* picture)> openRenderedBoard;
        // The machine a new board is made for.
        std::function<QString()> newBoardTarget;
        // Hides the start screen when it is shown.
        std::function<void()> hideStartScreen;
        // New Project: the new-board form, whose board comes in front.
        std::function<void()> newProject;
    };

    ImportController(MainFormShell& window, SculptingController& sculpting, Peers peers);

    // Import Image: a picture through the image wizard to the library's save
    // dialog; importImage(true) starts the wizard on the clipboard's image.
    void importImageFile();
    void importImage(bool fromClipboard);
    // DXF Layout: the DXF start screen, whose chosen drawing or workspace
    // runs in the workspace window that makes the project boards.
    void importDXFFile();
    void runDxfImportWizard(const QString& path);
    // Import Tracing Image: a new board of the picture's chosen size showing
    // it as its tracing picture, in a new tab.
    void importTextureFile();
    // The tracing picture's board for the target: null, refused with the
    // largest sizes, when a side would be under one unit or beyond what the
    // project file records.
    Board* makeTracingBoard(double length, double width, double depth, const QString& target);
    // Import 3D Model: the model import dialog to the library's save dialog;
    // a save the user cancels brings the dialog back with its model.
    void importStlPattern();
    // Download Scan: a probe scan chosen on the memory card ("Load Scanned
    // Pattern") through scanDownload; the flag is not used.
    void fileDownload();
    void fileDownload(bool);
    // A probe scan's relief to the sculpting program when it was found,
    // otherwise through the image wizard to the library's save dialog.
    void scanDownload(const QString& path);
    // Slicer and CO2 Dragster: the 3-D import start screen in model (0) or
    // dragster (2) mode; the file it hands over runs in the slicing wizard
    // once the screen has closed.
    void importSTLFile();
    void importCO2CarFile();
    void runStlStart(int mode);
    void runStlImportWizard(const QString& path, int mode);
    // Import G-Code: a file through the installed G-code import to a new
    // board tab.
    void importGCodeFile();
    // Import SVG: a drawing file chosen with a preview, onto the board in
    // front (a new project first when none is open), then kept in "My SVGs".
    void importSvgFile();
    // The SVG import of the command, the SVG library and the board view's
    // catalogue drops: onto face `face` (below 0: the face shown) of the
    // active view's board, centred on `at` when given. False with the reason
    // in `messages` ("No board is open." without a board, "Import canceled"
    // when the user cancelled the read); true with any warnings there.
    bool importSvgFromPath(const QString& path, QString& messages, bool useNano, const TykMath::Point2d* at,
                           int face, bool resolveFills, const QString& resolvedOut);
    // Whether an import's messages tell of the user's own cancel.
    static bool isCanceledImport(const QString& messages);
    // Declared, reached by no command, doing nothing.
    void importSurfaceFile();
    void importCarveOnScanFile();
    void dumpProjectPatterns();
    void importProjectPatterns();

private:
    // Offers a relief to the library's save dialog and rescans the pattern
    // panels after a save; false when the user cancelled it.
    bool saveReliefToLibrary(Pattern& relief);

    MainFormShell& m_window;
    SculptingController& m_sculpting;
    Peers m_peers;
};
