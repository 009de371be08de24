// The operation dialogs that the shape-operation panels above the main window
// own, as the window's carving commands see them: the tab and tilt panels
// (objects registered under SideDockController::TabDialogKey and CarvTiltDialogKey
// implement TabDialogIF and CarvTiltDialogIF), the drill, keyhole and edge
// profile dialogs (made by the installed OperationDialogProvider) and the
// image import behind Paste (ImageImportProvider). Without them "Place Tabs"
// and "Tilt Tool" do nothing, a double-click on a drill or keyhole opens
// nothing, Edge Profile only reports, and an image on the clipboard is not
// pasted.
#pragma once

#include "core/Dim.h"
#include "geometry/Vector2d.h"

#include <memory>

class Bit;
class Board;
class MainForm;
class Pattern;
class QDialog;
class QWidget;
class Surface;

// The window's one tab dialog.
class TabDialogIF {
public:
    virtual ~TabDialogIF() = default;
    // Runs modally; `reset` first selects the second entry of the profile,
    // width and height lists and sets the depth to thickness / upm. 1 when
    // accepted.
    virtual int exec(bool metric, int upm, double thickness, bool reset) = 0;
    virtual Dim placeTabWidth() const = 0;
    virtual Dim placeTabHeight() const = 0;
    // In the board's measure unit.
    virtual double placeTabDepth() const = 0;
    // 1 to 4; 0 when none is chosen.
    virtual int placeTabProfile() const = 0;

    // Loading from the selection: the board's measure first, then the tab.
    virtual void setMetric(bool metric) = 0;
    // Board units per inch, or per centimetre on a metric board.
    virtual void setUnitsPerMeasure(int upm) = 0;
    // 1 to 4; anything else selects no style.
    virtual void setPlaceTabProfile(int profile) = 0;
    // Board units.
    virtual void setPlaceTabWidth(Dim width) = 0;
    virtual void setPlaceTabHeight(Dim height) = 0;
    // In the board's measure unit.
    virtual void setPlaceTabDepth(double depth) = 0;
};

// The tilt panel: tilts in fifths of a degree.
class CarvTiltDialogIF {
public:
    virtual ~CarvTiltDialogIF() = default;
    virtual void init(int hTilt, int vTilt, bool fallThrough) = 0;
    virtual int hTilt() const = 0;
    virtual int vTilt() const = 0;
    virtual bool maskFallThrough() const = 0;
};

// The drill dialog; lengths in the board's measure unit.
class DrillDialogIF {
public:
    virtual ~DrillDialogIF() = default;
    virtual void setCurrentBit(Bit* bit) = 0;
    virtual void setDepth(double depth) = 0;
    virtual void setThruDrill(bool on) = 0;
    virtual void setDiameter(double diameter) = 0;
    virtual void setPassDepth(double depth) = 0;
    virtual double depth() const = 0;
    virtual double diameter() const = 0;
    virtual double passDepth() const = 0;
    virtual Bit* currentBit() const = 0;
};

// The keyhole dialog: bit and depth in inches, the slot in board units.
class KeyholeDialogIF {
public:
    virtual ~KeyholeDialogIF() = default;
    virtual void setBit(Bit* bit) = 0;
    virtual void setDepth(double inches) = 0;
    virtual void setLength(double inches) = 0;
    virtual void setDirection(const TykMath::Vector2d& direction) = 0;
    // Null when the user chose none.
    virtual Bit* bit() const = 0;
    virtual double depth() const = 0;
    virtual TykMath::Vector2d slotVector() const = 0;
};

// The edge-profile dialog.
class EdgeProfileDialogIF {
public:
    virtual ~EdgeProfileDialogIF() = default;
    // The edge profile to start from (null: the dialog's defaults).
    virtual void setSurface(const Surface* surface) = 0;
    // The remove option was chosen.
    virtual bool removeChosen() const = 0;
    // A new edge-profile surface from the dialog's values; the caller owns it.
    virtual Surface* makeSurface() const = 0;
    // The profile's depth in inches.
    virtual double depthIn() const = 0;
};

// Makes the three dialogs. Each made object is also a QDialog, which the
// window runs through its prompts (names "DrillDialog", "KeyholeDialog",
// "EdgeProfileDialog").
class OperationDialogProvider {
public:
    virtual ~OperationDialogProvider() = default;
    // Not owned; null removes it.
    static void setInstance(OperationDialogProvider* provider);
    static OperationDialogProvider* instance();

    virtual std::unique_ptr<DrillDialogIF> createDrillDialog(Board* board, int face, QWidget* parent) = 0;
    virtual std::unique_ptr<KeyholeDialogIF> createKeyholeDialog(Board* board, int face, QWidget* parent) = 0;
    virtual std::unique_ptr<EdgeProfileDialogIF> createEdgeProfileDialog(QWidget* parent, bool metric) = 0;
};

// The image-to-relief wizard of Import Image and of an image's Paste, which
// lives in a higher layer. Until one is installed both are off.
class ImageImportProvider {
public:
    virtual ~ImageImportProvider() = default;
    // Not owned; null removes it.
    static void setInstance(ImageImportProvider* provider);
    static ImageImportProvider* instance();

    // Runs the wizard, named "Import", over `parent`: on the clipboard's
    // image when `fromClipboard`, otherwise the user opens a picture in it.
    // True with `out` set to its finished relief when it was accepted with
    // one; false when it was cancelled or made nothing.
    virtual bool runImageWizard(QWidget* parent, bool fromClipboard, Pattern* out) = 0;
    // Runs the wizard, named "Import", over `parent` on an existing relief (a
    // pattern file, a probe scan); true with `out` set to the adjusted relief
    // when it was accepted with one.
    virtual bool runPatternWizard(QWidget* parent, const Pattern& relief, Pattern* out) = 0;
};
