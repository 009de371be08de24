// The window in which a DXF drawing or a saved workspace is laid out on boards before project
// boards are made of it: the view and the tree list, the units, scale and working size, the
// boards page, the edit commands, saving the workspace, and Finish.
#pragma once

#include "curves/DoublePoint.h"
#include "curves/DoubleRect.h"
#include "dxf/DXFCommon.h"
#include "dxf/DXFUndo.h"

#include <QDialog>
#include <QTimer>

#include <memory>

class DXFImportList;
class DXFModel;
class DXFWin;
class DxfBoardHost;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLCDNumber;
class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;
class QTabWidget;
class QToolButton;
class ViewArea;

class DXFWinDialog : public QDialog {
    Q_OBJECT
public:
    enum E_DXF_AXIS { E_DXF_AXIS_X = 0, E_DXF_AXIS_Y = 1 };

    explicit DXFWinDialog(QWidget* parent = nullptr, const char* name = nullptr);
    ~DXFWinDialog() override;

    // Opens the file, runs the window and, once finished, makes the project boards: 1 when it
    // made them, else 0 (or the window's result).
    int exec(const QString& fileName);
    // Opens the ".dxf" or ".dws" file into a model and sets the window up; false (the error
    // shown) when no model resulted.
    bool open(const QString& fileName);

    void accept() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Where the project boards go; by default the main window the dialog belongs to.
    void setBoardHost(DxfBoardHost* host) { _host = host; }

    // Marks a field: the base colour, with readable text.
    static void setEditColor(QWidget* field, const QColor& colour);
    static QString removeTrailingZeros(QString text);
    // Keeps at most three decimals of what is typed.
    static void truncateInput(const QString& text, QLineEdit* field);

    bool validateBoard(QObject* sender);
    QMenu* createContextMenu();
    void addBoard(DoublePoint boardSize, double horizontalMargin, double verticalMargin, bool moveItems = false);

    DXFModel* model() const { return _pModel; }
    DXFWin* view() const { return _pDxfWin; }
    DXFImportList* list() const { return _list; }
    const QString& fileName() const { return _fileName; }
    double scaleFactor() const { return _scaleFactor; }
    double threshold() const { return _threshold; }
    int importedUnits() const { return _importedUnits; }
    int previewUnits() const { return _previewUnits; }
    DoublePoint newBoardMargins() const { return _newBoardMargins; }
    // The threshold auto-connect hands the model, in design units.
    double thresholdInDesignUnits() const;

public slots:
    void on_importedUnitsCombo_activated(int index);
    void on_previewUnitsCombo_activated(int index);
    void on_scaleEdit_editingFinished();
    void on_xWorkingModelSizeEdit_editingFinished();
    void on_yWorkingModelSizeEdit_editingFinished();
    void scaleChanged();
    void xWorkingModelSizeChanged();
    void yWorkingModelSizeChanged();
    void updateWorkingModelSize();
    void on_cancelButton_clicked();
    void on_okButton_clicked();
    void updateScale(double scaleFactor);
    void updateImportedUnits(int units);
    void updateSelection();
    void updateButtonsForSelectionChange();
    void _updateOKButton();

    void validateScale(const QString& text);
    void validateXSize(const QString& text);
    void validateYSize(const QString& text);
    void validateBoardLength(const QString& text);
    void validateBoardWidth(const QString& text);
    void validateMarginLength(const QString& text);
    void validateMarginWidth(const QString& text);
    void validateTotalLength(const QString& text);
    void validateTotalWidth(const QString& text);

    void on_applyBoardButton_clicked();
    void on_lengthLineEdit_editingFinished();
    void on_widthLineEdit_editingFinished();
    void on_horizontalMarginLineEdit_editingFinished();
    void on_verticalMarginLineEdit_editingFinished();
    void on_totalLengthLineEdit_editingFinished();
    void on_totalWidthLineEdit_editingFinished();
    void on_addBoardButton_clicked();
    void on_cloneBoardButton_clicked();
    void on_deleteBoardButton_clicked();
    void on_prevBoardButton_clicked();
    void on_nextBoardButton_clicked();

