// The layer slicer's slice page: the relief cut at even heights, or one part
// per element, with the stepped stack in a 3-D preview, one row per part and
// a summary.
#pragma once

#include "board/LayerSlice.h"

#include <QWizardPage>

class LayerElementsPage;
class LayerSourcePage;
class PatternWin;
class QLabel;
class QLineEdit;
class QListWidget;

class LayerSlicePage : public QWizardPage {
    Q_OBJECT
public:
    LayerSlicePage(LayerSourcePage* source, LayerElementsPage* elements, QWidget* parent = nullptr);
    ~LayerSlicePage() override;

    void initializePage() override;
    bool isComplete() const override;
    const QList<LayerSlice>& slices() const { return m_slices; }
    const LayerSliceSpec& spec() const { return m_spec; }
    // The slices, now the caller's (outlines included).
    QList<LayerSlice> takeSlices();
    LayerSourcePage* sourcePage() const { return m_source; }

    // The controls, for the tests.
    QListWidget* partsList() const { return m_parts; }
    QLabel* summaryLabel() const { return m_summary; }
    QLineEdit* thicknessField() const { return m_thickness; }
    QLineEdit* countField() const { return m_count; }
    PatternWin* previewView() const { return m_view; }

public slots:
    void recalculate();
    void readSettings();
    void settingsEdited();
    void updateSummary();
    void layerSelected(int row);

private:
    LayerSourcePage* m_source;
    LayerElementsPage* m_elements;
    LayerSliceSpec m_spec;
    QList<LayerSlice> m_slices;
    bool m_changed = true;

    PatternWin* m_view = nullptr;
    QListWidget* m_parts = nullptr;
    QLabel* m_summary = nullptr;
    QLineEdit* m_thickness = nullptr;
    QLineEdit* m_spacing = nullptr;
    QLineEdit* m_count = nullptr;
    QLineEdit* m_minPiece = nullptr;
    QLineEdit* m_combine = nullptr;
};
