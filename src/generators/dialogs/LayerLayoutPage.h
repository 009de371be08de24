// The layer slicer's last page: one part per layer, packed onto sheets of
// the user's stock, one sheet shown at a time with the parts draggable; on
// finishing, one new board per used sheet with every placed part a cut-out
// along its outlines, grown by half the kerf so the parts keep their size.
#pragma once

#include <QList>
#include <QWizardPage>

class Board;
class LayerSlicePage;
class Path;
class QComboBox;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QLineEdit;
class QListWidget;

struct LayoutPart {
    // The slice's position in the slice list plus 1.
    int layer = 0;
    int pieces = 0;
    // In relief cells, kerf-compensated, their box starting at (0, 0).
    QList<Path*> outlines;
    // Inches.
    double width = 0;
    double height = 0;
    double x = 0;
    double y = 0;
    // -1: not placed.
    int sheet = -1;
};

class LayerLayoutPage : public QWizardPage {
    Q_OBJECT
public:
    LayerLayoutPage(LayerSlicePage* slicePage, QWidget* parent = nullptr);
    ~LayerLayoutPage() override;

    void setReferenceBoard(Board* board) { m_reference = board; }
    // Cells per inch of the source relief.
    void setResolution(double cellsPerInch) { m_resolution = cellsPerInch > 0 ? cellsPerInch : 200.0; }

    void initializePage() override;
    bool isComplete() const override;
    int sheetCount() const;
    // The sheet boards made; 0 without a main window or placed part.
    int commit();
    void clearParts();
    void buildParts();

    const QList<LayoutPart>& parts() const { return m_parts; }
    // The parts as given (their outlines the page's), for the tests.
    void setParts(const QList<LayoutPart>& parts);
    double sheetWidth() const { return m_sheetWidth; }
    double sheetLength() const { return m_sheetLength; }
    double kerf() const { return m_kerf; }
    int currentSheet() const { return m_currentSheet; }
    // The largest sheet side the board record takes at the reference
    // board's units per inch.
    double largestSheetIn() const;

    QLineEdit* widthField() const { return m_widthField; }
    QLineEdit* lengthField() const { return m_lengthField; }
    QListWidget* partList() const { return m_partList; }
    QLabel* summaryLabel() const { return m_summary; }
    QComboBox* sheetList() const { return m_sheets; }
    QGraphicsScene* scene() const { return m_scene; }

public slots:
    void autoArrange();
    void sheetSettingsEdited();
    void rebuildScene();
    void refreshPartList();
    void updateSummary();
    void addSheet();
    void sheetChanged(int index);
    void partSelected(int index);
    void partMoved();

private:
    // Board units per inch of the sheet boards, and their upm and units.
    double boardScale(int* upm, bool* metric) const;

    LayerSlicePage* m_slicePage;
    Board* m_reference = nullptr;
    QList<LayoutPart> m_parts;
    double m_resolution = 200.0;
    double m_kerf = 0;
    double m_sheetWidth = 12;
    double m_sheetLength = 24;
    double m_margin = 0.25;
    double m_spacing = 0.15;
    int m_currentSheet = 0;
    bool m_refilling = false;

    QComboBox* m_sheets = nullptr;
    QGraphicsView* m_view = nullptr;
    QGraphicsScene* m_scene = nullptr;
    QListWidget* m_partList = nullptr;
    QLineEdit* m_widthField = nullptr;
    QLineEdit* m_lengthField = nullptr;
    QLineEdit* m_marginField = nullptr;
    QLineEdit* m_spacingField = nullptr;
    QLabel* m_summary = nullptr;
};
