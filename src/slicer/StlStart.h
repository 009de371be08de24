// The start screen of the 3-D imports: a frameless splash with buttons to
// import a model, resume a saved slicing workspace, open a shipped sample
// and watch the tutorials. The file picked is announced with the screen's
// mode; the window runs the slicing wizard on it.
#pragma once

#include "slicer/StlImportWizard.h"

#include <QDialog>
#include <QIcon>
#include <QString>

class QButtonGroup;

class StlStart : public QDialog {
    Q_OBJECT
public:
    enum ButtonId { CloseButton = 0, ImportButton = 1, ResumeButton = 2, SampleButton = 3, TutorialButton = 4 };

    // Builds the screen over `parent` (centred on its size) and shows it.
    StlStart(QWidget* parent, StlImportWizard::Mode mode);
    ~StlStart() override;

    // Copies the shipped samples of this mode into the library's "samples"
    // folder (a file already there stays) and picks the sample to offer.
    void prepareSample();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QString samplePath;
    // Normal and hover pictures of the import, resume, sample and tutorial buttons.
    QIcon pictures[8];
    int splashWidth = 0;
    int splashHeight = 0;
    StlImportWizard::Mode mode;
    QButtonGroup* buttons = nullptr;

public slots:
    void action(int id);

signals:
    void fileChosen(const QString& path, int mode);
};
