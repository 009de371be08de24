// The slicing wizard: one 3-D model (or a saved slicing workspace) is
// oriented, scaled and cut into pieces a board can carve (model slicing), or
// a racing-car body becomes a ready-to-carve board (dragster). This is its
// frame: the pages and their order, the button layouts, the units, the
// camera tools kept in step on every page, the view refresh, the rotary
// output switch and the closing rules; the other steps plug in here.
#pragma once

#include "geometry/legacy/Point3d.h"
#include "mesh/StlShape.h"
#include "slicer/CutAngle.h"
#include "slicer/StlDragListView.h"
#include "slicer/StlSliceData.h"

#include <QTimer>
#include <QWizard>

#include "ui_StlImportWizard.h"

class Bit;
class Board;
class BoardEditor;
class Carving;
class MeshProgress;
class Pattern;
class QAbstractButton;
class QDialog;
class QLabel;
class QMenu;
class QProgressDialog;
class QTreeWidgetItem;
class STLWin;
class SliceController;
class StlCheckListItem;
class StlSliceItem;
class StlUndoStack;

// Gives a line edit (or any widget) the background c with a text colour that
// reads on it; c equal to the application's base colour restores the normal look.
void setEditBackground(QWidget* w, const QColor& c);

class StlImportWizard : public QWizard, public StlDragListView::Listener {
    Q_OBJECT
public:
    enum Mode : int { ModelSlicing = 0, Dragster = 2 };
    enum PageId { ImportPage = 0, AdjustPage = 1, ConfirmPage = 2, ConfirmImportPage = 3 };
    // Which scale factors move together.
    enum AspectRatio : int { AllLocked = 0, XYLocked = 1, NoneLocked = 2 };
    enum Axis : int { X = 0, Y = 1, Z = 2 };

    explicit StlImportWizard(Mode mode);
    ~StlImportWizard() override;

    // Loads the model or workspace, then runs the dialog: 1 accepted, 0 rejected.
    int exec(const QString& fileName);
    using QWizard::exec;
    void setMode(Mode mode);

    bool validateCurrentPage() override;
    int nextId() const override;

    // Design units to output units by the first letter of each name.
    static double getConversionFactor(const QString& from, const QString& to);
    void autoGuessUnits();
    // The footprint of a width and depth in `units` as whole squares of one
    // board unit (1/upi inch), truncated.
    static double footprintArea(double width, double depth, const QString& units, double upi);
    void requestUpdateView();
    // Asks whether to leave with nothing checked for export: true for "Exit Wizard".
    bool confirmExit();

    // Whether a model or workspace is loaded: the pages assume one.
    bool modelLoaded() const;
    // Tells the pages that their Next condition may have changed.
    void refreshNext();

    // The slice tree's three changes, each recorded in the slice history.
    StlSliceItem* createSliceItem(StlSliceItem* parent, StlShape* mesh, StlSliceData::Type type,
                                  bool endsStep);
    void removeSliceItem(StlSliceItem* item, bool endsStep);
    void modifySliceItem(StlSliceItem* item, const StlShape* mesh, StlSliceData::Type type, bool endsStep);

    // StlDragListView::Listener
    bool acceptDrop(StlSliceItem* target, StlSliceItem* dragged) override;

    // Model loading and set-up.
    bool fileOpen(const QString& path);
    void setupStl(bool resetViews);
    void updateButtons();
    void showSize();
    bool implicitRevert();
    // Asks, then puts the unsliced model back as the one piece; false when
    // the user kept the slices.
    bool revert(const QString& message, bool keepScale);

    // Slices and the slice tree.
    // Moves every island of `item` but the largest onto `target`: the number moved.
    int mergeStrays(StlSliceItem* item, StlSliceItem* target);
    StlSliceItem* findStrayTarget(StlSliceItem* item);
    void contextMenu(QTreeWidgetItem* item, const QPoint& globalPos);
    // The checked pieces to write, two-sided ones as a front and a turned-over
    // back copy; the meshes are copies (their facets shared with the pieces).
    QList<StlShape> regenerateSliceList();
    int facetCount(const QList<StlShape>& meshes) const;

    // Undercuts and cut angles. The plane height that cuts off the lowest 97 %
    // of the undercut area of the piece turned by spin and tilt; false when
    // less than 3 % of its area is undercut.
    bool undercutCutPlaneZ(const StlShape& mesh, double spin, double tilt, double c, double& height,
                           double& share);
    void showMovableInfo(const QString& title, const QString& text);

