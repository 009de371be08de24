// The pattern chooser panel: the library browser fixed to patterns, above a
// live 3-D preview of the chosen pattern that the user turns and zooms. The
// preview is drawn off screen; the panel shows snapshots of it and forwards
// the mouse and wheel to it, at most one snapshot per 16 ms.
#pragma once

#include "patterns/Pattern.h"

#include <QString>
#include <QWidget>

#include <memory>

class ColWidget;
class CollectionItem;
class LibraryCollection;
class PatternPreview;
class QCheckBox;
class QLabel;
class ViewArea;

class PatternTools : public QWidget {
    Q_OBJECT
public:
    explicit PatternTools(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~PatternTools() override;

    Pattern selected() const;
    void clearSelected();
    void setSelected(const Pattern& pattern);
    void commitRecent();
    QCheckBox* scaleToFitCheckBox() const;
    void launchEditor();
    void rescan();
    void show();

    ColWidget* colWidget() const { return browser; }
    QLabel* label() const { return previewLabel; }
    PatternPreview* preview() const { return previewWin; }
    QString source() const { return sourceName; }
    // Snapshots taken so far (tests count them).
    int snapshotCount = 0;

public slots:
    void itemSelected(const LibraryCollection* collection, const CollectionItem* item);
    void itemDblClicked(const LibraryCollection* collection, const CollectionItem* item);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _lazyInit();
    void _createPatternWin();
    void _scheduleGrab();
    void _updatePreview();
    void showInPreview(const Pattern& pattern);
    void assign(const Pattern& pattern);
    bool choose(const LibraryCollection* collection, const CollectionItem* item);

    QString sourceName;
    Pattern selectedPattern{QString()};
    ColWidget* browser = nullptr;
    // Its widget lives in the render area and goes with the render host.
    PatternPreview* previewWin = nullptr;
    QLabel* previewLabel = nullptr;
    std::unique_ptr<QWidget> renderHost;
    ViewArea* renderArea = nullptr;
    bool grabScheduled = false;
};
