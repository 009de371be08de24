/*
 * Gives the Laser page its material test through the LaserProvider interface: a dialog is made,
 * asked for its board choice and sheet size, then used to build the sheet. Nothing is kept between
 * these calls, so each answer comes from the spec() of the dialog passed in, which must still be
 * alive.
 */
#include "laser/dialogs/LaserDialogProvider.h"

#include "carving/LaserMaterial.h"
#include "laser/LaserTestGrid.h"
#include "laser/dialogs/LaserTestDialog.h"

namespace {

// Null for a null pointer or a dialog of another class, so callers test the result before use.
const LaserTestDialog* testDialog(QDialog* dialog)
{
    return qobject_cast<const LaserTestDialog*>(dialog);
}

} // namespace

void LaserDialogProvider::install()
{
    // A function-local static lives until the program exits, so the registered pointer stays valid
    // and a repeated install sets the same object.
    static LaserDialogProvider provider;
    LaserProvider::setInstance(&provider);
}

QDialog* LaserDialogProvider::makeMaterialDialog(const LaserMaterial&, QWidget*)
{
    return nullptr;
}

LaserMaterial LaserDialogProvider::dialogMaterial(QDialog*)
{
    return {};
}

QDialog* LaserDialogProvider::makeTestDialog(const LaserMaterial& material, QWidget* parent)
{
    // The page may put the test on its current board.
    return new LaserTestDialog(material, true, parent);
}

bool LaserDialogProvider::testWantsNewBoard(QDialog* dialog)
{
    const LaserTestDialog* test = testDialog(dialog);
    // Without a test dialog the answer is true, matching the default of Spec::newBoard.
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

QDialog* LaserDialogProvider::makeUseSettingsDialog(const LaserSettings&, const LaserMaterial&, QWidget*)
{
    return nullptr;
}

int LaserDialogProvider::useSettingsTarget(QDialog*)
{
    return 0;
}

bool LaserDialogProvider::useSettingsPhoto(QDialog*, QByteArray*, QString*)
{
    return false;
}
