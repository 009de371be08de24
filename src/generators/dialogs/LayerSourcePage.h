// The layer slicer's first page: the source (a picture split into tone
// layers, a 3-D model or a library pattern) made into one relief, its
// finished width, height and relief height, and how the stack is built.
#pragma once

#include "generators/ImageLayerOptions.h"
#include "patterns/Pattern.h"

#include <QImage>
#include <QWizardPage>

class CollectionItem;
class ColWidget;
class LibraryCollection;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;

class LayerSourcePage : public QWizardPage {
    Q_OBJECT
public:
    explicit LayerSourcePage(QWidget* parent = nullptr);

    bool isComplete() const override;
    double widthIn() const;
    double heightIn() const;
    double reliefIn() const;
    // 1: one part per element, 0: cut at even heights.
    int mode() const;
    int suggestedLayers() const;
    double pixelAspect() const;
    bool imageSource() const { return m_imageSource; }
    const QImage& sourceImage() const { return m_sourceImage; }
    const Pattern& pattern() const { return m_pattern; }
    void setReliefFromStack(double relief);
    void presetPattern(const Pattern& pattern, const QString& name);

    // The sources without their file dialogs (the slots ask for a file).
    bool loadImageFile(const QString& path);
    void useModel(const Pattern& relief);
    void useLibraryPattern(const Pattern& pattern);

    // The controls, for the tests.
    QLineEdit* widthField() const { return m_width; }
    QLineEdit* heightField() const { return m_height; }
    QLineEdit* reliefField() const { return m_relief; }
    QCheckBox* lockBox() const { return m_lock; }
    QRadioButton* evenButton() const { return m_even; }
    QRadioButton* elementsButton() const { return m_elements; }
    QLabel* hintLabel() const { return m_hint; }
    QLabel* infoLabel() const { return m_info; }
    QGroupBox* separationGroup() const { return m_separation; }
    QSpinBox* layersBox() const { return m_layers; }
    QComboBox* methodBox() const { return m_method; }

    // The note when the suggestion is close, and the hint it goes with.
    static QString hintFor(const QString& reason, double confidence);

public slots:
    void chooseImage();
    void chooseStl();
    void librarySelected(const LibraryCollection* collection, const CollectionItem* item);
    void sourceTabChanged(int index);
    void imageOptionsEdited();
    void modeChanged();
    void aspectToggled(bool on);
    void sizeEdited();

private:
    void setPattern(const Pattern& pattern, const QString& name);
    void refreshSize();
    void refreshMode();
    void rebuildFromImage();
    void showPreviewImage(const QImage& image);
    void clearImageSource();
    void writeField(QLineEdit* field, double value);

    Pattern m_pattern;
    QImage m_sourceImage;
    ImageLayerOptions m_options;
    bool m_imageSource = false;
    bool m_followSuggestion = true;
    bool m_updating = false;

    QTabWidget* m_tabs = nullptr;
    ColWidget* m_library = nullptr;
    QLabel* m_preview = nullptr;
    QLabel* m_info = nullptr;
    QGroupBox* m_separation = nullptr;
    QComboBox* m_method = nullptr;
    QSpinBox* m_layers = nullptr;
    QSlider* m_smoothing = nullptr;
    QSlider* m_edges = nullptr;
    QSpinBox* m_minRegion = nullptr;
    QCheckBox* m_invert = nullptr;
    QCheckBox* m_showEdges = nullptr;
    QRadioButton* m_even = nullptr;
    QRadioButton* m_elements = nullptr;
    QLabel* m_hint = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QLineEdit* m_relief = nullptr;
    QCheckBox* m_lock = nullptr;
};
