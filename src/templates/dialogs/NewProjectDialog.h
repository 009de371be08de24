// The one window every new project starts in: a rail of starters (blank,
// rotary and fourth-axis boards, picture carving, templates, fence, tiled
// panel, lithophane) under the machine choice, and the starter's page, most
// of them other dialogs embedded as plain widgets. Create presses the page's
// own accept button, so each page keeps its own checks; when it accepts,
// `choice` tells the caller which result is ready.
#pragma once

#include <QDialog>
#include <QList>
#include <QPixmap>

class Board;
class FenceDialog;
class LithophaneDialog;
class NewDialog;
class PictureCarvingDialog;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class TemplatePickerDialog;
class TiledPreview;
class TilingPanel;

class NewProjectDialog : public QDialog {
    Q_OBJECT
public:
    enum Page {
        PageBlank = 0,
        PageRotary = 1,
        PageFourthAxis = 2,
        PagePicture = 3,
        PageTemplates = 4,
        PageFence = 5,
        PageTiled = 6,
        PageLithophane = 7,
    };
    // Which result is ready after acceptance.
    enum Choice {
        ChoiceBoard = 0,
        ChoiceTemplate = 1,
        ChoiceFence = 2,
        ChoiceLithophane = 3,
        ChoiceTiled = 4,
        ChoicePicture = 5,
    };

    struct Entry {
        Page page = PageBlank;
        QString title;
        QString description;
        QListWidgetItem* item = nullptr; // owned by the rail
    };

    // Both forms are filled by the caller and become part of the dialog.
    NewProjectDialog(QWidget* parent, NewDialog* boardDialog, NewDialog* tiledDialog);
    ~NewProjectDialog() override;

    int choice = ChoiceBoard;

    const Entry* current() const;
    QWidget* pageWidget(int page) const;
    QDialog* pageDialog(int page) const;
    void selectLithophane();

    NewDialog* boardDialog() const { return m_boardDialog; }
    NewDialog* tiledDialog() const { return m_tiledDialog; }
    TemplatePickerDialog* templatePicker() const { return m_picker; }
    FenceDialog* fenceDialog() const { return m_fence; }
    LithophaneDialog* lithophaneDialog() const { return m_litho; }
    PictureCarvingDialog* pictureDialog() const { return m_picture; }
    Board* scratchBoard() const { return m_scratch; }
    TilingPanel* tilingPanel() const { return m_tiling; }
    QListWidget* rail() const { return m_rail; }
    QPushButton* createButton() const { return m_create; }
    QToolButton* rotateButton() const { return m_rotate; }
    QTimer* rebuildTimer() const { return m_rebuild; }
    const QList<Entry>& entries() const { return m_entries; }
    // The rail row of `page`, or -1 when it has none.
    int rowOf(int page) const;

    // Copies the tiling plan of `from` to `to`, scaled to its resolution.
    static void copyTiling(const Board* from, Board* to);
    // A rail tile: the drawing `svg` fitted into a framed dark 44 x 34 tile.
    static QPixmap makeRailIcon(const QString& svg, const QColor& frame, qreal dpr);

public slots:
    void railChanged();
    void boardTabChanged(int index);
    void machineChanged();
    void syncCreate();
    void createPressed();
    void pageAccepted();
    void rebuildTiledScratch();
    void rotateTiled();

private:
    QPushButton* embed(QDialog* dialog);
    void addEntry(Page page, const QString& title, const QString& shortText, const QString& description,
                  const QString& icon);
    QWidget* makeUnitsRow(NewDialog* form);
    QPushButton* acceptButtonOf(int page) const;
    void selectFirst(Page page);

    NewDialog* m_boardDialog;
    NewDialog* m_tiledDialog;
    TemplatePickerDialog* m_picker = nullptr;
    FenceDialog* m_fence = nullptr;
    LithophaneDialog* m_litho = nullptr;
    PictureCarvingDialog* m_picture = nullptr;
    QPushButton* m_boardOk = nullptr;
    QPushButton* m_tiledOk = nullptr;
    QPushButton* m_pickerOk = nullptr;
    QPushButton* m_fenceOk = nullptr;
    QPushButton* m_lithoOk = nullptr;
    QPushButton* m_pictureOk = nullptr;
    Board* m_scratch = nullptr;
    TilingPanel* m_tiling = nullptr;
    TiledPreview* m_tiledPreview = nullptr;
    QWidget* m_blankPage = nullptr;
    QWidget* m_blankPreview = nullptr;
    QWidget* m_tiledPage = nullptr;
    QWidget* m_boardUnits = nullptr;
    QWidget* m_tiledUnits = nullptr;
    QListWidget* m_rail = nullptr;
    QStackedWidget* m_pages = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_help = nullptr;
    QToolButton* m_rotate = nullptr;
    QTimer* m_rebuild = nullptr;
    QTimer* m_sync = nullptr;
    QColor m_frame;
    QList<Entry> m_entries;
    int m_cost = 8;
    bool m_switchingTab = false;
};
