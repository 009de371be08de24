// The shared form of the two import dialogs (one model, one picture), built
// from AImportDialog.ui: a source page with the file buttons, the six
// orientation faces and the model or picture preview, and a relief page with
// size, options, smoothing and the relief view; with what both dialogs do
// with its size edits.
#pragma once

#include "ui_AImportDialog.h"

#include <functional>

class ImportForm : public Ui_AImportDialog {
public:
    // Builds the widgets on the wizard (with its Help button; the faces'
    // buttons have the ids 1 to 6) and connects its slots by object name.
    void setupUi(QWizard* wizard);
    // Adds a widget at the bottom of the left column, above its stretch.
    void addToLeftColumn(QWidget* widget);
    // A refused size as the error label shows it, in red.
    static QString errorText(const char* text);

    // Lengths are inches, shown in the unit chosen with `cmPerInch` (each
    // dialog's own factor) at 4 significant digits.
    QString sizeText(double inches, double cmPerInch) const;
    double sizeValue(const QString& text, double cmPerInch) const;
    void showSizes(double width, double height, double depth, double cmPerInch) const;
    // A side typed into its edit: the other follows at the ratio when locked
    // (a side of 0 gives no ratio); both are shown and kept when `accept`
    // agrees (it validates what the edits show).
    void applySide(bool widthTyped, double* width, double* height, bool locked, double cmPerInch,
                   const std::function<bool()>& accept) const;
    // The first of the limits a relief of w x h x d inches at u cells per
    // inch breaks (too large as the caller counts it), shown in the error
    // label; false then, else the label is cleared.
    bool checkSize(bool tooLarge, double w, double h, double d, double u, double maxDepth) const;
};
