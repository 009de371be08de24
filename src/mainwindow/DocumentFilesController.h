// The document files: opening every kind of file (projects, templates,
// patterns, collections, recent files, the sample projects), saving projects
// without ever leaving a half-written file (Save, Save As, save to a folder,
// back-ups), closing and reset, new boards (the new-board form, the
// new-project dialog and its gallery, templates at a size, the named
// generators) and sharing the open project (the store, Save as Template, the
// constraint dump). The recent files list and the never-saved mark of a
// board are its state.
//
// Every opening of a file by path goes through the window's one entry
// (MainFormShell::openFile), which this controller's fileOpen carries out.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class Board;
class BoardWin;
class CarvingNode;
class CompileController;
class DocumentTabsController;
class MainFormShell;
class NewDialog;
class ProjectOpener;
class QAction;
class QFileInfo;
class QWidget;
class RibbonBar;
class RibbonRecentFilesPage;

class DocumentFilesController : public QObject {
    Q_OBJECT
public:
    // What the files ask of the window besides its shell.
    struct Peers {
        // Tells every concern that `page` is the page in front, as a tab
        // switch does.
        std::function<void(QWidget* page)> activated;
        // The start screen, or null before it is made.
        std::function<QWidget*()> startScreen;
        // Evaluates the commands' rules of the occasions (CommandRegistry::Occasion).
        std::function<void(unsigned occasions)> refreshCommands;
        // Switches a new lithophane board's view to its texture when the
        // views can show it.
        std::function<void()> showLithophaneTexture;
        // Drops the saved window layout when the window next closes.
        std::function<void()> requestLayoutReset;
        // What the sample projects' window opens its files through.
        std::function<ProjectOpener*()> samplesOpener;
        // A command of the catalogue by its key.
        std::function<QAction*(const QString& key)> action;
    };

    DocumentFilesController(MainFormShell& window, DocumentTabsController& tabs, CompileController& compiling,
                            Peers peers);

    // File names in the library folder of the user's own-pattern collection
    // and of the materials collection.
    static const QString FAVORITES_FILENAME;
    static const QString MATERIALS_FILENAME;

    // Every command that opens, makes or imports a board first takes the
    // start screen away when it is shown: it would stay over the new page.
    void hideStartScreen();

    // ---- Opening ----
    // "Open Board": the Open dialog in the last project folder.
    void fileOpen();
    // Shows the Open dialog in `folder` (the last project folder when null)
    // and opens the chosen file.
    bool fileChoose(const QString& folder);
    // Opens a project, template, pattern or collection file; false when it
    // could not be opened (the user was told why). A project that is open
    // already comes to the front instead.
    bool fileOpen(const QString& path, bool rememberFolder, bool asTemplate, double width, double height);
    // A recent file, once the menu that offered it has closed.
    void openRecentFile(const QString& path);
    // Copies the sample projects of the folder `name` into the library and
    // shows the sample-projects window.
    bool samplesFileChoose(const QString& name);
    // Copies a collection file into the library folder; false when it was
    // refused or not copied. Static: start-up imports before a window exists.
    static bool importCollection(const QString& path);
    // Records the file as last project and in the recent list, evaluates
    // the rules of a stored file ("Save Board") and announces the new list.
    bool storeFileLocation(const QFileInfo& file);
    // The ribbon's File menu: the file commands, compiling, the account,
    // help and Exit, and the recent files page (nine entries), whose choices
    // open here and which shows the list this controller announces.
    void createFileMenu(RibbonBar* bar);
    // The File menu's recent files page; null before the menu is made.
    RibbonRecentFilesPage* recentFilesPage() const;
    // Drops the recent entries whose files are gone and announces the list.
    void showRecentFiles();
    // The report of vertices lying on another of the same figure that the
    // load of `board` found; empty when none.
    static QString duplicateVertexReport(Board* board, QList<CarvingNode*>* carvings);

    // ---- Saving ----
    void fileSave();
    void fileSaveAs();
    // Writes the board as a project file; true only when every byte reached
    // the disk. Only then does the board take the path and lose its
    // modified mark (and, with `remember`, enter the recent files).
    bool saveBoard(Board* board, const QString& path, bool remember);
    // Saves the active board into `folder` under its own file name.
    void fileSaveTo(const QString& folder);
    // Writes a copy of every open board into the library's back-up folder;
    // the boards keep their paths and modified marks.
    void backupAll();
    // A board opened under a suggested file name it was never written to:
    // its first Save goes through Save As. A successful save clears it.
    static void setNeverSaved(Board* board, bool on);
    static bool neverSaved(const Board* board);

    // ---- Closing and reset ----
    // Closes the page in front as its close button does.
    void fileClose();
    void fileExit();
    // Asks, then closes the window with the layout reset.
    void confirmReset();
    void fileReset();

    // ---- New boards ----
    // "New Project": the new-project dialog, or the new-board form alone
    // when no dialog is installed.
    void fileNew();
    // File > New from Gallery… and Sign Maker…, offered by the new-project provider.
    void fileNewFromGallery();
    void fileSignMaker();
    // Fills a new-board form's machine list; the first target becomes current.
    void populateNewDialog(NewDialog* dialog);
    // A new board from an accepted form; the caller owns it until it is opened.
    Board* boardFromNewDialog(NewDialog* dialog);
    // Runs the new-board form and opens its board when accepted.
    void newBoardFromForm(NewDialog* form);
    // The target of boards that generators, imports and layouts make.
    QString defaultMachineTargetForNewBoard() const;
    // Opens a template as a new project at a size in inches (0 x 0: as
    // authored); false when the file could not be opened.
    bool newFromTemplate(const QString& path, double widthIn, double heightIn);
    // Runs the generator "lithophane" or "fence"; true when a board was shown.
    bool newFromGenerator(const QString& name);
    void openLithophaneBoard(Board* board);
    void openFenceBoard(Board* board);

    // ---- Sharing ----
    // Shares the open project on the store from memory (no temporary file).
    void fileShareProject();
    // Saves a copy of the active board, read back from its own record, as a
    // template.
    void fileSaveAsTemplate();
    // Writes the board's constraints to a file of their own (".mcn").
    void dumpConstraints();

signals:
    // The recent files list changed (newest first).
    void updateRecentFileActions(const QStringList& files);

private:
    // Writes the project bytes of `board` to `path` (nothing else changes);
    // false after telling the user why.
    bool writeProjectFile(Board* board, const QString& path);
    void readError(const QString& path, const QString& error);
    void reportDuplicateVertices(Board* board);
    // A file without a header of ours: a pattern for the library, or a
    // collection; false when refused or cancelled.
    bool openPatternOrCollection(const QString& path);
    // The window that parents the files' dialogs.
    QWidget* window() const;
    // The board view a document tab page shows, or null.
    BoardWin* viewOfPage(QWidget* page) const;
    // The page of `view` and its tab take the name of the file it was saved as.
    void namePage(BoardWin* view, const QString& path);

    MainFormShell& m_window;
    DocumentTabsController& m_tabs;
    CompileController& m_compiling;
    Peers m_peers;
    QPointer<RibbonRecentFilesPage> m_recentFiles;
    // Set when the user cancels a pattern import inside one fileOpen call.
    bool m_openCancelled = false;
};
