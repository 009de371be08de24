// A board editor on a real GL view: a 512 x 384 board at 128 units per inch,
// face 0 square to the screen, orthographic, one pixel per board unit, painted
// before the first event, and a main window that is a fake. The drawing pass
// also registers the outline vertices, arc centres and (in the tab editor) the
// holding-tab markers of face 0 for picking.
#pragma once

#include "editor/BoardEditor.h"
#include "editor/EditorHost.h"

#include "bits/BitManager.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "constraints/Vertex.h"
#include "text/TextDialog.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class FakeEditorHost : public QObject, public EditorHost {
    Q_OBJECT
public:
    FakeEditorHost() { setInstance(this); }
    ~FakeEditorHost() override { setInstance(nullptr); }

    void connectToolChanged(QObject* receiver, std::function<void(int)> onTool) override
    {
        connect(this, &FakeEditorHost::toolChanged, receiver, std::move(onTool));
    }
    bool isMainWindow(const QWidget*) const override { return inMain; }
    int currentTool() const override { return tool; }
    bool viewLabelsChecked() const override { return false; }
    void setStatus(const QString& text) override { status = text; }
    void clearStatus() override { status.clear(); }
    void showCarvingInfo(Board*) override { ++infos; }
    void clearCarvingInfo() override {}
    void updateActions() override {}
    void trackTask(OfflineTask*) override {}
    void untrackTask(OfflineTask*) override {}

    // As the main window does: the signal first, then the stored value.
    void setTool(int t) override
    {
        if (t < 0 || t > BoardTool::LastTool)
            return;
        if (t == BoardTool::SineTool || t == BoardTool::SpiralTool)
            t = BoardTool::PointerTool;
        ++toolRequests;
        emit toolChanged(t);
        tool = t;
    }
    QWidget* mainWindow() const override { return nullptr; }
    BoardWin* activeWin() const override { return active; }
    PatternTools* patternTools() override { return tools; }

    bool inMain = true;
    int tool = 0;
    int toolRequests = 0;
    int infos = 0;
    QString status;
    BoardWin* active = nullptr;
    PatternTools* tools = nullptr;

    // Message boxes: each asked (id, args) is recorded and answered from the
    // queue (button 0 when empty).
    int message(int, int id, const QString& args, const QStringList&, int, int) override
    {
        messages.append({id, args});
        return answers.isEmpty() ? 0 : answers.takeFirst();
    }
    struct Asked {
        int id;
        QString args;
    };
    QList<Asked> messages;
    QList<int> answers;

    // The editors of other subsystems: what was opened, with what.
    void edgeProfile() override { opened.append(QStringLiteral("edge profile")); }
    void editMortise(CarvingGroup*) override { opened.append(QStringLiteral("mortise")); }
    void editDrillGroup(CarvingGroup*) override { opened.append(QStringLiteral("drill group")); }
    void editDrill(Carving*) override { opened.append(QStringLiteral("drill")); }
    void editKeyhole(Carving*) override { opened.append(QStringLiteral("keyhole")); }
    // The window's text dialog, made on first use; a run records "text" and
    // answers through textAnswer (rejected without one), which may fill the
    // dialog's fields as the user would.
    TextDialog* textDialog() override
    {
        if (!text)
            text = std::make_unique<TextDialog>();
        return text.get();
    }
    int runTextDialog(TextDialog* d, BoardWin*) override
    {
        opened.append(QStringLiteral("text"));
        return textAnswer ? textAnswer(*d) : 0;
    }
    bool keyholeDialog(Board*, int face, KeyholeAnswer* answer) override
    {
        opened.append(QStringLiteral("keyhole dialog"));
        keyholeFace = face;
        if (!keyhole)
            return false;
        *answer = *keyhole;
        return true;
    }
    void openTrajectoryPanel(Carving*) override { opened.append(QStringLiteral("trajectory")); }
    int editPocketRegion(Board*, Carving* c) override
    {
        opened.append(QStringLiteral("pocket"));
        return pocketEdit ? pocketEdit(c) : 0;
    }
    void openProfileEditor(int type, const QList<Carving*>& list) override
    {
        opened.append(QStringLiteral("profile"));
        profileType = type;
        profileList = list;
    }
    bool editPuff(Board*, Carving*, const QList<Carving*>&) override
    {
        opened.append(QStringLiteral("puff"));
        return false;
    }
    void openVectorGroupPanel(BoardWin*, CarvingNode*) override { opened.append(QStringLiteral("vector group")); }
    QList<QList<QPointF>> traceOutlines(Board*, const QList<Carving*>&, bool) override { return traced; }

    QStringList opened;
    std::unique_ptr<TextDialog> text;
    std::function<int(TextDialog&)> textAnswer;
    std::optional<KeyholeAnswer> keyhole;
    int keyholeFace = -1;
    std::function<int(Carving*)> pocketEdit;
    int profileType = -1;
    QList<Carving*> profileList;
    QList<QList<QPointF>> traced;

signals:
    void toolChanged(int tool);
};

class TestEditor : public BoardEditor {
public:
    TestEditor() : BoardEditor(nullptr, "editor") {}

    bool drawBoard(Board* board, int boardIndex, int stepX, int stepY, bool interruptible, float tx, float ty,
                   float tz, const TykMath::Quaternion& rotation) override;

    using GLWin::m_recordPicks;
    using GLWin::pickObjects;
    bool previewMode() const { return m_previewMode; }

    bool showAt(int w, int h);
    // One full pass with picks.
    void pass();
    // The widget pixel over a point of face 0.
    QPoint pixelAt(double x, double y) const;
    BoardPixel pixel(double x, double y) { return mapAt(pixelAt(x, y)); }
    BoardPixel mapAt(QPoint p) { return mapCoord(p.x(), p.y(), nullptr, -1); }

    // Face 0's board point at widget (0, 0) and the step per pixel (1, 1 found).
    double originX = 0, originY = 0;
    double stepX = 1, stepY = 1;
};

// The stock bit library, read from a scratch folder while the test runs.
class StockBits {
public:
    StockBits()
    {
        old = QDir::currentPath();
        ok = QFile::copy(QStringLiteral(HB_STOCK_BITS), work.filePath(QStringLiteral("hbbits.xml")));
        QDir::setCurrent(work.path());
        BitManager::getInstance()->revert();
    }
    ~StockBits()
    {
        QDir::setCurrent(old);
        BitManager::getInstance()->revert();
    }
    StockBits(const StockBits&) = delete;
    StockBits& operator=(const StockBits&) = delete;
    bool ok = false;

private:
    QTemporaryDir work;
    QString old;
};

// A board of the given size (default 512 x 384 at 128 units per inch), flat.
Board* makeBoard(int width = 512, int height = 384, int upm = 128);

// An outline carving on face 0 with straight segments through the points.
Carving* makeOutline(Board* board, const QList<QPointF>& points, bool closed);

// The outline points of a carving (midpoints and construction points left out).
QList<Vertex*> outlinePoints(const Carving* carving);
// The vertices of one type, in list order.
QList<Vertex*> pointsOfType(const Carving* carving, Vertex::Type type);

// A new outline on face 0 drawn with the tool from one point to another; the
// builder's result goes to result when given.
Carving* drawFigure(BoardEditor& view, Board* board, BoardTool::Tool tool, QPointF from, QPointF to,
                    Vertex** result = nullptr);

class SplineData;
// A text outline of one w x h rectangle, as the text dialog's generator
// would hand it over (the caller owns it).
SplineData* rectangleOutline(double w, double h);
