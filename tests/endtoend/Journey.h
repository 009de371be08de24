// A new user's first carve as steps on the real window: each step is one
// thing the user does, named, with its own helper, so that a later command
// adds one step. A session runs its steps in order inside the program's
// event loop, photographs the screen after each, and writes a report the
// test reads: "step NAME ok", "step NAME failed: REASON", "fact KEY VALUE".
#pragma once

#include "StepWatch.h"
#include "Ui.h"

#include <QFile>
#include <QMap>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAbstractItemView;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTabWidget;
class QTreeWidgetItem;

// The two sessions: "design" (new board to quit) and "reopen" (start again,
// open the saved board, read the carving list, quit).
class Journey {
public:
    Journey(QWidget* mainWindow, const QString& session, const QString& outputFolder);

    // Runs the session's steps; stops at the first that fails. The report is
    // written as the steps go, so that a crash leaves what came before.
    void run();

private:
    struct Step {
        const char* name;
        QString (Journey::*run)();
    };
    std::vector<Step> _steps() const;

    // Design.
    QString newBoard();
    QString rectangleWithCarveRegion();
    QString offsetPathPreview();
    QString edgeProfile();
    QString tiltTool();
    QString puff();
    QString selectSurface();
    QString shippedSurfacesAndTextures();
    QString darkThemePictures();
    // Works the Select Surface dialog with `work` (a problem, or empty once
    // it pressed OK); a problem rejects the dialog.
    QString _inSurfaceDialog(const std::function<QString(QWidget*)>& work);
    // Undoes, at most `tries` times, until the selection has its edge profile back.
    bool _undoToEdgeProfile(int tries);
    QString extrudedProfile();
    QString profileGuidesOnTheBoardView();
    QString circleCutOutWithTabs();
    QString placedTabOnALine();
    QString drilledHole();
    QString vCarvedText();
    QString warpedText();
    QString roundedText();
    QString flatTextsShow();
    // In the text dialog: the Raster route mode with that shape.
    QString _rasterTextShape(QWidget* dialog, const QString& shape);
    // Places `word` with the text tool at `at` (board view coordinates), the
    // dialog's other fields set by `choose` (a problem, or empty).
    QString _placeText(const QString& word, const QPoint& at, const QString& shot,
                       const std::function<QString(QWidget*)>& choose);
    QString basicLibraryPattern();
    QString starCutOutWithTabs();
    QString starCutOutFollowsItsStar();
    QString designTips();
    // Drags the library's pattern of that name onto the board view at `at`.
    QString _dropFromLibrary(const QString& name, const QPoint& at);
    QString compileGCode();
    QString statusBarInTheGCodesCoordinates();
    QString save();
    QString sliceToLayers();
    QString tileTheProject();
    QString layerSlicer();
    QString laserMaterialTest();
    QString askTheAssistant();
    QString accountPageSignedIn();
    QString manageAccount();
    QString cmBoardThenInchBoard();
    QString skinThicknessInTheBoardsUnit();
    // File > New Project of a blank board in that unit ("in" or "cm") and of
    // that length, width and thickness, in front once made.
    QString _newBlankBoard(const QString& unit, const QStringList& size);
    // The Board Setup page's skin thickness as it shows, "TEXT UNIT" (the
    // entry and the unit beside it); `entry` gets the entry. Empty when the
    // page shows none.
    QString _skinThickness(QLineEdit** entry = nullptr);
    // The Board Setup page's resolution label as it reads ("Resolution: 200
    // upcm."); empty when the page shows none.
    QString _resolution();
    QString aiReliefIntoTheLibrary();
    QString aiLineArtOnTheBoard();
    QString aiLayerSlicer();
    QString importGCode();
    QString controllerSampleImportedWhole();
    QString dxfLayoutSample();
    QString dxfImportListInCountingOrder();
    QString dxfLinesOfNoLength();
    QString tracingImageBoard();
    QString pictureDroppedOnTheBoard();
    QString droppedPictureNamed();
    QString svgLibraryDrawingPlaced();
    QString svgImportedFromTheImportingPage();
    QString svgWithTransformsCarved();
    QString photoTraceCarved();
    QString mallowyardStoreSearch();
    QString storeProjectIntoItsGroup();
    // Chooses the row, double-clicks it and waits for the store item window
    // to offer Install: its button, or null (`panel` the window, if any).
    QPushButton* _openStoreItem(QAbstractItemView* list, const QRect& row, QWidget** panel);
    QString projectGroupsPage();
    // Reopen.
    QString openSaved();
    QString readCarvingList();
    QString openShippedTemplate();
    QString patternsAlongAPath();
    QString trajectoryEditorOnANewFrame();
    QString templateFromGallery();
    QString publishTemplate();
    std::shared_ptr<bool> _whenTemplatesTile(QString* problem);
    void _cancelGalleryAfterPicker();
    QString shareTheProject();
    QString saveAsTemplate();
    QString newFromGallery();
    QString fenceFromNewProject();
    QString pictureCarvingFromNewProject();
    QString picturePagesStartPanelAndReplacePicture();
    // On the New Project window's picture page of that rail row: the start
    // panel whole, a picture from "Image File…", then another through
    // "Replace Picture"; `second` is the file for that one.
    QString _pictureInput(QWidget* dialog, const QString& row, const QString& first, const QString& second);
    QString signMaker();
    QString installPurchases();
    QString imageImportedIntoTheLibrary();
    QString imageImportedFromTheImportingPage();
    QString modelImportedFromTheImportingPage();
    QString blockDrawingCarved();
    QString modellersPackageImported();
    QString modellersPackageCarved();
    // File > New Project of a 12 x 8 x 0.75 in board, in front once made.
    QString _newTwelveByEightBoard();
    QString slicerAndDragsterSamples();
    QString storePatternInstall();
    // Both.
    QString noUpdateOffered();
    QString quit();

