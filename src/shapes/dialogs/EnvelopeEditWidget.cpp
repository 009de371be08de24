#include "shapes/dialogs/EnvelopeEditWidget.h"

#include "shapes/dialogs/EnvelopeEditWin.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "constraints/Vertex.h"
#include "compiler/dialogs/VectorGroupHost.h"
#include "core/Undo.h"
#include "shapes/Envelope.h"

#include <QPointer>

EnvelopeEditWidget* EnvelopeEditWidget::open(Carving* carving, QWidget* parent)
{
    if (!carving || !carving->board())
        return nullptr;
    if (!carving->envelope && (carving->pattern.width() <= 0 || carving->pattern.height() <= 0))
        return nullptr; // nothing to bend
    auto* panel = new EnvelopeEditWidget(carving, parent);
    if (!panel->working || !panel->working->isValid()) {
        delete panel;
        return nullptr;
    }
    return panel;
}

EnvelopeEditWidget::EnvelopeEditWidget(Carving* c, QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags), carving(c)
{
    setupUi(this);
    if (name)
        setObjectName(QLatin1String(name));
    // The panel stands in the central area, not on the window that parents it.
    VectorGroupHost* host = VectorGroupHost::instance();

    editWin = new EnvelopeEditWin(envelopeEditView, this, "envelopeEditWin");
    envelopeEditView->setChild(editWin, editWin);
    envelopeEditView->showMaximized();

    activeWin = host ? host->activeWin() : nullptr;
    if (host)
        host->setTool(0);
    if (activeWin && activeWin->board())
        if (Undo* history = activeWin->board()->undoHistory())
            history->checkPoint(QStringLiteral("EnvelopeEdit"));
    if (activeWin)
        activeWin->setReadOnly(true);
    if (host) {
        host->setSurrogate(activeWin, editWin);
        host->hideWindow(this);
    }

    connect(previewButton, &QPushButton::clicked, this, &EnvelopeEditWidget::doPreview);
    connect(buttonCancel, &QPushButton::clicked, this, &EnvelopeEditWidget::cancelPressed);
    connect(buttonOk, &QPushButton::clicked, this, &EnvelopeEditWidget::okPressed);
    connect(resetButton, &QPushButton::clicked, this, &EnvelopeEditWidget::resetPressed);
    // The panel follows its view's tab; the main window that parents it stays.
    connect(editWin, &BoardWin::shownChanged, this, &QWidget::setVisible);

    createEnvelope();
}

void EnvelopeEditWidget::createEnvelope()
{
    VectorGroupHost* host = VectorGroupHost::instance();
    working = carving->envelope ? new Envelope(*carving->envelope) : new Envelope(carving);
    if (!working->isValid())
        return;
    working->envelopeCarving->setSelected(true, true);
    seenOutline = outlineState();
    editWin->notOwner = true; // the envelope owns its board
    editWin->setBoard(working->board);
    if (editWin->undoHistory && host)
        connect(editWin->undoHistory, &Undo::stateChanged, this, [](Undo* history) {
            if (VectorGroupHost* h = VectorGroupHost::instance())
                h->setUndoState(history);
        });
    if (host) {
        host->updateActions();
        host->setBoardWinOptions();
        host->checkNoTexture();
    }
}

EnvelopeEditWidget::~EnvelopeEditWidget()
{
    // Only the panel's own objects go here: no window work, no render and no
    // wait for one. Taken down without OK or Cancel (its window closing), the
    // window's part runs as a queued step on the document view, if it is
    // still there.
    if (!returned) {
        Board* home = activeWin ? activeWin->board() : nullptr;
        if (home)
            home->settleRendersForEdit();
        if (home && carving)
            carving->setDirty();
        if (activeWin) {
            activeWin->setReadOnly(false);
            const QPointer<BoardWin> doc(activeWin);
            QMetaObject::invokeMethod(
                activeWin.data(),
                [doc] {
                    VectorGroupHost* host = VectorGroupHost::instance();
                    if (!doc)
                        return;
                    if (host) {
                        host->setSurrogate(doc, nullptr);
                        host->setActiveWin(doc);
                        host->setTool(0);
                        host->updateActions();
                        host->showWindow();
                    }
                    if (Board* board = doc->board())
                        board->renderInBackground(true);
                },
                Qt::QueuedConnection);
        }
    }
    // The envelope keeps its board: the view lets go of it first.
    if (editWin) {
        editWin->notOwner = true;
        if (working && working->board)
            working->board->setView(nullptr);
        delete editWin;
        editWin = nullptr;
    }
    if (working && (!carving || carving->envelope != working))
        delete working;
    working = nullptr;
}

void EnvelopeEditWidget::handBack()
{
    if (returned)
        return;
    returned = true;
    VectorGroupHost* host = VectorGroupHost::instance();
    Board* home = activeWin ? activeWin->board() : nullptr;
    // A render still reading the carving set dirty below ends first.
    if (home)
        home->settleRendersForEdit();
    if (host) {
        host->saveBoardWinOptions();
        host->setSurrogate(activeWin, nullptr);
    }
    // The envelope keeps its board (the carving may make it anew before the
    // panel is deleted): the view lets go of it now.
    if (editWin) {
        editWin->notOwner = true;
        if (working && working->board)
            working->board->setView(nullptr);
        editWin->setBoard(nullptr);
    }
    if (host) {
        host->setActiveWin(activeWin);
        host->setTool(0);
        host->updateActions();
        host->showWindow();
    }
    if (carving)
        carving->setDirty();
    if (activeWin) {
        activeWin->setReadOnly(false);
        // From the event loop, once this step has returned.
        if (home)
            home->renderLater(true);
    }
}

void EnvelopeEditWidget::finish()
{
    done = true;
    hide();
    handBack();
    deleteLater();
}

QList<double> EnvelopeEditWidget::outlineState() const
{
    QList<double> state;
    if (!working || !working->envelopeCarving)
        return state;
    for (const Vertex* v : working->envelopeCarving->vertices())
        state << v->x() << v->y() << double(v->form);
    return state;
}

void EnvelopeEditWidget::noteEdits()
{
    QList<double> now = outlineState();
    if (now == seenOutline)
        return;
    seenOutline = std::move(now);
    if (working)
        working->setDirty();
}

void EnvelopeEditWidget::okPressed()
{
    if (done)
        return;
    // OK may come from a queued call as well as a click: no render reads the
    // carving while it takes its envelope.
    if (activeWin && activeWin->board())
        activeWin->board()->settleRendersForEdit();
    noteEdits();
    if (working && working->isValid() && working->modified) {
        carving->setEnvelope(working);
    } else if (carving->envelope) {
        carving->setEnvelope(nullptr);
    }
    finish();
}

void EnvelopeEditWidget::cancelPressed()
{
    if (done)
        return;
    if (activeWin)
        activeWin->setReadOnly(false);
    finish();
}

void EnvelopeEditWidget::resetPressed()
{
    if (!working || !working->isValid())
        return;
    working->reset();
    working->board->render(false, true);
    seenOutline = outlineState();
    working->modified = false;
    editWin->update(false);
}

void EnvelopeEditWidget::doPreview()
{
    if (working && working->isValid()) {
        noteEdits();
        working->genPreview();
        editWin->update(false);
    }
}
