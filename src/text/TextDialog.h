// The Text tool: a dialog in which the user types a text and chooses its font,
// style, alignment, spacing, point size, arc or path warp, route mode and
// raster shape. While it runs, the text's outline is generated in the
// background and drawn as a preview on the board; after OK the caller builds
// the text carving from its settings and rawTextSplines().
#pragma once

#include "geometry/Point2d.h"
#include "geometry/Point3d.h"
#include "patterns/Pattern.h"
#include "views/TextPreview.h"

#include <QDialog>
#include <QMenu>
#include <QPair>
#include <QTextCharFormat>
#include <QFont>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>

#include <functional>

#include "ui_TextDialog.h"

class Board;
class BoardWin;
class Carving;
class FontGenerator;
class QAbstractButton;
class QComboBox;
class QGroupBox;
class QListWidgetItem;
class QToolButton;
class SplineData;

class TextDialog : public QDialog, public TextPreview {
    Q_OBJECT
public:
    enum TextShape { Flat = 0, Beveled = 1, Rounded = 2 };

    static const QString s_defaultText;       // "(Enter Text Here)"
    static const QString s_defaultFilterText; // "Filter fonts..."

    TextDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = true);
    ~TextDialog() override;

    void setText(const QString& text);
    void setFont(const QFont& font);
    void setPtSize(int size);
    void setAlignment(int flags);
    void setMode(Pattern::RenderMode mode);
    void setShape(TextShape shape);
    TextShape shape() const;
    void setArcDegrees(int degrees);
    void setSpacing(const QList<QPoint>& list);
    void setPathFollowMode(bool on);
    void setCharSpacing(int value, bool block);
    void setLineSpacing(int value, bool block);

    // Why the chosen mode cannot make the text's outline, empty when it can:
    // a centre line needs a bit to be cut with (the edited carving's, else
    // the library's "90 Degree V"), and text along a figure needs the
    // figure's outline. While there is a reason, OK is disabled and the
    // reason shown beside it.
    QString outlineProblem() const;

    // Runs the dialog for the board view; 1 after OK, 0 otherwise.
    int exec(BoardWin* boardWin);
    // The same on execView (a caller that runs dialogs through a generic
    // runner sets it first).
    int exec() override { return exec(execView); }
    BoardWin* execView = nullptr;
    void show() { QWidget::show(); }

    // The result outline without the preview's placement: a new object the
    // caller owns, null before any outline was drawn.
    SplineData* rawTextSplines() const;
    // Draws every font sample again (theme change).
    void refreshFontIcons();

    // Preview and fitting.
    void updatePreview();
    void drawPreview();
    void sizeToPath();
    // Fits, places and keeps an outline as the preview (the outline's
    // transform is changed; the preview shares its items).
    void _placePreview(SplineData* data);
    // Sizes the text to the path's length from its width at the current size.
    void _sizeToWidth(double width);
    bool eventFilter(QObject* object, QEvent* event) override;

    // TextPreview: what the board view draws while the dialog is shown.
    bool isVisible() const override { return QDialog::isVisible(); }
    Board* board() const override { return placementBoard; }
    int face() const override { return placementFace; }
    Carving* carving() const override { return editedCarving; }
    const SplineData* outline() const override;

    // Font list (also used by the font browser and the tests).
    bool fontExist(const QFont& font) const;
    static int _fontCategory(const QString& family);
    static int _fontCatFromTable(const QString& family);
    static void _saveRecentFont(const QString& family);
    static QStringList recentFonts();
    // What "Get More Fonts…" runs: true when the user added fonts; none
    // disables the button.
    static void setFontBrowser(std::function<bool(QWidget*)> browser);

    Ui_TextDialog ui;

    // Set by the board view before exec.
    Board* placementBoard = nullptr;
    int placementFace = -1;
    TykMath::Point3d anchor{0, 0, 0};
    QSize targetSize{-1, -1};
    int rotation = 0;
    QList<TykMath::Point2d> path;
    bool sizeToPathPending = false;
    // The text carving being edited (drawn in the highlight colour), or null.
    Carving* editedCarving = nullptr;

    // Read by the caller after OK.
    QFont currentFont;
    int alignment = 132;
    Pattern::RenderMode mode = Pattern::Raster;
    int ptSize = 0;
    QList<QPoint> spacing;

    // State the tests look at.
    QString missingFamily;
    int categoryFilter = -1;
    bool commercialOnly = false;
    bool fontsClassified = false;
    int ptSizeCeiling = 512;
    int arcDegrees = 0;
    bool pathFollow = false;
    QPointF fitScale{0, 0};
    bool fitScaleSet = false;
    bool charSpacingUniform = true;
    bool lineSpacingUniform = true;
    int iconTimerId = 0;
    QGroupBox* shapeGroupBox = nullptr;
    QComboBox* shapeComboBox = nullptr;
    QList<QToolButton*> categoryButtons;
    QPushButton* moreFontsButton = nullptr;
    QMenu* fontFilterMenu = nullptr;
    QCheckBox* commercialCheck = nullptr;

    // Font list operations.
    void _refreshFontList();
    void _showCurrentFont();
    void _applyFontFromList(QListWidgetItem* item);
    void _applyFontFilter();
    void _classifyFonts();
    void _promoteRecentFonts();
    void _chooseCategory(int category);
    void _setCommercialOnly(bool on);
    bool _iconTick(int budgetMs = 19);
    QPair<int, int> spacingRange() const;
    int _glyphAlignment() const;

