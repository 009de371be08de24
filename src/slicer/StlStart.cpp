/*
 * Shows a splash dialog whose buttons change picture under the mouse, and turns a click into a
 * chosen path, a help topic or a plain close. The sample is prepared in the constructor, so
 * samplePath is settled before a button can be clicked. The picture table, eventFilter and action
 * all rely on the order of ButtonId. The dialog deletes itself after a click, so it must be
 * created with new.
 */
#include "slicer/StlStart.h"

#include "core/FileCopy.h"
#include "core/TykSettings.h"
#include "core/dialogs/Prompts.h"
#include "widgets/Help.h"

#include <QButtonGroup>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

// The pictures are the slicer's, the close button the widgets'.
static void initStartResources()
{
    // Q_INIT_RESOURCE does not work inside a namespace, which is why this function is static and
    // stands outside the unnamed one.
    Q_INIT_RESOURCE(slicer);
    Q_INIT_RESOURCE(widgets);
}

namespace {

constexpr int MsgSampleError = 22; // "The requested sample is not in the samples directory."

// Pairs in ButtonId order, starting at ImportButton: entry 2i is the normal picture and 2i + 1 the
// hover one.
const char* const PictureNames[8] = {":/Import STL Button",     ":/Import STL Hover",  ":/Resume Session Button",
                                     ":/Resume Session Hover",  ":/Open Sample Button", ":/Open Sample Hover",
                                     ":/Watch Tutorials Button", ":/Watch Tutorials Hover"};

} // namespace

StlStart::StlStart(QWidget* parent, StlImportWizard::Mode m) : QDialog(parent, Qt::FramelessWindowHint), mode(m)
{
    initStartResources();
    setAccessibleName(QStringLiteral("main"));
    setModal(true);
    prepareSample();

    const bool dragster = mode == StlImportWizard::Dragster;
    const QString background = dragster ? QStringLiteral(":/CO2 Dragster Splash") : QStringLiteral(":/STL_Splashscreen");
    const QPixmap splash(background);
    // Style sheets pass down to child dialogs, so the selector asks for the accessible name set
    // above; a dialog opened over this one does not get the splash as its background.
    setStyleSheet(QStringLiteral("QDialog[accessibleName='main'] { margin: 0px; border-image: url(%1) }"
                                 "QPushButton { border: none; font-size: 24px; font-family: \"Helvetica\"; "
                                 "color: black }")
                      .arg(background));
    splashWidth = splash.width();
    splashHeight = splash.height();

    for (int i = 0; i < 8; ++i)
        pictures[i] = QIcon(QString::fromLatin1(PictureNames[i]));

    auto* close = new QPushButton(this);
    close->setFixedSize(30, 30);
    close->setIcon(QIcon(QStringLiteral(":/Close Window Icon")));
    close->setIconSize(QSize(30, 30));
    const char* const names[4] = {"import", "resume", "sample", "tutorial"};
    QPushButton* picture[4];
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(this);
        b->setAccessibleName(QString::fromLatin1(names[i]));
        // The size comes from the normal picture and stays fixed, so changing to the hover picture
        // does not shift the layout.
        const QSize size = QPixmap(QString::fromLatin1(PictureNames[2 * i])).size();
        b->setFixedSize(size);
        b->setIcon(pictures[2 * i]);
        b->setIconSize(size);
        b->installEventFilter(this);
        picture[i] = b;
    }

    auto* column = new QVBoxLayout(this);
    column->addWidget(close, 0, Qt::AlignRight | Qt::AlignTop);
    column->addSpacing(60);
    for (int i = 0; i < 3; ++i)
        column->addWidget(picture[i], 0, Qt::AlignHCenter);
    column->addSpacing(10);
    column->addWidget(picture[3], 0, Qt::AlignHCenter);
    column->addSpacing(10);

    buttons = new QButtonGroup(this);
    buttons->addButton(close, CloseButton);
    for (int i = 0; i < 4; ++i)
        buttons->addButton(picture[i], ImportButton + i);
    connect(buttons, &QButtonGroup::idClicked, this, &StlStart::action);

    // Centred on the parent's size (its position plays no part).
    const QSize over = parent ? parent->size() : QSize(splashWidth, splashHeight);
    // A parent of 1000 x 800 and a splash of 600 x 400 give the corner (200, 200); without a
    // parent it is (0, 0).
    setGeometry((over.width() - splashWidth) / 2, (over.height() - splashHeight) / 2, splashWidth, splashHeight);
    show();
}