    // Helpers of the steps.
    QWidget* _boardView() const;
    // The board as it shows in the view (the wood on the dark background),
    // in the view's pixels; empty when it is not in view.
    QRect _boardOnScreen() const;
    // One cell of the visible board laid out two by two, with margins.
    QRect _area(int column, int row) const;
    QString _pickTool(const QString& action);
    QString _nineBoardFence();
    QString _setField(const QString& toolTip, int index, const QString& text);
    QString _openDockTab(const QString& toolTip);
    QString _openRibbonPage(const QString& title);
    // Importing: presses the first of the names the page has enabled (a
    // command's label differs on a folded ribbon); the failure names the last.
    QString _pressOnImporting(const QStringList& names);
    // Waits until `done` or a problem (at most timeoutMs), lets the window
    // settle for settleMs, and gives the problem, if any.
    static QString _settleOn(const QString& problem, const std::function<bool()>& done, int timeoutMs, int settleMs);
    // Both: the command pressed, then the wait.
    QString _importAndSettle(const QStringList& names, const QString& problem, const std::function<bool()>& done,
                             int timeoutMs, int settleMs);
    // The page of the "Libraries" tab under the tab text, brought to the front.
    QWidget* _librariesPage(const QString& tab);
    // The top-level row of a tree whose text starts with `text`, waited for.
    static QTreeWidgetItem* _waitForRow(QTreeWidget* tree, const QString& text, QTreeWidgetItem* under = nullptr);
    // The window's tabs of open boards.
    QTabWidget* _documentTabs() const;
    // After Cancel in the DXF workspace: its windows close and the board tabs
    // are the `pages` there were. Empty, or what is wrong.
    QString _dxfCancelledAsItWas(QTabWidget* tabs, int pages) const;
    // The shown row of the library browser whose name holds the text.
    QTreeWidgetItem* _libraryRow(QTreeWidget** list, const QString& text) const;
    QString _clickLibraryRow(const QString& text, bool open);
    // Signs in on the account dialog and shows its purchases page.
    QString _signInToPurchases(QWidget* dialog);
    // File > "Manage ...": `act` works the account dialog once it shows.
    // Empty, or why the dialog did not come.
    QString _accountDialog(const std::function<void(QWidget*)>& act);
    // Signs in on the sign-in form with the demo password.
    QString _signInOnTheForm(QWidget* dialog);
    // Runs an entry of the File menu.
    QString _fileMenu(const QString& entry);
    // File > Compile Board for the generic inch machine into the journey's
    // folder as BASE*.nc: the carve-time page's choices and the file written.
    QString _compileBoard(const QString& base, QString* estimate, QString* written);
    // Vectoring > Cut Path on the selection, its dialog accepted; `what` names
    // the selection in the failure.
    QString _cutPath(const QString& what);
    QString _chooseInCombo(QComboBox* combo, const QString& text);
    QString _closeWithoutSaving(QTabWidget* tabs, int pages, bool* asked);
    static void _fillFileDialog(QWidget* dialog, const QString& path);
    // The carving list's rows (its leaves), as the list shows them.
    QStringList _carvingList();
    QString _waitForNewCarving(int before, const QString& what);
    // Records the selected carving's extent and the board's thickness, in
    // inches, as the fact `key`: "x0 y0 x1 y1 thickness".
    QString _factOfSelection(const QString& key);
    // Presses a button of the Carving page's 3D Modeling Tools group, through
    // the group's drop-down when the page folded it.
    QString _pressModelingTool(const QString& button);
    // Presses the button and works the dialog of `dialogClass` it opens with
    // `act`, which gives the problem it found (the dialog is then rejected).
    QString _runModelingDialog(const QString& dialogClass, const QString& button,
                               const std::function<QString(QWidget*)>& act);
    // Runs "Edge Profile" ("Puff") on the selection; `act` works the dialog.
    QString _runEdgeProfile(const std::function<QString(QWidget*)>& act);
    QString _runPuff(const std::function<QString(QWidget*)>& act);
    // After a dialog's run: its failure, else `lacking` unless the selection's
    // profile is of that surface kind.
    QString _profileAfter(const QString& failed, int kind, const QString& lacking);
    // Works the image-to-relief wizard once it shows: the relief page, the
    // width typed, Finish. The flag says whether it ran; `shown` gets what
    // its size edits showed.
    std::shared_ptr<bool> _whenImageWizard(const QString& width, QString* shown, QString* problem);
    void _walkImageWizard(QWidget* wizard, const QString& width, QString* shown, QString* problem);
    // Works the AI dialog once it shows: the description typed, a preview
    // from the service, then the button that sends the request.
    std::shared_ptr<bool> _whenAiDialog(const QString& description, const QString& make, QString* problem);
    // Presses the command (`missing` when it is not there), lets the window
    // settle for settleMs, and waits at most timeoutMs for the dialog the
    // watch `shown` answers (`noDialog` when it does not come); then the
    // problem the watch met, if any.
    QString _pressForDialog(const QString& command, const QString& missing, const std::shared_ptr<bool>& shown,
                            int timeoutMs, const QString& noDialog, const QString& problem, int settleMs = 0);
    // File > Open Board, its file dialog answered by the watch `file`: a new
    // page for the board, or why not (`noPage` when the file was given).
    QString _openBoardPage(const std::shared_ptr<bool>& file, const QString& noPage);
    // Notes each line of the next import's warnings as the fact `key`, then OK.
    std::shared_ptr<bool> _whenImportWarnings(const QString& key);
    // The relief saved as `savedName` is in the library: its size as the
    // wizard showed it and its name noted as the facts KEY-size and KEY-name.
    QString _savedInLibrary(const QString& key, const QString& savedName, const QString& shown);
    // Gives up on a dialog a step works: the problem noted, Cancel pressed.
    void _cancelWith(QWidget* dialog, QString* problem, const QString& why);
    // Answers the next message box with Return once photographed as `shot`;
    // `message` gets the texts of its labels.
    std::shared_ptr<bool> _whenMessage(const QString& shot, QString* message);
    // Presses the credit bar's Generate: a problem unless the AI dialog
    // `dialog` watches for showed (or the watch met a problem of its own).
    QString _pressGenerate(const std::shared_ptr<bool>& dialog, const QString& problem);
    // Walks the image or model wizard of that object name (an AI result's)
    // at the size it opens with.
    std::shared_ptr<bool> _whenWizard(const QString& objectName, QString* shown, QString* problem);
    // Presses Save (or, unless `keep`, Cancel) in the library's save dialog
    // once it shows; `name` gets the name it proposed.
    std::shared_ptr<bool> _whenLibrarySave(const QString& shot, QString* name, QString* problem, bool keep);
    // The library lists the saved item, in "My Patterns" when not in view.
    QString _libraryLists(const QString& name);
    // What the credit bar shows ("Credits = N"), empty when nothing.
    QString _creditBar() const;
    // Waits for the credit bar to show `spent` credits fewer than `before`.
    QString _creditsAfter(const QString& before, int spent);
    void _answerStartQuestions();
    void _fact(const QString& key, const QString& value);
    void _line(const QString& line);

    Ui m_ui;
    QString m_session;
    bool m_releaseNotesSeen = false;
    // The start's check put up the offer of a newer release.
    bool m_offeredUpdate = false;
    QString m_folder;
    QFile m_report;
    StepWatch m_watch;
    QRect m_board;
};
