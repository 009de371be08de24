#include "shapes/dialogs/ShapesDialogs.h"

#include "board/BoardEditorLauncher.h"
#include "mainwindow/CarvingPropertiesController.h"
#include "mainwindow/EditCommandsController.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/PanelRegistry.h"
#include "shapes/dialogs/CarvTiltDialog.h"
#include "shapes/dialogs/CutOutDialog.h"
#include "shapes/dialogs/HoleDialogAdapters.h"
#include "shapes/dialogs/PathDialogs.h"
#include "shapes/dialogs/PatternTrajectoryRoutes.h"
#include "shapes/dialogs/EnvelopeRoutes.h"
#include "shapes/dialogs/ProfileEditDockWin.h"
#include "shapes/dialogs/PuffRoutes.h"
#include "shapes/dialogs/ShapeOperationDialogs.h"
#include "shapes/dialogs/SurfaceDialog.h"
#include "shapes/dialogs/TabDialog.h"

namespace ShapesDialogs {

void install()
{
    // The window keeps one of each for its whole life, parented to itself.
    // The cut-out dialog's Flip and Hide act on the selection at once, and
    // closing the tilt panel goes back to the pointer tool.
    if (!PanelRegistry::has(QLatin1String(SideDockController::CutOutDialogKey)))
        PanelRegistry::registerFactory(
            QLatin1String(SideDockController::CutOutDialogKey), [](MainForm& window, QWidget*) -> QObject* {
                auto* dialog = new CutOutDialog(&window, "CutOutDialog", true);
                auto* properties = &window.carvingProperties();
                QObject::connect(dialog, &CutOutDialog::flipClicked, properties, &CarvingPropertiesController::cutFlip);
                QObject::connect(dialog, &CutOutDialog::hideToggled, properties, &CarvingPropertiesController::cutHide);
                return dialog;
            });
    if (!PanelRegistry::has(QLatin1String(SideDockController::TabDialogKey)))
        PanelRegistry::registerFactory(QLatin1String(SideDockController::TabDialogKey),
            [](MainForm& window, QWidget*) -> QObject* { return new TabDialog(&window, "TabDialog", true); });
    if (!PanelRegistry::has(QLatin1String(SideDockController::CarvTiltDialogKey)))
        PanelRegistry::registerFactory(
            QLatin1String(SideDockController::CarvTiltDialogKey), [](MainForm& window, QWidget*) -> QObject* {
                auto* tilt = new CarvTiltDialog(&window);
                auto* edits = &window.editCommands();
                QObject::connect(tilt, &CarvTiltDialog::aboutToClose, edits, &EditCommandsController::tiltClosing);
                QObject::connect(tilt, &CarvTiltDialog::tiltChanged, edits, &EditCommandsController::tiltChanged);
                return tilt;
            });
    // The board's "Select Surface": the chosen contour, texture or material.
    BoardEditorLauncher::surfaceDialog = [](Board*, const TykPtr<Surface>& seed, int type,
                                            TykPtr<Surface>* chosen) {
        SurfaceDialog dialog(nullptr, "SurfaceDialog", true);
        dialog.setType(Surface::Type(type));
        dialog.setSurface(seed);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        if (chosen)
            *chosen = dialog.surface();
        return true;
    };
    // "Offset Path" and "Simplify Path" of the utility tool bar.
    PathDialogs::install();
    // The Edge Profile command's dialog, the drill edit and the keyhole tool.
    ShapeOperationDialogs::install();
    // The editor's drill and mortise tools, its hole-group edits and the
    // pocket-region dialog of "Pocket Region" and a double click.
    ShapeHoleDialogs::install();
    // The Puff step's dialog and the puffs of the text raster styles.
    PuffRoutes::install();
    // Carving > Warp > "Warp Tool": the envelope editor.
    EnvelopeRoutes::install();
    // Carving > Pattern Tools > "Pattern Along Path": the trajectory editor.
    PatternTrajectoryRoutes::install();
    // Extrude, Revolve and the sweeps of the carving information, and a
    // double click on such a surface: the profile editor's dock.
    BoardEditorLauncher::profileEditor = [](int type, const QList<Carving*>& carvings) {
        return ProfileEditDockWin::open(Surface::Type(type), carvings) != nullptr;
    };
}

} // namespace ShapesDialogs
