// Relief patterns placed on the board, and everything the board view does with
// drags: which payloads it takes, the hint while a pattern hovers over a
// carving it could replace, and what a drop of a pattern, a picture, carvings
// or a catalogue SVG makes. Each drop is one named undo step.
#include "editor/BoardEditor.h"

#include "editor/DropImport.h"
#include "editor/EditorHost.h"

#include "bits/BitManager.h"
#include "board/Board.h"
#include "board/BoardRenderService.h"
#include "board/CarvingDrag.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "core/SystemVersion.h"
#include "core/Undo.h"
#include "library/dialogs/DragItem.h"
#include "library/dialogs/ListItem.h"
#include "library/dialogs/PatternTools.h"
#include "patterns/PatternDrag.h"

#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

bool patternHasData(const Pattern& p)
{
    return p.body && (p.body->grid || p.body->vdata) && p.width() > 0 && p.height() > 0;
}

// The platform's drag of macOS 13 and newer enters the view only through the
// first move over a face; one flag for the whole process.
bool g_dragEntered = false;

QPoint dropPoint(const QPointF& at)
{
    auto clampInt = [](double v) {
        return int(std::clamp(std::round(v), double(INT_MIN), double(INT_MAX)));
    };
    return {clampInt(at.x()), clampInt(at.y())};
}

PatternTools* windowPatternTools()
{
    EditorHost* h = EditorHost::instance();
    return h ? h->patternTools() : nullptr;
}

// The pattern tool window's "Scale to fit board".
bool fitOption()
{
    PatternTools* tools = windowPatternTools();
    QCheckBox* box = tools ? tools->scaleToFitCheckBox() : nullptr;
    return box && box->isChecked();
}

void setStatus(const QString& text)
{
    if (ViewHost* h = ViewHost::instance()) {
        if (text.isEmpty())
            h->clearStatus();
        else
            h->setStatus(text);
    }
}

} // namespace

Carving* BoardEditor::placePattern(const Pattern& pattern, const BoardPixel& at)
{
    Board* board = at.board;
    const int face = at.face;
    if (!board || face < 0 || face >= Board::FaceCount || !patternHasData(pattern))
        return nullptr;
    const Pattern::Data* body = pattern.body;
    const bool text = body->text != nullptr;
    const int mode = int(body->renderMode);
    const bool through = body->fullDepth;
    const double faceW = board->faceWidthUnits(face);
    const double faceH = board->faceHeightUnits(face);
    const float upi = board->unitsPerInch();
    const bool fit = fitOption();

    // 1. Resolution: resample to the board's units per inch, fitted to the
    // face first when asked (text keeps its size).
    Pattern p = pattern;
    const int res = body->resolution > 0 ? body->resolution : int(upi);
    if (upi != float(res) && upi > 0) {
        double s = double(upi) / res;
        const double w = p.width(), h = p.height();
        if (!text && fit) {
            const double fw = faceW / (w * s), fh = faceH / (h * s);
            if (fw < 1 || fh < 1)
                s *= std::min(fw, fh);
        }
        // A small pattern on a coarse board keeps at least one cell each way.
        const int cw = std::max(1, int(w * s));
        const int ch = std::max(1, int(h * s));
        Pattern scaled = p.scaleToSize(cw, ch);
        if (patternHasData(scaled)) {
            scaled.detach();
            scaled.body->resolution = int(upi);
            scaled.setRise(body->rise);
            scaled.name = pattern.name;
            p = scaled;
        }
    }

    // 2. Size in board units.
    const int pres = p.body->resolution > 0 ? p.body->resolution : res;
    double W = upi * (double(p.width()) / pres);
    double H = upi * (double(p.height()) / pres);

    // 3. Position.
    double x0 = at.x, y0 = at.y;
    if (!text || mode > 2) {
        if (fit) {
            const float u = std::min({float(faceH / H), float(faceW / W), 1.0f});
            W *= u;
            H *= u;
            x0 = at.x - W / 2;
            y0 = at.y - H / 2;
            if (x0 + W > faceW && std::fabs(x0 + W - faceW) > 0.01)
                x0 = faceW - W;
            if (y0 + H > faceH && std::fabs(y0 + H - faceH) > 0.01)
                y0 = faceH - H;
            if (x0 < -0.01)
                x0 = 0;
            if (y0 < -0.01)
                y0 = 0;
        }
    } else {
        // Text on a fence board is brought up to a readable size: a sixth
        // of the board's width high, at most nine tenths of its length long.
        if (board->isFence && W > 0.01 && H > 0.01) {
            double t = faceW / 6 / H;
            if (W * t > 0.9 * faceH)
                t = 0.9 * faceH / W;
            if (t > 1) {
                W *= t;
                H *= t;
                qDebug("fence: text scaled x%.2f to the board", t);
            }
        }
        x0 = at.x - W / 2;
        y0 = at.y - H / 2;
    }

    // 4. The carving; depth 0 takes the pattern's rise.
    auto* carving = new Carving(board, face, p, x0, y0, W, H, 0);

    // 5. First cut settings.
    Cut* cut = carving->currentCut;
    if (through && cut) {
        cut->setDepth(board->faceDepthUnits(0) + 1);
        cut->setFullDepth(true);
    }
    setCarvingName(carving, text ? Tool::TextTool : Tool::PatternTool);
    // A raster text is engraved, its letters carved to the depth, on a
    // router as on a laser: standing up, they would stand on a floor one
    // cell of the text's fine grid wide, which shows (and cuts) as specks.
    if (text && mode == 0)
        carving->setInverted(true);
    if (board->inLaserEditMode()) {
        if (!through && cut)
            cut->setDepth(int(upi * 0.1f));
        Bit* bit = Board::rasteringBit();
        if (!bit && text)
            bit = board->patternBit();
        if (bit && cut)
            cut->setBit(bit);
        carving->setFeather(0);
    } else if (mode != 0 && cut) {
        if (BitManager* bits = BitManager::getInstance())
            if (Bit* v = bits->getBit(QStringLiteral("90 Degree V")))
                cut->setBit(v);
        cut->setDepth(upi * 0.0625f);
    }
    // A board shown turned gets the carving turned to match.
    board->orientPlaced({carving});
    return carving;
}

