#include "laser/dialogs/LaserDialogProvider.h"

#include "carving/LaserMaterial.h"
#include "laser/LaserTestGrid.h"
#include "laser/dialogs/LaserMaterialDialog.h"
#include "laser/dialogs/LaserTestDialog.h"
#include "laser/dialogs/LaserUseSettingsDialog.h"

namespace {

const LaserTestDialog* testDialog(QDialog* dialog)
{
    return qobject_cast<const LaserTestDialog*>(dialog);
}

} // namespace

void LaserDialogProvider::install()
{
    static LaserDialogProvider provider;
    LaserProvider::setInstance(&provider);
}

QDialog* LaserDialogProvider::makeMaterialDialog(const LaserMaterial& material, QWidget* parent)
{
    return new LaserMaterialDialog(material, parent);
}

LaserMaterial LaserDialogProvider::dialogMaterial(QDialog* dialog)
{
    const auto* editor = qobject_cast<const LaserMaterialDialog*>(dialog);
    return editor ? editor->material() : LaserMaterial();
}

QDialog* LaserDialogProvider::makeTestDialog(const LaserMaterial& material, QWidget* parent)
{
    // The page may put the test on its current board.
    return new LaserTestDialog(material, true, parent);
}

bool LaserDialogProvider::testWantsNewBoard(QDialog* dialog)
{
    const LaserTestDialog* test = testDialog(dialog);
    return !test || test->spec().newBoard;
}

void LaserDialogProvider::testSize(QDialog* dialog, const LaserMaterial& material, double* width, double* height)
{
    if (const LaserTestDialog* test = testDialog(dialog)) {
        LaserTestGrid::requiredSize(test->spec(), material, width, height);
        return;
    }
    if (width)
        *width = 0;
    if (height)
        *height = 0;
}

bool LaserDialogProvider::buildTest(QDialog* dialog, Board* board, const LaserMaterial& material)
{
    const LaserTestDialog* test = testDialog(dialog);
    return test && LaserTestGrid::generate(board, test->spec(), material) != nullptr;
}

QDialog* LaserDialogProvider::makeUseSettingsDialog(const LaserSettings& settings, const LaserMaterial& material,
                                                    QWidget* parent)
{
    // The page's command may apply the settings to its selection.
    return new LaserUseSettingsDialog(settings, material, true, parent);
}

int LaserDialogProvider::useSettingsTarget(QDialog* dialog)
{
    const auto* use = qobject_cast<const LaserUseSettingsDialog*>(dialog);
    return use ? use->target() : 0;
}

QString LaserDialogProvider::useSettingsMaterialName(QDialog* dialog)
{
    const auto* use = qobject_cast<const LaserUseSettingsDialog*>(dialog);
    return use ? use->materialName() : QString();
}

bool LaserDialogProvider::useSettingsPhoto(QDialog* dialog, QByteArray* photo, QString* name)
{
    const auto* use = qobject_cast<const LaserUseSettingsDialog*>(dialog);
    if (!use || !use->photoChanged())
        return false;
    *photo = use->photoData();
    *name = use->photoName();
    return true;
}