StlStart::~StlStart() = default;

void StlStart::prepareSample()
{
    const QDir source(TykSettings::samplesDir());
    const QString destination = TykSettings::libraryDir() + QStringLiteral("/samples");
    QDir().mkpath(destination);
    const bool dragster = mode == StlImportWizard::Dragster;
    // Each matching sample that is present overwrites samplePath, so the last one in the listing
    // is offered.
    for (const QString& entry : source.entryList()) {
        if (QFileInfo(entry).suffix() != QLatin1String("stl"))
            continue;
        // A name with "co2" in it, in any case, belongs to the dragster mode and all others to the
        // model mode.
        if (entry.contains(QLatin1String("co2"), Qt::CaseInsensitive) != dragster)
            continue;
        const QString target = QDir(destination).absoluteFilePath(entry);
        if (!QFileInfo::exists(target)) {
            const QString error = fileCopy(source.filePath(entry), QDir::toNativeSeparators(target));
            if (!error.isEmpty()) {
                qDebug("error loading sample: %s", qPrintable(error));
                Prompts::instance().message(Prompts::Kind::Critical, parentWidget(), MsgSampleError, QString(),
                                            {tr("OK")});
            }
        }
        // Only a sample that is really there is offered.
        if (QFileInfo(target).isFile())
            samplePath = target;
    }
}

bool StlStart::eventFilter(QObject* watched, QEvent* event)
{
    auto* b = qobject_cast<QPushButton*>(watched);
    if (b && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        // The filters are installed before the button group is made, so an event may arrive while
        // buttons is still null.
        const int id = buttons ? buttons->id(b) : -1;
        // The range leaves out the close button, which has no hover picture. Entering the resume
        // button, id 2, picks 2 * (2 - 1) + 1 = 3.
        if (id >= ImportButton && id <= TutorialButton)
            b->setIcon(pictures[2 * (id - ImportButton) + (event->type() == QEvent::Enter ? 1 : 0)]);
    }
    // False passes the event on, so the button still handles it itself.
    return false;
}

void StlStart::action(int id)
{
    // Whatever follows, the screen ends with the next pass of its event loop.
    deleteLater();
    // Qt holds a deferred delete back while a nested event loop runs, so the screen is still there
    // when a modal file dialog returns.
    const auto choose = [this](const QString& caption, const QString& filter, TykSettings::FileType type) {
        TykSettings settings(QStringLiteral("Board Editor"));
        const QString path =
            Prompts::instance().openFileName(this, caption, settings.getLastDir(type), filter);
        // A cancelled choice emits nothing, but the screen still goes through the deleteLater
        // above.
        if (path.isEmpty())
            return;
        // Hidden before the signal, so the screen does not cover what a directly connected
        // receiver opens; accept runs only after such a receiver returns.
        hide();
        emit fileChosen(path, mode);
        accept();
    };
    switch (id) {
    case CloseButton: accept(); break;
    case ImportButton:
        if (mode == StlImportWizard::Dragster)
            choose(tr("Hobbelstane Racing Model"),
                   tr("3D models (*.stl *.3mf *.obj);;StereoLithography (*.stl);;3MF (*.3mf);;Wavefront OBJ "
                      "(*.obj);;"),
                   TykSettings::Co2);
        else
            choose(tr("3D Model File"),
                   tr("3D models (*.stl *.3mf *.obj);;StereoLithography (*.stl);;3MF (*.3mf);;Wavefront OBJ "
                      "(*.obj);;"),
                   TykSettings::Model);
        break;
    case ResumeButton:
        choose(tr("Resume STL"), tr("StereoLithography Work Space (*.sws);;"), TykSettings::Model);
        break;
    case SampleButton:
        // Without a sample the click announces nothing and the screen just goes away.
        if (!samplePath.isEmpty()) {
            hide();
            emit fileChosen(samplePath, mode);
            accept();
        }
        break;
    case TutorialButton:
        Help::showTopic(Help::ModelSlicing);
        accept();
        break;
    default: break;
    }
}