bool BoardEditor::placeChosenPattern(const BoardPixel& at)
{
    PatternTools* tools = windowPatternTools();
    Board* board = at.board;
    if (!tools || !board || at.face < 0 || board->previewsTrajectory())
        return false;
    const Pattern pattern = tools->selected();
    if (!patternHasData(pattern))
        return false;
    if (Undo* history = board->undoHistory())
        history->checkPoint(QStringLiteral("Add Pattern"));
    tools->clearSelected();
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    board->clearSelected();
    BoardPixel where = at;
    Carving* carving = placePattern(pattern, where);
    doSelection(carving, false, &where);
    board->renderInBackground(true);
    update(true);
    QApplication::restoreOverrideCursor();
    return carving != nullptr;
}

Carving* BoardEditor::replaceTargetAt(const BoardPixel& pixel)
{
    if (!pixel.board || pixel.face < 0 || pixel.face >= Board::FaceCount || pixel.board->previewsTrajectory())
        return nullptr;
    Carving* c = pixel.board->selectionAt(pixel.face, int(pixel.x), int(pixel.y), int(carvingTolerance()), nullptr,
                                          false);
    return c && c->selected && c->canReplacePattern() ? c : nullptr;
}

void BoardEditor::rescalePastedUnits(const QList<CarvingNode*>& nodes, Board* board, int sourceUnitsPerInch)
{
    convertPastedUnits(nodes, board, sourceUnitsPerInch, board ? board->undoHistory() : undoHistory);
}

void BoardEditor::dragEnterEvent(QDragEnterEvent* event)
{
    dropPattern = Pattern(QString());
    const QMimeData* data = event->mimeData();
    bool accept = false;
    if (CarvingDrag::canDecode(data)) {
        accept = true;
    } else if (PatternDrag::canDecode(data)) {
        Pattern p{QString()};
        if (!PatternDrag::decode(data, &p)) {
            event->ignore();
            return;
        }
        dropPattern = p;
        accept = true;
    } else if (data->hasImage()) {
        accept = true;
    } else if (DragItem::canDecode(data)) {
        // Rows of the pattern tool window stand for the pattern chosen there.
        // The payload holds addresses; only a row alive in this process is
        // looked at.
        ListItemVector rows;
        if (DragItem::decode(data, rows) && !rows.isEmpty() && ListItem::serialOf(rows.first())) {
            bool fromPatternTools = false;
            for (QWidget* w = rows.first()->treeWidget(); w; w = w->parentWidget())
                if (w->inherits("PatternTools")) {
                    fromPatternTools = true;
                    break;
                }
            PatternTools* tools = windowPatternTools();
            if (fromPatternTools && inMainWindow() && tools) {
                dropPattern = tools->selected();
                accept = patternHasData(dropPattern);
            }
        }
    } else {
        accept = data->hasFormat(QLatin1String(svgIdMimeType));
    }
    if (accept)
        event->acceptProposedAction();
    else
        event->ignore();
}

