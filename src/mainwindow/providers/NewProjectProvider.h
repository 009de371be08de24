// What File > New needs of the new-project dialog with its template picker
// and fence maker, which live in a higher layer. Until one is installed,
// File > New runs the new-board form on its own.
#pragma once

#include <QString>

class Board;
class BoardWin;
class MainForm;
class NewDialog;
class QDialog;
class QWidget;

class NewProjectProvider {
public:
    virtual ~NewProjectProvider() = default;

    // The installed provider, or null.
    static NewProjectProvider* instance();
    // Installs `provider` (not owned; nullptr removes it).
    static void setInstance(NewProjectProvider* provider);

    // The new-project dialog around the two forms: `first` behind its plain,
    // rotary and fourth-axis pages, `second` behind its tiled page. The
    // dialog owns both forms from then on; the caller owns the dialog.
    virtual QDialog* makeNewProjectDialog(QWidget* parent, NewDialog* first, NewDialog* second) = 0;
    // The kind of the page an accepted dialog ended on: 0 board, 1 template,
    // 2 fence, 3 lithophane, 4 tiled board, 5 picture carving.
    virtual int acceptedKind(QDialog* dialog) = 0;
    // Copies the tiling of the tiled page's preview board to `board`.
    virtual void copyTiling(QDialog* dialog, Board* board) = 0;
    // The chosen template's path (empty when none) and the requested size in
    // inches (0 x 0: as authored).
    virtual QString chosenTemplate(QDialog* dialog, double& widthIn, double& heightIn) = 0;
    // The board made by a page (the fence maker's or the lithophane page's);
    // the caller owns it. Null when the page made none.
    virtual Board* takePageBoard(QDialog* dialog, int kind) = 0;

    // The fence maker on its own and the board it made (owned by the caller).
    virtual QDialog* makeFenceDialog(QWidget* parent) = 0;
    virtual Board* takeFenceBoard(QDialog* dialog) = 0;

    // A template's description: the record of a packed template file, or
    // the manifest beside any other file. Empty when there is none.
    virtual QString templateDescription(const QString& path) = 0;

    // What the template gallery chose: 0 a blank board, 1 a template (its
    // path; the size in inches, 0 x 0 as authored), 2 a template made by
    // the named generator.
    struct GalleryChoice {
        int kind = 0;
        QString templatePath;
        QString generator;
        double widthIn = 0;
        double heightIn = 0;
    };
    // The gallery of templates and the sign questionnaire; a provider that
    // offers neither leaves their commands disabled.
    virtual bool offersGallery() const { return false; }
    virtual bool offersSignMaker() const { return false; }
    virtual QDialog* makeGalleryDialog(QWidget* /*parent*/) { return nullptr; }
    virtual GalleryChoice galleryChoice(QDialog* /*dialog*/) { return {}; }
    virtual QDialog* makeSignMaker(MainForm* /*window*/, BoardWin* /*view*/) { return nullptr; }
};
