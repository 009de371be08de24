// The layer slicer's elements page: the design's elements found by the AI
// element finder, shown over the design and in a table where the user
// decides which are cut as parts and which engraved, renames or removes
// them, and sets the sizes they are judged at.
#pragma once

#include "generators/LayerElement.h"

#include <QImage>
#include <QWizardPage>

class LayerSourcePage;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

class LayerElementsPage : public QWizardPage {
    Q_OBJECT
public:
    LayerElementsPage(LayerSourcePage* source, QWidget* parent = nullptr);

    void initializePage() override;
    const QList<LayerElement>& elements() const { return m_elements; }
    // Replaces the list (as Find Elements does) on the design picture.
    void setElements(const QList<LayerElement>& elements, const QImage& design);
    const LayerElementSpec& spec() const { return m_spec; }

    // The controls, for the tests.
    QTableWidget* table() const { return m_table; }
    QLabel* summaryLabel() const { return m_summary; }
    QLabel* captionLabel() const { return m_caption; }
    QLabel* overlayLabel() const { return m_overlay; }
    QLineEdit* widthField() const { return m_width; }
    QLineEdit* featureField() const { return m_feature; }
    QLineEdit* areaField() const { return m_area; }

public slots:
    void useAi();
    void removeSelected();
    void clearElements();
    void sizeEdited();
    void overlayModeChanged();
    void elementRoleChanged(int index);
    void elementRenamed(int row, int column);
    void elementSelected();
    void reclassify();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void remeasure(bool waitCursor);
    void rebuildTable();
    void refreshOverlay();
    void rescaleOverlay();

    LayerSourcePage* m_source;
    QList<LayerElement> m_elements;
    LayerElementSpec m_spec;
    QImage m_design;
    QImage m_overlayImage;
    int m_selectedId = -1;
    bool m_updating = false;

    QLabel* m_overlay = nullptr;
    QLabel* m_caption = nullptr;
    QRadioButton* m_byRole = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_summary = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_feature = nullptr;
    QLineEdit* m_area = nullptr;
};