    // Workspace and outputs.
    enum WorkspaceWrite { WorkspaceWritten, WorkspaceCancelled, WorkspaceFailed };
    // Asks for a name and writes the workspace (message 37 when it fails).
    void save();
    // Writes the workspace to `path`: the file there is replaced only by a
    // whole new one.
    WorkspaceWrite writeWorkspace(const QString& path, MeshProgress* progress);
    int workspaceFacetTotal();
    // Reads a workspace; the wizard changes only when the whole file was good.
    bool load(const QString& path, QProgressDialog* progress);
    // Proposes the Favorites category from the model name (also into the field).
    QString initCatName();
    // One relief per piece to write; the names of pieces that give no relief
    // go to `refused`. Empty after a cancel.
    QList<Pattern> genPats(QStringList* refused);
    bool savePatterns(const QString& folder);
    bool saveToFavorites();
    bool saveStlSlices(const QString& folder);

    // The dragster board: 1536 x 352 x 211 units at 128 per inch.
    static constexpr int CarLength = 1536;
    static constexpr int CarWidth = 352;
    static constexpr int CarThickness = 211;
    // Builds the board and everything on it; false after a cancel (the board
    // then stays empty).
    bool setupBoard();
    // The relief of the body's half above (face 0) or below (face 3) the cut,
    // and how far the cut lies from the body's middle in board units.
    void genCarPattern(StlShape::PatternFace face, Pattern** relief, double* offset, MeshProgress* progress);
    // The drills of the axle holes through the body's lower half (face 0).
    void createAxleHoles();
    void addNoseTab(StlShape::PatternFace face);
    void addOutlineRegion(StlShape::PatternFace face);
    void addNegativeSpace(StlShape::PatternFace face);
    void addCarPattern(StlShape::PatternFace face);
    void addCartridgeKeepout(StlShape::PatternFace face);
    // A drill at (x, y); false when no 1/8-inch bit could be given to it.
    bool addDrill(int face, int x, int y);

    // The board is the board view's (it frees the one it showed before).
    Board* board = nullptr;
    Pattern* topRelief = nullptr;
    Pattern* bottomRelief = nullptr;
    double topOffset = 0;
    double bottomOffset = 0;
    // Shown on the board view, hidden while the board compiles.
    QList<Carving*> displayOnly;
    // The 1/8-inch bit of the board's cuts; null when the library has none.
    Bit* carBit = nullptr;

    // Orientation, tilt, spin and scale.
    void scaleChanged(Axis axis, double value);
    // A working size in output units.
    void sizeChanged(Axis axis, double size);
    void updateScale(double rx, double ry, double rz);
    void setAspectRatio(AspectRatio aspect);
    void updateTilt();

    Ui_StlImportWizard ui;
    STLWin* importView = nullptr;
    STLWin* adjustView = nullptr;
    STLWin* exportView = nullptr;
    double unitsPerInch = 128.0;
    double scaleX = 1.0, scaleY = 1.0, scaleZ = 1.0;
    // The working model's size per axis in design units.
    double extentX = 0, extentY = 0, extentZ = 0;
    double conversionFactor = 1.0;
    QString outputUnits = QStringLiteral("inches");
    QString designUnits;
    // The model came from a 3MF file, whose numbers are millimetres.
    bool modelInMm = false;
    int aspectMode = 0;
    int mode = ModelSlicing;
    StlShape model;
    StlShape workingModel;
    StlSliceItem* currentSlice = nullptr;
    StlCheckListItem* currentExportItem = nullptr;
    QString fileName;
    QTimer tiltTimer;
    int sectionCounter = 1;
    int sliceCounter = 1;
    SliceController* planeController = nullptr;
    StlUndoStack* sliceHistory = nullptr;
    bool sliced = false;
    bool revertPromptOpen = false;
    bool rotaryMode = false;
    // The current piece's mesh as it was before rotary mode centred it (owned).
    StlShape* rotaryBackup = nullptr;
    int twoSidedColumnWidth = 80;
    QTimer viewTimer;
    QMenu* itemMenu = nullptr;
    BoardEditor* boardView = nullptr;
    // Whether the size is acceptable on the current page (set by showSize),
    // and whether it fits what the mode can carve, which gates leaving page 0.
    bool sizeAcceptable = true;
    bool sizeFits = true;
    // STL mode of the save page: the pieces are written as model files.
    bool stlMode = false;

