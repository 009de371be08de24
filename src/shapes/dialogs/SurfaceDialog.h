// "Select Surfacing": the user picks the contour, texture or procedural
// material that fills the selected carvings, with a 3-D preview of it on a
// three-inch patch, and edits, clones and saves materials of the user's
// materials collection.
#pragma once

#include "core/TykPtr.h"
#include "patterns/Pattern.h"
#include "patterns/Surface.h"

#include "ui_VSurfaceDialog.h"

#include <QDialog>

class CollectionItem;
class LibraryCollection;
class PatternWin;

class SurfaceDialog : public QDialog {
    Q_OBJECT
public:
    // The preview patch in cells; it spans three inches.
    static constexpr int PreviewSide = 256;

    // The arguments are kept for the callers' sake: the dialog stands alone,
    // with the form's title and modality.
    SurfaceDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = true);
    ~SurfaceDialog() override;

    // Contour, texture and material select their tab; other types change nothing.
    void setType(Surface::Type type);
    void setSurface(const TykPtr<Surface>& surface);
    int exec() override;
    void show();
    // The working surface, the same object for every call (all carvings given
    // it share one surface); a valid interval entry is stored in it first.
    TykPtr<Surface> surface() const;

    void updatePattern();
    PatternWin* previewView() const { return m_view; }
    const Pattern& previewPattern() const { return m_pattern; }

    Ui::VSurfaceDialog ui;

public slots:
    virtual void saveClicked();
    void on_tabBar_currentChanged(int index);
    void on_clearButton_clicked();
    void on_buttonHelp_clicked();
    void on_buttonOk_clicked();
    void on_cloneButton_clicked();
    void on_gridHDensitySpinBox_valueChanged(int value);
    void on_gridVDensitySpinBox_valueChanged(int value);
    void on_octaveSpinBox_valueChanged(int value);
    void on_persistencePercentSpinBox_valueChanged(int value);
    void on_thresholdPercentSpinBox_valueChanged(int value);
    void on_scaleSpinBox_valueChanged(int value);
    void on_blurSpinBox_valueChanged(int value);
    void on_useNoiseSmoothingCheckBox_stateChanged(int state);
    void on_useCosFilterCheckBox_stateChanged(int state);
    void itemSelected(const LibraryCollection* collection, const CollectionItem* item);
    void itemRenamed(const LibraryCollection* collection, const CollectionItem* item);
    void itemDeleted(int id);
    void modifySelection();

private:
    void _setSurface(const Surface* surface);
    void prepareShowing();
    bool onMaterialTab() const;
    // The materials collection, opened writable (created when missing).
    static LibraryCollection* openMaterials();
    void selectStored(int id);

    Pattern m_pattern;
    PatternWin* m_view = nullptr;
    // Shared with whatever surface() handed it to; the dialog only drops its hold.
    TykPtr<Surface> m_surface;
};
