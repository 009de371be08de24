// The layer slicer: the modal wizard that turns a picture, a 3-D model or a
// library pattern into stacked flat parts laid out on sheet boards. Its
// source, elements, slice and layout pages read each other in that order.
#pragma once

#include <QWizard>

class Board;
class LayerElementsPage;
class LayerLayoutPage;
class LayerSlicePage;
class LayerSourcePage;
class Pattern;

class LayerSliceWizard : public QWizard {
    Q_OBJECT
public:
    explicit LayerSliceWizard(QWidget* parent = nullptr);

    // The board view's "Layer Slicer" reaches the wizard through the
    // editor's launcher, installed here at start-up.
    static void installLauncher();

    int nextId() const override;
    void setReferenceBoard(Board* board);
    void presetPattern(const Pattern& pattern, const QString& name);
    // The sheet boards made; 0 when no part was placed.
    int createBoards();

    LayerSourcePage* sourcePage() const { return m_source; }
    LayerElementsPage* elementsPage() const { return m_elements; }
    LayerSlicePage* slicePage() const { return m_slice; }
    LayerLayoutPage* layoutPage() const { return m_layout; }
    int sourceId() const { return m_sourceId; }
    int elementsId() const { return m_elementsId; }
    int sliceId() const { return m_sliceId; }
    int layoutId() const { return m_layoutId; }

private:
    LayerSourcePage* m_source;
    LayerElementsPage* m_elements;
    LayerSlicePage* m_slice;
    LayerLayoutPage* m_layout;
    int m_sourceId = -1;
    int m_elementsId = -1;
    int m_sliceId = -1;
    int m_layoutId = -1;
};
