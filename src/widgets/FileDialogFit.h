// Qt's own file dialog opens small, with its Size, Type and Date columns cut
// off. Installed once on the application, this gives every file dialog that
// is shown a size its columns fit in, each column as wide as its contents
// and the names taking the rest.
#pragma once

#include <QObject>

class QFileDialog;

class FileDialogFit : public QObject {
    Q_OBJECT
public:
    // The least size a file dialog is shown at.
    static constexpr int MinimumWidth = 880;
    static constexpr int MinimumHeight = 540;

    // Installs the fit on the application (once; later calls do nothing).
    static void install();
    // Fits one dialog: what the installed filter does when one is shown.
    static void fit(QFileDialog* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
