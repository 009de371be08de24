// The envelope editor: the panel that takes the main window's central area
// while the user shapes the envelope of one carving. It edits a working
// envelope on the envelope's own board and gives it to the carving on OK.
#pragma once

#include "ui_VEnvelopeEditWidget.h"

#include <QPointer>
#include <QWidget>

class BoardWin;
class Carving;
class Envelope;
class EnvelopeEditWin;

class EnvelopeEditWidget : public QWidget, public Ui_VEnvelopeEditWidget {
    Q_OBJECT
public:
    EnvelopeEditWidget(Carving* carving, QWidget* parent = nullptr, const char* name = nullptr,
                       Qt::WindowFlags flags = {});
    ~EnvelopeEditWidget() override;

    // The panel for the carving, or null when it can have no envelope (no
    // carving, or a pattern without data).
    static EnvelopeEditWidget* open(Carving* carving, QWidget* parent = nullptr);

    Envelope* envelope() const { return working; }
    EnvelopeEditWin* editView() const { return editWin; }
    Carving* editedCarving() const { return carving; }
    // Marks the working envelope changed (stale and modified) when its
    // outline differs from the last one seen: the view's edits move and
    // reshape the envelope carving's vertices directly.
    void noteEdits();

public slots:
    void okPressed();
    void cancelPressed();
    void resetPressed();
    void doPreview();

private:
    void createEnvelope();
    // OK's and Cancel's last step: hands back, then goes by a deferred delete.
    void finish();
    // Gives the document view and the window back what the panel took and
    // asks for the board's render from the event loop; once, never from the
    // destructor (which leaves the window's part to a queued step).
    void handBack();
    QList<double> outlineState() const;

    Carving* carving = nullptr;
    EnvelopeEditWin* editWin = nullptr;
    Envelope* working = nullptr;
    // Guarded: the window may take its views down before the panel.
    QPointer<BoardWin> activeWin;
    bool done = false;
    bool returned = false;
    QList<double> seenOutline;
};
