// The template picker: the installed templates as cards with search and
// category chips, the size to carve the chosen one at (proportions locked),
// a zoomable preview, import, export, publishing and removal, and a page of
// the templates on sale in the store.
#pragma once

#include "templates/TemplateCatalog.h"
#include "templates/TemplateInfo.h"

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QSize>

class QButtonGroup;
class QDialogButtonBox;
class QDoubleSpinBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QScrollArea;
class QTabWidget;

class TemplatePickerDialog : public QDialog {
    Q_OBJECT
public:
    TemplatePickerDialog(QWidget* parent, const QString& title, const QList<TemplateInfo>& templates,
                         TemplateCatalog::Quality quality);
    ~TemplatePickerDialog() override;

    // The template of the current card; a default one for the store tile or
    // when nothing is current.
    TemplateInfo chosen() const;
    // The size the user asked for in inches; both 0 to make the template at
    // its designed size (nothing typed here, or the designed size typed back).
    double requestedWidthIn() const;
    double requestedHeightIn() const;

    // An import, a store install or a removal changed the template folders.
    bool catalogueChanged = false;

    // The grid of a template list whose viewport is `width` px wide: up to
    // four columns of at least 150 px, room kept for a hidden scroll bar.
    static QSize gridFor(int width, bool barVisible, int barExtent);

    // The preview's scale (0 or less: fitted) and the window, once made.
    double previewZoom() const { return m_zoom; }
    QDialog* previewWindow() const { return m_preview; }
    // The page the store's listing goes in, once made.
    QWidget* storePage() const;

    // The waits of the store page, in ms: the listing, its pictures and a
    // download (tests shorten them).
    static void setStoreLimits(int listingMs, int picturesMs, int downloadMs);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void selectionChanged();
    void widthEdited(double x);
    void heightEdited(double y);
    void removePressed();
    void previewPressed();
    void addPressed();
    void exportPressed();
    void publishPressed();
    void tabChanged(int index);
    void listContextMenu(const QPoint& point);
    void quorrelRefresh();
    void quorrelActivated(QListWidgetItem* item);
    void applyFilter();
    void tileClicked(QListWidgetItem* item);
    void tileDoubleClicked(QListWidgetItem* item);
    void showQuorrel();

private:
    void populate();
    void fetchQuorrelThumbs(const QList<QString>& addresses);
    void setStoreStatus(const QString& text);
    QListWidget* makeList();
    QWidget* makeQuorrelTab();
    void fitGrid(QListWidget* list);
    void rebuildChips();
    // The other size field follows a typed one by the template's proportions.
    void followSize(bool widthTyped, double value);
    void updateCarveTime();
    void updatePreview();
    double currentFitScale() const;
    QListWidgetItem* templateTile(const TemplateInfo& t, int index);
    void selectTemplate(QString TemplateInfo::*path, const QString& value);
    bool isTemplateList(QObject* object) const;

    QList<TemplateInfo> m_templates;
    TemplateCatalog::Quality m_quality;
    QString m_listTitle;
    QTabWidget* m_tabs = nullptr;
    QList<QListWidget*> m_lists;
    QListWidget* m_currentList = nullptr;
    int m_storeTabIndex = -1;
    QPointer<QWidget> m_storePage;
    QPointer<QListWidget> m_storeList;
    QPointer<QLabel> m_storeStatus;
    bool m_storeLoaded = false;
    QString m_chipKey;
    double m_lastWidth = 0;
    bool m_syncing = false;

    QLineEdit* m_search = nullptr;
    QLabel* m_count = nullptr;
    QWidget* m_chipRow = nullptr;
    QHBoxLayout* m_chipLayout = nullptr;
    QButtonGroup* m_chips = nullptr;
    QDoubleSpinBox* m_widthField = nullptr;
    QDoubleSpinBox* m_heightField = nullptr;
    QLabel* m_designed = nullptr;
    QLabel* m_bits = nullptr;
    QLabel* m_carveTime = nullptr;
    QPushButton* m_previewButton = nullptr;
    QPushButton* m_removeButton = nullptr;
    QPushButton* m_createButton = nullptr;
    QDialogButtonBox* m_buttons = nullptr;

    QDialog* m_preview = nullptr;
    QLabel* m_previewPicture = nullptr;
    QLabel* m_previewCaption = nullptr;
    QScrollArea* m_previewScroll = nullptr;
    double m_zoom = 0;
    bool m_dragging = false;
    QPoint m_lastDrag;
};
