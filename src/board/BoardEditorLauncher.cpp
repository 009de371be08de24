/*
 * Gives the launcher's static entries their storage as empty functions, which libraries above the
 * board fill at start-up and clear() empties again.
 */
#include "board/BoardEditorLauncher.h"

BoardEditorLauncher::ArrayDialog BoardEditorLauncher::arrayDialog;
BoardEditorLauncher::PuffDialog BoardEditorLauncher::puffDialog;
BoardEditorLauncher::SurfaceDialog BoardEditorLauncher::surfaceDialog;
BoardEditorLauncher::ProfileEditor BoardEditorLauncher::profileEditor;
BoardEditorLauncher::CarvingEditor BoardEditorLauncher::envelopeEditor;
BoardEditorLauncher::CarvingEditor BoardEditorLauncher::trajectoryEditor;
BoardEditorLauncher::PocketDialog BoardEditorLauncher::pocketDialog;
BoardEditorLauncher::PocketLike BoardEditorLauncher::pocketLike;
BoardEditorLauncher::PocketDepth BoardEditorLauncher::pocketDepth;
BoardEditorLauncher::SavePattern BoardEditorLauncher::savePattern;
BoardEditorLauncher::NewCategory BoardEditorLauncher::newPatternCategory;
BoardEditorLauncher::SaveInto BoardEditorLauncher::savePatternInto;
BoardEditorLauncher::Rescan BoardEditorLauncher::rescanPatterns;
BoardEditorLauncher::TextEditor BoardEditorLauncher::editText;

// Assigning nullptr empties a std::function, and calling an empty one throws
// std::bad_function_call, so a caller tests the entry first. An entry added to the class needs a
// definition above and a line here, or it would keep pointing into the library that installed it
// after the others are gone.
void BoardEditorLauncher::clear()
{
    arrayDialog = nullptr;
    puffDialog = nullptr;
    surfaceDialog = nullptr;
    profileEditor = nullptr;
    envelopeEditor = nullptr;
    trajectoryEditor = nullptr;
    pocketDialog = nullptr;
    pocketLike = nullptr;
    pocketDepth = nullptr;
    savePattern = nullptr;
    newPatternCategory = nullptr;
    savePatternInto = nullptr;
    rescanPatterns = nullptr;
    editText = nullptr;
}