void BoardEditor::dragMoveEvent(QDragMoveEvent* event)
{
    const QMimeData* data = event->mimeData();
    const QPoint at = dropPoint(event->position());
    if (isOSXVentura()) {
        const BoardPixel px = mapCoord(at.x(), at.y(), nullptr, -1);
        if (!px.board || px.face < 0) {
            g_dragEntered = false;
            event->ignore();
            return;
        }
        if (!g_dragEntered) {
            QDragEnterEvent enter(event->position().toPoint(), Qt::CopyAction, data, event->buttons(), event->modifiers());
            dragEnterEvent(&enter);
            g_dragEntered = true;
        }
        event->acceptProposedAction();
        return;
    }
    if (!dropPattern.body && !CarvingDrag::canDecode(data) && !data->hasImage() &&
        !data->hasFormat(QLatin1String(svgIdMimeType))) {
        event->ignore();
        return;
    }
    const BoardPixel px = mapCoord(at.x(), at.y(), nullptr, -1);
    if (!px.board || px.face < 0) {
        event->ignore();
        return;
    }
    if (inMainWindow()) {
        Carving* target = patternHasData(dropPattern) ? replaceTargetAt(px) : nullptr;
        setStatus(target ? QStringLiteral("Drop to replace \"%1\"").arg(target->name) : QString());
    }
    event->acceptProposedAction();
}

void BoardEditor::dropEvent(QDropEvent* event)
{
    const QPoint at = dropPoint(event->position());
    const BoardPixel px = mapCoord(at.x(), at.y(), nullptr, -1);
    Board* board = px.board;
    if (!board || px.face < 0)
        return;
    const QMimeData* data = event->mimeData();
    Undo* history = board->undoHistory();

    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        DropImportProvider* importer = DropImportProvider::instance();
        Pattern imported{QString()};
        if (!image.isNull() && importer && importer->importImage(this, QStringLiteral("Import"), image, &imported)) {
            dropPattern = imported;
            dropPattern.name = droppedPictureName(data);
        }
    }

    if (patternHasData(dropPattern)) {
        Carving* target = replaceTargetAt(px);
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        if (target) {
            if (history)
                history->checkPoint(QStringLiteral("Replace Pattern"));
            target->replacePattern(dropPattern);
        } else {
            if (history)
                history->checkPoint(QStringLiteral("Drop Pattern"));
            board->clearSelected();
            BoardPixel where = px;
            doSelection(placePattern(dropPattern, where), false, &where);
        }
        PatternTools* tools = windowPatternTools();
        if (tools && inMainWindow()) {
            if (DragItem::canDecode(data))
                tools->commitRecent();
            tools->clearSelected();
        }
        board->renderInBackground(true);
        update(true);
        setFocus();
        QApplication::restoreOverrideCursor();
        dropPattern = Pattern(QString());
        event->acceptProposedAction();
        return;
    }

    if (CarvingDrag::canDecode(data)) {
        const int face = px.face;
        if (history)
            history->checkPoint(QStringLiteral("Drop Carving"));
        if (selBoard)
            selBoard->clearSelected();
        const int before = int(board->rootList(face).size());
        int sourceUpi = 0;
        if (CarvingDrag::decode(data, board, face, 0, 0, &sourceUpi)) {
            const QList<CarvingNode*> dropped = board->rootList(face).mid(before);
            convertPastedUnits(dropped, board, sourceUpi, history);
            board->recenterPasted(dropped, face);
            QList<Carving*> carvings;
            for (CarvingNode* node : dropped)
                if (node->type == CarvingNode::CarvingNodeType)
                    carvings.append(static_cast<Carving*>(node));
            board->orientPlaced(carvings);
            selBoard = board;
            selFaceIndex = face;
            board->renderInBackground(true);
        }
        update(true);
        event->acceptProposedAction();
        return;
    }

    if (data->hasFormat(QLatin1String(svgIdMimeType))) {
        const QString id = QString::fromUtf8(data->data(QLatin1String(svgIdMimeType)));
        if (id.isEmpty() || !EditorHost::instance())
            return;
        if (history)
            history->checkPoint(QStringLiteral("Drop SVG"));
        const int face = px.face;
        const QPointF where(px.x, px.y);
        QPointer<Board> target(board);
        QTimer::singleShot(0, this, [this, id, target, where, face]() {
            // A posted edit: no input event guards it against a render.
            BoardRenderService::cancelRendersForEdit();
            if (target)
                dropSvgCatalogItem(id, target, where, face);
        });
        event->acceptProposedAction();
    }
}

void BoardEditor::dropSvgCatalogItem(const QString& id, Board* board, const QPointF& at, int face)
{
    DropImportProvider* importer = DropImportProvider::instance();
    if (importer && board && face >= 0 && face < Board::FaceCount) {
        const bool user = isUserSvgId(id);
        const QByteArray text = user ? readUserSvg(importer->userSvgFolder(), id) : importer->downloadSvg(id);
        if (looksLikeSvg(text)) {
            // The text goes to a file of our own naming in a folder only this
            // user can read; the id never becomes part of a path.
            QTemporaryDir dir;
            QTemporaryFile file(dir.filePath(QStringLiteral("drop-XXXXXX.svg")));
            if (dir.isValid() && file.open() && file.write(text) == text.size() && file.flush()) {
                file.close();
                importer->importSvgFromPath(this, board, face, file.fileName(), at, user);
            }
        }
    }
    update(true);
}