    void on_pointerButton_clicked();
    void on_panButton_clicked();
    void on_zoomButton_clicked();
    void on_zoomToBoardButton_clicked();
    void on_zoomToSelectionButton_clicked();
    void on_zoomToWindowButton_clicked();
    void on_thresholdDoubleBox_valueChanged(double newValue);
    void on_thresholdSlider_valueChanged(int value);
    void on_autoConnectButton_clicked();
    void on_undoToolButton_clicked();
    void on_redoToolButton_clicked();
    void on_splitButton_clicked();
    void on_toolTabWidget_currentChanged(int index);
    void zoomToBoundingBox(const DoubleRect& rect);
    void contextMenu(const QPoint& point);
    void menuRotate();
    void menuFlipHorizontal();
    void menuFlipVertical();
    void menuSelectAll();
    void menuDeselectAll();
    void menuRename();
    void menuGroup();
    void menuRemoveSelectedGroups();
    void menuDelete();
    void menuRestore();
    void menuSave();
    void menuSaveAs();
    void undoStateChanged(DXFUndo::UndoState state);
    void updateControlsForRotate(bool on);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _buildForm();
    bool _openDxf();
    bool _openWorkspace();
    void _init();
    void _scaleChanged(const QString& text);
    void _workingModelSizeChanged(E_DXF_AXIS axis, const QString& text);
    bool _validate();
    bool _write(const QString& path);
    // A length in preview units from design units, and back.
    double _toPreview() const;
    double _toDesign() const;
    void _setUnitLabels();
    void _showErrorDialog(const QString& text);

    DXFModel* _pModel = nullptr;
    DoublePoint _newBoardMargins{0.5, 0.5};
    E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE _importedUnits = E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES;
    E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE _previewUnits = E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES;
    DXFWin* _pDxfWin = nullptr;
    double _scaleFactor = 1.0;
    DoublePoint _workingModelSize{1.0, 1.0};
    DoublePoint _displayedBoardSize{0, 0};
    double _measurementUnitConversionFactor = 1.0;
    QTimer _updateTimer;
    bool _workingModelSizeDirty = true;
    QString _fileName;
    double _threshold = 0.125;
    bool _autoConnectRunning = false;
    bool _undoRunning = false;
    // The workspace file this window read or wrote: saving over it asks nothing.
    QString _ownFile;
    DxfBoardHost* _host = nullptr;
    std::unique_ptr<DxfBoardHost> _ownHost;

public:
    // The form's widgets, by their object names.
    DXFImportList* _list = nullptr;
    ViewArea* dxfViewArea = nullptr;
    QToolButton *undoToolButton = nullptr, *redoToolButton = nullptr, *pointerButton = nullptr,
                *panButton = nullptr, *zoomButton = nullptr, *zoomToSelectionButton = nullptr,
                *zoomToWindowButton = nullptr, *zoomToBoardButton = nullptr, *prevBoardButton = nullptr,
                *nextBoardButton = nullptr, *addBoardButton = nullptr, *deleteBoardButton = nullptr,
                *cloneBoardButton = nullptr, *flipVerticalButton = nullptr, *flipHorizontalButton = nullptr,
                *rotateButton = nullptr, *splitButton = nullptr;
    QTabWidget* toolTabWidget = nullptr;
    QComboBox *importedUnitsCombo = nullptr, *previewUnitsCombo = nullptr;
    QLineEdit *scaleEdit = nullptr, *xWorkingModelSizeEdit = nullptr, *yWorkingModelSizeEdit = nullptr;
    QLineEdit *lengthLineEdit = nullptr, *widthLineEdit = nullptr, *horizontalMarginLineEdit = nullptr,
              *verticalMarginLineEdit = nullptr, *totalLengthLineEdit = nullptr, *totalWidthLineEdit = nullptr;
    QSlider* thresholdSlider = nullptr;
    QDoubleSpinBox* thresholdDoubleBox = nullptr;
    QLabel *thresholdUnitLabel = nullptr, *boardLengthLabel = nullptr, *boardWidthLabel = nullptr,
           *selectedSizeLabel = nullptr;
    QLCDNumber *itemCntlCD = nullptr, *closedCntlCD = nullptr;
    QPushButton *autoConnectButton = nullptr, *saveButton = nullptr, *cancelButton = nullptr, *okButton = nullptr;
    QGroupBox* boardFrame = nullptr;
};