public slots:
    void on_buttonOk_clicked(bool);
    void on_buttonCancel_clicked(bool);
    void on_routModeComboBox_currentIndexChanged(int index);
    void _updateShapeVisibility();
    void on_fontFilterLineEdit_returnPressed();
    void on_fontFilterLineEdit_selectionChanged();
    void on_fontFilterLineEdit_textChanged(const QString& text);
    void on_fontList_itemClicked(QListWidgetItem* item);
    void _fontListCurrentChanged(QListWidgetItem* current, QListWidgetItem* previous);
    void on_ptSizeSlider_sliderReleased();
    void on_textBox_selectionChanged();
    void on_textBox_cursorPositionChanged();
    void textChanged(int position, int removed, int added);
    void on_boldStyleButton_clicked(bool checked);
    void on_italicStyleButton_clicked(bool checked);
    void on_alignButtonGroup_buttonClicked(QAbstractButton* button);
    void on_charSpacingSpinBox_valueChanged(int value);
    void on_lineSpacingSpinBox_valueChanged(int value);
    void on_ptSizeSlider_valueChanged(int value);
    void on_ptSizeSpinBox_valueChanged(int value);
    void on_arcSlider_valueChanged(int value);
    void on_arcSpinBox_valueChanged(int value);
    void on_warpToFitCheckBox_stateChanged(int state);

protected:
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _setAlignment(int flags);
    void _setSliderWindow(int value);
    void _setPtSizeCeiling(int ceiling);
    void _setPtSize(int value) { ptSize = value; }
    void _setArcDegrees(int value) { arcDegrees = value; }
    void _setCharSpacing(int value);
    void _setLineSpacing(int value);
    void _selectPlaceholder();
    void _applyToWholeText(const std::function<void(QTextCharFormat&)>& change);
    int _indexToMode(int index) const;
    int _modeToIndex(int mode) const;
    void _buildShapeBox();
    void _buildFontList();
    void _buildFontFilterMenu();
    void _buildCategoryIcons();
    void _updateFontFilterChecks();
    void _startIconTimer();
    void _setPreview(SplineData* data);
    void _updateOkState();

    bool listBusy = false;
    bool categoryIconsBuilt = false;
    bool selectingPlaceholder = false;
    QString lastPlainText;
    QList<int> modeByIndex;
    BoardWin* boardWin = nullptr;
    FontGenerator* generator = nullptr;
    SplineData* preview = nullptr;
};