    // The suggested cut angles of one piece, kept while the piece's mesh
    // object, its facet count and the undercut angle stay the same.
    QList<CutAngleOption> cutAngleOptions;
    int cutAngleIndex = -1;
    const StlShape* cachedMesh = nullptr;
    int cachedFacetCount = 0;
    double cachedSine = 0;
    bool cutAngleFallback = false;
    // Searches run so far (a press answered from the cache runs none).
    int cutAngleSearches = 0;
    QDialog* suggestionDialog = nullptr;
    QLabel* suggestionLabel = nullptr;
    QDialog* movableDialog = nullptr;
    QLabel* movableLabel = nullptr;

public slots:
    void cleanupPage(int id) override;
    void reject() override;
    void accept() override;
    void unitsChanged();
    void projectTypeChanged();
    void modeToggled(bool checked);
    void on_saveModeButtonGroup_buttonClicked(QAbstractButton* button);
    void updateView();

    // Model loading and set-up.
    void fileChosen();
    void on_repairPushButton_clicked();
    void rotaryToggled();
    void finishTimer();

    // Orientation, tilt, spin and scale.
    void rotateUp();
    void rotateDown();
    void rotateLeft();
    void rotateRight();
    void spinLeft();
    void spinRight();
    void flip();
    void flipZ();
    void resetAxes();
    void on_lockAspectToolButton_clicked();
    void on_xScaleEdit_editingFinished();
    void on_yScaleEdit_editingFinished();
    void on_zScaleEdit_editingFinished();
    void on_xSizeEdit_editingFinished();
    void on_ySizeEdit_editingFinished();
    void on_zSizeEdit_editingFinished();
    void on_tiltLineEdit_editingFinished();
    void on_spinLineEdit_editingFinished();
    void on_tiltSlider_valueChanged(int value);
    void on_spinSlider_valueChanged(int value);
    void on_tiltAbsUp90Btn_clicked();
    void on_tiltAbsUp45Btn_clicked();
    void on_tiltAbsDown45Btn_clicked();
    void on_tiltAbsDown90Btn_clicked();
    void on_tiltRelUp1Btn_clicked();
    void on_tiltRelUp7Btn_clicked();
    void on_tiltRelDown1Btn_clicked();
    void on_tiltRelDown7Btn_clicked();
    void on_tiltCenterBtn_clicked();
    void on_spinRelCCW1Btn_clicked();
    void on_spinRelCCW7Btn_clicked();
    void on_spinRelCW1Btn_clicked();
    void on_spinRelCW7Btn_clicked();
    void on_spinAbsCCW180Btn_clicked();
    void on_spinAbsCCW45Btn_clicked();
    void on_spinAbsCCW90Btn_clicked();
    void on_spinAbsCW180Btn_clicked();
    void on_spinAbsCW45Btn_clicked();
    void on_spinAbsCW90Btn_clicked();
    void on_spinCenterBtn_clicked();
    void relTilt(double delta, bool isSpin);
    void absTilt(double angle, bool isSpin);
    void tiltRangeCheck(double& value, bool isSpin);
    void tiltCalcTimeout();

    // Slices and the slice tree.
    void planeChanged(double height, double fromTop, double fromBottom);
    void takeSlice();
    void returnStrays();
    void undoSlice();
    void redoSlice();
    void showSlice(QTreeWidgetItem* item, int column);
    void onStlContextMenuRequested(const QPoint& pos);
    void onExportContextMenuRequested(const QPoint& pos);
    void renameItem();
    void sliceItemChanged(QTreeWidgetItem* item, int column);
    void explicitRevert();

    // Undercuts and cut angles.
    void showPlaneToggled(bool on);
    void colorizeUndercutToggled(bool on);
    void setUndercutAngle(const QString& text);
    void suggestCutAngle();
    void cutOffUndercut();
    void planeFromSurface(const Point3d<double>& normal, const Point3d<double>& point);
    void setRefPlane(bool on);
    void setRefAxis(bool on);

    // Workspace and outputs.
    void saveShape();
    void setSaveDir();
    void on_catLineEdit_editingFinished();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void _setRotaryMode(bool on);
    // Applies one transform to the current piece and the working model alike.
    void _transformBoth(const TransformMatrix& m);
    // The angle an entry sets, held to its slider's range.
    double _clampAngle(double value, bool isSpin);
    // A non-modal box beside the wizard with the label, and a Next button when `next` is set.
    QDialog* _infoDialog(QLabel** label, bool next);
    // The unit names and the factor handed to the views and the plane.
    void _applyUnits();
    // Finish of the dragster: the drills mirrored onto the bottom, the compile.
    void _acceptDragster();
    void _setButtonLayout(std::initializer_list<QWizard::WizardButton> buttons);
    // A window-modal progress of the wizard, titled "Hobbelstane", shown at 0.
    static void _showProgress(QProgressDialog& progress);
};
