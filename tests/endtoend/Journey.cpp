#include "Journey.h"

#include "support/FlatViewPoint.h"

#include "app/RunProfile.h"
#include "board/Board.h"
#include "board/ProjectFile.h"
#include "render/BoardRenderer.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "curves/SplineData.h"
#include "core/TykSettings.h"
#include "mainwindow/MyProgressBar.h"
#include "panels/SvgCatalog.h"
#include "paths/SmPath.h"
#include "patterns/Pattern.h"
#include "patterns/Surface.h"
#include "shapes/PatternBundle.h"
#include "shapes/PatternTrajectory.h"
#include "shapes/PuffSurface.h"
#include "shapes/dialogs/EnvelopeEditWin.h"
#include "templates/TemplateCatalog.h"
#include "views/BoardWin.h"
#include "web/dialogs/DownloadManager.h"
#include "web/dialogs/MediaManager.h"
#include "widgets/StatusButton.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QDialog>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QTextBrowser>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QListWidget>
#include <QWizard>
#include <QOpenGLWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QTabBar>
#include <QTabWidget>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QMenu>
#include <QAbstractItemView>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextStream>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWizard>
#include <QToolBar>

#include <algorithm>
#include <cmath>

namespace {

// The board of the journey, in inches, as the New Board form takes it.
constexpr double BoardLength = 12;
constexpr double BoardWidth = 8;

// A picture as a browser shows it: a drag from it carries the picture itself.
class PictureSource : public QLabel {
public:
    explicit PictureSource(const QImage& picture) : m_picture(picture)
    {
        setWindowTitle(QStringLiteral("Picture source"));
        setPixmap(QPixmap::fromImage(picture));
        setFixedSize(picture.size());
    }

protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton) || m_dragging)
            return;
        m_dragging = true;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setImageData(m_picture);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
        m_dragging = false;
    }

private:
    QImage m_picture;
    bool m_dragging = false;
};

// A picture drawn here: a dark ring on a pale ground, 320 x 240 pixels.
QImage journeyPicture()
{
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(qRgb(235, 230, 220));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 30, 20), 24));
    painter.drawEllipse(QPointF(160, 120), 80, 80);
    return picture;
}

// A cube of `side` units as an ASCII STL: twelve triangles, outward normals.
bool writeCube(const QString& path, double side)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << "solid cube\n";
    // Each face by its axis, its side (0 or 1) and two corner steps.
    const int faces[6][3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}};
    for (const auto& f : faces) {
        const int axis = f[0], high = f[1];
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        double corner[4][3];
        const int steps[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int c = 0; c < 4; ++c) {
            corner[c][axis] = high * side;
            corner[c][u] = steps[c][0] * side;
            corner[c][v] = steps[c][1] * side;
        }
        double normal[3] = {0, 0, 0};
        normal[axis] = high ? 1 : -1;
        // Counter-clockwise seen from outside: the low face turns the other way.
        const int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (const auto& t : order) {
            out << "facet normal " << normal[0] << ' ' << normal[1] << ' ' << normal[2] << "\n outer loop\n";
            for (int k = 0; k < 3; ++k) {
                const double* p = corner[high ? t[k] : t[2 - k]];
                out << "  vertex " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
            }
            out << " endloop\nendfacet\n";
        }
    }
    out << "endsolid cube\n";
    return out.status() == QTextStream::Ok;
}

} // namespace

Journey::Journey(QWidget* mainWindow, const QString& session, const QString& outputFolder)
    : m_ui(mainWindow, outputFolder + QLatin1Char('/') + session), m_session(session), m_folder(outputFolder),
      m_report(outputFolder + QStringLiteral("/report-") + session + QStringLiteral(".txt")),
      // Far beyond any step's time on a loaded machine with software GL;
      // under the thread checker a step runs several times slower (a
      // compile alone takes well past five minutes).
#if defined(__SANITIZE_THREAD__)
      m_watch(m_report.fileName(), std::chrono::seconds(1800))
#else
      m_watch(m_report.fileName(), std::chrono::seconds(300))
#endif
{
    QDir().mkpath(outputFolder);
    m_report.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
}

std::vector<Journey::Step> Journey::_steps() const
{
    if (m_session == QLatin1String("design"))
        return {
            {"new board", &Journey::newBoard},
            {"rectangle with a carve region", &Journey::rectangleWithCarveRegion},
            {"offset path preview", &Journey::offsetPathPreview},
            {"edge profile", &Journey::edgeProfile},
            {"tilt tool", &Journey::tiltTool},
            {"puff", &Journey::puff},
            {"select surface", &Journey::selectSurface},
            {"shipped surfaces and textures", &Journey::shippedSurfacesAndTextures},
            {"dark theme pictures", &Journey::darkThemePictures},
            {"extruded profile", &Journey::extrudedProfile},
            {"profile guides on the board view", &Journey::profileGuidesOnTheBoardView},
            {"circle cut out with tabs", &Journey::circleCutOutWithTabs},
            {"placed tab on a line", &Journey::placedTabOnALine},
            {"drilled hole", &Journey::drilledHole},
            {"V-carved text", &Journey::vCarvedText},
            {"warped text", &Journey::warpedText},
            {"rounded text", &Journey::roundedText},
            {"flat texts show", &Journey::flatTextsShow},
            {"basic library pattern", &Journey::basicLibraryPattern},
            {"star cut out with tabs", &Journey::starCutOutWithTabs},
            {"star cut-out follows its star", &Journey::starCutOutFollowsItsStar},
            // The tips look over what the steps before carved; nothing applied.
            {"design tips", &Journey::designTips},
            {"compile G-code", &Journey::compileGCode},
            {"status bar in the G-code's coordinates", &Journey::statusBarInTheGCodesCoordinates},
            {"save", &Journey::save},
            {"share the project", &Journey::shareTheProject},
            {"save as template", &Journey::saveAsTemplate},
            {"slice to layers", &Journey::sliceToLayers},
            {"tile a long project", &Journey::tileTheProject},
            {"layer slicer", &Journey::layerSlicer},
            {"laser material test", &Journey::laserMaterialTest},
            {"ask the assistant", &Journey::askTheAssistant},
            {"account page signed in", &Journey::accountPageSignedIn},
            {"manage account", &Journey::manageAccount},
            {"import G-code", &Journey::importGCode},
            {"controller sample imported whole", &Journey::controllerSampleImportedWhole},
            {"DXF layout sample", &Journey::dxfLayoutSample},
            {"DXF import list in counting order", &Journey::dxfImportListInCountingOrder},
            {"DXF lines of no length", &Journey::dxfLinesOfNoLength},
            {"picture dropped on the board", &Journey::pictureDroppedOnTheBoard},
            {"dropped picture named", &Journey::droppedPictureNamed},
            // After the drop: the tracing board's tab is the one in front.
            {"tracing image board", &Journey::tracingImageBoard},
            // On the tracing board: the SVG library's drawing, an imported
            // SVG (then under "My SVGs"), the store tab and the project groups.
            {"SVG library drawing placed", &Journey::svgLibraryDrawingPlaced},
            {"SVG imported from the Importing page", &Journey::svgImportedFromTheImportingPage},
            {"Mallowyard store search", &Journey::mallowyardStoreSearch},
            {"store project into its group", &Journey::storeProjectIntoItsGroup},
            {"project groups page", &Journey::projectGroupsPage},
            // After the assistant's look at the credit bar (each AI request
            // spends credits) and the SVG import's count of "My SVGs" (the
            // line art adds one).
            {"AI relief into the library", &Journey::aiReliefIntoTheLibrary},
            {"AI line art on the board", &Journey::aiLineArtOnTheBoard},
            {"AI layer slicer", &Journey::aiLayerSlicer},
            {"picture pages' start panel and Replace Picture", &Journey::picturePagesStartPanelAndReplacePicture},
            // The plaque's tab is closed again right after its relief is placed.
            {"picture carving from the new-project dialog", &Journey::pictureCarvingFromNewProject},
            {"SVG with transforms carved", &Journey::svgWithTransformsCarved},
            {"photo trace carved", &Journey::photoTraceCarved},
            // Late: a cm board in front makes cm the units new boards start in.
            {"cm board then inch board", &Journey::cmBoardThenInchBoard},
            // Its boards are closed again, the inch one last in front.
            {"skin thickness in the board's unit", &Journey::skinThicknessInTheBoardsUnit},
            {"no update offered", &Journey::noUpdateOffered},
            {"quit", &Journey::quit},
        };
    return {
        {"open", &Journey::openSaved},
        {"carving list", &Journey::readCarvingList},
        {"open shipped template", &Journey::openShippedTemplate},
        {"patterns along a path", &Journey::patternsAlongAPath},
        // On the beaded project, which it closes without saving.
        {"trajectory editor on a new frame", &Journey::trajectoryEditorOnANewFrame},
        {"template from gallery", &Journey::templateFromGallery},
        {"publish a template", &Journey::publishTemplate},
        {"new from gallery", &Journey::newFromGallery},
        {"fence from the new-project dialog", &Journey::fenceFromNewProject},
        {"sign maker", &Journey::signMaker},
        // Last: a pattern in "My Patterns" is what a later start offers to migrate.
        {"image imported into the library", &Journey::imageImportedIntoTheLibrary},
        {"image imported from the Importing page", &Journey::imageImportedFromTheImportingPage},
        {"model imported from the Importing page", &Journey::modelImportedFromTheImportingPage},
        {"3D modeller's package imported", &Journey::modellersPackageImported},
        {"3D modeller's package carved", &Journey::modellersPackageCarved},
        {"slicer and dragster samples", &Journey::slicerAndDragsterSamples},
        {"install purchases", &Journey::installPurchases},
        {"store pattern install", &Journey::storePatternInstall},
        // Its boards come in as new tabs, the last in front.
        {"block drawing carved", &Journey::blockDrawingCarved},
        {"no update offered", &Journey::noUpdateOffered},
        {"quit", &Journey::quit},
    };
}

void Journey::run()
{
    // A window of a known size on the test's screen, as a user would size it.
    m_ui.main()->setGeometry(0, 0, 1280, 1000);
    // No window manager runs on the test's display: the window is made the
    // active one, as a user's first click would, so that its shortcuts work.
    m_ui.main()->activateWindow();
    // The start's notices are answered from the first moment: one that came
    // up inside a wait below would otherwise hold that wait for ever.
    _answerStartQuestions();
    Ui::waitFor([this] { return QApplication::activeWindow() == m_ui.main(); }, 5000);
    Ui::settle(500);
    // The update check runs about 2.5 s after the window, then the running
    // version's release notes on a profile's first start: read and closed
    // before the first step.
    Ui::waitFor([this] { return m_releaseNotesSeen; }, 10000);
    m_ui.screenshot(QStringLiteral("start"));
    for (const Step& step : _steps()) {
        const QString name = QString::fromLatin1(step.name);
        m_watch.begin(name);
        const QString failure = (this->*step.run)();
        m_watch.end();
        m_ui.clearExpectations();
        m_ui.screenshot(QString(name).replace(QLatin1Char(' '), QLatin1Char('-')));
        if (!failure.isEmpty()) {
            _line(QStringLiteral("step %1 failed: %2").arg(name, failure));
            _line(QStringLiteral("windows:\n") + Ui::describeWindows());
            m_report.flush();
            // What the user could not do leaves the program as it is: end it.
            QCoreApplication::exit(3);
            return;
        }
        _line(QStringLiteral("step %1 ok").arg(name));
        // For chasing a fault in one step: the session may end after it.
        if (name == qEnvironmentVariable("HB_JOURNEY_LAST_STEP")) {
            m_report.flush();
            QCoreApplication::exit(0);
            return;
        }
    }
}

void Journey::_answerStartQuestions()
{
    // The notices a start may put up over the window (a library to migrate,
    // the last run not ended cleanly): answered "No" / "Not now" as a user
    // who wants to get on would, each noted as a fact.
    static const char* const answers[][2] = {{"can be migrated", "No"}, {"didn't shut down properly", "Not now"}};
    // The update check's notices, acknowledged; kept apart from the
    // questions, which a second start must not ask again.
    static const char* const notices[] = {"is now stored in the library",
                                          "A new Plankwise release is available"};
    auto* timer = new QTimer(m_ui.main());
    timer->setInterval(250);
    QObject::connect(timer, &QTimer::timeout, timer, [this] {
        // The news popup the check puts over the window is read and closed.
        for (QWidget* frame : m_ui.main()->findChildren<QWidget*>(QStringLiteral("newsFrame"))) {
            QWidget* news = frame->parentWidget();
            if (!news || !news->isVisible() || news->property("journeyAnswered").toBool())
                continue;
            news->setProperty("journeyAnswered", true);
            _fact(QStringLiteral("news"), QStringLiteral("shown"));
            QTimer::singleShot(0, news, [news] { news->close(); });
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !w->inherits("QDialog") || w->property("journeyAnswered").toBool())
                continue;
            if (auto* notes = w->findChild<QTextBrowser*>(); notes && w->windowTitle() == QLatin1String("Readme")) {
                w->setProperty("journeyAnswered", true);
                m_releaseNotesSeen = true;
                _fact(QStringLiteral("release-notes"), notes->toPlainText().section(QLatin1Char('\n'), 0, 0));
                QTimer::singleShot(0, w, [w] { static_cast<QDialog*>(w)->done(0); });
                return;
            }
            QString text;
            for (QLabel* l : w->findChildren<QLabel*>())
                text += l->text().simplified() + QLatin1Char(' ');
            for (const char* words : notices) {
                if (!text.contains(QLatin1String(words)))
                    continue;
                w->setProperty("journeyAnswered", true);
                _fact(QStringLiteral("start-notice"), QLatin1String(words));
                if (text.contains(QLatin1String("Plankwise release")))
                    m_offeredUpdate = true;
                QTimer::singleShot(0, w, [w] {
                    if (QAbstractButton* b = Ui::button(QStringLiteral("OK"), w))
                        Ui::click(b);
                    else
                        static_cast<QDialog*>(w)->done(0);
                });
                return;
            }
            for (const auto& [words, button] : answers) {
                if (!text.contains(QLatin1String(words)))
                    continue;
                w->setProperty("journeyAnswered", true);
                _fact(QStringLiteral("start-question"), text.trimmed());
                QTimer::singleShot(0, w, [w, button] {
                    if (QAbstractButton* b = Ui::button(QString::fromLatin1(button), w))
                        Ui::click(b);
                });
                return;
            }
        }
    });
    timer->start();
}

void Journey::_line(const QString& line)
{
    m_report.write(line.toUtf8() + '\n');
    m_report.flush();
}

void Journey::_fact(const QString& key, const QString& value)
{
    _line(QStringLiteral("fact %1 %2").arg(key, value));
}

// ---- Helpers ----

QWidget* Journey::_boardView() const
{
    for (BoardWin* view : m_ui.main()->findChildren<BoardWin*>())
        if (view->isVisible())
            return view;
    return nullptr;
}

QString Journey::_pickTool(const QString& action)
{
    if (!m_ui.press(action))
        return QStringLiteral("no enabled button for \"%1\"").arg(action);
    Ui::settle();
    return {};
}

QString Journey::_setField(const QString& toolTip, int index, const QString& text)
{
    int seen = 0;
    for (QLineEdit* edit : m_ui.main()->findChildren<QLineEdit*>()) {
        if (!edit->isVisible() || edit->toolTip() != toolTip)
            continue;
        if (seen++ != index)
            continue;
        if (!edit->isEnabled())
            return QStringLiteral("the field \"%1\" is disabled").arg(toolTip);
        Ui::enter(edit, text);
        Ui::settle(300);
        return {};
    }
    return QStringLiteral("no field \"%1\"").arg(toolTip);
}

// ---- Design ----

QString Journey::newBoard()
{
    QString problem;
    // The new-project window opens on Blank Board, its new-board form beside
    // the preview; Create presses the form's own OK.
    auto filled = m_ui.whenShown(QStringLiteral("NewProject"), [this, &problem](QWidget* dialog) {
        QWidget* form = nullptr;
        for (QWidget* w : dialog->findChildren<QWidget*>())
            if (!form && w->inherits("NewDialog") && w->isVisible())
                form = w;
        if (!form)
            return _cancelWith(dialog, &problem, QStringLiteral("the New Project window shows no new-board form"));
        const char* const fields[][2] = {{"widthBox", "12"}, {"heightBox", "8"}, {"depthBox", "0.75"}};
        for (const auto& [name, value] : fields) {
            auto* edit = Ui::child<QLineEdit>(form, QString::fromLatin1(name));
            if (!edit) {
                problem = QStringLiteral("the New Board form has no field %1").arg(QString::fromLatin1(name));
                return;
            }
            Ui::fill(edit, QString::fromLatin1(value));
        }
        m_ui.screenshot(QStringLiteral("new-project-blank"));
        if (!m_ui.press(QStringLiteral("Create"), dialog))
            problem = QStringLiteral("the New Project window has no Create button");
    });
    // The start screen's "New Board" is a picture button.
    if (!m_ui.press(QStringLiteral("new")))
        return QStringLiteral("the start screen shows no \"New Board\"");
    if (!Ui::waitFor([&] { return *filled && (_boardView() || !problem.isEmpty()); }, 30000))
        return *filled ? QStringLiteral("no board view after the New Project window")
                       : QStringLiteral("no New Project window");
    if (!problem.isEmpty())
        return problem;
    Ui::settle(1500);
    return {};
}

QRect Journey::_boardOnScreen() const
{
    QWidget* view = _boardView();
    if (!view)
        return {};
    // What the user sees: the wooden board on the view's dark background.
    const QPoint origin = view->mapToGlobal(QPoint(0, 0));
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage shot = screen->grabWindow(0, origin.x(), origin.y(), view->width(), view->height()).toImage();
    auto wood = [](QRgb c) { return qRed(c) > 110 && qRed(c) > qGreen(c) + 10 && qGreen(c) > qBlue(c) + 10; };
    // Rows and columns with wood, then those mostly of wood within what the
    // others span, so that slivers drawn beside the board do not count.
    // The first and last row (or column) with enough wood from `from` to `to`
    // along it; none: first past the end, last -1.
    auto woodSpan = [&](bool rows, int from, int to, int pass, int* first, int* last) {
        const int lines = rows ? shot.height() : shot.width();
        *first = lines;
        *last = -1;
        for (int i = 0; i < lines; ++i) {
            int run = 0;
            for (int j = from; j <= to; ++j)
                run += wood(rows ? shot.pixel(j, i) : shot.pixel(i, j)) ? 1 : 0;
            if (pass == 0 ? run >= 40 : run * 10 >= (to - from + 1) * 6) {
                *first = std::min(*first, i);
                *last = std::max(*last, i);
            }
        }
    };
    int left = 0, right = shot.width() - 1, top = 0, bottom = shot.height() - 1;
    for (int pass = 0; pass < 3; ++pass) {
        int t = 0, b = 0, l = 0, r = 0;
        woodSpan(true, left, right, pass, &t, &b);
        woodSpan(false, top, bottom, pass, &l, &r);
        if (r < l && b < t)
            return {};
        if (b >= t) {
            top = t;
            bottom = b;
        }
        if (r >= l) {
            left = l;
            right = r;
        }
    }
    if (right < left || bottom < top)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QRect Journey::_area(int column, int row) const
{
    // The visible board in a two-by-two layout, each cell kept clear of the
    // others and of the edges.
    const QRect board = m_board;
    const int w = board.width() / 2, h = board.height() / 2;
    return QRect(board.left() + column * w, board.top() + row * h, w, h).adjusted(w / 6, h / 6, -w / 6, -h / 6);
}

QString Journey::_openRibbonPage(const QString& title)
{
    for (QTabBar* bar : m_ui.main()->findChildren<QTabBar*>()) {
        if (!bar->isVisible())
            continue;
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i).remove(QLatin1Char('&')) == title) {
                if (bar->currentIndex() != i)
                    Ui::click(bar, bar->tabRect(i).center());
                Ui::settle(300);
                return bar->currentIndex() == i ? QString() : QStringLiteral("the ribbon page \"%1\" did not open").arg(title);
            }
    }
    return QStringLiteral("no ribbon page \"%1\"").arg(title);
}

QTabWidget* Journey::_documentTabs() const
{
    for (QTabWidget* t : m_ui.main()->findChildren<QTabWidget*>())
        if (t->inherits("DocumentTabWidget"))
            return t;
    return nullptr;
}

QString Journey::_dxfCancelledAsItWas(QTabWidget* tabs, int pages) const
{
    if (!Ui::waitFor([] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && (w->inherits("DXFWinDialog") || w->inherits("DxfStart")))
                    return false;
            return true;
        }, 10000))
        return QStringLiteral("the DXF windows stayed open after Cancel");
    if (!tabs || tabs->count() != pages)
        return QStringLiteral("a cancelled DXF workspace changed the tabs");
    return {};
}

QString Journey::_pressOnImporting(const QStringList& names)
{
    if (QString failed = _openRibbonPage(QStringLiteral("Importing")); !failed.isEmpty())
        return failed;
    for (const QString& name : names)
        if (m_ui.press(name))
            return {};
    return QStringLiteral("no enabled \"%1\" on the Importing page").arg(names.last());
}

QString Journey::_importAndSettle(const QStringList& names, const QString& problem,
                                  const std::function<bool()>& done, int timeoutMs, int settleMs)
{
    if (QString failed = _pressOnImporting(names); !failed.isEmpty())
        return failed;
    return _settleOn(problem, done, timeoutMs, settleMs);
}

QString Journey::_settleOn(const QString& problem, const std::function<bool()>& done, int timeoutMs, int settleMs)
{
    Ui::waitFor([&] { return done() || !problem.isEmpty(); }, timeoutMs);
    Ui::settle(settleMs);
    return problem;
}

QString Journey::_openDockTab(const QString& toolTip)
{
    for (QTabBar* bar : m_ui.main()->findChildren<QTabBar*>()) {
        if (!bar->isVisible())
            continue;
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabToolTip(i) == toolTip) {
                if (bar->currentIndex() != i)
                    Ui::click(bar, bar->tabRect(i).center());
                Ui::settle(300);
                return {};
            }
    }
    return QStringLiteral("no dock tab \"%1\"").arg(toolTip);
}

QStringList Journey::_carvingList()
{
    QStringList names;
    if (!_openDockTab(QStringLiteral("Carving List")).isEmpty())
        return names;
    for (QTreeWidget* list : m_ui.main()->findChildren<QTreeWidget*>()) {
        if (!list->isVisible() || !list->inherits("CarvList"))
            continue;
        for (QTreeWidgetItemIterator it(list); *it; ++it)
            if ((*it)->childCount() == 0)
                names << (*it)->text(0);
    }
    return names;
}

QString Journey::_waitForNewCarving(int before, const QString& what)
{
    QStringList now;
    const bool appeared = Ui::waitFor([&] {
        now = _carvingList();
        return now.size() > before;
    }, 60000);
    if (!appeared)
        return QStringLiteral("no new carving in the list after the %1 (list: %2)").arg(what, now.join(QStringLiteral(", ")));
    return {};
}

QString Journey::rectangleWithCarveRegion()
{
    m_board = _boardOnScreen();
    if (m_board.width() < 120 || m_board.height() < 120)
        return QStringLiteral("the board is not in view (%1 x %2 pixels of it)").arg(m_board.width()).arg(m_board.height());
    _fact(QStringLiteral("board-on-screen"), QStringLiteral("%1,%2 %3x%4").arg(m_board.x()).arg(m_board.y()).arg(m_board.width()).arg(m_board.height()));
    const int before = int(_carvingList().size());
    if (QString failed = _pickTool(QStringLiteral("Rectangle Tool")); !failed.isEmpty())
        return failed;
    const QRect cell = _area(0, 0);
    Ui::drag(_boardView(), cell.topLeft(), cell.bottomRight());
    Ui::settle(500);
    m_ui.screenshot(QStringLiteral("rectangle-drawn"));
    if (QString failed = _waitForNewCarving(before, QStringLiteral("rectangle")); !failed.isEmpty())
        return failed;
    if (!m_ui.press(QStringLiteral("Carve Region")))
        return QStringLiteral("no enabled \"Carve Region\" for the new rectangle");
    Ui::settle(500);
    return _setField(QStringLiteral("Set Carving Depth"), 0, QStringLiteral("0.25"));
}

QString Journey::offsetPathPreview()
{
    // The rectangle, still selected, gets an offset copy as a preview; Flip
    // moves it to the other side, Cancel takes it back.
    const int before = int(_carvingList().size());
    if (!m_ui.press(QStringLiteral("Offset Path")))
        return QStringLiteral("no enabled \"Offset Path\" for the rectangle");
    QWidget* dialog = nullptr;
    if (!Ui::waitFor([&dialog] { return (dialog = Ui::window(QStringLiteral("Path Offset"))) != nullptr; }, 5000))
        return QStringLiteral("\"Offset Path\" opened no dialog");
    if (QString failed = _waitForNewCarving(before, QStringLiteral("offset preview")); !failed.isEmpty())
        return failed;
    m_ui.screenshot(QStringLiteral("offset-path-dialog"));
    if (!m_ui.press(QStringLiteral("Flip"), dialog))
        return QStringLiteral("the Path Offset dialog has no Flip");
    Ui::settle(500);
    if (int(_carvingList().size()) != before + 1)
        return QStringLiteral("Flip left %1 carvings, not %2").arg(_carvingList().size()).arg(before + 1);
    if (!m_ui.press(QStringLiteral("Cancel"), dialog))
        return QStringLiteral("the Path Offset dialog has no Cancel");
    if (!Ui::waitFor([] { return !Ui::window(QStringLiteral("Path Offset")); }, 5000))
        return QStringLiteral("Cancel left the Path Offset dialog open");
    Ui::settle(500);
    if (int(_carvingList().size()) != before)
        return QStringLiteral("Cancel left %1 carvings, not %2").arg(_carvingList().size()).arg(before);
    return {};
}

namespace {

// The selected carving of the view's board with its surface kind and its
// edge profile's kind (-1 without one), read back from the model.
struct Profiled {
    Carving* carving = nullptr;
    int kind = 0;
};

Profiled selectedProfile(QWidget* view)
{
    Profiled p;
    auto* win = qobject_cast<BoardWin*>(view);
    Board* board = win ? win->board() : nullptr;
    if (!board)
        return p;
    CarvingNodeIterator it(board->rootList(0),
                           CarvingNodeIterator::CarvingsOnly | CarvingNodeIterator::SelectedOnly);
    if (CarvingNode* n = it.toFirst()) {
        p.carving = static_cast<Carving*>(n);
        p.kind = p.carving->surface ? int(p.carving->surface->type) : 0;
    }
    return p;
}

QComboBox* profileBoxOf(QWidget* dialog)
{
    for (QComboBox* box : dialog->findChildren<QComboBox*>())
        if (box->findText(QStringLiteral("Roman Ogee")) >= 0)
            return box;
    return nullptr;
}

QPushButton* buttonOf(QWidget* dialog, const QString& text)
{
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text().remove(QLatin1Char('&')) == text)
            return b;
    return nullptr;
}

// Gives up on a dialog a step works: the problem noted, the dialog rejected.
void rejectWith(QWidget* dialog, QString* problem, const QString& why)
{
    *problem = why;
    if (auto* d = qobject_cast<QDialog*>(dialog))
        d->reject();
}

// Presses a command of the Carving page, through its group's drop-down when
// the page is too narrow and folded the group into one button (a group of
// one command runs it at that press, with no drop-down). The command is
// enabled for the selection once the window has caught up with the step
// before (which a slow build takes seconds to do), and the drop-down shows it
// once it has been laid out: both are waited for.
QString pressFolded(Ui& ui, const QString& command, const QString& group)
{
    if (ui.press(command))
        return {};
    if (!ui.press(group)) {
        if (Ui::waitFor([&] { return ui.press(command); }, 30000))
            return {};
        return QStringLiteral("no \"%1\" on the Carving page").arg(group);
    }
    Ui::settle(200);
    if (!QApplication::activePopupWidget())
        return {};
    if (!Ui::waitFor([&] { return ui.press(command); }, 30000))
        return QStringLiteral("no enabled \"%1\" under \"%2\"").arg(command, group);
    return {};
}

// The list's first row of exactly that text (one the list shows, when
// `shown`), or null.
QListWidgetItem* rowOf(QListWidget* list, const QString& text, bool shown)
{
    const QList<QListWidgetItem*> rows = list ? list->findItems(text, Qt::MatchExactly) : QList<QListWidgetItem*>();
    return rows.isEmpty() || (shown && rows.first()->isHidden()) ? nullptr : rows.first();
}

// Clicks the screen's button of that name; without one, the problem is noted
// and the screen closed.
void clickOrClose(QWidget* screen, const QString& button, QString* problem, const QString& why)
{
    if (auto* b = Ui::child<QPushButton>(screen, button)) {
        Ui::click(b);
        return;
    }
    *problem = why;
    screen->close();
}

// Clicks the dialog's button of that name; without one, gives up on the
// dialog (rejectWith) and answers false.
bool clickOrReject(QWidget* dialog, const QString& button, QString* problem, const QString& why)
{
    auto* b = Ui::child<QPushButton>(dialog, button);
    if (!b) {
        rejectWith(dialog, problem, why);
        return false;
    }
    Ui::click(b);
    return true;
}

// The texts of the widget's shown, non-empty labels, one space between.
QString shownLabelsText(QWidget* w)
{
    QString text;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().isEmpty())
            text += l->text().simplified() + QLatin1Char(' ');
    return text.trimmed();
}

// Presses the dialog's OK; `whose` names the dialog when it has none.
QString pressOk(QWidget* dialog, const QString& whose)
{
    QPushButton* ok = buttonOf(dialog, QStringLiteral("OK"));
    if (!ok)
        return whose + QStringLiteral(" has no OK");
    Ui::click(ok);
    return {};
}

} // namespace

QString Journey::_pressModelingTool(const QString& button)
{
    return pressFolded(m_ui, button, QStringLiteral("3D Modeling Tools"));
}

QString Journey::_runModelingDialog(const QString& dialogClass, const QString& button,
                                    const std::function<QString(QWidget*)>& act)
{
    QString problem;
    auto shown = m_ui.whenShown(dialogClass, [&problem, act](QWidget* dialog) {
        problem = act(dialog);
        if (!problem.isEmpty())
            if (auto* d = qobject_cast<QDialog*>(dialog))
                d->reject();
    });
    if (QString failed = _pressModelingTool(button); !failed.isEmpty())
        return failed;
    if (!Ui::waitFor([&shown] { return *shown; }, 5000))
        return QStringLiteral("\"%1\" opened no dialog").arg(button);
    Ui::settle(1500);
    return problem;
}

QString Journey::_runEdgeProfile(const std::function<QString(QWidget*)>& act)
{
    return _runModelingDialog(QStringLiteral("EdgeProfileDialog"), QStringLiteral("Edge Profile"), act);
}

QString Journey::edgeProfile()
{
    // The rectangle, still selected, gets a cove round its edge.
    if (QString failed = _openRibbonPage(QStringLiteral("Carving")); !failed.isEmpty())
        return failed;
    QString failed = _runEdgeProfile([this](QWidget* dialog) -> QString {
        Ui::settle(300);
        m_ui.screenshot(QStringLiteral("edge-profile-dialog"));
        if (buttonOf(dialog, QStringLiteral("Remove Profile")) &&
            buttonOf(dialog, QStringLiteral("Remove Profile"))->isVisible())
            return QStringLiteral("a new profile offers \"Remove Profile\"");
        return pressOk(dialog, QStringLiteral("the Edge Profile dialog"));
    });
    if (QString wrong = _profileAfter(failed, Surface::TypeEdgeProfile,
                                      QStringLiteral("the rectangle got no edge profile"));
        !wrong.isEmpty())
        return wrong;
    m_ui.screenshot(QStringLiteral("edge-profile-cove"));

    // Reopened on it: the dialog shows the cove; a bead replaces it.
    failed = _runEdgeProfile([](QWidget* dialog) -> QString {
        QComboBox* box = profileBoxOf(dialog);
        QPushButton* remove = buttonOf(dialog, QStringLiteral("Remove Profile"));
        if (!box || box->currentText() != QLatin1String("Cove"))
            return QStringLiteral("the reopened dialog does not show the cove");
        if (!remove || !remove->isVisible())
            return QStringLiteral("the reopened dialog offers no \"Remove Profile\"");
        box->setCurrentIndex(box->findText(QStringLiteral("Bead")));
        Ui::settle(300);
        Ui::click(buttonOf(dialog, QStringLiteral("OK")));
        return {};
    });
    if (QString wrong = _profileAfter(failed, Surface::TypeEdgeProfile,
                                      QStringLiteral("the rectangle lost its edge profile"));
        !wrong.isEmpty())
        return wrong;

    // Removed, then given its cove again for the steps after this one.
    failed = _runEdgeProfile([](QWidget* dialog) -> QString {
        QComboBox* box = profileBoxOf(dialog);
        if (!box || box->currentText() != QLatin1String("Bead"))
            return QStringLiteral("the reopened dialog does not show the bead");
        Ui::click(buttonOf(dialog, QStringLiteral("Remove Profile")));
        return {};
    });
    if (!failed.isEmpty())
        return failed;
    if (selectedProfile(_boardView()).kind == Surface::TypeEdgeProfile)
        return QStringLiteral("\"Remove Profile\" left the edge profile on");
    return _runEdgeProfile([](QWidget* dialog) -> QString {
        Ui::click(buttonOf(dialog, QStringLiteral("OK")));
        return {};
    });
}

QString Journey::tiltTool()
{
    // The profiled rectangle, still selected, tilts as the slider moves and
    // stands level again after "No Tilt".
    if (QString failed = _pressModelingTool(QStringLiteral("Tilt Tool")); !failed.isEmpty())
        return failed;
    QWidget* tilt = nullptr;
    if (!Ui::waitFor([&tilt] { return (tilt = Ui::window(QStringLiteral("Tilt"))) != nullptr; }, 5000))
        return QStringLiteral("\"Tilt Tool\" opened no window");
    auto* slider = Ui::child<QSlider>(tilt, QStringLiteral("hSlider"));
    if (!slider)
        return QStringLiteral("the Tilt window has no horizontal slider");
    Ui::click(slider, QPoint(slider->width() / 2, slider->height() / 2));
    Ui::key(slider, Qt::Key_PageUp);
    Ui::settle(1000);
    m_ui.screenshot(QStringLiteral("tilted"));
    const Profiled tilted = selectedProfile(_boardView());
    if (!tilted.carving || tilted.carving->hTiltAngle == 0)
        return QStringLiteral("the slider left the rectangle level");
    if (!m_ui.press(QStringLiteral("No Tilt"), tilt))
        return QStringLiteral("the Tilt window has no \"No Tilt\"");
    Ui::settle(1000);
    if (selectedProfile(_boardView()).carving->hTiltAngle != 0)
        return QStringLiteral("\"No Tilt\" left the rectangle tilted");
    // The title bar's close button (no window manager runs here).
    tilt->close();
    if (!Ui::waitFor([] { return !Ui::window(QStringLiteral("Tilt")); }, 5000))
        return QStringLiteral("the Tilt window did not close");
    return {};
}

QString Journey::_profileAfter(const QString& failed, int kind, const QString& lacking)
{
    if (!failed.isEmpty())
        return failed;
    return selectedProfile(_boardView()).kind != kind ? lacking : QString();
}

QString Journey::_runPuff(const std::function<QString(QWidget*)>& act)
{
    return _runModelingDialog(QStringLiteral("PuffDialog"), QStringLiteral("Puff"), act);
}

QString Journey::puff()
{
    // The rectangle is puffed into a cushion, changed to a plateau, and both
    // are undone, which gives it its edge profile back for the steps after.
    if (QString failed = _openRibbonPage(QStringLiteral("Carving")); !failed.isEmpty())
        return failed;
    auto radio = [](QWidget* dialog, const char* name) { return Ui::child<QRadioButton>(dialog, QLatin1String(name)); };
    QString failed = _runPuff([this, radio](QWidget* dialog) -> QString {
        Ui::settle(300);
        m_ui.screenshot(QStringLiteral("puff-dialog"));
        QRadioButton* curve = radio(dialog, "curveButton");
        if (!curve || !curve->isChecked())
            return QStringLiteral("a new puff does not start as a Curve");
        return pressOk(dialog, QStringLiteral("the Puffing dialog"));
    });
    if (QString wrong = _profileAfter(failed, Surface::TypePuff, QStringLiteral("the rectangle got no puff"));
        !wrong.isEmpty())
        return wrong;
    Ui::settle(2000);
    m_ui.screenshot(QStringLiteral("puff-curve"));

    failed = _runPuff([radio](QWidget* dialog) -> QString {
        QRadioButton* curve = radio(dialog, "curveButton");
        QRadioButton* flat = radio(dialog, "flatButton");
        if (!curve || !curve->isChecked() || !flat)
            return QStringLiteral("the reopened dialog does not show the Curve");
        Ui::click(flat);
        Ui::click(buttonOf(dialog, QStringLiteral("OK")));
        return {};
    });
    if (!failed.isEmpty())
        return failed;
    Ui::settle(2000);
    m_ui.screenshot(QStringLiteral("puff-flat"));

    auto undo = [this] {
        if (!m_ui.press(QStringLiteral("Undo")))
            Ui::key(_boardView(), Qt::Key_Z, Qt::ControlModifier);
    };
    // Undo brings the Curve back.
    undo();
    Ui::settle(1000);
    failed = _runPuff([radio](QWidget* dialog) -> QString {
        QRadioButton* curve = radio(dialog, "curveButton");
        if (!curve || !curve->isChecked())
            return QStringLiteral("undo did not bring the Curve back");
        Ui::click(buttonOf(dialog, QStringLiteral("Cancel")));
        return {};
    });
    if (!failed.isEmpty())
        return failed;
    // The cancelled dialog may have left an empty step of its own.
    for (int i = 0; i < 3 && selectedProfile(_boardView()).kind != Surface::TypeEdgeProfile; ++i) {
        undo();
        Ui::settle(1000);
    }
    if (selectedProfile(_boardView()).kind != Surface::TypeEdgeProfile)
        return QStringLiteral("undoing the puff did not give the edge profile back (surface kind %1)")
            .arg(selectedProfile(_boardView()).kind);
    return {};
}

QString Journey::_inSurfaceDialog(const std::function<QString(QWidget*)>& work)
{
    QString problem;
    auto shown = m_ui.whenShown(QStringLiteral("Select Surfacing"), [&problem, &work](QWidget* dialog) {
        problem = work(dialog);
        if (!problem.isEmpty())
            if (auto* d = qobject_cast<QDialog*>(dialog))
                d->reject();
    });
    if (!m_ui.press(QStringLiteral("Select Surface")))
        return QStringLiteral("no enabled \"Select Surface\" under \"Carve Tools\"");
    if (!Ui::waitFor([&shown] { return *shown; }, 5000))
        return QStringLiteral("\"Select Surface\" opened no dialog");
    Ui::settle(1500);
    return problem;
}

bool Journey::_undoToEdgeProfile(int tries)
{
    for (int i = 0; i < tries && selectedProfile(_boardView()).kind != Surface::TypeEdgeProfile; ++i) {
        if (!m_ui.press(QStringLiteral("Undo")))
            Ui::key(_boardView(), Qt::Key_Z, Qt::ControlModifier);
        Ui::settle(1000);
    }
    return selectedProfile(_boardView()).kind == Surface::TypeEdgeProfile;
}

QString Journey::selectSurface()
{
    // The rectangle gets a material of its own: a clone of the first shipped
    // material with one more octave, kept with OK. Undo gives the edge profile
    // back for the steps after.
    if (QString failed = _openRibbonPage(QStringLiteral("Carving")); !failed.isEmpty())
        return failed;
    const QString problem = _inSurfaceDialog([this](QWidget* dialog) -> QString {
        auto* tabs = Ui::child<QTabBar>(dialog, QStringLiteral("tabBar"));
        if (!tabs || tabs->count() != 3)
            return QStringLiteral("the dialog has no Surface, Texture and Material tabs");
        Ui::click(tabs, tabs->tabRect(2).center());
        Ui::settle(1000);
        auto* clone = Ui::child<QToolButton>(dialog, QStringLiteral("cloneButton"));
        auto* octaves = Ui::child<QSpinBox>(dialog, QStringLiteral("octaveSpinBox"));
        if (!clone || !octaves || !clone->isVisible())
            return QStringLiteral("the Material tab shows no material editor");
        Ui::click(clone);
        Ui::settle(1000);
        if (!octaves->isEnabled())
            return QStringLiteral("the clone cannot be edited");
        octaves->setFocus();
        Ui::key(octaves, Qt::Key_Up);
        Ui::settle(1000);
        m_ui.screenshot(QStringLiteral("select-surface"));
        return pressOk(dialog, QStringLiteral("the dialog"));
    });
    if (!problem.isEmpty())
        return problem;
    const Profiled chosen = selectedProfile(_boardView());
    if (chosen.kind != Surface::TypeMaterial || !chosen.carving->surface->itemName.startsWith("Clone of "))
        return QStringLiteral("the rectangle did not get the cloned material (surface kind %1)").arg(chosen.kind);
    if (!_undoToEdgeProfile(3))
        return QStringLiteral("undoing the material did not give the edge profile back");
    return {};
}

QString Journey::shippedSurfacesAndTextures()
{
    // The shipped collection's contours and textures are offered; a texture
    // chosen with a click and OK is the rectangle's. Undo gives the edge
    // profile back for the steps after.
    if (QString failed = _openRibbonPage(QStringLiteral("Carving")); !failed.isEmpty())
        return failed;
    QString chosen;
    QList<int> counts;
    const QString problem = _inSurfaceDialog([&](QWidget* dialog) -> QString {
        auto* tabs = Ui::child<QTabBar>(dialog, QStringLiteral("tabBar"));
        if (!tabs || tabs->count() != 3)
            return QStringLiteral("the dialog has no Surface, Texture and Material tabs");
        QTreeWidget* list = nullptr;
        QTreeWidgetItem* pick = nullptr;
        for (int tab = 0; tab < 2; ++tab) {
            Ui::click(tabs, tabs->tabRect(tab).center());
            Ui::settle(1500);
            list = nullptr;
            for (QTreeWidget* tree : dialog->findChildren<QTreeWidget*>())
                if (tree->isVisible())
                    list = tree;
            if (!list)
                return QStringLiteral("the %1 tab shows no list").arg(tabs->tabText(tab));
            int items = 0;
            pick = nullptr;
            for (QTreeWidgetItemIterator it(list); *it; ++it)
                if ((*it)->childCount() == 0) {
                    ++items;
                    if ((*it)->text(0) == QLatin1String("Egg Crate"))
                        pick = *it;
                }
            counts << items;
            // Opened as a click on its arrow would, for the picture.
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                list->topLevelItem(i)->setExpanded(true);
            Ui::settle(500);
            m_ui.screenshot(tab == 0 ? QStringLiteral("shipped-surfaces") : QStringLiteral("shipped-textures"));
        }
        if (counts.value(0) < 6 || counts.value(1) < 6)
            return QStringLiteral("the Surface tab lists %1 and the Texture tab %2 items")
                .arg(counts.value(0))
                .arg(counts.value(1));
        if (!pick)
            return QStringLiteral("the Texture tab lists no \"Egg Crate\"");
        list->scrollToItem(pick);
        Ui::settle(500);
        Ui::click(list->viewport(), list->visualItemRect(pick).center());
        Ui::settle(1500);
        chosen = pick->text(0);
        m_ui.screenshot(QStringLiteral("shipped-texture-chosen"));
        // The texture's own spacing shows in the Interval field (Egg Crate's
        // bumps are half an inch apart), not the field's last value.
        auto* interval = Ui::child<QLineEdit>(dialog, QStringLiteral("intervalEdit"));
        if (!interval || !interval->isVisible())
            return QStringLiteral("the Texture tab shows no Interval field");
        if (interval->text() != QLatin1String("0.500"))
            return QStringLiteral("the Interval field shows %1 for \"%2\", whose bumps are 0.500 apart")
                .arg(interval->text(), chosen);
        return pressOk(dialog, QStringLiteral("the dialog"));
    });
    if (!problem.isEmpty())
        return problem;
    _fact(QStringLiteral("shipped-surfaces"), QString::number(counts.value(0)));
    _fact(QStringLiteral("shipped-textures"), QString::number(counts.value(1)));
    const Profiled got = selectedProfile(_boardView());
    if (got.kind != Surface::TypeTexture || got.carving->surface->itemName != chosen)
        return QStringLiteral("the rectangle did not get the texture \"%1\" (surface kind %2)").arg(chosen).arg(got.kind);
    if (std::abs(got.carving->surface->interval - 0.5f) > 1e-4f)
        return QStringLiteral("the texture reached the rectangle with an interval of %1, not 0.5")
            .arg(got.carving->surface->interval);
    if (!_undoToEdgeProfile(3))
        return QStringLiteral("undoing the texture did not give the edge profile back");
    return {};
}

namespace {

// The pixels of a button's picture, as the screen shows it, that stand out
// from the bar behind it (contrast of at least 3 to the button's corner).
int pixelsThatRead(QToolButton* button)
{
    const QImage shown = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto luminance = [](QColor c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double bar = luminance(shown.pixelColor(1, 1));
    int reads = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const double l = luminance(shown.pixelColor(x, y));
            if ((std::max(l, bar) + 0.05) / (std::min(l, bar) + 0.05) >= 3)
                ++reads;
        }
    return reads;
}

} // namespace

QString Journey::darkThemePictures()
{
    // The theme button on the quick-access bar switches to the dark theme:
    // the pictures of the bar's commands read on the dark bar as they did on
    // the light one. A second click gives the light theme back.
    QToolButton* theme = nullptr;
    QToolButton* gimbelot = nullptr;
    for (QToolButton* b : m_ui.main()->findChildren<QToolButton*>()) {
        if (!b->isVisible() || !b->defaultAction())
            continue;
        if (b->defaultAction()->toolTip() == QLatin1String("Switch to Dark Mode"))
            theme = b;
        else if (b->defaultAction()->text() == QLatin1String("Gimbelot"))
            gimbelot = b;
    }
    if (!theme || !gimbelot)
        return QStringLiteral("no theme button or no Gimbelot button on the quick-access bar");
    const int onLight = pixelsThatRead(gimbelot);
    Ui::click(theme);
    Ui::settle(1500);
    m_ui.screenshot(QStringLiteral("dark-theme"));
    const int onDark = pixelsThatRead(gimbelot);
    QToolButton* back = nullptr;
    for (QToolButton* b : m_ui.main()->findChildren<QToolButton*>())
        if (b->isVisible() && b->defaultAction() &&
            b->defaultAction()->toolTip() == QLatin1String("Switch to Light Mode"))
            back = b;
    if (!back)
        return QStringLiteral("after the click no button offers to switch back to the light mode");
    Ui::click(back);
    Ui::settle(1500);
    _fact(QStringLiteral("picture pixels that read, light and dark"),
          QStringLiteral("%1, %2").arg(onLight).arg(onDark));
    if (onLight < 20 || onDark < onLight / 2)
        return QStringLiteral("the Gimbelot picture shows %1 pixels that read on the light bar and %2 on the dark one")
            .arg(onLight)
            .arg(onDark);
    return {};
}

namespace {

// The open profile editor's dock and its profile view, or nulls.
struct ProfileEditor {
    QDockWidget* dock = nullptr;
    BoardWin* view = nullptr;
};

ProfileEditor openProfileEditor(QWidget* main)
{
    ProfileEditor e;
    for (QDockWidget* d : main->findChildren<QDockWidget*>())
        if (d->inherits("ProfileEditDockWin") && d->isVisible())
            e.dock = d;
    if (e.dock)
        for (BoardWin* w : e.dock->findChildren<BoardWin*>())
            if (w->inherits("ProfileEditWin"))
                e.view = w;
    return e;
}

// Closes the profile editor with its button of that name (`label` as the
// user reads it), or why it did not close.
// With `rendering`, the button gets its real press and release while a render
// of that board runs (asked for just before, as an edit's would be), and
// another is asked for while the dock goes: the program survives the close.
QString closeProfileEditor(Ui& ui, const ProfileEditor& editor, const QString& button, const QString& label,
                           Board* rendering = nullptr)
{
    auto* b = Ui::child<QPushButton>(editor.dock, button);
    if (!b)
        return QStringLiteral("the profile editor has no ") + label;
    if (rendering) {
        rendering->renderInBackground(true);
        if (!BoardRenderer::instance()->backgroundRenderRunning(rendering))
            return QStringLiteral("no render of the board ran as the profile editor's ") + label + " was pressed";
    }
    Ui::click(b);
    if (rendering)
        rendering->renderInBackground(true);
    if (!Ui::waitFor([&ui] { return !openProfileEditor(ui.main()).dock; }, 5000))
        return QStringLiteral("the profile editor stayed open after ") + label;
    return {};
}

// "Extrude" on the Carving page (under "3D Modeling Tools" when the page
// folds it away), and the profile editor it opens.
QString openExtrudeEditor(Ui& ui, ProfileEditor* editor)
{
    if (QString failed = pressFolded(ui, QStringLiteral("Extrude"), QStringLiteral("3D Modeling Tools"));
        !failed.isEmpty())
        return failed;
    if (!Ui::waitFor([&] { return (*editor = openProfileEditor(ui.main())).view != nullptr; }, 5000))
        return QStringLiteral("\"Extrude\" opened no profile editor");
    return {};
}

int carvingsOn(BoardWin* view)
{
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return 0;
    int n = 0;
    CarvingNodeIterator it(board->rootList(0), CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* c = it.toFirst(); c; c = it.nav(true))
        ++n;
    return n;
}

} // namespace

QString Journey::extrudedProfile()
{
    // The rectangle is extruded: the profile editor docks under the board, a
    // line drawn across its profile board is the profile, OK (pressed while a
    // render of the board runs) gives the rectangle its extrude, and a double
    // click on the rectangle opens the editor again with the line, closed by
    // Cancel while a render runs too. Undo gives the edge profile back after.
    QWidget* document = _boardView();
    Carving* rectangle = selectedProfile(document).carving;
    if (!rectangle)
        return QStringLiteral("no rectangle is selected");
    if (QString failed = _openRibbonPage(QStringLiteral("Carving")); !failed.isEmpty())
        return failed;
    ProfileEditor editor;
    if (QString failed = openExtrudeEditor(m_ui, &editor); !failed.isEmpty())
        return failed;
    Ui::settle(1000);
    if (QString failed = _pickTool(QStringLiteral("Line Segment Tool")); !failed.isEmpty())
        return failed;
    const QPoint from(editor.view->width() * 3 / 10, editor.view->height() / 2);
    const QPoint to(editor.view->width() * 7 / 10, editor.view->height() / 3);
    Ui::click(editor.view, from);
    Ui::settle(300);
    Ui::click(editor.view, to);
    Ui::settle(500);
    m_ui.screenshot(QStringLiteral("profile-editor"));
    if (carvingsOn(editor.view) == 0)
        return QStringLiteral("the line drawn in the profile editor made no profile");
    m_ui.press(QStringLiteral("pointerToolAction"));
    auto* documentView = qobject_cast<BoardWin*>(document);
    if (QString failed = closeProfileEditor(m_ui, editor, QStringLiteral("buttonOk"), QStringLiteral("OK"),
                                            documentView ? documentView->board() : nullptr);
        !failed.isEmpty())
        return failed;
    Ui::settle(2000);
    if (!rectangle->surface || rectangle->surface->type != Surface::TypeExtrude)
        return QStringLiteral("OK gave the rectangle no extrude");
    // The document view took the dock's room back and fitted the board anew.
    m_board = _boardOnScreen();
    m_ui.screenshot(QStringLiteral("extruded"));

    // A double click on the rectangle brings the drawing back.
    m_ui.press(QStringLiteral("pointerToolAction"));
    Ui::settle(300);
    const QPoint inside = _area(0, 0).center();
    Ui::click(_boardView(), inside);
    Ui::settle(500);
    Ui::doubleClick(_boardView(), inside);
    if (!Ui::waitFor([&] { return (editor = openProfileEditor(m_ui.main())).view != nullptr; }, 5000))
        return QStringLiteral("a double click on the extruded rectangle opened no profile editor");
    Ui::settle(1000);
    const int kept = carvingsOn(editor.view);
    auto* shown = qobject_cast<BoardWin*>(_boardView());
    if (QString failed = closeProfileEditor(m_ui, editor, QStringLiteral("buttonCancel"), QStringLiteral("Cancel"),
                                            shown ? shown->board() : nullptr);
        !failed.isEmpty())
        return failed;
    Ui::settle(1000);
    m_board = _boardOnScreen();
    if (kept == 0)
        return QStringLiteral("the reopened profile editor lost the drawn profile");
    Ui::settle(500);
    if (!_undoToEdgeProfile(4))
        return QStringLiteral("undo did not give the rectangle its edge profile back");
    return {};
}

QString Journey::profileGuidesOnTheBoardView()
{
    // While the profile editor is open the board view shows its guide curves
    // over the rectangle; Cancel takes them away. Undo keeps the edge profile
    // for the steps after.
    auto* document = qobject_cast<BoardWin*>(_boardView());
    Carving* rectangle = selectedProfile(document).carving;
    if (!document || !rectangle)
        return QStringLiteral("no rectangle is selected");
    if (QString failed = _openRibbonPage(QStringLiteral("Carving")); !failed.isEmpty())
        return failed;
    ProfileEditor editor;
    if (QString failed = openExtrudeEditor(m_ui, &editor); !failed.isEmpty())
        return failed;
    Ui::settle(1500);
    m_ui.screenshot(QStringLiteral("profile-guides-on-the-board"));
    int held = 0;
    for (int place = 0; place < 4; ++place)
        held += document->guideCurveCount(place);
    const int face = document->guideCurveFace();
    if (QString failed = closeProfileEditor(m_ui, editor, QStringLiteral("buttonCancel"), QStringLiteral("Cancel"));
        !failed.isEmpty())
        return failed;
    Ui::settle(1000);
    m_board = _boardOnScreen();
    _fact(QStringLiteral("profile-guide-curves"), QString::number(held));
    if (held == 0 || face != rectangle->face())
        return QStringLiteral("the board view held %1 guide curves on face %2 with the editor open").arg(held).arg(face);
    if (document->guideCurveFace() != -1)
        return QStringLiteral("the guide curves stayed on the board view after Cancel");
    if (!_undoToEdgeProfile(4))
        return QStringLiteral("the rectangle did not keep its edge profile");
    return {};
}

// Vectoring > Cut Path on the selection: a new cut-out opens "Cut-Out
// Control" on it, accepted as it comes, with the stock cutting bit reaching
// through the board.
QString Journey::_cutPath(const QString& what)
{
    QString problem;
    auto cutOut = m_ui.whenShown(QStringLiteral("Cut-Out Control"), [this, &problem](QWidget* dialog) {
        Ui::settle(500);
        m_ui.screenshot(QStringLiteral("cut-out-control"));
        auto* accept = Ui::child<QPushButton>(dialog, QStringLiteral("buttonOk"));
        if (!accept || !accept->isEnabled())
            return rejectWith(dialog, &problem, QStringLiteral("\"Accept\" of the cut-out dialog is disabled"));
        Ui::click(accept);
    });
    return _pressForDialog(QStringLiteral("Cut Path"), QStringLiteral("no enabled \"Cut Path\" for ") + what, cutOut,
                           5000, QStringLiteral("\"Cut Path\" opened no \"Cut-Out Control\""), problem, 800);
}

QString Journey::circleCutOutWithTabs()
{
    const int before = int(_carvingList().size());
    if (QString failed = _pickTool(QStringLiteral("Circle Tool")); !failed.isEmpty())
        return failed;
    const QRect cell = _area(1, 0);
    const int r = std::min(cell.width(), cell.height()) / 2;
    Ui::drag(_boardView(), cell.center(), cell.center() + QPoint(r, 0));
    Ui::settle(500);
    if (QString failed = _waitForNewCarving(before, QStringLiteral("circle")); !failed.isEmpty())
        return failed;
    // Cut out: the outline becomes a cut path through the board.
    if (QString failed = _openRibbonPage(QStringLiteral("Vectoring")); !failed.isEmpty())
        return failed;
    if (QString failed = _cutPath(QStringLiteral("the new circle")); !failed.isEmpty())
        return failed;
    // Where the user drew it: the G-code's cut-out is judged against it.
    if (QString failed = _factOfSelection(QStringLiteral("cutout-circle")); !failed.isEmpty())
        return failed;
    // A new cut path gets its holding tabs spread along it; the tab tool
    // shows them.
    if (!m_ui.press(QStringLiteral("Edit Tabs")))
        return QStringLiteral("no enabled \"Edit Tabs\" for the cut-out circle");
    Ui::settle(800);
    m_ui.screenshot(QStringLiteral("circle-tabs"));
    if (!m_ui.press(QStringLiteral("pointerToolAction")))
        return QStringLiteral("no pointer tool");
    Ui::settle(300);
    return _openRibbonPage(QStringLiteral("Carving"));
}

QString Journey::placedTabOnALine()
{
    // A line segment in the clear band between the circle's cell and the one
    // below it becomes a placed tab.
    const int before = int(_carvingList().size());
    if (QString failed = _pickTool(QStringLiteral("Line Segment Tool")); !failed.isEmpty())
        return failed;
    const QRect cell = _area(1, 0);
    const int y = m_board.top() + m_board.height() / 2;
    const QPoint from(cell.left(), y), to(cell.right(), y);
    Ui::click(_boardView(), from);
    Ui::settle(300);
    Ui::click(_boardView(), to);
    Ui::settle(500);
    if (QString failed = _waitForNewCarving(before, QStringLiteral("line")); !failed.isEmpty())
        return failed;
    if (!m_ui.press(QStringLiteral("pointerToolAction")))
        return QStringLiteral("no pointer tool");
    Ui::settle(300);
    // The line alone: a click on bare wood first lets go of the circle.
    Ui::click(_boardView(), _area(0, 1).center());
    Ui::settle(300);
    Ui::click(_boardView(), (from + to) / 2);
    Ui::settle(500);
    if (QString failed = _openRibbonPage(QStringLiteral("Carving")); !failed.isEmpty())
        return failed;
    // The first run offers wedge tabs 1/8 in wide and high through the whole
    // board; accepted as offered.
    QString problem;
    auto tabs = m_ui.whenShown(QStringLiteral("Create Tabs"), [this, &problem](QWidget* dialog) {
        // The dialog fills its choices once it is up: wait for the offer
        // itself rather than for a fixed time.
        QPushButton* ok = nullptr;
        QComboBox* style = nullptr;
        const auto offered = [&] {
            ok = Ui::child<QPushButton>(dialog, QStringLiteral("buttonOk"));
            style = Ui::child<QComboBox>(dialog, QStringLiteral("tabStyleComboBox"));
            return ok && ok->isEnabled() && style && style->currentText() == QLatin1String("Wedge");
        };
        Ui::waitFor(offered, 5000);
        Ui::settle(200);
        m_ui.screenshot(QStringLiteral("create-tabs"));
        if (!offered())
            return rejectWith(dialog, &problem,
                              QStringLiteral("\"Create Tabs\" did not offer wedge tabs to accept (style \"%1\", OK %2)")
                                  .arg(style ? style->currentText() : QStringLiteral("none"),
                                       !ok ? QStringLiteral("missing")
                                           : ok->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled")));
        Ui::click(ok);
    });
    return _pressForDialog(QStringLiteral("Place Tabs"),
                           QStringLiteral("no enabled \"Place Tabs\" for the selected line"), tabs, 5000,
                           QStringLiteral("\"Place Tabs\" opened no \"Create Tabs\""), problem, 800);
}

QString Journey::drilledHole()
{
    // Vectoring > Drill opens "Drill Tool" in placing mode; "Place" arms it
    // and the next click on the board drills a hole there, in the lower left
    // corner of the cell the text goes to later.
    if (QString failed = _openRibbonPage(QStringLiteral("Vectoring")); !failed.isEmpty())
        return failed;
    const int before = int(_carvingList().size());
    QString problem;
    auto armed = m_ui.whenShown(QStringLiteral("DrillDialog"), [this, &problem](QWidget* dialog) {
        Ui::settle(500);
        m_ui.screenshot(QStringLiteral("drill-tool"));
        auto* place = Ui::child<QPushButton>(dialog, QStringLiteral("OkPushButton"));
        if (!place || !place->isEnabled() || place->text() != QLatin1String("&Place"))
            return rejectWith(dialog, &problem, QStringLiteral("\"Drill Tool\" offers no \"Place\""));
        Ui::click(place);
    });
    // A narrow ribbon folds the Drill group into one button, which runs the
    // group's one command at the first click.
    if (Ui::button(QStringLiteral("Drill Tool"))) {
        if (QString failed = _pickTool(QStringLiteral("Drill Tool")); !failed.isEmpty())
            return failed;
    } else if (!m_ui.press(QStringLiteral("Drill"))) {
        return QStringLiteral("no Drill group on the ribbon");
    }
    Ui::settle(300);
    if (!Ui::waitFor([&armed] { return *armed; }, 5000))
        return QStringLiteral("the drill tool opened no \"Drill Tool\"");
    if (!problem.isEmpty())
        return problem;
    Ui::settle(300);
    const QRect cell = _area(0, 1);
    Ui::click(_boardView(), cell.bottomLeft() + QPoint(cell.width() / 8, -cell.height() / 8));
    Ui::settle(500);
    if (QString failed = _waitForNewCarving(before, QStringLiteral("drill click")); !failed.isEmpty())
        return failed;
    if (!m_ui.press(QStringLiteral("pointerToolAction")))
        return QStringLiteral("no pointer tool");
    Ui::settle(300);
    return _openRibbonPage(QStringLiteral("Carving"));
}

QString Journey::_placeText(const QString& word, const QPoint& at, const QString& shot,
                            const std::function<QString(QWidget*)>& choose)
{
    // Nothing selected (a click on bare wood), or the text tool would run
    // the text along the selected circle.
    Ui::click(_boardView(), _area(1, 1).center());
    Ui::settle(500);
    const int before = int(_carvingList().size());
    QString problem;
    auto typed = m_ui.whenShown(QStringLiteral("TextDialog"), [this, &problem, word, shot, choose](QWidget* dialog) {
        auto* box = dialog->findChild<QWidget*>(QStringLiteral("textBox"));
        if (!box) {
            problem = QStringLiteral("the text dialog has no text box");
            return;
        }
        Ui::click(box);
        Ui::type(box, word);
        problem = choose(dialog);
        Ui::settle(1500);
        m_ui.screenshot(shot);
        auto* ok = Ui::child<QPushButton>(dialog, QStringLiteral("buttonOk"));
        if (!problem.isEmpty() || !ok || !ok->isEnabled()) {
            if (problem.isEmpty()) {
                auto* reason = dialog->findChild<QLabel*>(QStringLiteral("okReasonLabel"));
                problem = QStringLiteral("OK is disabled: ") + (reason ? reason->text() : QString());
            }
            m_ui.press(QStringLiteral("Cancel"), dialog);
            return;
        }
        Ui::click(ok);
    });
    if (QString failed = _pickTool(QStringLiteral("Text Tool")); !failed.isEmpty())
        return failed;
    Ui::click(_boardView(), at);
    if (!Ui::waitFor([&] { return *typed && !Ui::window(QStringLiteral("TextDialog")); }, 30000))
        return *typed ? QStringLiteral("the text dialog stayed open") : QStringLiteral("no text dialog");
    if (!problem.isEmpty())
        return problem;
    return _waitForNewCarving(before, QStringLiteral("text"));
}

QString Journey::vCarvedText()
{
    return _placeText(QStringLiteral("OAK"), _area(0, 1).center(), QStringLiteral("text-dialog"),
                      [](QWidget* dialog) -> QString {
                          // V-carved: the outline cut along its centre line with a V-bit.
                          auto* mode = Ui::child<QComboBox>(dialog, QStringLiteral("routModeComboBox"));
                          if (!mode)
                              return QStringLiteral("the text dialog has no route mode");
                          Ui::click(mode);
                          Ui::settle(300);
                          const int index = mode->findText(QStringLiteral("Centerline"));
                          QWidget* list = mode->view() ? static_cast<QWidget*>(mode->view()) : mode;
                          for (int i = mode->currentIndex(); i < index; ++i)
                              Ui::key(list, Qt::Key_Down);
                          Ui::key(list, Qt::Key_Return);
                          return {};
                      });
}

QString Journey::roundedText()
{
    // A text given the Rounded shape (a raster text's) is puffed with a
    // curved profile.
    const QRect cell = _area(1, 1);
    QString failed = _placeText(
        QStringLiteral("ELM"), cell.topLeft() + QPoint(cell.width() / 8, cell.height() / 8),
        QStringLiteral("rounded-text-dialog"), [this](QWidget* dialog) { return _rasterTextShape(dialog, QStringLiteral("Rounded")); });
    if (!failed.isEmpty())
        return failed;
    Ui::settle(2000);
    m_ui.screenshot(QStringLiteral("rounded-text"));
    const Profiled made = selectedProfile(_boardView());
    if (!made.carving)
        return QStringLiteral("the rounded text is not selected");
    if (made.kind != Surface::TypePuff)
        return QStringLiteral("the rounded text got no puff (surface kind %1)").arg(made.kind);
    const auto* puff = dynamic_cast<const PuffSurface*>(made.carving->surface.get());
    if (!puff || puff->mode != PuffSurface::Curve)
        return QStringLiteral("the rounded text's puff is not a Curve");
    // Its half inch stands deeper than the default bit cuts: it leaves
    // again, so that the compile after it carves what it can.
    const int with = int(_carvingList().size());
    Ui::key(_boardView(), Qt::Key_Delete);
    if (!Ui::waitFor([&] { return int(_carvingList().size()) < with; }, 5000))
        return QStringLiteral("Delete left the rounded text on the board");
    return {};
}

QString Journey::_rasterTextShape(QWidget* dialog, const QString& shape)
{
    auto* mode = Ui::child<QComboBox>(dialog, QStringLiteral("routModeComboBox"));
    if (!mode)
        return QStringLiteral("the text dialog has no route mode");
    if (QString failed = _chooseInCombo(mode, QStringLiteral("Raster")); !failed.isEmpty())
        return QStringLiteral("route mode: ") + failed;
    Ui::settle(300);
    auto* shapes = Ui::child<QComboBox>(dialog, QStringLiteral("shapeComboBox"));
    if (!shapes)
        return QStringLiteral("a raster text shows no Shape");
    if (QString failed = _chooseInCombo(shapes, shape); !failed.isEmpty())
        return QStringLiteral("shape: ") + failed;
    return {};
}

// Two texts of the dialog's first settings (Raster, Flat): each shows in the
// board view as the carving it is, not as specks, the second as the first.
// A V-carved one (its centre line cut with a V-bit) shows as well, where it
// was placed.
QString Journey::flatTextsShow()
{
    const QRect cell = _area(1, 1);
    const auto flat = [this](QWidget* dialog) { return _rasterTextShape(dialog, QStringLiteral("Flat")); };
    const auto vCarved = [this](QWidget* dialog) -> QString {
        auto* mode = Ui::child<QComboBox>(dialog, QStringLiteral("routModeComboBox"));
        if (!mode)
            return QStringLiteral("the text dialog has no route mode");
        if (QString failed = _chooseInCombo(mode, QStringLiteral("Centerline")); !failed.isEmpty())
            return QStringLiteral("route mode: ") + failed;
        return {};
    };
    struct Placed {
        QString word;
        QPoint at;
        std::function<QString(QWidget*)> choose;
    };
    const QList<Placed> texts = {
        {QStringLiteral("PINE"), cell.topLeft() + QPoint(cell.width() / 6, cell.height() / 6), flat},
        {QStringLiteral("ASH"), cell.bottomRight() - QPoint(cell.width() / 3, cell.height() / 6), flat},
        {QStringLiteral("FIR"), cell.topLeft() + QPoint(cell.width() / 6, cell.height() / 2), vCarved}};
    QStringList seen;
    for (const auto& [word, at, choose] : texts) {
        // The view's pixels round the place, before and after.
        const QRect around(at - QPoint(20, 40), QSize(cell.width() / 2 + 40, 80));
        auto grab = [this, around] {
            QWidget* view = _boardView();
            const QPoint origin = view->mapToGlobal(around.topLeft());
            return QGuiApplication::primaryScreen()
                ->grabWindow(0, origin.x(), origin.y(), around.width(), around.height())
                .toImage();
        };
        const QImage before = grab();
        QString failed = _placeText(word, at, QStringLiteral("flat-text-dialog"), choose);
        if (!failed.isEmpty())
            return failed;
        // Not selected, so that only the carving itself shows.
        Ui::click(_boardView(), m_board.topLeft() + QPoint(6, 6));
        const auto changedPixels = [&before, &grab] {
            const QImage after = grab();
            int changed = 0;
            for (int y = 0; y < before.height() && y < after.height(); ++y)
                for (int x = 0; x < before.width() && x < after.width(); ++x) {
                    const QRgb a = before.pixel(x, y), b = after.pixel(x, y);
                    const int d = std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                                  std::abs(qBlue(a) - qBlue(b));
                    if (d > 60)
                        ++changed;
                }
            return changed;
        };
        // A text of four letters at its first size covers far more of the
        // wood than a few specks, once the render that carves it has come
        // round to it (a slow build takes many seconds).
        int changed = 0;
        Ui::waitFor([&] { return (changed = changedPixels()) >= 150; }, 60000);
        m_ui.screenshot(QStringLiteral("flat-text-") + word);
        seen << QStringLiteral("%1 %2").arg(word).arg(changed);
        if (changed < 150)
            return QStringLiteral("the text \"%1\" hardly shows in the view (%2 pixels changed)").arg(word).arg(changed);
    }
    _fact(QStringLiteral("flat-texts"), seen.join(QStringLiteral(", ")));
    return {};
}

QString Journey::warpedText()
{
    // The new text, still selected, opens in the envelope editor, which
    // takes the document's place and shows the text's envelope; OK puts the
    // document back with the text bent. Each wait is on what the user waits
    // for (the editor shown and drawn, the corner moved, the document's
    // render in), not on a time: on a loaded machine any of them comes late.
    Carving* text = selectedProfile(_boardView()).carving;
    if (!text)
        return QStringLiteral("no text is selected");
    auto* home = qobject_cast<BoardWin*>(_boardView());
    Board* document = home ? home->board() : nullptr;
    if (!document)
        return QStringLiteral("the text's board is not in view");
    if (QString failed = pressFolded(m_ui, QStringLiteral("Warp Tool"), QStringLiteral("Warp"));
        !failed.isEmpty())
        return failed;
    QWidget* panel = nullptr;
    auto findPanel = [this, &panel] {
        panel = nullptr;
        for (QWidget* w : m_ui.main()->findChildren<QWidget*>())
            if (w->inherits("EnvelopeEditWidget") && w->isVisible())
                panel = w;
        return panel != nullptr;
    };
    if (!Ui::waitFor(findPanel, 30000))
        return QStringLiteral("\"Warp Tool\" opened no envelope editor");
    EnvelopeEditWin* edit = nullptr;
    for (BoardWin* w : panel->findChildren<BoardWin*>())
        if (auto* e = qobject_cast<EnvelopeEditWin*>(w))
            edit = e;
    if (!edit || !edit->board())
        return QStringLiteral("the envelope editor shows no envelope board");
    // The envelope's top-right corner (the largest x + y of its outline's
    // corners), where the view shows it once it has its size (each resize
    // sets the view's zoom and pan anew) and has drawn the bent text.
    Vertex* corner = nullptr;
    QPoint from(-1, -1);
    const auto cornerShown = [&] {
        corner = nullptr;
        CarvingNodeIterator it(edit->board()->rootList(0), CarvingNodeIterator::CarvingsOnly);
        if (auto* outline = static_cast<Carving*>(it.toFirst()))
            for (Vertex* v : outline->vertices())
                if (v->vertexType == Vertex::OutlinePoint &&
                    (!corner || v->x() + v->y() > corner->x() + corner->y()))
                    corner = v;
        if (!corner || !edit->isVisible() || !edit->drewOutline())
            return false;
        const QPoint at = flatViewPoint(edit, corner->x(), corner->y());
        const bool settled = at == from;
        from = at;
        return settled && edit->rect().contains(at);
    };
    if (!Ui::waitFor([&] { Ui::settle(100); return cornerShown(); }, 30000))
        return corner ? QStringLiteral("the envelope's corner is not in view")
                      : QStringLiteral("the envelope board shows no envelope outline");
    m_ui.screenshot(QStringLiteral("envelope-editor"));
    // Dragged up and out with the mouse.
    const double x0 = corner->x(), y0 = corner->y();
    Ui::drag(edit, from, from + QPoint(edit->width() / 12, -edit->height() / 10));
    if (!Ui::waitFor([&] { return std::hypot(corner->x() - x0, corner->y() - y0) >= 5; }, 20000))
        return QStringLiteral("dragging the envelope's corner did not move it");
    m_ui.screenshot(QStringLiteral("envelope-bent"));
    auto* ok = Ui::child<QPushButton>(panel, QStringLiteral("buttonOk"));
    if (!ok)
        return QStringLiteral("the envelope editor has no OK");
    Ui::click(ok);
    if (!Ui::waitFor([&findPanel] { return !findPanel(); }, 30000))
        return QStringLiteral("the envelope editor stayed open after OK");
    if (!text->envelope)
        return QStringLiteral("OK left the text without its envelope");
    if (!Ui::waitFor([this] { return _boardView() && !_boardView()->inherits("EnvelopeEditWin"); }, 30000))
        return QStringLiteral("the document did not come back after OK");
    // The bent text carved: the render OK asked for (posted, so under way
    // by now), once it has run.
    int idle = 0;
    const auto rendered = [&] {
        idle = BoardRenderer::instance()->backgroundRenderRunning(document) ? 0 : idle + 1;
        return idle >= 2;
    };
    if (!Ui::waitFor([&] { Ui::settle(100); return rendered(); }, 120000))
        return QStringLiteral("the document's render of the bent text did not end");
    m_ui.screenshot(QStringLiteral("warped-text"));
    return {};
}

QTreeWidgetItem* Journey::_libraryRow(QTreeWidget** list, const QString& text) const
{
    for (QTreeWidget* tree : m_ui.main()->findChildren<QTreeWidget*>()) {
        if (!tree->isVisible() || tree->inherits("CarvList"))
            continue;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            QTreeWidgetItem* row = *it;
            // Rows under a closed folder are not shown.
            bool shown = true;
            for (QTreeWidgetItem* up = row->parent(); up; up = up->parent())
                shown = shown && up->isExpanded();
            if (shown && row->text(0).contains(text)) {
                *list = tree;
                return row;
            }
        }
    }
    return nullptr;
}

QString Journey::_clickLibraryRow(const QString& text, bool open)
{
    QTreeWidget* tree = nullptr;
    QTreeWidgetItem* row = nullptr;
    if (!Ui::waitFor([&] { return (row = _libraryRow(&tree, text)) != nullptr; }, 20000))
        return QStringLiteral("the library shows no \"%1\"").arg(text);
    tree->scrollToItem(row);
    Ui::settle(200);
    const QRect r = tree->visualItemRect(row);
    Ui::click(tree->viewport(), r.center());
    Ui::settle(300);
    if (open) {
        // Folders open with a double click, as in any tree.
        if (!row->isExpanded())
            Ui::doubleClick(tree->viewport(), r.center());
        if (!Ui::waitFor([&] { return row->isExpanded() && row->childCount() > 0; }, 20000))
            return QStringLiteral("the library row \"%1\" did not open").arg(text);
        Ui::settle(300);
    }
    return {};
}

QString Journey::basicLibraryPattern()
{
    return _dropFromLibrary(QStringLiteral("Five Point Star"), _area(1, 1).center());
}

QString Journey::_dropFromLibrary(const QString& name, const QPoint& at)
{
    // Counted first: the carving list shares the dock with the library.
    const int before = int(_carvingList().size());
    if (QString failed = _openDockTab(QStringLiteral("Libraries")); !failed.isEmpty())
        return failed;
    Ui::settle(500);
    // The folders opened once stay open.
    QTreeWidget* shownIn = nullptr;
    if (!_libraryRow(&shownIn, name))
        for (const char* folder : {"Basic", "Stars"})
            if (QString failed = _clickLibraryRow(QString::fromLatin1(folder), true); !failed.isEmpty())
                return failed;
    if (QString failed = _clickLibraryRow(name, false); !failed.isEmpty())
        return failed;
    m_ui.screenshot(QStringLiteral("library-pattern-chosen"));
    // Dragged from the library onto the board.
    QTreeWidget* tree = nullptr;
    QTreeWidgetItem* row = _libraryRow(&tree, name);
    if (!row)
        return QStringLiteral("the chosen pattern's row went away");
    const QPoint from = tree->viewport()->mapToGlobal(tree->visualItemRect(row).center());
    const QPoint to = _boardView()->mapToGlobal(at);
    if (QString failed = Ui::pointerDrag(from, to); !failed.isEmpty())
        return failed;
    Ui::settle(1000);
    return _waitForNewCarving(before, QStringLiteral("pattern"));
}

// The star from the library is cut out of the board: "Carving Cutout" traces
// its relief, grows the outline by a clearance and cuts that through the
// board, held by tabs.
QString Journey::starCutOutWithTabs()
{
    // A star of its own in the free corner of the star's cell (the one in
    // the middle goes on to be sliced), chosen as it lands.
    const QRect cell = _area(1, 1);
    if (QString failed = _dropFromLibrary(QStringLiteral("Five Point Star"),
                                          cell.topRight() + QPoint(-cell.width() / 5, cell.height() / 5));
        !failed.isEmpty())
        return failed;
    if (!m_ui.press(QStringLiteral("pointerToolAction")))
        return QStringLiteral("no pointer tool");
    Ui::settle(300);
    if (QString failed = _factOfSelection(QStringLiteral("cutout-star")); !failed.isEmpty())
        return failed;
    if (QString failed = _openRibbonPage(QStringLiteral("Carving")); !failed.isEmpty())
        return failed;
    const int before = int(_carvingList().size());
    QString message;
    auto box = _whenMessage(QStringLiteral("star-cutout-message"), &message);
    if (!m_ui.press(QStringLiteral("Carving Cutout")))
        return QStringLiteral("no enabled \"Carving Cutout\" for the star");
    // The outline and its eight tab lines.
    if (QString failed = _waitForNewCarving(before + 8, QStringLiteral("cut-out")); !failed.isEmpty())
        return message.isEmpty() ? failed : failed + QStringLiteral(" (it said: ") + message + QLatin1Char(')');
    Ui::settle(2000);
    if (!message.isEmpty())
        return QStringLiteral("the cut-out said: ") + message;
    m_ui.screenshot(QStringLiteral("star-cutout"));
    return {};
}

// The star's cut-out goes where the star goes: a click on the star and two
// inches of arrow presses towards the front carry the moat and its eight tab
// lines along by the same two inches; Undo brings all of them back.
QString Journey::starCutOutFollowsItsStar()
{
    auto* view = qobject_cast<BoardWin*>(_boardView());
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return QStringLiteral("no board in view");
    CarvingGroup* held = nullptr;
    for (CarvingNode* node : board->rootList(0))
        if (auto* g = dynamic_cast<CarvingGroup*>(node); g && g->name == QStringLiteral("Five Point Star Cutout"))
            held = g;
    if (!held)
        return QStringLiteral("the star's cut-out is not held with the star in a group \"Five Point Star Cutout\"");
    const QList<Carving*> parts = held->leafCarvings();
    if (parts.size() != 10)
        return QStringLiteral("the star's group holds %1 carvings, not the star, its moat and eight tabs").arg(parts.size());
    auto extents = [&parts] {
        QList<QRectF> out;
        for (Carving* c : parts) {
            double x = 0, y = 0, w = 0, h = 0;
            c->dimensions(&x, &y, &w, &h);
            out << QRectF(x, y, w, h);
        }
        return out;
    };
    const QList<QRectF> made = extents();
    if (!m_ui.press(QStringLiteral("pointerToolAction")))
        return QStringLiteral("no pointer tool");
    const QRect cell = _area(1, 1);
    Ui::click(_boardView(), cell.topRight() + QPoint(-cell.width() / 5, cell.height() / 5));
    Ui::settle(500);
    if (!held->selected)
        return QStringLiteral("a click on the star does not select it with its cut-out");
    for (int i = 0; i < 200; ++i)
        Ui::key(_boardView(), Qt::Key_Down);
    const double step = 2 * board->unitsPerInch();
    auto movedBy = [&](double dy) {
        const QList<QRectF> now = extents();
        for (qsizetype i = 0; i < now.size(); ++i)
            if (std::fabs(now[i].left() - made[i].left()) > 0.5 || std::fabs(now[i].top() - made[i].top() - dy) > 0.5)
                return false;
        return true;
    };
    if (!Ui::waitFor([&] { return movedBy(step); }, 30000))
        return QStringLiteral("two inches of arrow presses did not move the star, its moat and its tabs alike");
    Ui::settle(2000);
    m_ui.screenshot(QStringLiteral("star-cutout-moved"));
    if (!m_ui.press(QStringLiteral("Undo")))
        Ui::key(_boardView(), Qt::Key_Z, Qt::ControlModifier);
    if (!Ui::waitFor([&] { return movedBy(0); }, 30000))
        return QStringLiteral("Undo did not bring the star and its cut-out back together");
    Ui::settle(1000);
    board->clearSelected();
    view->update(true);
    return {};
}

QString Journey::_factOfSelection(const QString& key)
{
    auto* view = qobject_cast<BoardWin*>(_boardView());
    Board* board = view ? view->board() : nullptr;
    Carving* chosen = selectedProfile(view).carving;
    if (!board || !chosen || board->unitsPerInch() <= 0)
        return QStringLiteral("nothing is selected for the %1").arg(key);
    double x = 0, y = 0, w = 0, h = 0;
    chosen->dimensions(&x, &y, &w, &h);
    const double u = board->unitsPerInch();
    _fact(key, QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(x / u, 0, 'f', 4)
                   .arg(y / u, 0, 'f', 4)
                   .arg((x + w) / u, 0, 'f', 4)
                   .arg((y + h) / u, 0, 'f', 4)
                   .arg(board->faceDepth(0) / u, 0, 'f', 4));
    return {};
}

// The Libraries tab's Store page: "oak" finds the stand-in's Oak leaf; a
// double click opens the store item panel with its relief, and Install saves
// the pattern into "My Patterns" through the save dialog.
QString Journey::storePatternInstall()
{
    if (QString failed = _openDockTab(QStringLiteral("Libraries")); !failed.isEmpty())
        return failed;
    Ui::settle(500);
    QTabWidget* pages = nullptr;
    for (QTabWidget* tabs : m_ui.main()->findChildren<QTabWidget*>())
        if (tabs->isVisible() && tabs->findChild<QWidget*>(QStringLiteral("storeTab")))
            pages = tabs;
    if (!pages)
        return QStringLiteral("the library browser has no Store tab");
    QWidget* storeTab = pages->findChild<QWidget*>(QStringLiteral("storeTab"));
    Ui::click(pages->tabBar(), pages->tabBar()->tabRect(pages->indexOf(storeTab)).center());
    Ui::settle(300);
    auto* terms = Ui::child<QLineEdit>(storeTab, QStringLiteral("storeTermsEdit"));
    // The store's result list is the tab's one tree (it is named only for
    // accessibility).
    QTreeWidget* list = nullptr;
    for (QTreeWidget* tree : storeTab->findChildren<QTreeWidget*>())
        if (tree->isVisible())
            list = tree;
    if (!terms || !list)
        return QStringLiteral("the Store tab shows no search");
    Ui::fill(terms, QStringLiteral("oak"));
    if (!m_ui.press(QStringLiteral("Search"), storeTab))
        return QStringLiteral("the Store tab has no Search button");
    QTreeWidgetItem* row = nullptr;
    if (!Ui::waitFor(
            [&] {
                const QList<QTreeWidgetItem*> found = list->findItems(QStringLiteral("Oak leaf"), Qt::MatchExactly);
                row = found.value(0);
                return row != nullptr;
            },
            30000))
        return QStringLiteral("the store search found no \"Oak leaf\"");
    Ui::settle(500);
    // Chosen first (its relief shows below the list), then opened, as in
    // any list.
    QWidget* panel = nullptr;
    QPushButton* install = _openStoreItem(list, list->visualItemRect(row), &panel);
    if (!install)
        return panel ? QStringLiteral("the store item panel offers no Install") : QStringLiteral("no store item panel");
    auto* title = Ui::child<QLabel>(panel, QStringLiteral("titleLabel"));
    _fact(QStringLiteral("store item"), title ? title->text() : QString());
    m_ui.screenshot(QStringLiteral("store-item-panel"));
    auto saved = m_ui.whenShown(QStringLiteral("vsaveitemdialog"), [this](QWidget* dialog) {
        m_ui.screenshot(QStringLiteral("store-save-dialog"));
        m_ui.press(QStringLiteral("Save"), dialog);
    });
    Ui::click(install);
    if (!Ui::waitFor([&] { return *saved && !Ui::window(QStringLiteral("vsaveitemdialog")); }, 30000))
        return QStringLiteral("Install showed no save dialog");
    QString stored;
    if (!Ui::waitFor(
            [&] {
                QDirIterator it(TykSettings::myPatternsDir(), {QStringLiteral("Oak leaf.ptn")}, QDir::Files,
                                QDirIterator::Subdirectories);
                stored = it.hasNext() ? it.next() : QString();
                return !stored.isEmpty();
            },
            10000))
        return QStringLiteral("the store pattern is not in My Patterns");
    _fact(QStringLiteral("store pattern"), QDir(TykSettings::myPatternsDir()).relativeFilePath(stored));
    // The media catalogue now knows the pattern as present.
    MediaManager* media = MediaManager::getInstance();
    if (!media)
        return QStringLiteral("the program has no media catalogue");
    media->waitForScans();
    Pattern installed{QString()};
    if (!installed.load(stored, false) || !media->isAvailable(MediaManager::getId(&installed), true))
        return QStringLiteral("the media catalogue does not list the installed pattern");
    if (install->isEnabled())
        return QStringLiteral("Install is still offered after the save");
    if (!m_ui.press(QStringLiteral("✕"), panel))
        return QStringLiteral("the store item panel has no close button");
    if (!Ui::waitFor([] { return !Ui::window(QStringLiteral("PatternQuorrel")); }, 10000))
        return QStringLiteral("the store item panel did not close");
    return {};
}

QString Journey::_fileMenu(const QString& entry)
{
    // The menu runs its own loop inside the click that opens it: its entry
    // is clicked from there.
    QString problem;
    auto chosen = m_ui.whenShown(QStringLiteral("QMenu"), [entry, &problem](QWidget* w) {
        auto* menu = static_cast<QMenu*>(w);
        for (QAction* a : menu->actions()) {
            if (a->text().remove(QLatin1Char('&')) != entry)
                continue;
            if (!a->isEnabled())
                break;
            Ui::click(menu, menu->actionGeometry(a).center());
            return;
        }
        problem = QStringLiteral("the File menu has no enabled \"%1\"").arg(entry);
        menu->close();
    });
    return _pressForDialog(QStringLiteral("File"), QStringLiteral("no File button"), chosen, 10000,
                           QStringLiteral("the File menu did not open"), problem);
}

QString Journey::_chooseInCombo(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text);
    if (index < 0) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return QStringLiteral("\"%1\" is not offered (%2)").arg(text, items.join(QStringLiteral(", ")));
    }
    // The arrow keys on the list step through its entries, as a user's do.
    combo->setFocus();
    for (int guard = 0; combo->currentIndex() != index && guard < combo->count(); ++guard)
        Ui::key(combo, combo->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    Ui::settle(300);
    return combo->currentIndex() == index ? QString() : QStringLiteral("\"%1\" was not taken").arg(text);
}

void Journey::_fillFileDialog(QWidget* dialog, const QString& path)
{
    // The file name field of the dialog; Return accepts it. The dialog reads
    // its folder and fills its name completer on a thread of its own: a
    // completer popup that comes up meanwhile takes the Return, so the name is
    // given again, as a user would, until the dialog has closed.
    QPointer<QWidget> open(dialog);
    for (int attempt = 0; attempt < 20 && open && open->isVisible(); ++attempt) {
        auto* edit = open->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit)
            return;
        Ui::fill(edit, path);
        Ui::key(edit, Qt::Key_Return);
        Ui::waitFor([&open] { return !open || !open->isVisible(); }, 1000);
    }
}

// Carving > Optimization > Design Tips: the tips window opens over the
// finished maps with its findings (or that there are none), and Close leaves
// the project as it was.
QString Journey::designTips()
{
    if (QString failed = _openRibbonPage(QStringLiteral("Carving")); !failed.isEmpty())
        return failed;
    QString header;
    auto shown = m_ui.whenShown(QStringLiteral("DesignTipsDialog"), [this, &header](QWidget* w) {
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->text().startsWith(QStringLiteral("<b>")) && header.isEmpty())
                header = l->text();
        m_ui.screenshot(QStringLiteral("design-tips"));
        if (!m_ui.press(QStringLiteral("Close"), w))
            static_cast<QDialog*>(w)->reject();
    });
    const int carvings = int(_carvingList().size());
    if (QString failed = pressFolded(m_ui, QStringLiteral("Design Tips"), QStringLiteral("Optimization"));
        !failed.isEmpty())
        return failed;
    if (!Ui::waitFor([&] { return *shown; }, 120000))
        return QStringLiteral("\"Design Tips\" opened no window");
    _fact(QStringLiteral("design-tips"), header);
    if (!header.contains(QStringLiteral("suggestion")) && !header.contains(QStringLiteral("Nothing to suggest")))
        return QStringLiteral("the tips window said: ") + header;
    Ui::settle(500);
    if (int(_carvingList().size()) != carvings)
        return QStringLiteral("the tips window changed the carvings");
    return {};
}

// The pointer over the 12 x 8 in board near its front-left and its
// back-right corners: the status bar measures from the front-left, as the
// G-code and the axis marker do (Y grows away from the user).
QString Journey::statusBarInTheGCodesCoordinates()
{
    QWidget* view = _boardView();
    const QRect board = _boardOnScreen();
    auto* bar = m_ui.main()->findChild<QStatusBar*>();
    if (!view || board.width() < 120 || board.height() < 80 || !bar)
        return QStringLiteral("the board is not in view");
    const QRegularExpression numbers(QStringLiteral(R"re(Front Face: ([0-9.]+)" x ([0-9.]+)" x )re"));
    const struct {
        double x, y; // inches from the front-left corner
    } points[] = {{1.5, 1.0}, {10.5, 7.0}};
    for (const auto& p : points) {
        const QPoint at(board.left() + int(board.width() * p.x / 12), board.bottom() - int(board.height() * p.y / 8));
        QString text;
        QTest::mouseMove(view, at - QPoint(3, 3));
        QTest::mouseMove(view, at);
        const bool shown = Ui::waitFor(
            [&] {
                for (QLabel* label : bar->findChildren<QLabel*>())
                    if (numbers.match(label->text()).hasMatch())
                        text = label->text();
                return !text.isEmpty();
            },
            5000);
        if (!shown)
            return QStringLiteral("the status bar names no point over the board");
        const QRegularExpressionMatch m = numbers.match(text);
        const double x = m.captured(1).toDouble(), y = m.captured(2).toDouble();
        _fact(QStringLiteral("status at %1,%2 in").arg(p.x).arg(p.y), text.trimmed());
        // The view's perspective and the board's edges on screen bend the
        // measure a little: within 0.4 in (measured from the back, Y would
        // be 6 in off).
        if (std::fabs(x - p.x) > 0.4 || std::fabs(y - p.y) > 0.4)
            return QStringLiteral("over %1 x %2 in from the front-left the status bar reads \"%3\"")
                .arg(p.x)
                .arg(p.y)
                .arg(text);
    }
    m_ui.screenshot(QStringLiteral("status-bar-coordinates"));
    return {};
}

QString Journey::compileGCode()
{
    QString estimate, written;
    if (QString failed = _compileBoard(QStringLiteral("sign"), &estimate, &written); !failed.isEmpty())
        return failed;
    if (estimate.isEmpty())
        return QStringLiteral("no carve-time estimate was shown");
    _fact(QStringLiteral("estimate"), estimate);
    _fact(QStringLiteral("gcode"), written);
    return {};
}

QString Journey::_compileBoard(const QString& base, QString* estimate, QString* written)
{
    QString problem;
    const QString answer = m_folder + QLatin1Char('/') + base;
    auto machine = m_ui.whenShown(QStringLiteral("Choose Machine"), [this, &problem](QWidget* page) {
        auto* combo = page->findChild<QComboBox*>(QStringLiteral("machineComboBox"));
        problem = combo ? _chooseInCombo(combo, QStringLiteral("Generic Inch G-code"))
                        : QStringLiteral("the machine page has no machine list");
        m_ui.screenshot(QStringLiteral("choose-machine"));
        if (problem.isEmpty() && !m_ui.press(QStringLiteral("Next"), page))
            problem = QStringLiteral("the machine page has no Next");
        if (!problem.isEmpty())
            m_ui.press(QStringLiteral("Cancel"), page);
    });
    auto quality = m_ui.whenShown(QStringLiteral("Choose Quality"), [this, estimate](QWidget* page) {
        // The carve-time estimate, as the page shows it.
        if (auto* combo = page->findChild<QComboBox*>(QStringLiteral("qualityComboBox")))
            for (int i = 0; i < combo->count(); ++i)
                *estimate += (i ? QStringLiteral(" | ") : QString()) + combo->itemText(i);
        m_ui.screenshot(QStringLiteral("carve-time"));
        auto* accept = page->findChild<QAbstractButton*>(QStringLiteral("acceptPushButton"));
        if (accept)
            Ui::click(accept);
    });
    auto file = m_ui.whenShown(QStringLiteral("QFileDialog"), [this, answer](QWidget* dialog) {
        m_ui.screenshot(QStringLiteral("gcode-file"));
        _fillFileDialog(dialog, answer);
    });
    // Any message box on the way is a failure that says what went wrong.
    QString message;
    auto box = m_ui.whenShown(QStringLiteral("QMessageBox"), [this, &message](QWidget* w) {
        m_ui.screenshot(QStringLiteral("compile-message"));
        for (QLabel* l : w->findChildren<QLabel*>())
            if (!l->text().isEmpty())
                message += l->text() + QLatin1Char(' ');
        Ui::key(w, Qt::Key_Return);
    });
    if (QString failed = _fileMenu(QStringLiteral("Compile Board")); !failed.isEmpty())
        return failed;
    const QDir folder(m_folder);
    QStringList names;
    Ui::waitFor([&] {
        names = folder.entryList({base + QStringLiteral("*.nc")}, QDir::Files);
        return !names.isEmpty() || !message.isEmpty() || !problem.isEmpty();
    }, 300000);
    if (!problem.isEmpty())
        return problem;
    if (!message.isEmpty())
        return QStringLiteral("the compile said: ") + message;
    if (!*machine)
        return QStringLiteral("no machine page");
    if (!*quality)
        return QStringLiteral("no carve-time page");
    if (names.isEmpty())
        return *file ? QStringLiteral("no .nc file was written") : QStringLiteral("no file dialog for the G-code");
    *written = folder.filePath(names.first());
    return {};
}

QString Journey::save()
{
    const QString path = m_folder + QStringLiteral("/journey.tbn");
    auto file = m_ui.whenShown(QStringLiteral("QFileDialog"), [this, path](QWidget* dialog) {
        m_ui.screenshot(QStringLiteral("save-file"));
        _fillFileDialog(dialog, path);
    });
    if (!m_ui.press(QStringLiteral("Save Board")))
        return QStringLiteral("no enabled \"Save Board\"");
    if (!Ui::waitFor([&] { return QFileInfo::exists(path); }, 60000))
        return *file ? QStringLiteral("nothing was saved at ") + path : QStringLiteral("no file dialog to save in");
    _fact(QStringLiteral("saved"), path);
    return {};
}

// Whether the window offers "Save Board": only a modified board does.
static bool saveBoardOffered(QWidget* main)
{
    for (QAction* a : main->findChildren<QAction*>())
        if (a->text().remove(QLatin1Char('&')) == QLatin1String("Save Board") && a->isEnabled())
            return true;
    return false;
}

// File > Share Project on Mallowyard...: the publish dialog with the board's
// picture, its bits and its board line; one step written on the Steps tab,
// and Share uploads it to the stand-in for free. The saved board's tab stays
// unmodified ("Save Board" stays disabled).
QString Journey::shareTheProject()
{
    QString problem, bits, boards;
    bool picture = false, published = false;
    auto answer = m_ui.whenShown(QStringLiteral("Published"), [&, this](QWidget* box) {
        published = true;
        m_ui.screenshot(QStringLiteral("share-published"));
        m_ui.press(QStringLiteral("OK"), box);
    });
    auto shown = m_ui.whenShown(QStringLiteral("PublishPatternDialog"), [&, this](QWidget* dialog) {
        auto* shownPicture = dialog->findChild<QLabel*>(QStringLiteral("PublishPicture"));
        picture = shownPicture && !shownPicture->pixmap().isNull();
        if (auto* field = dialog->findChild<QPlainTextEdit*>(QStringLiteral("PublishBits")))
            bits = field->toPlainText();
        if (auto* field = dialog->findChild<QPlainTextEdit*>(QStringLiteral("PublishBoards")))
            boards = field->toPlainText();
        auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("PublishTabs"));
        QWidget* steps = dialog->findChild<QWidget*>(QStringLiteral("PublishSteps"));
        QPlainTextEdit* text = steps ? steps->findChild<QPlainTextEdit*>(QStringLiteral("SectionText")) : nullptr;
        auto* rights = dialog->findChild<QCheckBox*>(QStringLiteral("PublishRights"));
        if (!tabs || !text || !rights)
            return _cancelWith(dialog, &problem, QStringLiteral("the publish dialog has no Steps tab"));
        tabs->setCurrentIndex(2);
        Ui::settle(200);
        Ui::click(text);
        Ui::type(text, QStringLiteral("Carve it with the 1/8 inch bit."));
        tabs->setCurrentIndex(0);
        Ui::click(rights);
        m_ui.screenshot(QStringLiteral("share-dialog"));
        if (!m_ui.press(QStringLiteral("Share"), dialog))
            problem = QStringLiteral("the publish dialog's Share is not enabled");
    });
    if (QString failed = _fileMenu(QStringLiteral("Share Project on Mallowyard...")); !failed.isEmpty())
        return failed;
    if (!Ui::waitFor([&] { return !problem.isEmpty() || (published && !Ui::window(QStringLiteral("PublishPatternDialog"))); },
                     60000))
        return *shown ? QStringLiteral("the store gave no answer") : QStringLiteral("no publish dialog");
    if (!problem.isEmpty())
        return problem;
    if (!picture)
        return QStringLiteral("the publish dialog shows no picture of the board");
    if (!boards.startsWith(QStringLiteral("One board, ")))
        return QStringLiteral("the publish dialog's boards read \"%1\"").arg(boards);
    if (saveBoardOffered(m_ui.main()))
        return QStringLiteral("sharing marked the board modified");
    _fact(QStringLiteral("shared"), QStringLiteral("%1 | %2").arg(bits.split(QLatin1Char('\n')).join(QStringLiteral(", ")), boards));
    return {};
}

// File > Save as Template: the save dialog, named "Journey Sign", saves the
// board into the user's templates, where the picker shows it as a card; the
// board's tab stays unmodified.
QString Journey::saveAsTemplate()
{
    QString problem;
    auto dialog = m_ui.whenShown(QStringLiteral("SaveTemplateDialog"), [&, this](QWidget* w) {
        auto* name = w->findChild<QLineEdit*>(QStringLiteral("TemplateName"));
        if (!name)
            return _cancelWith(w, &problem, QStringLiteral("the save dialog has no name"));
        Ui::fill(name, QStringLiteral("Journey Sign"));
        m_ui.screenshot(QStringLiteral("save-as-template"));
        if (!m_ui.press(QStringLiteral("Save Template"), w))
            problem = QStringLiteral("the save dialog's Save Template is not enabled");
    });
    if (QString failed = _fileMenu(QStringLiteral("Save as Template")); !failed.isEmpty())
        return failed;
    if (!Ui::waitFor([&] { return !problem.isEmpty() || (*dialog && !Ui::window(QStringLiteral("SaveTemplateDialog"))); },
                     60000))
        return QStringLiteral("no save dialog");
    if (!problem.isEmpty())
        return problem;
    Ui::settle(500);
    if (saveBoardOffered(m_ui.main()))
        return QStringLiteral("saving the template marked the board modified");

    QStringList cards;
    auto gallery = _whenTemplatesTile(&problem);
    auto picker = m_ui.whenShown(QStringLiteral("TemplatePickerDialog"), [&, this](QWidget* w) {
        for (QListWidget* l : w->findChildren<QListWidget*>())
            if (l->isVisible() && l->objectName() != QLatin1String("StoreList"))
                for (int i = 0; i < l->count(); ++i)
                    cards << l->item(i)->text();
        m_ui.screenshot(QStringLiteral("template-card"));
        m_ui.press(QStringLiteral("Cancel"), w);
        _cancelGalleryAfterPicker();
    });
    if (QString failed = _fileMenu(QStringLiteral("New from Gallery…")); !failed.isEmpty())
        return failed;
    if (!Ui::waitFor([&] { return *picker && !Ui::window(QStringLiteral("TemplateGalleryDialog")); }, 60000))
        return *gallery ? QStringLiteral("no picker") : QStringLiteral("no gallery");
    if (!cards.contains(QStringLiteral("Journey Sign")))
        return QStringLiteral("the picker shows no \"Journey Sign\" card (%1)").arg(cards.join(QStringLiteral(", ")));
    _fact(QStringLiteral("template saved"), QStringLiteral("Journey Sign"));
    return {};
}

// The Laser page's "Slice to Layers" on the library pattern: the slice
// dialog, shown the relief's height, accepted as it comes; then the layers
// laid out on the board as cut-outs. A notice after the layout (the layers
// not all fitting, layers of several pieces) is answered and kept as a fact.
QString Journey::sliceToLayers()
{
    const int before = int(_carvingList().size());
    // The Laser page first: opening it puts the board in laser work and
    // clears the selection.
    if (QString failed = _openRibbonPage(QStringLiteral("Laser")); !failed.isEmpty())
        return failed;
    if (!m_ui.press(QStringLiteral("pointerToolAction")))
        return QStringLiteral("no pointer tool");
    // The pattern selected where it was dropped, as a user's click does.
    Ui::click(_boardView(), _area(1, 1).center());
    Ui::settle(500);
    QString shown, problem;
    auto dialog = m_ui.whenShown(QStringLiteral("LaserSliceDialog"), [this, &shown, &problem](QWidget* w) {
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->text().startsWith(QStringLiteral("Relief height")))
                shown = l->text();
        m_ui.screenshot(QStringLiteral("slice-dialog"));
        if (!m_ui.press(QStringLiteral("OK"), w))
            problem = QStringLiteral("the slice dialog has no enabled OK");
    });
    auto* notices = new QTimer(m_ui.main());
    notices->setInterval(250);
    QObject::connect(notices, &QTimer::timeout, notices, [this] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !w->inherits("QMessageBox") ||
                w->windowTitle() != QLatin1String("Slice to Layers") ||
                w->property("journeyAnswered").toBool())
                continue;
            w->setProperty("journeyAnswered", true);
            _fact(QStringLiteral("slice-notice"), shownLabelsText(w));
            QTimer::singleShot(0, w, [w] {
                if (QAbstractButton* b = Ui::button(QStringLiteral("OK"), w))
                    Ui::click(b);
            });
        }
    });
    notices->start();
    const bool pressed = m_ui.press(QStringLiteral("Slice to Layers"));
    const QString added = pressed && *dialog && problem.isEmpty()
                              ? _waitForNewCarving(before, QStringLiteral("slicing"))
                              : QString();
    notices->deleteLater();
    if (!pressed)
        return QStringLiteral("no enabled \"Slice to Layers\" for the library pattern");
    if (!*dialog)
        return QStringLiteral("\"Slice to Layers\" opened no slice dialog");
    if (!problem.isEmpty())
        return problem;
    if (shown.isEmpty())
        return QStringLiteral("the slice dialog shows no relief height");
    _fact(QStringLiteral("slice-dialog"), shown);
    if (!added.isEmpty())
        return added;
    _fact(QStringLiteral("slice-layers"), QString::number(_carvingList().size() - before));
    return {};
}

// Board Setup > Tiling: the panel divides the project into boards the
// machine takes; a board added there is shown with its design and support,
// and Cancel puts the division back.
QString Journey::tileTheProject()
{
    if (QString failed = _openRibbonPage(QStringLiteral("Board Setup")); !failed.isEmpty())
        return failed;
    QString problem;
    auto dialog = m_ui.whenShown(QStringLiteral("tilingDialog"), [this, &problem](QWidget* w) {
        auto* table = w->findChild<QTableWidget*>();
        if (!table) {
            problem = QStringLiteral("the tiling dialog holds no board rows");
            return;
        }
        const int before = table->rowCount();
        if (!m_ui.press(QStringLiteral("Add board"), w)) {
            problem = QStringLiteral("the tiling panel has no enabled \"Add board\"");
            return;
        }
        Ui::settle(200);
        if (table->rowCount() != before + 1)
            problem = QStringLiteral("\"Add board\" added no row");
        QStringList rows;
        for (int row = 0; row < table->rowCount(); ++row)
            rows << QStringLiteral("%1 (design %2, support %3)")
                        .arg(table->item(row, 0)->text(), table->item(row, 2)->text(), table->item(row, 3)->text());
        _fact(QStringLiteral("tiling-rows"), rows.join(QStringLiteral("; ")));
        m_ui.screenshot(QStringLiteral("tiling-dialog"));
        if (!m_ui.press(QStringLiteral("Cancel"), w) && problem.isEmpty())
            problem = QStringLiteral("the tiling dialog has no Cancel");
    });
    return _pressForDialog(QStringLiteral("Split a wide project"),
                           QStringLiteral("no enabled tiling button on the Board Setup page"), dialog, 10000,
                           QStringLiteral("the tiling button opened no tiling dialog"), problem);
}

// Laser > Layers > "Layer Slicer": a star of the wizard's own library sliced
// at even heights and laid out, "Create Boards" opening its sheet board.
QString Journey::layerSlicer()
{
    if (QString failed = _openRibbonPage(QStringLiteral("Laser")); !failed.isEmpty())
        return failed;
    const int tabsBefore = _documentTabs() ? _documentTabs()->count() : 0;
    QString problem, summary;
    auto wizard = m_ui.whenShown(QStringLiteral("Layer Slicer"), [this, &problem, &summary](QWidget* w) {
        auto* tabs = w->findChild<QTabWidget*>();
        if (!tabs) {
            problem = QStringLiteral("the wizard has no source tabs");
            return;
        }
        Ui::click(tabs->tabBar(), tabs->tabBar()->tabRect(2).center());
        Ui::settle(500);
        // The wizard's own library browser, opened down to the star.
        auto row = [w](const QString& text) -> std::pair<QTreeWidget*, QTreeWidgetItem*> {
            for (QTreeWidget* tree : w->findChildren<QTreeWidget*>()) {
                if (!tree->isVisible())
                    continue;
                for (QTreeWidgetItemIterator it(tree); *it; ++it)
                    if ((*it)->text(0).contains(text))
                        return {tree, *it};
            }
            return {nullptr, nullptr};
        };
        for (const char* name : {"Basic", "Stars", "Five Point Star"}) {
            std::pair<QTreeWidget*, QTreeWidgetItem*> found;
            if (!Ui::waitFor([&] { return (found = row(QString::fromLatin1(name))).second != nullptr; }, 20000)) {
                problem = QStringLiteral("the wizard's library shows no \"%1\"").arg(QString::fromLatin1(name));
                return;
            }
            found.first->scrollToItem(found.second);
            const QRect r = found.first->visualItemRect(found.second);
            if (qstrcmp(name, "Five Point Star") == 0)
                Ui::click(found.first->viewport(), r.center());
            else if (!found.second->isExpanded())
                Ui::doubleClick(found.first->viewport(), r.center());
            Ui::settle(400);
        }
        m_ui.screenshot(QStringLiteral("layer-slicer-source"));
        for (const char* button : {"Next >", "Next >"}) {
            if (!Ui::waitFor([&] { return Ui::button(QString::fromLatin1(button), w) &&
                                          Ui::button(QString::fromLatin1(button), w)->isEnabled(); }, 20000)) {
                problem = QStringLiteral("the wizard's \"%1\" stayed disabled").arg(QString::fromLatin1(button));
                return;
            }
            m_ui.press(QString::fromLatin1(button), w);
            Ui::settle(800);
        }
        for (QLabel* label : w->findChildren<QLabel*>())
            if (label->isVisible() && label->text().contains(QStringLiteral("sheet(s) of")))
                summary = label->text();
        m_ui.screenshot(QStringLiteral("layer-slicer-layout"));
        if (!m_ui.press(QStringLiteral("Create Boards"), w))
            problem = QStringLiteral("the wizard has no enabled \"Create Boards\"");
    });
    if (!m_ui.press(QStringLiteral("Layer Slicer")))
        return QStringLiteral("no enabled \"Layer Slicer\" on the Laser page");
    if (!Ui::waitFor([&] { return *wizard; }, 20000))
        return QStringLiteral("\"Layer Slicer\" opened no wizard");
    if (!problem.isEmpty())
        return problem;
    _fact(QStringLiteral("layer-slicer-layout"), summary);
    QTabWidget* documents = _documentTabs();
    if (!Ui::waitFor([&] { return documents && documents->count() > tabsBefore; }, 20000))
        return QStringLiteral("\"Create Boards\" opened no sheet board");
    _fact(QStringLiteral("layer-slicer-board"), documents->tabText(documents->count() - 1));
    return {};
}

// The Laser page's material test on a new board: the set-up dialog with its
// cell count and board size, then a page of its own holding the sheet.
QString Journey::laserMaterialTest()
{
    if (QString failed = _openRibbonPage(QStringLiteral("Laser")); !failed.isEmpty())
        return failed;
    QString shown;
    auto dialog = m_ui.whenShown(QStringLiteral("Laser Material Test"), [this, &shown](QWidget* w) {
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->text().contains(QStringLiteral("cells, needing a board")))
                shown = l->text();
        m_ui.screenshot(QStringLiteral("material-test"));
        m_ui.press(QStringLiteral("Create Test"), w);
    });
    QTabWidget* tabs = _documentTabs();
    const int pages = tabs ? tabs->count() : -1;
    if (!m_ui.press(QStringLiteral("Material Test")) && !(m_ui.press(QStringLiteral("Test")) && Ui::waitFor([this] {
            return m_ui.press(QStringLiteral("Material Test"));
        }, 3000)))
        return QStringLiteral("the Laser page shows no \"Material Test\"");
    if (!Ui::waitFor([&] { return *dialog && tabs && tabs->count() == pages + 1; }, 60000))
        return *dialog ? QStringLiteral("no page for the test sheet") : QStringLiteral("no material test dialog");
    if (!shown.startsWith(QStringLiteral("36 cells")))
        return QStringLiteral("the dialog said: ") + shown;
    _fact(QStringLiteral("material-test"), shown);
    Ui::settle(1500);
    m_ui.screenshot(QStringLiteral("test-sheet"));
    return {};
}

// The account dialog's sign-in form, filled with the stored e-mail and no
// password, signed in with the demo password; then the purchases page, once
// it shows the account's credits. Empty when all went so.
QString Journey::_signInOnTheForm(QWidget* w)
{
    auto* email = w->findChild<QLineEdit*>(QStringLiteral("loginEmailLineEdit"));
    auto* password = w->findChild<QLineEdit*>(QStringLiteral("loginPasswordLineEdit"));
    auto* status = w->findChild<QLabel*>(QStringLiteral("statusLabel"));
    if (!email || !password || !status || !email->isVisible())
        return QStringLiteral("the account dialog shows no sign-in form");
    if (email->text() != QLatin1String(RunProfile::DemoEmail) || !password->text().isEmpty())
        return QStringLiteral("the sign-in form holds \"%1\" and a password of %2 characters")
            .arg(email->text())
            .arg(password->text().size());
    Ui::enter(password, QString::fromLatin1(RunProfile::DemoPassword));
    if (!Ui::waitFor([status] { return status->text() == QStringLiteral("Logged in!"); }, 20000))
        return QStringLiteral("signing in showed \"%1\"").arg(status->text());
    return {};
}

QString Journey::_signInToPurchases(QWidget* w)
{
    // Signed in (the demo account at start), the account page shows the
    // account; else its sign-in form is used.
    auto* account = w->findChild<QWidget*>(QStringLiteral("accountSignedInSWidget"));
    auto* credits = w->findChild<QLabel*>(QStringLiteral("aiCreditsLabel"));
    if (!credits)
        return QStringLiteral("the account dialog has no credit row");
    if (!account || !account->isVisible())
        if (QString failed = _signInOnTheForm(w); !failed.isEmpty())
            return failed;
    m_ui.press(QStringLiteral(" Purchases"), w);
    if (!Ui::waitFor([credits] { return credits->text().contains(QRegularExpression(QStringLiteral("\\d"))); }, 20000))
        return QStringLiteral("the purchases page shows \"%1\"").arg(credits->text());
    _fact(QStringLiteral("account credits"), credits->text());
    return {};
}

// The "Gimbelot" tab of the side dock: a question about drilling answered by
// the stand-in's assistant with its rating links and a "Show me" link that
// brings the Drill button's ribbon page forward; the credit bar above the
// tabs shows the demo account's credits.
QString Journey::_accountDialog(const std::function<void(QWidget*)>& act)
{
    auto dialog = m_ui.whenShown(QStringLiteral("Manage Account"), act);
    if (QString failed = _fileMenu(QStringLiteral("Manage ...")); !failed.isEmpty())
        return failed;
    if (!Ui::waitFor([&] { return *dialog; }, 30000))
        return QStringLiteral("no account dialog");
    Ui::settle(300);
    return {};
}

// File > "Manage ..." while the demo account is signed in: the account page
// shows the account (name, e-mail, credits and a Sign Out), not the sign-in
// form. Signing out brings the form with the e-mail filled in and no
// password; signing in on it with the demo password shows the account again.
QString Journey::accountPageSignedIn()
{
    QString problem;
    const QString failed = _accountDialog([this, &problem](QWidget* w) {
        auto* account = w->findChild<QWidget*>(QStringLiteral("accountSignedInSWidget"));
        auto* form = w->findChild<QWidget*>(QStringLiteral("accountLoginSWidget"));
        const auto text = [w](const char* name) {
            auto* label = w->findChild<QLabel*>(QLatin1String(name));
            return label && label->isVisible() ? label->text() : QString();
        };
        if (!account || !form) {
            problem = QStringLiteral("the account dialog has no account page");
        } else if (!Ui::waitFor([account] { return account->isVisible(); }, 5000) || form->isVisible()) {
            problem = QStringLiteral("signed in, the account page shows the sign-in form");
        } else if (text("accountNameLabel") != QLatin1String("Demo Carver") ||
                   text("accountEmailLabel") != QLatin1String(RunProfile::DemoEmail)) {
            problem = QStringLiteral("the account page shows \"%1\" <%2>")
                          .arg(text("accountNameLabel"), text("accountEmailLabel"));
        } else if (!Ui::waitFor(
                       [&] {
                           return text("accountCreditsLabel")
                               .contains(QRegularExpression(QStringLiteral("\\d")));
                       },
                       20000)) {
            problem =
                QStringLiteral("the account page shows the credits \"%1\"").arg(text("accountCreditsLabel"));
        }
        if (problem.isEmpty()) {
            _fact(QStringLiteral("signed-in-account"),
                  QStringLiteral("%1 <%2>, %3 credits")
                      .arg(text("accountNameLabel"), text("accountEmailLabel"), text("accountCreditsLabel")));
            m_ui.screenshot(QStringLiteral("account-signed-in"));
            m_ui.press(QStringLiteral("Sign Out"), w);
            if (!Ui::waitFor([form] { return form->isVisible(); }, 5000))
                problem = QStringLiteral("Sign Out did not bring the sign-in form");
            else
                problem = _signInOnTheForm(w);
            if (problem.isEmpty() && !Ui::waitFor([account] { return account->isVisible(); }, 5000))
                problem = QStringLiteral("signed in again, the account page shows no account");
        }
        m_ui.press(QStringLiteral("Done"), w);
    });
    return failed.isEmpty() ? problem : failed;
}

QString Journey::manageAccount()
{
    // File > "Manage ...", signed in: the purchases page shows the account's
    // AI credits.
    QString problem;
    const QString failed = _accountDialog([this, &problem](QWidget* w) {
        problem = _signInToPurchases(w);
        if (problem.isEmpty()) {
            // The purchase tables ask the media catalogue: on a fresh profile
            // nothing bought is on this computer, so every row offers Install.
            auto* patterns = w->findChild<QTableWidget*>(QStringLiteral("patternsList"));
            const auto firstState = [patterns]() -> QString {
                QWidget* cell = patterns && patterns->rowCount() > 0 ? patterns->cellWidget(0, 0) : nullptr;
                auto* label = cell ? cell->findChild<QLabel*>() : nullptr;
                return label ? label->text() : QString();
            };
            if (!Ui::waitFor([&] { return !firstState().isEmpty(); }, 20000))
                problem = QStringLiteral("the purchased patterns show no install state");
            else if (firstState() != QLatin1String("Install"))
                problem = QStringLiteral("a purchased pattern shows \"%1\" on a fresh profile").arg(firstState());
            else
                _fact(QStringLiteral("purchased patterns"), QString::number(patterns->rowCount()));
        }
        if (problem.isEmpty()) {
            // "Check for Updates" asks the stand-in's update service and shows
            // the updates page with what it lists.
            auto* pages = w->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
            auto* updates = w->findChild<QTableWidget*>(QStringLiteral("updatesTable"));
            m_ui.press(QStringLiteral("Check for Updates"), w);
            if (!pages || !updates
                || !Ui::waitFor(
                    [pages, updates] { return pages->currentWidget() && pages->currentWidget()->isAncestorOf(updates); },
                    20000))
                problem = QStringLiteral("Check for Updates did not show the updates page");
            else
                _fact(QStringLiteral("update rows"), QString::number(updates->rowCount()));
        }
        m_ui.screenshot(QStringLiteral("account-dialog"));
        m_ui.press(QStringLiteral("Done"), w);
    });
    return failed.isEmpty() ? problem : failed;
}

namespace {

// The state a purchase row shows in its first cell ("Install", "Installed",
// "Open"); empty while it shows a bar or nothing.
QString purchaseState(QTableWidget* table, const QString& title)
{
    for (int row = 0; table && row < table->rowCount(); ++row) {
        if (!table->item(row, 1) || table->item(row, 1)->text() != title)
            continue;
        QWidget* cell = table->cellWidget(row, 0);
        auto* label = cell ? cell->findChild<QLabel*>() : nullptr;
        return label && label->isVisible() ? label->text() : QString();
    }
    return QString();
}

} // namespace

QString Journey::installPurchases()
{
    // File > "Manage ...", signed in, the purchases page: "Install" on the
    // demo account's "Rose medallion" pattern, its "Oak leaf coasters" project and
    // its "Birds" collection downloads each from the stand-in's store; the
    // pattern's and the collection's rows then read "Installed", the
    // project's "Open" (its board opens), and the library lists the pattern
    // under "My Patterns" and the collection as a library of its own.
    static const QString pattern = QStringLiteral("Rose medallion");
    static const QString project = QStringLiteral("Oak leaf coasters");
    static const QString collection = QStringLiteral("Birds");
    const int boardsBefore = _documentTabs() ? _documentTabs()->count() : 0;
    QString problem;
    auto dialog = m_ui.whenShown(QStringLiteral("Manage Account"), [&, this](QWidget* w) {
        problem = _signInToPurchases(w);
        const auto install = [&](const QString& tableName, const QString& title, const QString& done) {
            auto* table = w->findChild<QTableWidget*>(tableName);
            if (!table)
                return QStringLiteral("no purchase table \"%1\"").arg(tableName);
            // Its tab forward, as a click on the tab brings it.
            for (QTabWidget* tabs : w->findChildren<QTabWidget*>())
                for (int i = 0; i < tabs->count(); ++i)
                    if (tabs->widget(i)->isAncestorOf(table))
                        Ui::click(tabs->tabBar(), tabs->tabBar()->tabRect(i).center());
            if (!Ui::waitFor([&] { return table->isVisible() && purchaseState(table, title) == QLatin1String("Install"); },
                             20000))
                return QStringLiteral("\"%1\" shows \"%2\", not Install").arg(title, purchaseState(table, title));
            for (int row = 0; row < table->rowCount(); ++row)
                if (table->item(row, 1) && table->item(row, 1)->text() == title)
                    Ui::click(table->viewport(), table->visualRect(table->model()->index(row, 0)).center());
            if (!Ui::waitFor([&] { return purchaseState(table, title) == done; }, 60000)) {
                auto* status = w->findChild<QLabel*>(QStringLiteral("statusLabel"));
                return QStringLiteral("installing \"%1\" left its row at \"%2\" (%3)")
                    .arg(title, purchaseState(table, title), status ? status->text() : QString());
            }
            _fact(QStringLiteral("purchase ") + title, done);
            return QString();
        };
        if (problem.isEmpty())
            problem = install(QStringLiteral("patternsList"), pattern, QStringLiteral("Installed"));
        if (problem.isEmpty())
            problem = install(QStringLiteral("projectsList"), project, QStringLiteral("Open"));
        if (problem.isEmpty())
            problem = install(QStringLiteral("collectionsList"), collection, QStringLiteral("Installed"));
        m_ui.screenshot(QStringLiteral("purchases-installed"));
        m_ui.press(QStringLiteral("Done"), w);
    });
    if (QString failed = _fileMenu(QStringLiteral("Manage ...")); !failed.isEmpty())
        return failed;
    if (!Ui::waitFor([&] { return *dialog; }, 30000))
        return QStringLiteral("no account dialog");
    Ui::settle(300);
    if (!problem.isEmpty())
        return problem;
    // The project's board opened beside the others.
    if (!Ui::waitFor([&] { return _documentTabs() && _documentTabs()->count() > boardsBefore; }, 20000))
        return QStringLiteral("the installed project opened no board");
    if (QString failed = _openDockTab(QStringLiteral("Libraries")); !failed.isEmpty())
        return failed;
    QTreeWidget* tree = nullptr;
    if (!_libraryRow(&tree, pattern))
        if (QString failed = _clickLibraryRow(QStringLiteral("My Patterns"), true); !failed.isEmpty())
            return failed;
    if (!Ui::waitFor([&] { return _libraryRow(&tree, pattern) != nullptr; }, 20000))
        return QStringLiteral("the library does not list the installed pattern");
    if (!Ui::waitFor([&] { return _libraryRow(&tree, collection) != nullptr; }, 20000))
        return QStringLiteral("the library does not list the installed collection");
    m_ui.screenshot(QStringLiteral("purchases-in-the-library"));
    // "My Patterns" closed again, as the later steps find it: a folder opened
    // again lists what came into it meanwhile.
    if (QTreeWidgetItem* mine = _libraryRow(&tree, QStringLiteral("My Patterns")); mine && mine->isExpanded()) {
        Ui::doubleClick(tree->viewport(), tree->visualItemRect(mine).center());
        if (!Ui::waitFor([&] { return !mine->isExpanded(); }, 10000))
            return QStringLiteral("\"My Patterns\" did not close");
    }
    return {};
}

QString Journey::askTheAssistant()
{
    QTabWidget* dock = nullptr;
    int tab = -1;
    for (QTabWidget* t : m_ui.main()->findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            if (t->tabToolTip(i) == QStringLiteral("Gimbelot")) {
                dock = t;
                tab = i;
            }
    if (!dock)
        return QStringLiteral("no \"Gimbelot\" tab in the side dock");
    Ui::click(dock->tabBar(), dock->tabBar()->tabRect(tab).center());
    QLineEdit* question = nullptr;
    if (!Ui::waitFor([&] {
            for (QLineEdit* e : dock->widget(tab)->findChildren<QLineEdit*>())
                if (e->isVisible() && e->placeholderText().startsWith(QStringLiteral("Ask how to do something")))
                    question = e;
            return question != nullptr;
        }, 5000))
        return QStringLiteral("the Gimbelot tab shows no question box");
    Ui::enter(question, QStringLiteral("where is the drill"));
    QLabel* answer = nullptr;
    if (!Ui::waitFor([&] {
            for (QLabel* l : dock->widget(tab)->findChildren<QLabel*>())
                if (l->text().contains(QStringLiteral("Drill tool")) && l->text().contains(QStringLiteral("hbfb:up:")))
                    answer = l;
            return answer != nullptr;
        }, 30000))
        return QStringLiteral("no rated answer from the assistant");
    if (!answer->text().contains(QStringLiteral("hbshow:Drill%20Tool")))
        return QStringLiteral("the answer has no show-me link: ") + answer->text();
    // "Show me": the Drill button's ribbon page comes forward.
    QMetaObject::invokeMethod(answer, "linkActivated", Q_ARG(QString, QStringLiteral("hbshow:Drill%20Tool")));
    if (!Ui::waitFor([] { return Ui::button(QStringLiteral("Drill")) != nullptr; }, 5000))
        return QStringLiteral("\"Show me\" did not bring the Drill button forward");
    m_ui.screenshot(QStringLiteral("assistant-show-me"));
    const QString credits = _creditBar();
    if (credits.isEmpty())
        return QStringLiteral("the credit bar shows no credits");
    _fact(QStringLiteral("credits"), credits);
    m_ui.screenshot(QStringLiteral("assistant"));
    return {};
}

QString Journey::openSaved()
{
    const QString path = m_folder + QStringLiteral("/journey.tbn");
    if (!QFileInfo::exists(path))
        return QStringLiteral("the design session saved nothing at ") + path;
    auto file = m_ui.whenShown(QStringLiteral("QFileDialog"), [this, path](QWidget* dialog) {
        m_ui.screenshot(QStringLiteral("open-file"));
        _fillFileDialog(dialog, path);
    });
    // The board opens as it was saved, without a word: the compile said
    // nothing of its depths, and neither may the reading.
    QString message;
    auto box = _whenMessage(QStringLiteral("open-message"), &message);
    // The start screen's "Open Board" picture button.
    if (!m_ui.press(QStringLiteral("open")))
        return QStringLiteral("the start screen shows no \"Open Board\"");
    if (!Ui::waitFor([&] { return *file && _boardView(); }, 60000))
        return *file ? QStringLiteral("no board view after opening") : QStringLiteral("no file dialog to open from");
    Ui::settle(1500);
    if (!message.isEmpty())
        return QStringLiteral("opening the saved board said: ") + message.simplified();
    return {};
}

QString Journey::readCarvingList()
{
    QStringList names;
    Ui::waitFor([&] { return !(names = _carvingList()).isEmpty(); }, 30000);
    if (names.isEmpty())
        return QStringLiteral("the reopened board lists no carvings");
    _fact(QStringLiteral("carvings"), names.join(QLatin1Char('|')));
    // The text bent in the design session comes back bent.
    auto* view = qobject_cast<BoardWin*>(_boardView());
    bool bent = false;
    if (view && view->board()) {
        CarvingNodeIterator it(view->board()->rootList(0), CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
            bent = bent || static_cast<Carving*>(n)->envelope != nullptr;
    }
    if (!bent)
        return QStringLiteral("the reopened board has no bent (enveloped) carving");
    return {};
}

// File > Open Board offers the packed templates; the shipped door sign
// opens as a new untitled project with its lettering and border.
QString Journey::openShippedTemplate()
{
    const QString path = TemplateCatalog::shippedDir() + QStringLiteral("/Sign/welcome.tvt");
    if (!QFileInfo::exists(path))
        return QStringLiteral("no shipped template at ") + path;
    QStringList filters;
    auto file = m_ui.whenShown(QStringLiteral("QFileDialog"), [this, path, &filters](QWidget* dialog) {
        if (auto* files = qobject_cast<QFileDialog*>(dialog))
            filters = files->nameFilters();
        m_ui.screenshot(QStringLiteral("open-template-file"));
        _fillFileDialog(dialog, path);
    });
    if (QString failed = _openBoardPage(file, QStringLiteral("no page for the template")); !failed.isEmpty())
        return failed;
    if (!filters.contains(QStringLiteral("Templates (*.tvt)")))
        return QStringLiteral("the open dialog offers no templates (%1)").arg(filters.join(QStringLiteral(";;")));
    auto* view = qobject_cast<BoardWin*>(_boardView());
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return QStringLiteral("no board view after opening the template");
    if (!board->filePath().isEmpty())
        return QStringLiteral("the template opened as a file of its own: ") + board->filePath();
    QStringList names;
    Ui::waitFor([&] { return (names = _carvingList()).contains(QStringLiteral("WELCOME")); }, 30000);
    if (!names.contains(QStringLiteral("WELCOME")))
        return QStringLiteral("the template's lettering is not listed (%1)").arg(names.join(QStringLiteral(", ")));
    Ui::settle(1500);
    _fact(QStringLiteral("template"), names.join(QLatin1Char('|')));
    return {};
}

namespace {

// Whether no render of the board writes its faces now or waits to: its
// body, its bit tasks and a cancelled render due again. The faces are read
// only then (the main thread starts every render, so none begins while a
// check that found the board quiet reads them).
bool renderQuiet(const Board* board)
{
    const BoardRenderer* renderer = BoardRenderer::instance();
    return !renderer->backgroundRenderRunning(board) && !BoardRenderer::renderTasksRunning(board) &&
           !renderer->renderPending(board);
}

// Whether the board's render has cut into its front face at (x, y), in board
// units. The caller has found the board's render quiet.
bool carvedFront(Board* board, int x, int y)
{
    const BoardFaceSource* face = board->faceSource();
    const int shift = face->subsampleShift();
    return x >= 0 && y >= 0 && x < board->faceWidthUnits(0) && y < board->faceHeightUnits(0) &&
           face->faceDepth(0, y >> shift, x >> shift) > 0;
}

// The carved cells, four units apart, over where a trajectory lays its pattern.
int carvedUnder(Board* board, const PatternTrajectory* t)
{
    int carved = 0;
    for (int y = t->patternY; y < t->patternY + t->pattern.height(); y += 4)
        for (int x = t->patternX; x < t->patternX + t->pattern.width(); x += 4)
            carved += carvedFront(board, x, y) ? 1 : 0;
    return carved;
}

// The carved cells under the trajectory once the board's render is quiet,
// polled for up to `ms`; -1 if it never was.
int carvedUnderOnceQuiet(Board* board, const PatternTrajectory* t, int ms)
{
    int carved = -1;
    Ui::waitFor(
        [&] {
            if (!renderQuiet(board))
                return false;
            carved = carvedUnder(board, t);
            return true;
        },
        ms);
    return carved;
}

} // namespace

// A project whose frame carries beads along its outline, as the trajectory
// editor leaves it, opens from File > Open Board and its board shows them.
QString Journey::patternsAlongAPath()
{
    const QString path = m_folder + QStringLiteral("/beads.tbn");
    {
        Board board(128, 1536, 1024, 96, Board::Inches, QString(), false, false, false, false);
        auto* frame = new Carving(&board, 0, Carving::VectorOutline);
        for (QPointF p : {QPointF(256, 256), QPointF(1024, 256), QPointF(1024, 768), QPointF(256, 768)})
            frame->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        frame->setAutoClose(true);
        frame->setName(QStringLiteral("Beaded frame"));
        auto* t = new PatternTrajectory(frame);
        std::vector<float> cells(32 * 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                cells[size_t(y) * 32 + x] = std::hypot(x - 15.5, y - 15.5) < 16 ? 100.0f : 0.0f;
        auto* bead =
            new Carving(t->board, 0, Pattern(QStringLiteral("Bead"), 32, 32, cells.data(), 0, 0, 0, 0, 0), 0, 0, 32, 32, 0);
        bead->hide(true, false);
        if (bead->currentCut)
            bead->currentCut->setDepth(24);
        t->addBundle(bead)->count = 12;
        t->genPreview(true);
        if (!t->pattern.body)
            return QStringLiteral("the beads along the frame gave no pattern");
        frame->setPatternTrajectory(t, false);
        QString error;
        if (!ProjectFile::save(&board, path, &error))
            return QStringLiteral("the project with beads could not be written: ") + error;
    }
    auto file = m_ui.whenShown(QStringLiteral("QFileDialog"), [this, path](QWidget* dialog) {
        _fillFileDialog(dialog, path);
    });
    if (QString failed = _openBoardPage(file, QStringLiteral("no page for the project with beads")); !failed.isEmpty())
        return failed;
    auto* view = qobject_cast<BoardWin*>(_boardView());
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return QStringLiteral("no board view after opening the project with beads");
    Carving* frame = nullptr;
    CarvingNodeIterator it(board->rootList(0), CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* n = it.toFirst(); n; n = it.nav(true))
        if (static_cast<Carving*>(n)->name == QLatin1String("Beaded frame"))
            frame = static_cast<Carving*>(n);
    if (!frame || !frame->trajectory)
        return QStringLiteral("the frame opened without its beads");
    // The render draws the beads where the trajectory lays its pattern.
    const PatternTrajectory* t = frame->trajectory;
    if (!Ui::waitFor([&] { return renderQuiet(board) && carvedUnder(board, t) > 0; }, 60000))
        return QStringLiteral("the board shows no beads along the frame");
    Ui::settle(1000);
    const int beads = carvedUnderOnceQuiet(board, t, 60000);
    if (beads <= 0)
        return QStringLiteral("the board's beads went or its render did not end");
    _fact(QStringLiteral("beads"), QString::number(beads));
    return {};
}

namespace {

// The trajectory editor's panel while it is shown, or null.
QWidget* trajectoryPanel(QWidget* main)
{
    for (QWidget* w : main->findChildren<QWidget*>())
        if (w->inherits("PatternTrajectoryWidget") && w->isVisible())
            return w;
    return nullptr;
}

constexpr double Pi = 3.14159265358979323846;

// The box of a bundle's first copy, in the working board's units.
bool firstCopyBox(const PatternBundle* b, TykMath::Rect2d* box)
{
    if (!b || b->placements.isEmpty() || !b->placements.first())
        return false;
    *box = b->placements.first()->getBoundingBox();
    return true;
}

} // namespace

// A new frame beside the beaded one, still selected, opens in the trajectory
// editor (Carving > Pattern Tools > "Pattern Along Path") with the pattern
// library in front. Two stars go in with Add, a third is dragged from the
// library onto the view; the first is moved by its centre, turned a quarter
// by its knob and sized by a corner with the pointer; OK carves the copies
// along the frame. A double click on the frame opens the editor again, Cancel
// closes it, and the project is closed without saving.
QString Journey::trajectoryEditorOnANewFrame()
{
    QTabWidget* tabs = _documentTabs();
    const int pages = tabs ? tabs->count() : -1;
    m_board = _boardOnScreen();
    if (m_board.width() < 120 || m_board.height() < 120)
        return QStringLiteral("the beaded board is not in view");
    const int before = int(_carvingList().size());
    if (QString failed = _pickTool(QStringLiteral("Rectangle Tool")); !failed.isEmpty())
        return failed;
    // Right of the beaded frame, which spans the board's left two thirds.
    const QRect frameRect(m_board.left() + m_board.width() * 73 / 100, m_board.top() + m_board.height() * 18 / 100,
                          m_board.width() * 22 / 100, m_board.height() * 64 / 100);
    Ui::drag(_boardView(), frameRect.topLeft(), frameRect.bottomRight());
    Ui::settle(500);
    if (QString failed = _waitForNewCarving(before, QStringLiteral("frame")); !failed.isEmpty())
        return failed;
    auto* mainView = qobject_cast<BoardWin*>(_boardView());
    Carving* frame = selectedProfile(mainView).carving;
    if (!frame || frame->name == QLatin1String("Beaded frame"))
        return QStringLiteral("the new frame is not selected");
    if (QString failed = pressFolded(m_ui, QStringLiteral("Pattern Along Path"), QStringLiteral("Pattern Tools"));
        !failed.isEmpty())
        return failed;
    QWidget* panel = nullptr;
    if (!Ui::waitFor([&] { return (panel = trajectoryPanel(m_ui.main())) != nullptr; }, 10000))
        return QStringLiteral("\"Pattern Along Path\" opened no trajectory editor");
    auto* edit = qobject_cast<BoardWin*>(_boardView());
    if (!edit || !edit->inherits("PatternTrajectoryWin") || !edit->board())
        return QStringLiteral("the trajectory editor shows no working board");
    Ui::settle(1000);
    // The library stands beside the editor, for choosing and dragging.
    QWidget* library = nullptr;
    for (QWidget* w : m_ui.main()->findChildren<QWidget*>())
        if (w->inherits("PatternTools") && w->isVisible())
            library = w;
    if (!library)
        return QStringLiteral("the pattern library is not shown beside the trajectory editor");
    m_ui.screenshot(QStringLiteral("trajectory-editor-opened"));
    for (const char* folder : {"Basic", "Stars"})
        if (QString failed = _clickLibraryRow(QString::fromLatin1(folder), true); !failed.isEmpty())
            return failed;

    auto* add = Ui::child<QPushButton>(panel, QStringLiteral("addPatternButton"));
    auto* ok = Ui::child<QPushButton>(panel, QStringLiteral("buttonOk"));
    auto* slot2 = Ui::child<QPushButton>(panel, QStringLiteral("pat2Button"));
    auto* slot1 = Ui::child<QPushButton>(panel, QStringLiteral("pat1Button"));
    QLineEdit* counts[3] = {Ui::child<QLineEdit>(panel, QStringLiteral("countEdit1")),
                            Ui::child<QLineEdit>(panel, QStringLiteral("countEdit2")),
                            Ui::child<QLineEdit>(panel, QStringLiteral("countEdit3"))};
    auto* indent = Ui::child<QLineEdit>(panel, QStringLiteral("tangentEdit1"));
    if (!add || !ok || !slot1 || !slot2 || !counts[0] || !counts[1] || !counts[2] || !indent)
        return QStringLiteral("the trajectory editor lacks its slot buttons or entries");
    // Slot 1 and 2 by Add, each after choosing its star in the library.
    const struct {
        const char* star;
        QPushButton* slot;
        QLineEdit* count;
    } added[] = {{"Five Point Star", slot1, counts[0]}, {"Six Point Star", slot2, counts[1]}};
    for (const auto& a : added) {
        Ui::click(a.slot);
        if (QString failed = _clickLibraryRow(QString::fromLatin1(a.star), false); !failed.isEmpty())
            return failed;
        if (!add->isEnabled())
            return QStringLiteral("Add is disabled on an empty slot");
        Ui::click(add);
        if (!Ui::waitFor([&] { return a.count->isEnabled(); }, 5000))
            return QStringLiteral("Add put no %1 in its slot").arg(QString::fromLatin1(a.star));
        Ui::settle(300);
    }
    // The third dragged from the library onto the view: the first empty slot.
    {
        QTreeWidget* tree = nullptr;
        QTreeWidgetItem* row = nullptr;
        if (!Ui::waitFor([&] { return (row = _libraryRow(&tree, QStringLiteral("Compass Rose"))) != nullptr; }, 10000))
            return QStringLiteral("the library shows no Compass Rose");
        tree->scrollToItem(row);
        Ui::settle(200);
        const QPoint from = tree->viewport()->mapToGlobal(tree->visualItemRect(row).center());
        const QPoint to = edit->mapToGlobal(QPoint(edit->width() / 2, edit->height() / 2));
        if (QString failed = Ui::pointerDrag(from, to); !failed.isEmpty())
            return failed;
        if (!Ui::waitFor([&] { return counts[2]->isEnabled(); }, 10000))
            return QStringLiteral("the star dragged onto the editor landed in no slot");
    }
    Ui::click(slot1);
    Ui::fill(counts[0], QStringLiteral("6"));
    Ui::settle(1000);
    m_ui.screenshot(QStringLiteral("trajectory-three-patterns"));

    // The first star with the pointer: its centre, its knob, a corner.
    // The first star added is the working trajectory's first bundle.
    PatternTrajectory* working = PatternTrajectory::ofBoard(edit->board());
    PatternBundle* bundle = working && !working->bundles.isEmpty() ? working->bundles.first() : nullptr;
    TykMath::Rect2d box;
    if (!firstCopyBox(bundle, &box))
        return QStringLiteral("the first star has no copy on the view");
    const QPoint o = flatViewPoint(edit, 0, 0), u = flatViewPoint(edit, 100, 0);
    const double pixelsPerUnit = std::hypot(u.x() - o.x(), u.y() - o.y()) / 100.0;
    if (pixelsPerUnit <= 0)
        return QStringLiteral("the trajectory view maps no board");
    const double cx = (box.x1 + box.x2) / 2, cy = (box.y1 + box.y2) / 2;
    const QPoint centre = flatViewPoint(edit, cx, cy);
    const double indentBefore = bundle->tangentOffset;
    // Along the frame from its first point, the way its path runs, and a
    // little off it.
    double dx = 1, dy = 0;
    if (SmPath* path = working->trajectoryCarving ? working->trajectoryCarving->getSmPath() : nullptr) {
        double x0 = 0, y0 = 0;
        path->getPoint(0, x0, y0);
        for (int i = 1; i < path->sampleCount(); ++i) {
            double x = 0, y = 0;
            path->getPoint(i, x, y);
            if (std::hypot(x - x0, y - y0) >= 40) {
                dx = (x - x0) / std::hypot(x - x0, y - y0);
                dy = (y - y0) / std::hypot(x - x0, y - y0);
                break;
            }
        }
    }
    Ui::drag(edit, centre, flatViewPoint(edit, cx + dx * 60 - dy * 8, cy + dy * 60 + dx * 8));
    Ui::settle(500);
    if (bundle->tangentOffset == indentBefore)
        return QStringLiteral("dragging the centre sphere moved the star no further along the frame");
    if (indent->text() != QString::number(bundle->tangentOffset, 'g', 3))
        return QStringLiteral("the indent entry shows %1 after the move, the star has %2")
            .arg(indent->text())
            .arg(bundle->tangentOffset);
    _fact(QStringLiteral("trajectory indent"), indent->text());

    // The knob: a quarter turn round the copy's centre, counter-clockwise.
    if (!firstCopyBox(bundle, &box))
        return QStringLiteral("the moved star has no copy");
    {
        const double bx = (box.x1 + box.x2) / 2, by = (box.y1 + box.y2) / 2;
        const double a = bundle->angle * Pi / 180.0;
        const double reach = 0.6 * std::max(box.x2 - box.x1, box.y2 - box.y1) + 32 / pixelsPerUnit;
        const QPoint knob = flatViewPoint(edit, bx + std::cos(a) * reach, by - std::sin(a) * reach);
        const QPoint mid = flatViewPoint(edit, bx, by);
        const int angleBefore = bundle->angle;
        const QPointF r = knob - mid;
        QTest::mouseMove(edit, knob);
        QTest::mousePress(edit, Qt::LeftButton, Qt::NoModifier, knob);
        for (int i = 1; i <= 9; ++i) {
            const double t = -Pi / 2 * i / 9; // screen y grows downward
            const QPointF p(mid.x() + r.x() * std::cos(t) - r.y() * std::sin(t),
                            mid.y() + r.x() * std::sin(t) + r.y() * std::cos(t));
            QTest::mouseMove(edit, p.toPoint(), 15);
        }
        const QPoint last(int(std::lround(mid.x() + r.y())), int(std::lround(mid.y() - r.x())));
        QTest::mouseRelease(edit, Qt::LeftButton, Qt::NoModifier, last, 15);
        Ui::settle(500);
        const int turned = std::abs(bundle->angle - angleBefore);
        _fact(QStringLiteral("trajectory turn"), QString::number(bundle->angle - angleBefore));
        if (turned < 80 || turned > 100)
            return QStringLiteral("a quarter turn of the knob turned the star by %1 degrees").arg(bundle->angle - angleBefore);
    }
    // A corner handle, pulled outward: the star grows.
    if (!firstCopyBox(bundle, &box) || !bundle->carving)
        return QStringLiteral("the turned star has no copy");
    {
        const double d = 16 / pixelsPerUnit;
        const QPoint corner = flatViewPoint(edit, box.x2 + d, box.y2 + d);
        const QPoint mid = flatViewPoint(edit, (box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2);
        const int widthBefore = std::abs(bundle->width);
        Ui::drag(edit, corner, mid + (corner - mid) * 13 / 10);
        Ui::settle(500);
        _fact(QStringLiteral("trajectory size"), QStringLiteral("%1 to %2").arg(widthBefore).arg(std::abs(bundle->width)));
        if (std::abs(bundle->width) <= widthBefore)
            return QStringLiteral("pulling a corner out left the star %1 units wide (was %2)")
                .arg(std::abs(bundle->width))
                .arg(widthBefore);
    }
    m_ui.screenshot(QStringLiteral("trajectory-star-moved-turned-sized"));

    Ui::click(ok);
    if (!Ui::waitFor([this] { return !trajectoryPanel(m_ui.main()); }, 20000))
        return QStringLiteral("the trajectory editor stayed open after OK");
    if (!frame->trajectory || frame->trajectory->bundles.size() != 3)
        return QStringLiteral("OK left the frame without its three patterns");
    // The board's render carves the copies where the trajectory lays them.
    Board* board = mainView->board();
    const PatternTrajectory* t = frame->trajectory;
    if (!t->pattern.body || !Ui::waitFor([&] { return renderQuiet(board) && carvedUnder(board, t) > 0; }, 60000))
        return QStringLiteral("the board's render shows no carved copies along the new frame");
    Ui::settle(1000);
    const int carved = carvedUnderOnceQuiet(board, t, 60000);
    if (carved <= 0)
        return QStringLiteral("the carved copies along the new frame went or the board's render did not end");
    _fact(QStringLiteral("trajectory carved"), QString::number(carved));
    m_ui.screenshot(QStringLiteral("trajectory-carved"));

    // A double click on a carved copy opens the editor on the frame again:
    // at a carved cell with carved cells all round, inside a copy.
    QPoint onFrame(-1, -1);
    if (!Ui::waitFor([board] { return renderQuiet(board); }, 60000))
        return QStringLiteral("the board's render did not end before the double click");
    {
        const auto carvedAt = [board](int x, int y) { return carvedFront(board, x, y); };
        int best = -1;
        for (int y = t->patternY; y < t->patternY + t->pattern.height(); y += 4)
            for (int x = t->patternX; x < t->patternX + t->pattern.width(); x += 4) {
                if (!carvedAt(x, y))
                    continue;
                int around = 0;
                for (int k = -2; k <= 2; ++k)
                    around += (carvedAt(x + 4 * k, y) ? 1 : 0) + (carvedAt(x, y + 4 * k) ? 1 : 0);
                if (around > best) {
                    best = around;
                    onFrame = flatViewPoint(mainView, x, y);
                }
            }
    }
    if (!mainView->rect().contains(onFrame))
        return QStringLiteral("no carved copy in view to double click");
    Ui::click(mainView, onFrame);
    Ui::settle(300);
    Ui::doubleClick(mainView, onFrame);
    if (!Ui::waitFor([&] { return (panel = trajectoryPanel(m_ui.main())) != nullptr; }, 10000))
        return QStringLiteral("a double click on the frame did not open the trajectory editor");
    Ui::settle(1000);
    if (!Ui::child<QLineEdit>(panel, QStringLiteral("countEdit3")) ||
        !Ui::child<QLineEdit>(panel, QStringLiteral("countEdit3"))->isEnabled())
        return QStringLiteral("the reopened editor does not show the three patterns");
    m_ui.screenshot(QStringLiteral("trajectory-editor-reopened"));
    if (!m_ui.press(QStringLiteral("Cancel"), panel))
        return QStringLiteral("the reopened trajectory editor has no Cancel");
    if (!Ui::waitFor([this] { return !trajectoryPanel(m_ui.main()); }, 20000))
        return QStringLiteral("Cancel left the trajectory editor open");
    Ui::settle(500);

    bool asked = false;
    if (tabs)
        if (QString failed = _closeWithoutSaving(tabs, pages - 1, &asked); !failed.isEmpty())
            return failed;
    return {};
}

// A picker left with Cancel goes back to the gallery, which stays open: it
// is cancelled too, once the picker's own loop has ended.
void Journey::_cancelGalleryAfterPicker()
{
    QTimer::singleShot(500, m_ui.main(), [this] {
        if (QWidget* gallery = Ui::window(QStringLiteral("TemplateGalleryDialog")))
            m_ui.press(QStringLiteral("Cancel"), gallery);
    });
}

// When the gallery comes up: its Templates tile chosen and created, which
// opens the template picker; without one, the problem says so.
std::shared_ptr<bool> Journey::_whenTemplatesTile(QString* problem)
{
    return m_ui.whenShown(QStringLiteral("TemplateGalleryDialog"), [problem, this](QWidget* dialog) {
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("GalleryTiles"));
        QListWidgetItem* found = rowOf(list, QStringLiteral("Templates"), false);
        if (!found)
            return _cancelWith(dialog, problem, QStringLiteral("the gallery has no Templates tile"));
        list->setCurrentItem(found);
        m_ui.press(QStringLiteral("Create"), dialog);
    });
}

// File > New from Gallery…, the Templates tile: the picker shows the shipped
// templates as cards; the Welcome sign typed 18 in long opens at 18 x 12 in.
QString Journey::templateFromGallery()
{
    QTabWidget* tabs = _documentTabs();
    const int pages = tabs ? tabs->count() : -1;
    QString problem;
    QStringList cards;
    auto gallery = _whenTemplatesTile(&problem);
    auto picker = m_ui.whenShown(QStringLiteral("TemplatePickerDialog"), [&, this](QWidget* dialog) {
        QListWidget* list = nullptr;
        for (QListWidget* l : dialog->findChildren<QListWidget*>())
            if (l->isVisible() && l->objectName() != QLatin1String("StoreList"))
                list = l;
        QListWidgetItem* welcome = nullptr;
        for (int i = 0; list && i < list->count(); ++i) {
            cards << list->item(i)->text();
            if (list->item(i)->text() == QLatin1String("Welcome"))
                welcome = list->item(i);
        }
        auto* width = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("TemplateWidth"));
        if (!welcome || !width)
            return _cancelWith(dialog, &problem, QStringLiteral("the picker shows no Welcome card"));
        list->setCurrentItem(welcome);
        width->setFocus();
        width->selectAll();
        QTest::keyClicks(width, QStringLiteral("18"));
        QTest::keyClick(width, Qt::Key_Tab);
        m_ui.screenshot(QStringLiteral("template-picker"));
        m_ui.press(QStringLiteral("Create"), dialog);
    });
    if (QString failed = _fileMenu(QStringLiteral("New from Gallery…")); !failed.isEmpty())
        return failed;
    if (!Ui::waitFor([&] { return !problem.isEmpty() || (*picker && tabs && tabs->count() == pages + 1); }, 60000))
        return *gallery ? (*picker ? QStringLiteral("no page for the template") : QStringLiteral("no picker"))
                        : QStringLiteral("no gallery");
    if (!problem.isEmpty())
        return problem;
    _fact(QStringLiteral("picker cards"), cards.join(QLatin1Char('|')));
    auto* view = qobject_cast<BoardWin*>(_boardView());
    Board* board = view ? view->board() : nullptr;
    if (!board || board->unitsPerInch() <= 0)
        return QStringLiteral("no board for the template");
    const double length = board->faceWidthUnits(0) / double(board->unitsPerInch());
    const double width = board->faceHeightUnits(0) / double(board->unitsPerInch());
    _fact(QStringLiteral("template size"), QStringLiteral("%1 x %2 in").arg(length).arg(width));
    if (std::abs(length - 18) > 0.05 || std::abs(width - 12) > 0.05)
        return QStringLiteral("the template opened at %1 x %2 in, not 18 x 12").arg(length).arg(width);
    Ui::settle(1000);
    // The resized sign is a new project the user does not keep: its tab is
    // closed without saving.
    bool asked = false;
    if (QString failed = _closeWithoutSaving(tabs, pages, &asked); !failed.isEmpty())
        return failed;
    _fact(QStringLiteral("template closed"), asked ? QStringLiteral("after the save question") : QStringLiteral("unasked"));
    return {};
}

// The picker's card menu, "Publish to Mallowyard…" on the Welcome card: the
// publish dialog with the template's name and picture loads the store's tags;
// at its $4.50 the stand-in's seller has no Stripe account, so "Share for
// Free" sends it again for free, and the store holds it as a draft.
QString Journey::publishTemplate()
{
    QString problem, title, tags;
    QStringList boxes;
    bool picture = false;
    const auto answer = [&, this](const char* name, const char* button) {
        return m_ui.whenShown(QLatin1String(name), [&, this, name, button](QWidget* box) {
            boxes << QLatin1String(name);
            m_ui.screenshot(QStringLiteral("publish-") + QString::fromLatin1(name).section(QLatin1Char(' '), 0, 0));
            if (!m_ui.press(QLatin1String(button), box))
                problem = QStringLiteral("\"%1\" has no \"%2\"").arg(QLatin1String(name), QLatin1String(button));
        });
    };
    auto stripe = answer("Connect Stripe to sell", "Share for Free");
    auto uploaded = answer("Uploaded", "OK");
    auto publish = m_ui.whenShown(QStringLiteral("PublishPatternDialog"), [&, this](QWidget* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("PublishTitle"));
        auto* summary = dialog->findChild<QLabel*>(QStringLiteral("PublishTagSummary"));
        auto* rights = dialog->findChild<QCheckBox*>(QStringLiteral("PublishRights"));
        auto* shown = dialog->findChild<QLabel*>(QStringLiteral("PublishPicture"));
        if (!name || !summary || !rights)
            return _cancelWith(dialog, &problem, QStringLiteral("the publish dialog has no listing"));
        title = name->text();
        picture = shown && !shown->pixmap().isNull();
        Ui::waitFor([summary] { return summary->text() != QLatin1String("Loading tags…"); }, 20000);
        auto* chooser = dialog->findChild<QComboBox*>(QStringLiteral("PublishTags"));
        tags = chooser && chooser->isVisible() ? QString::number(chooser->count() - 1) + QStringLiteral(" tags")
                                               : summary->text();
        Ui::click(rights);
        m_ui.screenshot(QStringLiteral("publish-template"));
        if (!m_ui.press(QStringLiteral("Publish"), dialog))
            problem = QStringLiteral("the publish dialog's Publish is not enabled");
    });
    auto menu = m_ui.whenShown(QStringLiteral("TemplateMenu"), [&problem](QWidget* w) {
        auto* popup = static_cast<QMenu*>(w);
        for (QAction* a : popup->actions())
            if (a->text() == QStringLiteral("Publish to Mallowyard…") && a->isEnabled()) {
                Ui::click(popup, popup->actionGeometry(a).center());
                return;
            }
        problem = QStringLiteral("the card's menu offers no \"Publish to Mallowyard…\"");
        popup->close();
    });
    auto gallery = _whenTemplatesTile(&problem);
    auto picker = m_ui.whenShown(QStringLiteral("TemplatePickerDialog"), [&, this](QWidget* dialog) {
        QListWidget* list = nullptr;
        for (QListWidget* l : dialog->findChildren<QListWidget*>())
            if (l->isVisible() && l->objectName() != QLatin1String("StoreList"))
                list = l;
        QListWidgetItem* welcome = nullptr;
        for (int i = 0; list && i < list->count(); ++i)
            if (list->item(i)->text() == QLatin1String("Welcome"))
                welcome = list->item(i);
        if (!welcome)
            return _cancelWith(dialog, &problem, QStringLiteral("the picker shows no Welcome card"));
        list->scrollToItem(welcome);
        const QRect r = list->visualItemRect(welcome);
        Ui::click(list->viewport(), r.center());
        // The card's menu as a right click asks for it.
        QContextMenuEvent ask(QContextMenuEvent::Mouse, r.center(), list->viewport()->mapToGlobal(r.center()));
        QApplication::sendEvent(list->viewport(), &ask);
        Ui::settle(300);
        m_ui.press(QStringLiteral("Cancel"), dialog);
        _cancelGalleryAfterPicker();
    });
    if (QString failed = _fileMenu(QStringLiteral("New from Gallery…")); !failed.isEmpty())
        return failed;
    if (!Ui::waitFor([&] { return !problem.isEmpty() || (*picker && !Ui::window(QStringLiteral("TemplateGalleryDialog"))); },
                     90000))
        return *gallery ? (*picker ? QStringLiteral("the picker did not close") : QStringLiteral("no picker"))
                        : QStringLiteral("no gallery");
    if (!problem.isEmpty())
        return problem;
    if (!*menu)
        return QStringLiteral("no menu on the Welcome card");
    if (!*publish)
        return QStringLiteral("\"Publish to Mallowyard…\" opened no publish dialog");
    if (title != QLatin1String("Welcome") || !picture)
        return QStringLiteral("the publish dialog showed \"%1\"%2").arg(title, picture ? QString() : QStringLiteral(" without its picture"));
    if (!*stripe || !*uploaded)
        return QStringLiteral("the store's answers were %1").arg(boxes.join(QStringLiteral(", ")));
    _fact(QStringLiteral("publish"), QStringLiteral("%1; %2").arg(tags, boxes.join(QStringLiteral(" then "))));
    return {};
}

// The fence makers' default run: a fence board of nine boards in front.
QString Journey::_nineBoardFence()
{
    auto* view = qobject_cast<BoardWin*>(_boardView());
    Board* board = view ? view->board() : nullptr;
    if (!board || !board->isFence || board->tileLengths.size() != 9)
        return QStringLiteral("the new board is not the fence of nine boards");
    Ui::settle(1000);
    return {};
}

// File > New from Gallery…: the row of tiles (the blank board, the
// templates, the shipped fence maker); the Fence tile opens the fence form,
// whose Create opens the fence board in a new tab.
QString Journey::newFromGallery()
{
    QTabWidget* tabs = _documentTabs();
    const int pages = tabs ? tabs->count() : -1;
    QStringList tiles;
    QString problem;
    auto gallery = m_ui.whenShown(QStringLiteral("TemplateGalleryDialog"), [&, this](QWidget* dialog) {
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("GalleryTiles"));
        for (int i = 0; list && i < list->count(); ++i)
            tiles << list->item(i)->text();
        m_ui.screenshot(QStringLiteral("gallery"));
        QListWidgetItem* fence = rowOf(list, QStringLiteral("Fence"), false);
        if (!fence)
            return _cancelWith(dialog, &problem, QStringLiteral("the gallery has no Fence tile"));
        list->setCurrentItem(fence);
        m_ui.press(QStringLiteral("Create"), dialog);
    });
    auto form = m_ui.whenShown(QStringLiteral("FenceDialog"), [this](QWidget* dialog) {
        m_ui.screenshot(QStringLiteral("fence-form"));
        m_ui.press(QStringLiteral("Create"), dialog);
    });
    if (QString failed = _fileMenu(QStringLiteral("New from Gallery…")); !failed.isEmpty())
        return failed;
    if (!Ui::waitFor([&] { return *gallery && (!problem.isEmpty() || (*form && tabs->count() == pages + 1)); },
                     60000))
        return *gallery ? QStringLiteral("no fence board from the gallery") : QStringLiteral("no gallery");
    if (!problem.isEmpty())
        return problem;
    _fact(QStringLiteral("gallery"), tiles.join(QLatin1Char('|')));
    return _nineBoardFence();
}

// File > New Project: the Fence starter in the rail shows the fence form
// as a page; Create opens the fence board of nine boards in a new tab.
QString Journey::fenceFromNewProject()
{
    QTabWidget* tabs = _documentTabs();
    const int pages = tabs ? tabs->count() : -1;
    QStringList rows;
    QString problem;
    auto shown = m_ui.whenShown(QStringLiteral("NewProject"), [&, this](QWidget* dialog) {
        auto* rail = dialog->findChild<QListWidget*>(QStringLiteral("Rail"));
        for (int i = 0; rail && i < rail->count(); ++i)
            if (!rail->item(i)->isHidden())
                rows << rail->item(i)->text();
        QListWidgetItem* fence = rowOf(rail, QStringLiteral("Fence"), true);
        if (!fence)
            return _cancelWith(dialog, &problem, QStringLiteral("the New Project rail has no Fence row"));
        rail->setCurrentItem(fence);
        Ui::settle(300);
        m_ui.screenshot(QStringLiteral("new-project-fence"));
        if (!m_ui.press(QStringLiteral("Create"), dialog))
            problem = QStringLiteral("the New Project window's Create is not enabled on the Fence page");
    });
    if (QString failed = _fileMenu(QStringLiteral("New Project")); !failed.isEmpty())
        return failed;
    if (!Ui::waitFor([&] { return *shown && (!problem.isEmpty() || tabs->count() == pages + 1); }, 60000))
        return *shown ? QStringLiteral("no fence board from the New Project window")
                      : QStringLiteral("no New Project window");
    if (!problem.isEmpty())
        return problem;
    _fact(QStringLiteral("new-project rail"), rows.join(QLatin1Char('|')));
    return _nineBoardFence();
}

// File > Sign Maker…: the five pages with a sign's text typed on the first;
// the last page sums up the answers and Finish closes it with nothing built.
QString Journey::signMaker()
{
    QTabWidget* tabs = _documentTabs();
    const int pages = tabs ? tabs->count() : -1;
    QString summary, problem;
    auto wizard = m_ui.whenShown(QStringLiteral("SignMakerWizard"), [&, this](QWidget* w) {
        auto* wiz = qobject_cast<QWizard*>(w);
        auto* text = w->findChild<QLineEdit*>(QStringLiteral("SignMainText"));
        if (!wiz || !text) {
            problem = QStringLiteral("the sign maker has no text page");
            return;
        }
        text->setText(QStringLiteral("The Copper Kettle"));
        for (int page = 0; page < 4; ++page) {
            if (!wiz->button(QWizard::NextButton)->isEnabled()) {
                problem = QStringLiteral("Next is disabled on page %1").arg(page);
                wiz->reject();
                return;
            }
            wiz->button(QWizard::NextButton)->click();
            Ui::settle(100);
        }
        if (auto* label = w->findChild<QLabel*>(QStringLiteral("SignSummary")))
            summary = label->text();
        m_ui.screenshot(QStringLiteral("sign-maker-summary"));
        wiz->button(QWizard::FinishButton)->click();
    });
    if (QString failed = _fileMenu(QStringLiteral("Sign Maker…")); !failed.isEmpty())
        return failed;
    if (!Ui::waitFor([&] { return *wizard; }, 20000))
        return QStringLiteral("no sign maker");
    if (!problem.isEmpty())
        return problem;
    if (!summary.contains(QStringLiteral("The Copper Kettle")) || !summary.contains(QStringLiteral("rustic")))
        return QStringLiteral("the summary does not hold the answers: ") + summary;
    Ui::settle(300);
    if (tabs && tabs->count() != pages)
        return QStringLiteral("Finish built a project");
    _fact(QStringLiteral("sign summary"), QString(summary).remove(QRegularExpression(QStringLiteral("<[^>]*>"))));
    return {};
}

// Importing > Import G-Code on the program the compile wrote: the options
// dialog shows the size, the summary and the bits, and OK opens the program
// as a new board tab holding its paths in one group.
QString Journey::importGCode()
{
    const QDir folder(m_folder);
    const QStringList written = folder.entryList({QStringLiteral("sign*.nc")}, QDir::Files);
    if (written.isEmpty())
        return QStringLiteral("no G-code file of the compile to import");
    const QString path = folder.filePath(written.first());
    auto file = m_ui.whenShown(QStringLiteral("QFileDialog"), [this, path](QWidget* dialog) {
        m_ui.screenshot(QStringLiteral("import-gcode-file"));
        _fillFileDialog(dialog, path);
    });
    QString size, report, problem;
    auto options = m_ui.whenShown(QStringLiteral("GCodeImportDialog"), [&, this](QWidget* dialog) {
        if (auto* line = dialog->findChild<QLabel*>(QStringLiteral("SizeLine")))
            size = line->text();
        if (auto* text = dialog->findChild<QPlainTextEdit*>(QStringLiteral("Report")))
            report = text->toPlainText();
        m_ui.screenshot(QStringLiteral("import-gcode-options"));
        if (!m_ui.press(QStringLiteral("OK"), dialog)) {
            problem = QStringLiteral("the import dialog's OK is disabled: ") + report.simplified();
            m_ui.press(QStringLiteral("Cancel"), dialog);
        }
    });
    QString message;
    auto box = _whenMessage(QStringLiteral("import-gcode-message"), &message);
    QTabWidget* tabs = _documentTabs();
    const int pages = tabs ? tabs->count() : -1;
    if (QString failed = _pressOnImporting({QStringLiteral("Import G-Code")}); !failed.isEmpty())
        return failed;
    Ui::waitFor([&] { return (tabs && tabs->count() == pages + 1) || !message.isEmpty() || !problem.isEmpty(); },
                120000);
    if (!problem.isEmpty())
        return problem;
    if (!message.isEmpty())
        return QStringLiteral("the import said: ") + message.simplified();
    if (!*file)
        return QStringLiteral("no file dialog to import from");
    if (!*options)
        return QStringLiteral("no import dialog");
    if (!tabs || tabs->count() != pages + 1)
        return QStringLiteral("no new board tab for the imported program");
    if (!size.startsWith(QStringLiteral("New board: ")) || !report.contains(QStringLiteral("Imported as ")))
        return QStringLiteral("the import dialog showed no size or summary (%1 | %2)").arg(size, report.simplified());
    auto* view = qobject_cast<BoardWin*>(_boardView());
    Board* board = view ? view->board() : nullptr;
    if (!board || board->rootList(0).isEmpty())
        return QStringLiteral("the imported board holds nothing");
    Ui::settle(1500);
    _fact(QStringLiteral("gcode-import-size"), size);
    _fact(QStringLiteral("gcode-import"), report.section(QLatin1Char('\n'), 0, 5).simplified());
    return {};
}

std::shared_ptr<bool> Journey::_whenImageWizard(const QString& width, QString* shown, QString* problem)
{
    return m_ui.whenShown(QStringLiteral("AImportDialog"),
                          [this, width, shown, problem](QWidget* w) { _walkImageWizard(w, width, shown, problem); });
}

void Journey::_walkImageWizard(QWidget* w, const QString& width, QString* shown, QString* problem)
{
    auto* wizard = qobject_cast<QWizard*>(w);
    if (!wizard) {
        // A message box of the same title (an AI request's failure) says why.
        QString text;
        for (QLabel* l : w->findChildren<QLabel*>())
            text += l->text().simplified() + QLatin1Char(' ');
        *problem = QStringLiteral("the image wizard is no wizard: ") + text.trimmed();
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
        return;
    }
    Ui::settle(500);
    // A picture starts on its picture page; a relief handed in (an AI
    // result) on the relief page.
    if (wizard->currentId() == 0) {
        m_ui.screenshot(QStringLiteral("image-wizard-picture"));
        Ui::click(wizard->button(QWizard::NextButton));
        Ui::settle(500);
    }
    auto* length = Ui::child<QLineEdit>(wizard, QStringLiteral("widthEdit"));
    auto* other = Ui::child<QLineEdit>(wizard, QStringLiteral("heightEdit"));
    // An empty width: the size is not the user's to choose (a plaque's
    // picture area), or the request's own is kept.
    if (wizard->currentId() != 1 || (!width.isEmpty() && (!length || !other))) {
        *problem = QStringLiteral("the image wizard did not show its relief page");
        wizard->reject();
        return;
    }
    if (!width.isEmpty())
        Ui::enter(length, width);
    Ui::settle(500);
    if (length && other)
        *shown = length->text() + QStringLiteral(" x ") + other->text();
    m_ui.screenshot(QStringLiteral("image-wizard-relief"));
    Ui::click(wizard->button(QWizard::FinishButton));
}

QString Journey::pictureDroppedOnTheBoard()
{
    // The board the last import left current may still be drawing its first
    // picture (the view stays dark until the render is in).
    Ui::waitFor([this] {
        m_board = _boardOnScreen();
        return m_board.width() >= 120 && m_board.height() >= 120;
    }, 120000);
    if (m_board.width() < 120 || m_board.height() < 120)
        return QStringLiteral("no board in view to drop on");
    const int before = int(_carvingList().size());
    // The browser's picture stands beside the window.
    PictureSource source(journeyPicture());
    source.move(m_ui.main()->geometry().right() - 340, 40);
    source.show();
    source.raise();
    Ui::waitFor([&] { return source.isVisible(); }, 5000);
    Ui::settle(500);
    QString shown, problem;
    auto ran = _whenImageWizard(QStringLiteral("2"), &shown, &problem);
    const QPoint from = source.mapToGlobal(QPoint(60, 60));
    const QPoint to = _boardView()->mapToGlobal(_area(1, 1).center());
    if (QString failed = Ui::pointerDrag(from, to); !failed.isEmpty())
        return failed;
    Ui::waitFor([&] { return *ran; }, 30000);
    source.hide();
    if (!problem.isEmpty())
        return problem;
    if (!*ran)
        return QStringLiteral("the drop of a picture opened no image wizard");
    // 2 in across a 320 x 240 picture: 1.5 in the other way.
    if (shown != QStringLiteral("2 x 1.5"))
        return QStringLiteral("the wizard showed %1 for a width of 2 in").arg(shown);
    _fact(QStringLiteral("dropped-picture-size"), shown);
    Ui::settle(1000);
    if (QString failed = _waitForNewCarving(before, QStringLiteral("picture drop")); !failed.isEmpty())
        return failed;
    // The board's work on the new relief ends, as the status bar shows.
    const auto busy = [this] {
        for (auto* bar : m_ui.main()->findChildren<MyProgressBar*>())
            if (bar->isVisible() && !bar->ownText().isEmpty())
                return true;
        return false;
    };
    if (!Ui::waitFor([&] { return !busy(); }, 120000))
        return QStringLiteral("the board's work on the dropped picture did not end");
    return {};
}

QString Journey::droppedPictureNamed()
{
    // The browser's picture came with no file: its relief is named for what
    // it is, not left without a name.
    const QStringList names = _carvingList();
    if (!names.contains(QStringLiteral("Picture")))
        return QStringLiteral("no carving of the dropped picture is named \"Picture\" (list: %1)")
            .arg(names.join(QStringLiteral(", ")));
    return {};
}

QString Journey::imageImportedIntoTheLibrary()
{
    const QString path = m_folder + QStringLiteral("/Ring Picture.png");
    if (!journeyPicture().save(path, "PNG"))
        return QStringLiteral("the picture to import could not be written");
    if (QString failed = _openDockTab(QStringLiteral("Libraries")); !failed.isEmpty())
        return failed;
    Ui::settle(500);
    QTreeWidget* tree = nullptr;
    QTreeWidgetItem* row = nullptr;
    if (!Ui::waitFor([&] { return (row = _libraryRow(&tree, QStringLiteral("My Patterns"))) != nullptr; }, 20000))
        return QStringLiteral("the library shows no \"My Patterns\"");
    QString filters, problem, shown;
    auto file = m_ui.whenShown(QStringLiteral("QFileDialog"), [this, path, &filters](QWidget* dialog) {
        if (auto* fileDialog = qobject_cast<QFileDialog*>(dialog))
            filters = fileDialog->nameFilters().join(QStringLiteral(";;"));
        m_ui.screenshot(QStringLiteral("library-import-file"));
        _fillFileDialog(dialog, path);
    });
    auto wizard = _whenImageWizard(QStringLiteral("1"), &shown, &problem);
    auto menu = m_ui.whenShown(QStringLiteral("QMenu"), [&problem](QWidget* w) {
        auto* popup = static_cast<QMenu*>(w);
        for (QAction* a : popup->actions())
            if (a->text().remove(QLatin1Char('&')) == QLatin1String("Import") && a->isEnabled()) {
                Ui::click(popup, popup->actionGeometry(a).center());
                return;
            }
        problem = QStringLiteral("the category's menu has no \"Import\"");
        popup->close();
    });
    tree->scrollToItem(row);
    Ui::settle(200);
    const QRect r = tree->visualItemRect(row);
    Ui::click(tree->viewport(), r.center());
    // The context menu as a right click on the row asks for it.
    QContextMenuEvent ask(QContextMenuEvent::Mouse, r.center(), tree->viewport()->mapToGlobal(r.center()));
    QApplication::sendEvent(tree->viewport(), &ask);
    Ui::waitFor([&] { return *wizard || !problem.isEmpty(); }, 60000);
    if (!problem.isEmpty())
        return problem;
    Ui::settle(1000);
    if (!*menu)
        return QStringLiteral("no context menu on \"My Patterns\"");
    if (!*file)
        return QStringLiteral("\"Import\" asked for no file");
    if (!filters.contains(QStringLiteral("Images (")))
        return QStringLiteral("the import offers no images (%1)").arg(filters);
    if (!*wizard)
        return QStringLiteral("the picture opened no image wizard");
    // Listed in the category, named after the file.
    if (!_libraryRow(&tree, QStringLiteral("Ring Picture")))
        if (QString failed = _clickLibraryRow(QStringLiteral("My Patterns"), true); !failed.isEmpty())
            return failed;
    if (!Ui::waitFor([&] { return _libraryRow(&tree, QStringLiteral("Ring Picture")) != nullptr; }, 20000))
        return QStringLiteral("the library does not list the imported picture");
    _fact(QStringLiteral("library-image-size"), shown);
    m_ui.screenshot(QStringLiteral("library-image-listed"));
    return {};
}

namespace {

// The units the input toolbar shows beside its lengths, as it shows them.
QStringList toolbarUnits(QWidget* main)
{
    QStringList units;
    auto* bar = main->findChild<QToolBar*>(QStringLiteral("inputToolbar"));
    for (QLabel* label : bar ? bar->findChildren<QLabel*>() : QList<QLabel*>())
        if (label->isVisible() &&
            (label->text() == QLatin1String("in") || label->text() == QLatin1String("cm")))
            units << label->text();
    return units;
}

} // namespace

// File > New Project twice: a 30 x 20 x 2 cm board, then a 12 x 8 x 0.75 in
// one. The toolbar's units follow the board in front, also when its tab is
// clicked; both boards are closed again without saving.
QString Journey::cmBoardThenInchBoard()
{
    QTabWidget* tabs = _documentTabs();
    if (!tabs)
        return QStringLiteral("no board tabs");
    const int pages = tabs->count();
    const int before = tabs->currentIndex();
    const auto create = [&, this](const QString& unit, const QStringList& size) -> QString {
        QString problem;
        auto filled = m_ui.whenShown(QStringLiteral("NewProject"), [&, this](QWidget* dialog) {
            // The window opens on the starter used last: Blank Board is clicked.
            auto* rail = dialog->findChild<QListWidget*>(QStringLiteral("Rail"));
            const QList<QListWidgetItem*> blank =
                rail ? rail->findItems(QStringLiteral("Blank Board"), Qt::MatchExactly) : QList<QListWidgetItem*>();
            auto* scale = dialog->findChild<QComboBox*>(QStringLiteral("scaleBox"));
            if (blank.isEmpty() || !scale)
                return _cancelWith(
                    dialog, &problem,
                    QStringLiteral("the New Project window has no Blank Board or no measurement system"));
            rail->scrollToItem(blank.first());
            Ui::click(rail->viewport(), rail->visualItemRect(blank.first()).center());
            Ui::settle(300);
            problem = _chooseInCombo(scale, unit);
            const char* const names[] = {"widthBox", "heightBox", "depthBox"};
            for (int i = 0; i < 3 && problem.isEmpty(); ++i) {
                // The blank board's field (the other starters have their own).
                QLineEdit* edit = nullptr;
                for (QLineEdit* each : dialog->findChildren<QLineEdit*>(QLatin1String(names[i])))
                    if (each->isVisible())
                        edit = each;
                if (!edit)
                    problem = QStringLiteral("the New Board form has no field %1").arg(QLatin1String(names[i]));
                else
                    Ui::fill(edit, size[i]);
            }
            if (!problem.isEmpty() || !m_ui.press(QStringLiteral("Create"), dialog)) {
                if (problem.isEmpty())
                    problem = QStringLiteral("the New Project window has no Create button");
                m_ui.press(QStringLiteral("Cancel"), dialog);
            }
        });
        const int had = tabs->count();
        if (QString failed = _fileMenu(QStringLiteral("New Project")); !failed.isEmpty())
            return failed;
        if (!Ui::waitFor([&] { return !problem.isEmpty() || (*filled && tabs->count() == had + 1); }, 30000))
            return *filled ? QStringLiteral("no %1 board from the New Project window").arg(unit)
                           : QStringLiteral("no New Project window");
        Ui::settle(500);
        return problem;
    };
    const auto expectUnits = [this](const QString& unit, const char* when) -> QString {
        const QStringList shown = toolbarUnits(m_ui.main());
        if (shown.isEmpty() || shown != QStringList(shown.size(), unit))
            return QStringLiteral("%1 the toolbar says \"%2\"")
                .arg(QLatin1String(when), shown.join(QLatin1Char(' ')));
        // The Board Setup page's unit buttons, as the page shows them.
        if (QString failed = _openRibbonPage(QStringLiteral("Board Setup")); !failed.isEmpty())
            return failed;
        Ui::settle(200);
        QAbstractButton* inches = m_ui.button(QStringLiteral("In."), m_ui.main());
        QAbstractButton* cm = m_ui.button(QStringLiteral("cm."), m_ui.main());
        if (!inches || !cm)
            return QStringLiteral("%1 the Board Setup page shows no \"In.\" and \"cm.\"").arg(QLatin1String(when));
        const QString checked = inches->isChecked() ? QStringLiteral("in") : cm->isChecked() ? QStringLiteral("cm") : QString();
        if (checked != unit)
            return QStringLiteral("%1 the Board Setup page says \"%2\"").arg(QLatin1String(when), checked);
        return {};
    };
    QString problem =
        create(QStringLiteral("cm"), {QStringLiteral("30"), QStringLiteral("20"), QStringLiteral("2")});
    if (problem.isEmpty())
        problem = expectUnits(QStringLiteral("cm"), "on the cm board");
    if (problem.isEmpty())
        problem =
            create(QStringLiteral("in"), {QStringLiteral("12"), QStringLiteral("8"), QStringLiteral("0.75")});
    if (problem.isEmpty())
        problem = expectUnits(QStringLiteral("in"), "on the inch board made after a cm board");
    if (problem.isEmpty()) {
        m_ui.screenshot(QStringLiteral("inch-board-after-cm"));
        // The next New Project window starts in the units of the board in front.
        QString offered;
        auto peeked = m_ui.whenShown(QStringLiteral("NewProject"), [&, this](QWidget* dialog) {
            if (auto* scale = dialog->findChild<QComboBox*>(QStringLiteral("scaleBox")))
                offered = scale->currentText();
            m_ui.press(QStringLiteral("Cancel"), dialog);
        });
        if (QString failed = _fileMenu(QStringLiteral("New Project")); !failed.isEmpty())
            return failed;
        if (!Ui::waitFor([&] { return *peeked; }, 30000))
            problem = QStringLiteral("no New Project window after the inch board");
        else if (offered != QLatin1String("in"))
            problem = QStringLiteral("with the inch board in front the New Project window starts in \"%1\"").arg(offered);
        Ui::settle(500);
    }
    if (problem.isEmpty()) {
        QTabBar* bar = tabs->tabBar();
        Ui::click(bar, bar->tabRect(pages).center());
        Ui::waitFor([&] { return tabs->currentIndex() == pages; }, 5000);
        Ui::settle(300);
        problem = expectUnits(QStringLiteral("cm"), "back on the cm board's tab");
        Ui::click(bar, bar->tabRect(pages + 1).center());
        Ui::waitFor([&] { return tabs->currentIndex() == pages + 1; }, 5000);
        Ui::settle(300);
        if (problem.isEmpty())
            problem = expectUnits(QStringLiteral("in"), "back on the inch board's tab");
    }
    // Both new boards closed without saving, the cm board first: the board
    // in front last is an inch one, as the design's board is, so that the
    // units new boards start in are as they were.
    while (tabs->count() > pages) {
        QTabBar* bar = tabs->tabBar();
        Ui::click(bar, bar->tabRect(pages).center());
        Ui::waitFor([&] { return tabs->currentIndex() == pages; }, 5000);
        bool asked = false;
        if (QString failed = _closeWithoutSaving(tabs, tabs->count() - 1, &asked); !failed.isEmpty())
            return problem.isEmpty() ? failed : problem;
    }
    if (before >= 0 && tabs->currentIndex() != before) {
        Ui::click(tabs->tabBar(), tabs->tabBar()->tabRect(before).center());
        Ui::waitFor([&] { return tabs->currentIndex() == before; }, 5000);
    }
    Ui::settle(500);
    return problem;
}

// The start's update check on this system: the stand-in lists its newer
// installer for Windows only, so nothing is offered here (no message, no
// "Install Update" in the status button's menu), on the first start as on
// the second.
QString Journey::noUpdateOffered()
{
    auto* button = m_ui.main()->findChild<StatusButton*>();
    if (!button)
        return QStringLiteral("no status button");
    QString problem;
    auto shown = m_ui.whenShown(QStringLiteral("QMenu"), [&](QWidget* w) {
        auto* menu = static_cast<QMenu*>(w);
        for (QAction* a : menu->actions())
            if (a->text() == QLatin1String("Install Update"))
                problem = QStringLiteral("the status menu offers \"Install Update\"");
        menu->close();
    });
    Ui::click(button);
    if (!Ui::waitFor([&] { return *shown; }, 10000))
        return QStringLiteral("the status menu did not open");
    if (problem.isEmpty() && m_offeredUpdate)
        problem = QStringLiteral("the start offered an update");
    return problem;
}

// Importing > DXF Layout: the start screen's sample opens in the workspace
// window with its shapes drawn and listed; Cancel leaves the project as it
// was.
QString Journey::dxfLayoutSample()
{
    QTabWidget* tabs = _documentTabs();
    const int pages = tabs ? tabs->count() : -1;
    QString problem;
    int shapes = -1;
    bool closed = false;
    auto start = m_ui.whenShown(QStringLiteral("DxfStart"), [this, &problem](QWidget* screen) {
        m_ui.screenshot(QStringLiteral("dxf-start"));
        clickOrClose(screen, QStringLiteral("sample"), &problem,
                     QStringLiteral("the DXF start screen has no \"Open Sample\""));
    });
    auto workspace = m_ui.whenShown(QStringLiteral("DXFWinDialog"), [this, &shapes, &closed](QWidget* w) {
        Ui::settle(1500);
        if (auto* list = Ui::child<QTreeWidget>(w, QStringLiteral("dxfImportList"))) {
            shapes = 0;
            for (QTreeWidgetItemIterator it(list); *it; ++it)
                ++shapes;
        }
        m_ui.screenshot(QStringLiteral("dxf-workspace"));
        if (!m_ui.press(QStringLiteral("Cancel"), w))
            static_cast<QDialog*>(w)->reject();
        closed = true;
    });
    if (QString failed = _importAndSettle({QStringLiteral("DXF Layout")}, problem, [&] { return closed; }, 60000, 1000);
        !failed.isEmpty())
        return failed;
    if (!*start)
        return QStringLiteral("no DXF start screen");
    if (!*workspace)
        return QStringLiteral("the sample opened no DXF workspace");
    // The sample's shapes under the list's own rows (unassigned, deleted).
    if (shapes <= 2)
        return QStringLiteral("the DXF workspace lists no shapes of the sample (%1 rows)").arg(shapes);
    if (QString failed = _dxfCancelledAsItWas(tabs, pages); !failed.isEmpty())
        return failed;
    _fact(QStringLiteral("dxf-rows"), QString::number(shapes));
    return {};
}

// Importing > Tracing Image: a picture typed 12 in long opens a new board tab
// of its size at the newer line's resolution for it.
QString Journey::tracingImageBoard()
{
    const QString path = m_folder + QStringLiteral("/Tracing Photo.png");
    if (!journeyPicture().scaled(600, 400).save(path, "PNG"))
        return QStringLiteral("the tracing picture could not be written");
    QTabWidget* tabs = _documentTabs();
    const int pages = tabs ? tabs->count() : -1;
    QString problem, typed;
    auto file = m_ui.whenShown(QStringLiteral("QFileDialog"), [path](QWidget* dialog) { _fillFileDialog(dialog, path); });
    auto dialog = m_ui.whenShown(QStringLiteral("ImportTextureDialog"), [&, this](QWidget* w) {
        auto* open = Ui::child<QPushButton>(w, QStringLiteral("filePushButton"));
        auto* length = Ui::child<QLineEdit>(w, QStringLiteral("widthLineEdit"));
        auto* width = Ui::child<QLineEdit>(w, QStringLiteral("heightLineEdit"));
        auto* ok = Ui::child<QPushButton>(w, QStringLiteral("okPushButton"));
        if (!open || !length || !width || !ok)
            return rejectWith(w, &problem,
                              QStringLiteral("the tracing dialog lacks its file button, size fields or OK"));
        Ui::click(open);
        Ui::settle(500);
        Ui::enter(length, QStringLiteral("12"));
        Ui::settle(300);
        typed = length->text() + QStringLiteral(" x ") + width->text();
        m_ui.screenshot(QStringLiteral("tracing-dialog"));
        Ui::click(ok);
        if (w->isVisible()) {
            problem = QStringLiteral("the tracing dialog did not take %1").arg(typed);
            static_cast<QDialog*>(w)->reject();
        }
    });
    if (QString failed = _importAndSettle({QStringLiteral("Import Tracing Image"), QStringLiteral("Tracing Image")},
                                          problem, [&] { return (tabs && tabs->count() > pages); }, 60000, 1500);
        !failed.isEmpty())
        return failed;
    if (!*dialog)
        return QStringLiteral("no tracing-image dialog");
    if (!*file)
        return QStringLiteral("the tracing dialog asked for no file");
    if (!tabs || tabs->count() != pages + 1)
        return QStringLiteral("the tracing image opened no board tab");
    auto* view = qobject_cast<BoardWin*>(_boardView());
    Board* board = view ? view->board() : nullptr;
    if (!board)
        return QStringLiteral("the tracing tab shows no board");
    const double inches = board->faceWidthUnits(0) / double(board->unitsPerInch());
    if (std::abs(inches - 12) > 0.01)
        return QStringLiteral("the tracing board is %1 in long, not 12").arg(inches);
    m_ui.screenshot(QStringLiteral("tracing-board"));
    _fact(QStringLiteral("tracing-size"), typed);
    _fact(QStringLiteral("tracing-board"), QStringLiteral("%1 x %2 units at %3")
                                               .arg(board->faceWidthUnits(0))
                                               .arg(board->faceHeightUnits(0))
                                               .arg(board->unitsPerInch()));
    return {};
}

// Importing > Import Image: the wizard opens a picture from a file, its relief
// goes to the library's save dialog, and the saved pattern is in the library.
QString Journey::imageImportedFromTheImportingPage()
{
    const QString path = m_folder + QStringLiteral("/Importing Picture.png");
    if (!journeyPicture().save(path, "PNG"))
        return QStringLiteral("the picture to import could not be written");
    QString problem, shown, savedName;
    auto file = m_ui.whenShown(QStringLiteral("QFileDialog"), [this, path](QWidget* dialog) {
        m_ui.screenshot(QStringLiteral("importing-image-file"));
        _fillFileDialog(dialog, path);
    });
    // The wizard starts with no picture: its file button opens one first.
    // The command runs the wizard modally, so everything up to its Finish
    // happens here, inside the wizard's own loop: the press below returns
    // only once the wizard and the save dialog after it are closed.
    auto opened = m_ui.whenShown(QStringLiteral("AImportDialog"), [this, file, &problem, &shown](QWidget* w) {
        if (!clickOrReject(w, QStringLiteral("filePushButton"), &problem,
                           QStringLiteral("the image wizard has no file button")))
            return;
        Ui::waitFor([&] { return *file; }, 30000);
        if (!*file)
            return rejectWith(w, &problem, QStringLiteral("the wizard's file button asked for no file"));
        // The picture is in: the wizard's pages go on as in any image import.
        _walkImageWizard(w, QStringLiteral("1"), &shown, &problem);
    });
    auto save = _whenLibrarySave(QStringLiteral("importing-image-save"), &savedName, &problem, true);
    if (QString failed =
            _importAndSettle({QStringLiteral("Import Image")}, problem, [&] { return *save; }, 60000, 1000);
        !failed.isEmpty())
        return failed;
    if (!*opened)
        return QStringLiteral("Import Image opened no image wizard");
    if (!*file)
        return QStringLiteral("the wizard's file button asked for no file");
    if (!*save)
        return QStringLiteral("the relief reached no save dialog");
    if (savedName.isEmpty())
        return QStringLiteral("the save dialog proposed no name");
    return _savedInLibrary(QStringLiteral("importing-image"), savedName, shown);
}

// ---- AI requests ----

QString Journey::_pressForDialog(const QString& command, const QString& missing, const std::shared_ptr<bool>& shown,
                                 int timeoutMs, const QString& noDialog, const QString& problem, int settleMs)
{
    if (!m_ui.press(command))
        return missing;
    if (settleMs > 0)
        Ui::settle(settleMs);
    if (!Ui::waitFor([&shown] { return *shown; }, timeoutMs))
        return noDialog;
    return problem;
}

QString Journey::_openBoardPage(const std::shared_ptr<bool>& file, const QString& noPage)
{
    QTabWidget* tabs = _documentTabs();
    const int pages = tabs ? tabs->count() : -1;
    if (QString failed = _fileMenu(QStringLiteral("Open Board")); !failed.isEmpty())
        return failed;
    if (!Ui::waitFor([&] { return *file && tabs && tabs->count() == pages + 1; }, 60000))
        return *file ? noPage : QStringLiteral("no file dialog to open from");
    return {};
}

std::shared_ptr<bool> Journey::_whenImportWarnings(const QString& key)
{
    return m_ui.whenShown(QStringLiteral("Import Warnings"), [this, key](QWidget* w) {
        for (QLabel* l : w->findChildren<QLabel*>())
            if (!l->text().isEmpty())
                _fact(key, l->text().simplified());
        if (QAbstractButton* ok = Ui::button(QStringLiteral("OK"), w))
            Ui::click(ok);
    });
}

QString Journey::_savedInLibrary(const QString& key, const QString& savedName, const QString& shown)
{
    if (QString failed = _libraryLists(savedName); !failed.isEmpty())
        return failed;
    _fact(key + QStringLiteral("-size"), shown);
    _fact(key + QStringLiteral("-name"), savedName);
    return {};
}

void Journey::_cancelWith(QWidget* dialog, QString* problem, const QString& why)
{
    *problem = why;
    m_ui.press(QStringLiteral("Cancel"), dialog);
}

std::shared_ptr<bool> Journey::_whenMessage(const QString& shot, QString* message)
{
    return m_ui.whenShown(QStringLiteral("QMessageBox"), [this, shot, message](QWidget* w) {
        m_ui.screenshot(shot);
        for (QLabel* l : w->findChildren<QLabel*>())
            *message += l->text() + QLatin1Char(' ');
        Ui::key(w, Qt::Key_Return);
    });
}

QString Journey::_pressGenerate(const std::shared_ptr<bool>& dialog, const QString& problem)
{
    if (!m_ui.press(QStringLiteral("Generate a carving pattern with AI")))
        return QStringLiteral("no Generate button on the credit bar");
    if (!*dialog && problem.isEmpty())
        return QStringLiteral("Generate opened no AI dialog");
    return {};
}

std::shared_ptr<bool> Journey::_whenAiDialog(const QString& description, const QString& make, QString* problem)
{
    return m_ui.whenShown(QStringLiteral("Generate Pattern"), [this, description, make, problem](QWidget* w) {
        auto* dialog = static_cast<QDialog*>(w);
        const auto status = [w] {
            QString text;
            for (QLabel* l : w->findChildren<QLabel*>())
                if (l->isVisible() && l->wordWrap())
                    text += l->text().simplified();
            return text;
        };
        QLineEdit* edit = nullptr;
        for (QLineEdit* e : w->findChildren<QLineEdit*>())
            if (e->isVisible() && e->placeholderText() == QLatin1String("a rose"))
                edit = e;
        if (!edit) {
            *problem = QStringLiteral("the AI dialog has no description field");
            dialog->reject();
            return;
        }
        Ui::fill(edit, description);
        if (!m_ui.press(QStringLiteral("Generate (1 credit)"), w)) {
            *problem = QStringLiteral("the AI dialog has no enabled \"Generate (1 credit)\"");
            dialog->reject();
            return;
        }
        const auto preview = [w] {
            for (QLabel* l : w->findChildren<QLabel*>())
                if (l->isVisible() && !l->pixmap().isNull() && l->pixmap().width() > 100)
                    return true;
            return false;
        };
        if (!Ui::waitFor(preview, 60000)) {
            *problem = QStringLiteral("the AI dialog showed no preview (%1)").arg(status());
            dialog->reject();
            return;
        }
        // The request's own button is enabled again once the preview is in.
        Ui::waitFor([&] { return Ui::button(make, w) && Ui::button(make, w)->isEnabled(); }, 20000);
        m_ui.screenshot(QStringLiteral("ai-preview"));
        if (!m_ui.press(make, w)) {
            *problem = QStringLiteral("the AI dialog has no enabled \"%1\"").arg(make);
            dialog->reject();
        }
    });
}

std::shared_ptr<bool> Journey::_whenWizard(const QString& objectName, QString* shown, QString* problem)
{
    // A request's progress window and its failure box carry the same title:
    // the wizard is told by its class.
    return m_ui.whenShown([objectName](QWidget* w) { return w->inherits("QWizard") && w->objectName() == objectName; },
                          [this, shown, problem](QWidget* w) { _walkImageWizard(w, {}, shown, problem); });
}

std::shared_ptr<bool> Journey::_whenLibrarySave(const QString& shot, QString* name, QString* problem, bool keep)
{
    return m_ui.whenShown(QStringLiteral("vsaveitemdialog"), [this, shot, name, problem, keep](QWidget* w) {
        auto* field = Ui::child<QLineEdit>(w, QStringLiteral("file_textbox"));
        if (!field)
            return rejectWith(w, problem, QStringLiteral("the save dialog has no name field"));
        *name = field->text();
        m_ui.screenshot(shot);
        if (!keep) {
            m_ui.press(QStringLiteral("Cancel"), w);
            return;
        }
        if (!m_ui.press(QStringLiteral("Save"), w)) {
            *problem = QStringLiteral("the save dialog has no enabled Save");
            static_cast<QDialog*>(w)->reject();
        }
    });
}

QString Journey::_libraryLists(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("the save dialog proposed no name");
    QTreeWidget* tree = nullptr;
    if (QString failed = _openDockTab(QStringLiteral("Libraries")); !failed.isEmpty())
        return failed;
    if (!_libraryRow(&tree, name))
        if (QString failed = _clickLibraryRow(QStringLiteral("My Patterns"), true); !failed.isEmpty())
            return failed;
    if (!Ui::waitFor([&] { return _libraryRow(&tree, name) != nullptr; }, 20000))
        return QStringLiteral("the library does not list the saved relief \"%1\"").arg(name);
    return {};
}

// Importing > 3D Model: a cube model becomes a relief of the typed size; a
// cancelled library save brings the dialog back with its model, and the
// second Finish saves the relief into the library.
QString Journey::modelImportedFromTheImportingPage()
{
    const QString path = m_folder + QStringLiteral("/Journey Cube.stl");
    if (!writeCube(path, 2))
        return QStringLiteral("the model to import could not be written");
    QString problem, shown, savedName, keptSize;
    bool saved = false;
    std::shared_ptr<bool> again, secondSave;
    auto file = m_ui.whenShown(QStringLiteral("QFileDialog"), [path](QWidget* dialog) { _fillFileDialog(dialog, path); });
    auto opened = m_ui.whenShown(QStringLiteral("StlImportDialog"), [this, file, &problem, &shown](QWidget* w) {
        if (!clickOrReject(w, QStringLiteral("filePushButton"), &problem,
                           QStringLiteral("the model import has no file button")))
            return;
        Ui::waitFor([&] { return *file; }, 30000);
        Ui::settle(1500);
        m_ui.screenshot(QStringLiteral("model-import-model"));
        if (!*file)
            return rejectWith(w, &problem, QStringLiteral("the model import's file button asked for no file"));
        _walkImageWizard(w, QStringLiteral("3"), &shown, &problem);
    });
    // The first save is cancelled: the dialog comes back on its relief page
    // with the model and size kept, and its Finish offers the save again.
    auto firstSave = m_ui.whenShown(QStringLiteral("vsaveitemdialog"), [&, this](QWidget* w) {
        again = m_ui.whenShown(QStringLiteral("StlImportDialog"), [&, this](QWidget* back) {
            auto* wizard = qobject_cast<QWizard*>(back);
            auto* length = Ui::child<QLineEdit>(back, QStringLiteral("widthEdit"));
            if (!wizard || wizard->currentId() != 1 || !length)
                return rejectWith(back, &problem, QStringLiteral("the model import came back without its relief page"));
            keptSize = length->text();
            m_ui.screenshot(QStringLiteral("model-import-again"));
            secondSave = m_ui.whenShown(QStringLiteral("vsaveitemdialog"), [&, this](QWidget* last) {
                auto* name = Ui::child<QLineEdit>(last, QStringLiteral("file_textbox"));
                if (!name)
                    return rejectWith(last, &problem, QStringLiteral("the save dialog has no name field"));
                // The model's relief comes unnamed: the user names it.
                if (name->text().isEmpty())
                    Ui::fill(name, QStringLiteral("Journey Cube"));
                savedName = name->text();
                if (!m_ui.press(QStringLiteral("Save"), last)) {
                    problem = QStringLiteral("the save dialog has no enabled Save");
                    static_cast<QDialog*>(last)->reject();
                }
                saved = true;
            });
            Ui::click(wizard->button(QWizard::FinishButton));
        });
        m_ui.screenshot(QStringLiteral("model-import-save"));
        static_cast<QDialog*>(w)->reject();
    });
    if (QString failed = _importAndSettle({QStringLiteral("Import 3D Model"), QStringLiteral("3D Model")}, problem,
                                          [&] { return saved; }, 90000, 1000);
        !failed.isEmpty())
        return failed;
    if (!*opened)
        return QStringLiteral("3D Model opened no model import");
    if (!*firstSave)
        return QStringLiteral("the relief reached no save dialog");
    if (!again || !*again)
        return QStringLiteral("a cancelled save did not bring the model import back");
    if (keptSize != shown.section(QLatin1Char(' '), 0, 0))
        return QStringLiteral("the model import came back at %1, not %2").arg(keptSize, shown);
    if (!secondSave || !*secondSave || savedName.isEmpty())
        return QStringLiteral("the second Finish offered no save under a name");
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("StlImportDialog"))
            return QStringLiteral("the model import stayed open after the save");
    return _savedInLibrary(QStringLiteral("model-relief"), savedName, shown);
}

// Importing > 3D Model with a package a 3-D modeller wrote (its zip entries in
// ZIP64 form): the relief page offers the model's own proportions, and the
// relief is saved into the library.
QString Journey::modellersPackageImported()
{
    const QString path = QStringLiteral(HB_JOURNEY_3MF);
    QString problem, shown;
    bool finished = false;
    std::shared_ptr<bool> saveShown;
    auto file = m_ui.whenShown(QStringLiteral("QFileDialog"), [path](QWidget* dialog) { _fillFileDialog(dialog, path); });
    auto error = m_ui.whenShown(QStringLiteral("QMessageBox"), [this, &problem](QWidget* w) {
        m_ui.screenshot(QStringLiteral("3mf-message"));
        for (QLabel* l : w->findChildren<QLabel*>())
            problem += l->text().simplified() + QLatin1Char(' ');
        problem = QStringLiteral("the model import said: ") + problem.trimmed();
        Ui::key(w, Qt::Key_Return);
    });
    auto opened = m_ui.whenShown(QStringLiteral("StlImportDialog"), [&, this](QWidget* w) {
        if (!clickOrReject(w, QStringLiteral("filePushButton"), &problem,
                           QStringLiteral("the model import has no file button")))
            return;
        Ui::waitFor([&] { return *file || !problem.isEmpty(); }, 30000);
        Ui::settle(1500);
        m_ui.screenshot(QStringLiteral("3mf-import-model"));
        if (!problem.isEmpty() || !*file) {
            if (problem.isEmpty())
                problem = QStringLiteral("the model import's file button asked for no file");
            static_cast<QDialog*>(w)->reject();
            return;
        }
        // The relief is not kept: at its save the import is over, and the
        // import that a cancelled save brings back is closed.
        // The relief is kept in the library under a name, to be carved next.
        saveShown = m_ui.whenShown(QStringLiteral("vsaveitemdialog"), [&, this](QWidget* save) {
            m_ui.screenshot(QStringLiteral("3mf-import-save"));
            auto* name = Ui::child<QLineEdit>(save, QStringLiteral("file_textbox"));
            if (!name)
                return rejectWith(save, &problem, QStringLiteral("the save dialog has no name field"));
            Ui::fill(name, QStringLiteral("Journey Block"));
            if (!m_ui.press(QStringLiteral("Save"), save)) {
                problem = QStringLiteral("the save dialog has no enabled Save");
                static_cast<QDialog*>(save)->reject();
            }
            finished = true;
        });
        _walkImageWizard(w, QStringLiteral("4"), &shown, &problem);
    });
    if (QString failed = _importAndSettle({QStringLiteral("Import 3D Model"), QStringLiteral("3D Model")}, problem,
                                          [&] { return finished; }, 90000, 1000);
        !failed.isEmpty())
        return failed;
    if (!*opened)
        return QStringLiteral("3D Model opened no model import");
    if (!finished)
        return QStringLiteral("the model's relief reached no save dialog");
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("StlImportDialog"))
            return QStringLiteral("the model import stayed open after its save");
    if (QString failed = _libraryLists(QStringLiteral("Journey Block")); !failed.isEmpty())
        return failed;
    _fact(QStringLiteral("3mf-relief-size"), shown);
    return {};
}

// The 3-D modeller's relief from the library carved on a board of its own:
// its box on the board, then the board's G-code; the board is closed unsaved.
QString Journey::modellersPackageCarved()
{
    if (QString failed = _newTwelveByEightBoard(); !failed.isEmpty())
        return failed;
    QWidget* board = _boardView();
    if (!board)
        return QStringLiteral("no board view for the relief's board");
    if (QString failed = _dropFromLibrary(QStringLiteral("Journey Block"), board->rect().center());
        !failed.isEmpty())
        return failed;
    if (!m_ui.press(QStringLiteral("pointerToolAction")))
        return QStringLiteral("no pointer tool");
    Ui::settle(300);
    // The relief comes as deep as its model is high at that length (over two inches): a
    // quarter of an inch is what a 0.75 in board and its bit carve.
    if (QString failed = _setField(QStringLiteral("Set Carving Depth"), 0, QStringLiteral("0.25")); !failed.isEmpty())
        return failed;
    m_ui.screenshot(QStringLiteral("3mf-relief-placed"));
    if (QString failed = _factOfSelection(QStringLiteral("3mf-relief-box")); !failed.isEmpty())
        return failed;
    QString estimate, written;
    if (QString failed = _compileBoard(QStringLiteral("block relief"), &estimate, &written); !failed.isEmpty())
        return failed;
    _fact(QStringLiteral("3mf-relief-gcode"), written);
    // The relief's board is not kept.
    QTabWidget* tabs = _documentTabs();
    if (!tabs)
        return QStringLiteral("no document tabs");
    bool asked = false;
    return _closeWithoutSaving(tabs, tabs->count() - 1, &asked);
}

// Importing > DXF Layout > Import DXF with a drawing built of inserted blocks
// (another program's): everything selected, a board added around it and the
// drawing split onto it, Finish for the machine; the new board's G-code then
// spans the drawing's extent.
QString Journey::blockDrawingCarved()
{
    const QString path = QStringLiteral(HB_JOURNEY_DXF);
    QTabWidget* tabs = _documentTabs();
    const int pages = tabs ? tabs->count() : -1;
    QString problem;
    int rows = -1;
    bool finished = false;
    auto start = m_ui.whenShown(QStringLiteral("DxfStart"), [&problem](QWidget* screen) {
        clickOrClose(screen, QStringLiteral("import"), &problem,
                     QStringLiteral("the DXF start screen has no \"Import DXF\""));
    });
    auto file = m_ui.whenShown(QStringLiteral("QFileDialog"), [path](QWidget* dialog) { _fillFileDialog(dialog, path); });
    QString said;
    auto message = m_ui.whenShown(QStringLiteral("QMessageBox"), [this, &said](QWidget* w) {
        m_ui.screenshot(QStringLiteral("dxf-blocks-message"));
        for (QLabel* l : w->findChildren<QLabel*>())
            said += l->text().simplified() + QLatin1Char(' ');
        Ui::key(w, Qt::Key_Return);
    });
    auto machine = m_ui.whenShown(QStringLiteral("DxfChooseMachineDialog"), [this, &problem](QWidget* w) {
        m_ui.screenshot(QStringLiteral("dxf-blocks-machine"));
        auto* ok = Ui::child<QPushButton>(w, QStringLiteral("okPushButton"));
        if (!ok)
            return rejectWith(w, &problem, QStringLiteral("the machine choice has no OK"));
        Ui::click(ok);
    });
    auto workspace = m_ui.whenShown(QStringLiteral("DXFWinDialog"), [&, this](QWidget* w) {
        Ui::settle(1500);
        if (auto* list = Ui::child<QTreeWidget>(w, QStringLiteral("dxfImportList"))) {
            rows = 0;
            for (QTreeWidgetItemIterator it(list); *it; ++it)
                ++rows;
        }
        m_ui.screenshot(QStringLiteral("dxf-blocks-workspace"));
        auto* view = w->findChild<QOpenGLWidget*>();
        // Add Board is on the Boards tab.
        for (QTabWidget* pages : w->findChildren<QTabWidget*>())
            for (int i = 0; i < pages->count(); ++i)
                if (pages->tabText(i).remove(QLatin1Char('&')) == QLatin1String("Boards"))
                    Ui::click(pages->tabBar(), pages->tabBar()->tabRect(i).center());
        Ui::settle(300);
        auto* add = Ui::child<QAbstractButton>(w, QStringLiteral("addBoardButton"));
        auto* split = Ui::child<QAbstractButton>(w, QStringLiteral("splitButton"));
        auto* finish = Ui::child<QPushButton>(w, QStringLiteral("okButton"));
        if (!view || !add || !split || !finish)
            return rejectWith(w, &problem,
                              QStringLiteral("the DXF workspace lacks its view, Add Board, Split or Finish"));
        // Ctrl+A in the view selects the whole drawing.
        Ui::click(view, view->rect().center());
        Ui::key(view, Qt::Key_A, Qt::ControlModifier);
        Ui::settle(300);
        Ui::click(add);
        Ui::settle(500);
        Ui::key(view, Qt::Key_A, Qt::ControlModifier);
        Ui::click(split);
        Ui::settle(800);
        m_ui.screenshot(QStringLiteral("dxf-blocks-board"));
        if (!finish->isEnabled())
            return rejectWith(w, &problem, QStringLiteral("Finish stayed disabled with the drawing on a board"));
        Ui::click(finish);
        finished = true;
    });
    if (QString failed = _importAndSettle({QStringLiteral("DXF Layout")}, problem,
                                          [&] { return (finished && (!tabs || tabs->count() > pages)); }, 120000, 1500);
        !failed.isEmpty())
        return failed;
    if (!*start)
        return QStringLiteral("no DXF start screen");
    if (!*file)
        return QStringLiteral("Import DXF asked for no file");
    if (!*workspace)
        return QStringLiteral("the drawing opened no DXF workspace");
    if (*message)
        return QStringLiteral("the DXF import said: ") + said.trimmed();
    if (!*machine)
        return QStringLiteral("Finish asked for no machine");
    if (!tabs || tabs->count() <= pages)
        return QStringLiteral("Finish made no board tab");
    _fact(QStringLiteral("dxf-blocks-rows"), QString::number(rows));
    // The drawing's outlines come without a bit: all of them selected, Vectoring >
    // Select Bit gives them the list's first, cutting 0.1 deep.
    QWidget* board = _boardView();
    if (!board)
        return QStringLiteral("no board view for the drawing's board");
    // The pointer's box around the whole board picks every outline on it.
    if (!m_ui.press(QStringLiteral("pointerToolAction")))
        return QStringLiteral("no pointer tool");
    Ui::drag(board, QPoint(8, 8), QPoint(board->width() - 8, board->height() - 8));
    Ui::settle(800);
    QString bitProblem;
    // The bit choice is a list or a tree of the library's bits: a cutting end mill.
    const auto chooseBit = [this, &bitProblem](QWidget* w) {
        QWidget* rows = nullptr;
        QRect row;
        if (auto* tree = Ui::child<QTreeWidget>(w, QStringLiteral("BitTreeWidget"))) {
            const QList<QTreeWidgetItem*> found = tree->findItems(QStringLiteral("1/8\" Cutting"),
                                                                  Qt::MatchExactly | Qt::MatchRecursive);
            if (!found.isEmpty()) {
                tree->scrollToItem(found.first());
                rows = tree->viewport();
                row = tree->visualItemRect(found.first());
            }
        } else if (auto* list = Ui::child<QListWidget>(w, QStringLiteral("BitListWidget"))) {
            const QList<QListWidgetItem*> found = list->findItems(QStringLiteral("1/8\" Cutting"), Qt::MatchExactly);
            if (!found.isEmpty()) {
                list->scrollToItem(found.first());
                rows = list->viewport();
                row = list->visualItemRect(found.first());
            }
        }
        auto* depth = Ui::child<QLineEdit>(w, QStringLiteral("DepthLineEdit"));
        QPushButton* ok = Ui::child<QPushButton>(w, QStringLiteral("OkPushButton"));
        if (!ok)
            ok = Ui::child<QPushButton>(w, QStringLiteral("OKPushButton"));
        if (!rows || !depth || !ok) {
            bitProblem = QStringLiteral("the bit choice offers no 1/8\" Cutting bit, depth or OK");
            static_cast<QDialog*>(w)->reject();
            return;
        }
        Ui::click(rows, row.center());
        Ui::enter(depth, QStringLiteral("0.1"));
        m_ui.screenshot(QStringLiteral("dxf-blocks-bit"));
        Ui::click(ok);
    };
    auto listed = m_ui.whenShown(QStringLiteral("BitSelectDialog"), chooseBit);
    auto treed = m_ui.whenShown(QStringLiteral("BitTreeDialog"), chooseBit);
    const auto bits = [&] { return *listed || *treed; };
    if (QString failed = _openRibbonPage(QStringLiteral("Vectoring")); !failed.isEmpty())
        return failed;
    if (!m_ui.press(QStringLiteral("Select Bit")))
        return QStringLiteral("no enabled \"Select Bit\" for the drawing's outlines");
    Ui::waitFor(bits, 10000);
    Ui::settle(800);
    if (!bitProblem.isEmpty())
        return bitProblem;
    if (!bits())
        return QStringLiteral("\"Select Bit\" opened no bit choice");
    QString written, estimate;
    if (QString failed = _compileBoard(QStringLiteral("blocks"), &estimate, &written); !failed.isEmpty())
        return failed;
    _fact(QStringLiteral("dxf-blocks-gcode"), written);
    // The drawing's board is not kept: closed, its save question answered no.
    for (int guard = 0; tabs->count() > pages && guard < 8; ++guard) {
        bool asked = false;
        if (QString failed = _closeWithoutSaving(tabs, tabs->count() - 1, &asked); !failed.isEmpty())
            return failed;
    }
    if (tabs->count() != pages)
        return QStringLiteral("the drawing's board tabs did not close");
    return {};
}

// Importing > Slicer and CO2 Dragster: each start screen's "Open Sample"
// opens the slicing wizard on its mode's sample model with Next enabled;
// cancelled, it leaves the tabs as they were.
QString Journey::slicerAndDragsterSamples()
{
    QTabWidget* tabs = _documentTabs();
    const int pages = tabs ? tabs->count() : -1;
    const struct {
        const char* button; // the page's group, and the button's own text
        const char* text;
        const char* shot;
    } runs[] = {{"Slicer", "Import STL", "slicer"}, {"CO2 Dragster", "Import CO2 Dragster", "dragster"}};
    for (const auto& run : runs) {
        const QString button = QLatin1String(run.button);
        const QString shot = QLatin1String(run.shot);
        QString problem;
        bool closed = false, next = false;
        auto start = m_ui.whenShown(QStringLiteral("StlStart"), [&, this](QWidget* screen) {
            m_ui.screenshot(shot + QStringLiteral("-start"));
            if (!m_ui.press(QStringLiteral("sample"), screen)) {
                problem = QStringLiteral("the %1 start screen has no \"Open Sample\"").arg(button);
                static_cast<QDialog*>(screen)->reject();
            }
        });
        auto wizard = m_ui.whenShown(QStringLiteral("StlImportWizard"), [&, this](QWidget* w) {
            Ui::settle(2000);
            auto* steps = qobject_cast<QWizard*>(w);
            next = steps && steps->currentId() == 0 && steps->button(QWizard::NextButton)->isEnabled();
            m_ui.screenshot(shot + QStringLiteral("-wizard"));
            static_cast<QDialog*>(w)->reject();
            closed = true;
        });
        if (QString failed = _openRibbonPage(QStringLiteral("Importing")); !failed.isEmpty())
            return failed;
        // A group the page has no room for folds into one button: a group of
        // one command runs it at that press, others show theirs in a popup.
        if (!m_ui.press(QLatin1String(run.text))) {
            if (!m_ui.press(button))
                return QStringLiteral("no enabled \"%1\" on the Importing page").arg(button);
            Ui::settle(500);
            if (QApplication::activePopupWidget() && !m_ui.press(QLatin1String(run.text)))
                return QStringLiteral("no enabled \"%1\" on the Importing page").arg(button);
        }
        if (QString failed = _settleOn(problem, [&] { return closed; }, 90000, 1000); !failed.isEmpty())
            return failed;
        if (!*start)
            return QStringLiteral("%1 showed no start screen").arg(button);
        if (!*wizard)
            return QStringLiteral("the %1 sample opened no slicing wizard").arg(button);
        if (!next)
            return QStringLiteral("the %1 wizard did not load its sample (Next stays disabled)").arg(button);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && (w->inherits("StlImportWizard") || w->inherits("StlStart")))
                return QStringLiteral("the %1 windows stayed open after Cancel").arg(button);
        if (!tabs || tabs->count() != pages)
            return QStringLiteral("a cancelled %1 wizard changed the tabs").arg(button);
    }
    return {};
}

QString Journey::_creditBar() const
{
    for (QLabel* l : m_ui.main()->findChildren<QLabel*>())
        if (l->isVisible() && l->text().startsWith(QStringLiteral("Credits = ")))
            return l->text();
    return {};
}

QString Journey::_creditsAfter(const QString& before, int spent)
{
    bool ok = false;
    const int had = before.section(QLatin1Char(' '), -1).toInt(&ok);
    if (!ok)
        return QStringLiteral("the credit bar showed \"%1\" before the request").arg(before);
    const QString expected = QStringLiteral("Credits = %1").arg(had - spent);
    if (!Ui::waitFor([&] { return _creditBar() == expected; }, 20000))
        return QStringLiteral("the credit bar shows \"%1\" after the request, not \"%2\"").arg(_creditBar(), expected);
    return {};
}

// The credit bar's Generate: a description gives a preview from the
// stand-in, "Make 3D" sends it; the relief comes back as a 3MF model, opens
// in the image wizard and ends in the library's
// save dialog, cancelled here. The credit bar then shows the preview's and the model's
// credits spent.
QString Journey::aiReliefIntoTheLibrary()
{
    const QString credits = _creditBar();
    QString problem, shown, savedName;
    auto dialog = _whenAiDialog(QStringLiteral("a rose 4 in"), QStringLiteral("Make 3D (8 credits)"), &problem);
    auto wizard = _whenWizard(QStringLiteral("AI Pattern"), &shown, &problem);
    // Offered, not kept: the reopening session's library imports count on
    // the rows they find in "My Patterns".
    auto save = _whenLibrarySave(QStringLiteral("ai-relief-save"), &savedName, &problem, true);
    if (QString failed = _pressGenerate(dialog, problem); !failed.isEmpty())
        return failed;
    if (QString failed = _settleOn(problem, [&] { return *save; }, 120000, 1000); !failed.isEmpty())
        return failed;
    if (!*wizard)
        return QStringLiteral("the relief from the service opened no image wizard");
    if (!*save)
        return QStringLiteral("the relief reached no save dialog");
    // The stand-in's model is coarse: at the fewest cells an inch the relief
    // may have, it is smaller than the 4 in asked for, but never empty.
    if (!shown.contains(QRegularExpression(QStringLiteral("^[0-9.]+ x [0-9.]+$"))) || shown.startsWith(QLatin1Char('0') + QStringLiteral(" ")))
        return QStringLiteral("the wizard showed \"%1\" for the relief").arg(shown);
    if (savedName != QLatin1String("a rose 4 in"))
        return QStringLiteral("the save dialog proposed \"%1\", not the description").arg(savedName);
    _fact(QStringLiteral("ai-relief"), savedName + QStringLiteral(" ") + shown);
    return _creditsAfter(credits, 9);
}

// Line art from the credit bar: the result opens the line-art dialog, where
// the spacing slider redraws the thinned drawing, "Show what is being
// removed" draws the dropped lines in red, a dragged area is applied and
// undone, and "Place Drawing" puts the thinned drawing on the board as new
// carvings. The drawing goes to "My SVGs" under the description's name.
QString Journey::aiLineArtOnTheBoard()
{
    const int before = int(_carvingList().size());
    const QString credits = _creditBar();
    QString problem;
    QStringList seen;
    auto dialog =
        _whenAiDialog(QStringLiteral("A cat: sitting / on a mat!!"), QStringLiteral("Make Line Art (8 credits)"), &problem);
    auto lineArt = m_ui.whenShown(QStringLiteral("Line Art"), [this, &problem, &seen](QWidget* w) {
        auto* dialog = static_cast<QDialog*>(w);
        QSlider* slider = w->findChild<QSlider*>();
        QLabel* view = nullptr;
        QLabel* summary = nullptr;
        for (QLabel* l : w->findChildren<QLabel*>()) {
            if (l->toolTip().startsWith(QStringLiteral("Drag a rectangle")))
                view = l;
            else if (l->text().contains(QRegularExpression(QStringLiteral("^\\d+ lines"))))
                summary = l;
        }
        if (!slider || !view || !summary) {
            problem = QStringLiteral("the line-art dialog has no slider, preview or summary");
            dialog->reject();
            return;
        }
        Ui::settle(300);
        seen << summary->text();
        const qint64 first = view->pixmap().cacheKey();
        // The widest spacing: crowded lines go.
        slider->setFocus();
        Ui::key(slider, Qt::Key_End);
        Ui::settle(500);
        if (view->pixmap().cacheKey() == first) {
            problem = QStringLiteral("moving the spacing slider did not redraw the drawing");
            dialog->reject();
            return;
        }
        seen << summary->text();
        if (QAbstractButton* show = Ui::button(QStringLiteral("Show what is being removed"), w))
            Ui::click(show);
        Ui::settle(500);
        // The service's drawing has close hatches: the widest spacing drops some.
        const bool dropping = summary->text().contains(QStringLiteral("would be removed"));
        if (!dropping) {
            problem = QStringLiteral("the widest spacing thins nothing: ") + summary->text();
            dialog->reject();
            return;
        }
        const QImage shown = view->pixmap().toImage();
        bool red = false;
        for (int y = 0; y < shown.height() && !red; y += 2)
            for (int x = 0; x < shown.width() && !red; x += 2) {
                const QColor c = shown.pixelColor(x, y);
                red = c.red() > 150 && c.green() < 120 && c.blue() < 120;
            }
        if (!red) {
            problem = QStringLiteral("\"Show what is being removed\" drew nothing in red: ") + summary->text();
            dialog->reject();
            return;
        }
        m_ui.screenshot(QStringLiteral("line-art-removed"));
        // An area over the whole preview, applied, then undone.
        Ui::drag(view, QPoint(4, 4), QPoint(view->width() - 4, view->height() - 4));
        Ui::settle(500);
        seen << summary->text();
        if (m_ui.press(QStringLiteral("Apply to Area"), w)) {
            Ui::settle(500);
            seen << summary->text();
            if (!m_ui.press(QStringLiteral("Undo"), w)) {
                problem = QStringLiteral("\"Apply to Area\" left no enabled \"Undo\"");
                dialog->reject();
                return;
            }
            Ui::settle(500);
            seen << summary->text();
        } else {
            problem = QStringLiteral("\"Apply to Area\" is not enabled: ") + summary->text();
            dialog->reject();
            return;
        }
        m_ui.screenshot(QStringLiteral("line-art-dialog"));
        if (!m_ui.press(QStringLiteral("Place Drawing"), w)) {
            problem = QStringLiteral("the line-art dialog has no enabled \"Place Drawing\"");
            dialog->reject();
        }
    });
    if (QString failed = _pressGenerate(dialog, problem); !failed.isEmpty())
        return failed;
    if (QString failed = _settleOn(problem, [&] { return *lineArt; }, 120000, 500); !failed.isEmpty())
        return failed;
    if (!*lineArt)
        return QStringLiteral("the line art from the service opened no line-art dialog");
    if (QString failed = _waitForNewCarving(before, QStringLiteral("placed line art")); !failed.isEmpty())
        return failed;
    _fact(QStringLiteral("line-art"), seen.join(QLatin1Char('|')));
    // The drawing in "My SVGs" under the description's name.
    const QString mine = SvgCatalog::userDir() + QStringLiteral("/A cat sitting on a mat.svg");
    if (!QFileInfo::exists(mine))
        return QStringLiteral("\"My SVGs\" holds no %1").arg(mine);
    m_ui.screenshot(QStringLiteral("line-art-placed"));
    return _creditsAfter(credits, 9);
}

// The Laser page's "AI Layer Slicer": the AI dialog without its line-art
// choice; the model from the service opens in the model dialog, then in the
// layer slicer, whose "Create Boards" opens the sheet boards.
QString Journey::aiLayerSlicer()
{
    if (QString failed = _openRibbonPage(QStringLiteral("Laser")); !failed.isEmpty())
        return failed;
    const QString credits = _creditBar();
    QTabWidget* documents = _documentTabs();
    const int tabsBefore = documents ? documents->count() : 0;
    QString problem, shown;
    bool lineArtOffered = false;
    auto offered = m_ui.whenShown(QStringLiteral("Generate Pattern"), [&lineArtOffered](QWidget* w) {
        lineArtOffered = Ui::button(QStringLiteral("Make Line Art (8 credits)"), w) != nullptr;
    });
    auto dialog = _whenAiDialog(QStringLiteral("an oak leaf 3 in"), QStringLiteral("Make 3D (8 credits)"), &problem);
    auto model = _whenWizard(QStringLiteral("AI Pattern"), &shown, &problem);
    auto wizard = m_ui.whenShown(QStringLiteral("Layer Slicer"), [this, &problem](QWidget* w) {
        Ui::settle(500);
        m_ui.screenshot(QStringLiteral("ai-layer-slicer-source"));
        for (int page = 0; page < 2; ++page) {
            QAbstractButton* next = nullptr;
            if (!Ui::waitFor([&] { return (next = Ui::button(QStringLiteral("Next >"), w)) && next->isEnabled(); },
                             20000)) {
                problem = QStringLiteral("the layer slicer's \"Next >\" stayed disabled on the AI relief");
                static_cast<QDialog*>(w)->reject();
                return;
            }
            Ui::click(next);
            Ui::settle(800);
        }
        m_ui.screenshot(QStringLiteral("ai-layer-slicer-layout"));
        if (!m_ui.press(QStringLiteral("Create Boards"), w)) {
            problem = QStringLiteral("the layer slicer has no enabled \"Create Boards\"");
            static_cast<QDialog*>(w)->reject();
        }
    });
    if (!m_ui.press(QStringLiteral("AI Layer Slicer")))
        return QStringLiteral("no enabled \"AI Layer Slicer\" on the Laser page");
    if (!*dialog && problem.isEmpty())
        return QStringLiteral("\"AI Layer Slicer\" opened no AI dialog");
    if (*offered && lineArtOffered)
        return QStringLiteral("the layer slicer's AI dialog offers line art");
    Ui::waitFor([&] { return (*wizard && documents && documents->count() > tabsBefore) || !problem.isEmpty(); },
                120000);
    Ui::settle(500);
    if (!problem.isEmpty())
        return problem;
    if (!*model)
        return QStringLiteral("the model from the service opened no model dialog");
    if (!*wizard)
        return QStringLiteral("the model went to no layer slicer");
    if (!documents || documents->count() <= tabsBefore)
        return QStringLiteral("\"Create Boards\" opened no sheet board");
    _fact(QStringLiteral("ai-layer-slicer-board"), documents->tabText(documents->count() - 1));
    return _creditsAfter(credits, 9);
}

// File > New Project, Picture Carving with a picture file: the plaque opens
// at once; the relief the service makes of the picture comes back later,
// opens in the image wizard named "Picture Carving" (its size is the
// plaque's), and accepting places it in the plaque and offers it to the
// library under the picture's name. The plaque's tab is then closed.
QString Journey::pictureCarvingFromNewProject()
{
    const QString path = m_folder + QStringLiteral("/Journey Plaque.png");
    if (!journeyPicture().save(path, "PNG"))
        return QStringLiteral("the picture to carve could not be written");
    QTabWidget* tabs = _documentTabs();
    const int pages = tabs ? tabs->count() : -1;
    QString problem, shown, savedName;
    auto file = m_ui.whenShown(QStringLiteral("QFileDialog"), [path](QWidget* dialog) { _fillFileDialog(dialog, path); });
    auto page = m_ui.whenShown(QStringLiteral("NewProject"), [&, this](QWidget* dialog) {
        auto* rail = dialog->findChild<QListWidget*>(QStringLiteral("Rail"));
        QListWidgetItem* row = rowOf(rail, QStringLiteral("Picture Carving"), true);
        if (!row)
            return _cancelWith(dialog, &problem, QStringLiteral("the New Project rail has no Picture Carving row"));
        rail->setCurrentItem(row);
        Ui::settle(300);
        auto* choose = Ui::child<QPushButton>(dialog, QStringLiteral("ImageFileButton"));
        if (!choose)
            return _cancelWith(dialog, &problem, QStringLiteral("the Picture Carving page has no \"Image File…\""));
        Ui::click(choose);
        Ui::waitFor([&] { return *file; }, 20000);
        Ui::settle(800);
        m_ui.screenshot(QStringLiteral("new-project-picture"));
        QAbstractButton* create = nullptr;
        Ui::waitFor([&] {
            for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
                if (b->isVisible() && b->isEnabled() && b->text().startsWith(QStringLiteral("Create")))
                    create = b;
            return create != nullptr;
        }, 20000);
        if (!create)
            return _cancelWith(dialog, &problem,
                               QStringLiteral("the Picture Carving page's Create is not enabled with a picture"));
        _fact(QStringLiteral("picture-carving-create"), create->text());
        Ui::click(create);
    });
    auto wizard = _whenWizard(QStringLiteral("Picture Carving"), &shown, &problem);
    auto save = _whenLibrarySave(QStringLiteral("picture-carving-save"), &savedName, &problem, true);
    if (QString failed = _fileMenu(QStringLiteral("New Project")); !failed.isEmpty())
        return failed;
    if (!Ui::waitFor([&] { return (*page && tabs && tabs->count() == pages + 1) || !problem.isEmpty(); }, 60000))
        return *page ? QStringLiteral("no plaque from the Picture Carving page") : QStringLiteral("no New Project window");
    if (!problem.isEmpty())
        return problem;
    // The plaque is open before its relief arrives.
    Ui::settle(1000);
    m_ui.screenshot(QStringLiteral("picture-carving-plaque"));
    const QStringList plaque = _carvingList();
    if (QString failed = _settleOn(problem, [&] { return *save; }, 120000, 1000); !failed.isEmpty())
        return failed;
    if (!*wizard)
        return QStringLiteral("the plaque's relief opened no image wizard");
    if (!*save)
        return QStringLiteral("the plaque's relief was not offered to the library");
    if (savedName != QLatin1String("Journey Plaque"))
        return QStringLiteral("the relief was offered as \"%1\", not under the picture's name").arg(savedName);
    if (QString failed = _waitForNewCarving(int(plaque.size()), QStringLiteral("plaque's relief")); !failed.isEmpty())
        return failed;
    _fact(QStringLiteral("picture-carving"), _carvingList().join(QLatin1Char('|')));
    m_ui.screenshot(QStringLiteral("picture-carving-placed"));
    // The plaque is not kept: its tab is closed at once, while the render of
    // the placed relief may still be settling, and the window goes on.
    if (tabs->currentIndex() != pages)
        return QStringLiteral("the plaque's tab is not the one in front after its relief");
    bool asked = false;
    if (QString failed = _closeWithoutSaving(tabs, pages, &asked); !failed.isEmpty())
        return failed;
    // The closed view and its board are freed from the event loop.
    Ui::settle(1500);
    _fact(QStringLiteral("picture-carving-closed"),
          asked ? QStringLiteral("after the save question") : QStringLiteral("unasked"));
    return {};
}

// Closes the current document tab, answering its save question "Don't Save"
// (or "No"): the question comes up inside the click, so it is answered from
// a timer. *asked tells whether it came; the tabs are back to `pages`.
QString Journey::_closeWithoutSaving(QTabWidget* tabs, int pages, bool* asked)
{
    QTimer answers;
    answers.setInterval(200);
    QObject::connect(&answers, &QTimer::timeout, &answers, [asked] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !w->inherits("QDialog"))
                continue;
            QAbstractButton* answer = Ui::button(QStringLiteral("Don't Save"), w);
            if (!answer)
                answer = Ui::button(QStringLiteral("No"), w);
            if (answer && !*asked) {
                *asked = true;
                QTimer::singleShot(0, answer, [answer] { Ui::click(answer); });
            }
        }
    });
    answers.start();
    QAbstractButton* close = nullptr;
    for (QToolButton* b : tabs->findChildren<QToolButton*>())
        if (b->toolTip() == QLatin1String("Close Board") && b->isVisible())
            close = b;
    if (!close)
        return QStringLiteral("no Close Board button");
    Ui::click(close);
    if (!Ui::waitFor([&] { return tabs->count() == pages; }, 20000))
        return QStringLiteral("the page did not close");
    answers.stop();
    return {};
}

QString Journey::quit()
{
    // Questions on the way out are answered as a user who has saved what
    // they want would answer them ("Don't Save", "No"), and kept as facts.
    // Every question still open is answered, each once: a notice left from
    // the start (the library migration) may lie under the save question.
    auto* answers = new QTimer(m_ui.main());
    answers->setInterval(250);
    QObject::connect(answers, &QTimer::timeout, answers, [this] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !w->inherits("QDialog") || w->property("journeyQuit").toBool())
                continue;
            QAbstractButton* answer = Ui::button(QStringLiteral("Don't Save"), w);
            if (!answer)
                answer = Ui::button(QStringLiteral("No"), w);
            if (!answer)
                continue;
            w->setProperty("journeyQuit", true);
            _fact(QStringLiteral("quit-question"), shownLabelsText(w));
            QTimer::singleShot(0, answer, [answer] { Ui::click(answer); });
            return;
        }
    });
    answers->start();
    const QPointer<QWidget> window = m_ui.main();
    if (QString failed = _fileMenu(QStringLiteral("Exit")); !failed.isEmpty())
        return failed;
    // The command may run after the menu has closed: the answers above stay
    // ready until the window has gone.
    if (!Ui::waitFor([&] { return !window || !window->isVisible(); }, 120000))
        return QStringLiteral("the window did not close");
    return {};
}


QWidget* Journey::_librariesPage(const QString& tab)
{
    if (!_openDockTab(QStringLiteral("Libraries")).isEmpty())
        return nullptr;
    auto* tabs = m_ui.main()->findChild<QTabWidget*>(QStringLiteral("librariesTabs"));
    if (!tabs)
        return nullptr;
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i) != tab)
            continue;
        if (tabs->currentIndex() != i)
            Ui::click(tabs->tabBar(), tabs->tabBar()->tabRect(i).center());
        Ui::settle(300);
        return tabs->currentIndex() == i ? tabs->widget(i) : nullptr;
    }
    return nullptr;
}

QTreeWidgetItem* Journey::_waitForRow(QTreeWidget* tree, const QString& text, QTreeWidgetItem* under)
{
    QTreeWidgetItem* found = nullptr;
    Ui::waitFor([&] {
        const int count = under ? under->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < count && !found; ++i) {
            QTreeWidgetItem* row = under ? under->child(i) : tree->topLevelItem(i);
            if (row->text(0).startsWith(text))
                found = row;
        }
        return found != nullptr;
    }, 30000);
    return found;
}

QString Journey::svgLibraryDrawingPlaced()
{
    const int before = int(_carvingList().size());
    QString warned;
    auto warnings = m_ui.whenShown(QStringLiteral("SVG Import Warnings"), [&warned](QWidget* w) {
        warned = QStringLiteral("warned");
        if (QAbstractButton* ok = Ui::button(QStringLiteral("OK"), w))
            Ui::click(ok);
    });
    QWidget* page = _librariesPage(QStringLiteral("SVG"));
    auto* tree = page ? page->findChild<QTreeWidget*>(QStringLiteral("svgTree")) : nullptr;
    if (!tree)
        return QStringLiteral("the Libraries tab has no SVG page with its tree");
    QTreeWidgetItem* leaves = _waitForRow(tree, QStringLiteral("Leaves ("));
    if (!leaves)
        return QStringLiteral("the SVG library lists no \"Leaves\" collection");
    // Opened as a user opens a branch from the keyboard: its row, then Right.
    tree->scrollToItem(leaves);
    Ui::click(tree->viewport(), tree->visualItemRect(leaves).center());
    Ui::key(tree, Qt::Key_Right);
    QTreeWidgetItem* oak = _waitForRow(tree, QStringLiteral("Oak leaf"), leaves);
    if (!oak)
        return QStringLiteral("the \"Leaves\" collection shows no \"Oak leaf\"");
    Ui::settle(300);
    m_ui.screenshot(QStringLiteral("svg-library-collection"));
    // Chosen, then "Place on board".
    tree->scrollToItem(oak);
    Ui::click(tree->viewport(), tree->visualItemRect(oak).center());
    auto* place = page->findChild<QPushButton*>(QStringLiteral("svgPlace"));
    if (!place || tree->currentItem() != oak)
        return QStringLiteral("\"Oak leaf\" could not be chosen for \"Place on board\"");
    Ui::click(place);
    if (QString failed = _waitForNewCarving(before, QStringLiteral("SVG library's drawing")); !failed.isEmpty())
        return failed;
    page = _librariesPage(QStringLiteral("SVG"));
    if (!page || !_waitForRow(tree, QStringLiteral("Recent (")))
        return QStringLiteral("the placed drawing is not among the recent ones");
    return {};
}

QString Journey::svgImportedFromTheImportingPage()
{
    const QString path = m_folder + QStringLiteral("/Journey Shapes.svg");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QStringLiteral("the SVG file could not be written");
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"80mm\" height=\"60mm\" viewBox=\"0 0 80 60\">"
                   "<circle cx=\"20\" cy=\"20\" r=\"12\" fill=\"none\" stroke=\"black\"/>"
                   "<rect x=\"40\" y=\"10\" width=\"30\" height=\"20\" rx=\"4\" fill=\"none\" stroke=\"black\"/>"
                   "<path d=\"M10 50 C30 35 50 65 70 50\" fill=\"none\" stroke=\"black\"/></svg>");
    }
    const int before = int(_carvingList().size());
    auto warnings = _whenImportWarnings(QStringLiteral("svg-import-warnings"));
    QString preview;
    auto file = m_ui.whenShown(QStringLiteral("Import SVG File"), [&, this](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        auto* label = dialog->findChild<QLabel*>(QStringLiteral("svgPreview"));
        if (files && label) {
            // The preview follows the file the user points at.
            files->selectFile(path);
            Ui::waitFor([label] { return !label->pixmap().isNull(); }, 3000);
            preview = label->pixmap().isNull() ? label->text() : QStringLiteral("picture");
            m_ui.screenshot(QStringLiteral("import-svg-preview"));
        }
        _fillFileDialog(dialog, path);
    });
    if (QString failed = _pressOnImporting({QStringLiteral("Import SVG")}); !failed.isEmpty())
        return failed;
    if (QString failed = _waitForNewCarving(before, QStringLiteral("SVG import")); !failed.isEmpty())
        return *file ? failed : QStringLiteral("Import SVG showed no file dialog");
    // Shown for the record: the dialog's file list may not have read the
    // folder yet when the name is chosen (the preview's rules have their tests).
    _fact(QStringLiteral("svg-preview"), preview);
    QWidget* page = _librariesPage(QStringLiteral("SVG"));
    auto* tree = page ? page->findChild<QTreeWidget*>(QStringLiteral("svgTree")) : nullptr;
    if (!tree || !_waitForRow(tree, QStringLiteral("My SVGs (1)")))
        return QStringLiteral("the imported SVG is not under \"My SVGs\"");
    m_ui.screenshot(QStringLiteral("svg-library-mine"));
    return {};
}

// A drawing of transformed shapes on a board of its own: File > New Project
// makes a blank 12 x 8 x 0.75 in board, Importing > Import SVG brings in a
// stretched circle, a sheared rectangle with a gradient, a turned one, a
// skewed square and a symbol placed and turned through a use, the outlines
// become cut paths, and the compile's G-code is left for the test to measure.
QString Journey::_newTwelveByEightBoard()
{
    QTabWidget* tabs = _documentTabs();
    const int pages = tabs ? tabs->count() : -1;
    QString problem;
    auto made = m_ui.whenShown(QStringLiteral("NewProject"), [this, &problem](QWidget* dialog) {
        QWidget* form = nullptr;
        for (QWidget* w : dialog->findChildren<QWidget*>())
            if (!form && w->inherits("NewDialog") && w->isVisible())
                form = w;
        const char* const fields[][2] = {{"widthBox", "12"}, {"heightBox", "8"}, {"depthBox", "0.75"}};
        for (const auto& [name, value] : fields) {
            auto* edit = form ? Ui::child<QLineEdit>(form, QString::fromLatin1(name)) : nullptr;
            if (!edit)
                return _cancelWith(dialog, &problem, QStringLiteral("the New Project window shows no new-board form"));
            Ui::fill(edit, QString::fromLatin1(value));
        }
        if (!m_ui.press(QStringLiteral("Create"), dialog))
            problem = QStringLiteral("the New Project window has no Create button");
    });
    if (QString failed = _fileMenu(QStringLiteral("New Project")); !failed.isEmpty())
        return failed;
    if (!Ui::waitFor([&] { return *made && (!problem.isEmpty() || (tabs && tabs->count() == pages + 1)); }, 60000))
        return *made ? QStringLiteral("no board from the New Project window") : QStringLiteral("no New Project window");
    if (!problem.isEmpty())
        return problem;
    Ui::settle(1000);
    return {};
}

QString Journey::svgWithTransformsCarved()
{
    if (QString failed = _newTwelveByEightBoard(); !failed.isEmpty())
        return failed;

    const QString path = QStringLiteral(HB_SVG_FIXTURES "/journey.svg");
    const int before = int(_carvingList().size());
    auto warnings = _whenImportWarnings(QStringLiteral("svg-transforms-warnings"));
    auto file = m_ui.whenShown(QStringLiteral("Import SVG File"),
                               [path](QWidget* dialog) { _fillFileDialog(dialog, path); });
    if (QString failed = _pressOnImporting({QStringLiteral("Import SVG")}); !failed.isEmpty())
        return failed;
    if (QString failed = _waitForNewCarving(before, QStringLiteral("SVG import")); !failed.isEmpty())
        return *file ? failed : QStringLiteral("Import SVG showed no file dialog");
    Ui::waitFor([this, before] { return int(_carvingList().size()) >= before + 5; }, 10000);
    _fact(QStringLiteral("svg-transforms-carvings"), QString::number(int(_carvingList().size()) - before));
    m_ui.screenshot(QStringLiteral("svg-transforms-imported"));

    // The imported outlines are selected: all of them become cut paths.
    if (QString failed = _openRibbonPage(QStringLiteral("Vectoring")); !failed.isEmpty())
        return failed;
    if (QString failed = _cutPath(QStringLiteral("the imported drawing")); !failed.isEmpty())
        return failed;
    m_ui.screenshot(QStringLiteral("svg-transforms-cut"));
    QString estimate, written;
    if (QString failed = _compileBoard(QStringLiteral("transforms"), &estimate, &written); !failed.isEmpty())
        return failed;
    _fact(QStringLiteral("svg-transforms-gcode"), written);
    return {};
}

// A bitmap tracer's trace of a dithered photo on a board of its own: the
// 115 filled sub-paths potrace wrote (dots with holes) come in by Importing >
// Import SVG as that many outlines, all of them become cut paths, and the
// compile's G-code is left for the test to measure against the box
// rsvg-convert paints for the trace, at the size the toolbar shows for the
// imported drawing.
QString Journey::photoTraceCarved()
{
    if (QString failed = _newTwelveByEightBoard(); !failed.isEmpty())
        return failed;

    const QString path = QStringLiteral(HB_SVG_FIXTURES "/potrace-photo.svg");
    const int before = int(_carvingList().size());
    auto warnings = _whenImportWarnings(QStringLiteral("photo-trace-warnings"));
    auto file =
        m_ui.whenShown(QStringLiteral("Import SVG File"), [path](QWidget* dialog) { _fillFileDialog(dialog, path); });
    if (QString failed = _pressOnImporting({QStringLiteral("Import SVG")}); !failed.isEmpty())
        return failed;
    if (QString failed = _waitForNewCarving(before, QStringLiteral("photo trace import")); !failed.isEmpty())
        return *file ? failed : QStringLiteral("Import SVG showed no file dialog");
    Ui::waitFor([this, before] { return int(_carvingList().size()) >= before + 115; }, 20000);
    _fact(QStringLiteral("photo-trace-carvings"), QString::number(int(_carvingList().size()) - before));
    QStringList size;
    for (const QString& tip : {QStringLiteral("Set Carving Width"), QStringLiteral("Set Carving Height")})
        for (QLineEdit* edit : m_ui.main()->findChildren<QLineEdit*>())
            if (edit->isVisible() && edit->toolTip() == tip && !edit->text().isEmpty())
                size << edit->text();
    _fact(QStringLiteral("photo-trace-size"), size.join(QLatin1Char(' ')));
    m_ui.screenshot(QStringLiteral("photo-trace-imported"));

    if (QString failed = _openRibbonPage(QStringLiteral("Vectoring")); !failed.isEmpty())
        return failed;
    if (QString failed = _cutPath(QStringLiteral("the imported trace")); !failed.isEmpty())
        return failed;
    m_ui.screenshot(QStringLiteral("photo-trace-cut"));
    QString estimate, written;
    if (QString failed = _compileBoard(QStringLiteral("photo-trace"), &estimate, &written); !failed.isEmpty())
        return failed;
    _fact(QStringLiteral("photo-trace-gcode"), written);
    return {};
}

QString Journey::mallowyardStoreSearch()
{
    if (QString failed = _openDockTab(QStringLiteral("Mallowyard")); !failed.isEmpty())
        return failed;
    auto* patterns = m_ui.main()->findChild<QListWidget*>(QStringLiteral("storePatterns"));
    auto* projects = m_ui.main()->findChild<QListWidget*>(QStringLiteral("storeProjects"));
    if (!patterns || !projects)
        return QStringLiteral("the Mallowyard tab has no pattern and project lists");
    if (!Ui::waitFor([&] { return patterns->count() > 0 && projects->count() > 0; }, 60000))
        return QStringLiteral("the Mallowyard tab lists %1 patterns and %2 projects")
            .arg(patterns->count())
            .arg(projects->count());
    Ui::settle(1000);
    _fact(QStringLiteral("store-patterns"), QString::number(patterns->count()));
    _fact(QStringLiteral("store-projects"), QString::number(projects->count()));
    return {};
}

QPushButton* Journey::_openStoreItem(QAbstractItemView* list, const QRect& row, QWidget** panel)
{
    const QPoint at = row.center();
    Ui::click(list->viewport(), at);
    Ui::settle(500);
    Ui::doubleClick(list->viewport(), at);
    QPushButton* install = nullptr;
    const bool offered = Ui::waitFor(
        [&] {
            *panel = Ui::window(QStringLiteral("PatternQuorrel"));
            install = *panel ? Ui::child<QPushButton>(*panel, QStringLiteral("installPushButton")) : nullptr;
            return install && install->isEnabled();
        },
        60000);
    return offered ? install : nullptr;
}

QString Journey::storeProjectIntoItsGroup()
{
    // The store's Birdhouse project, installed from its store item window,
    // joins the project groups.
    auto* projects = m_ui.main()->findChild<QListWidget*>(QStringLiteral("storeProjects"));
    auto* kinds = projects ? qobject_cast<QTabWidget*>(projects->parentWidget()->parentWidget()) : nullptr;
    if (!projects || !kinds)
        return QStringLiteral("the Mallowyard tab has no project list");
    Ui::click(kinds->tabBar(), kinds->tabBar()->tabRect(kinds->indexOf(projects)).center());
    Ui::settle(500);
    const QList<QListWidgetItem*> found = projects->findItems(QStringLiteral("Birdhouse"), Qt::MatchExactly);
    if (found.isEmpty())
        return QStringLiteral("the Mallowyard tab lists no \"Birdhouse\" project");
    projects->scrollToItem(found.first());
    Ui::settle(300);
    // Chosen first, then opened, as in any list.
    QWidget* panel = nullptr;
    QPushButton* install = _openStoreItem(projects, projects->visualItemRect(found.first()), &panel);
    if (!install)
        return panel ? QStringLiteral("the store item window offers no Install")
                     : QStringLiteral("a double click on the store project opened no store item window");
    m_ui.screenshot(QStringLiteral("store-project-item"));
    Ui::click(install);
    if (!Ui::waitFor([] { return !Ui::window(QStringLiteral("PatternQuorrel")); }, 60000))
        return QStringLiteral("the store item window stayed open after Install");
    QWidget* page = _librariesPage(QStringLiteral("Projects"));
    auto* tree = page ? page->findChild<QTreeWidget*>(QStringLiteral("projectTree")) : nullptr;
    if (!tree)
        return QStringLiteral("the Projects page has no group tree");
    QTreeWidgetItem* row = _waitForRow(tree, QStringLiteral("Birdhouse"));
    if (!row)
        return QStringLiteral("the installed store project is not in the project groups");
    tree->scrollToItem(row);
    Ui::settle(500);
    m_ui.screenshot(QStringLiteral("store-project-in-its-group"));
    _fact(QStringLiteral("store-project-group"), row->text(0));
    return {};
}

QString Journey::projectGroupsPage()
{
    QWidget* page = _librariesPage(QStringLiteral("Projects"));
    auto* tree = page ? page->findChild<QTreeWidget*>(QStringLiteral("projectTree")) : nullptr;
    auto* make = page ? page->findChild<QPushButton*>(QStringLiteral("newButton")) : nullptr;
    if (!tree || !make)
        return QStringLiteral("the Projects page has no group tree or New Group button");
    QString problem;
    auto name = m_ui.whenShown(QStringLiteral("Create New Project Group"), [&problem](QWidget* w) {
        auto* edit = w->findChild<QLineEdit*>();
        if (!edit)
            return rejectWith(w, &problem, QStringLiteral("the group name prompt has no field"));
        Ui::enter(edit, QStringLiteral("Journey Shelves"));
    });
    Ui::click(make);
    if (!_waitForRow(tree, QStringLiteral("Journey Shelves")))
        return problem.isEmpty() ? (*name ? QStringLiteral("the new group is not in the tree")
                                          : QStringLiteral("New Group asked for no name"))
                                 : problem;
    // The one search box filters the groups as the user types.
    auto* search = m_ui.main()->findChild<QLineEdit*>(QStringLiteral("librariesSearch"));
    if (!search)
        return QStringLiteral("the Libraries tab has no search box");
    Ui::type(search, QStringLiteral("shelv"));
    Ui::settle(500);
    m_ui.screenshot(QStringLiteral("project-groups-search"));
    Ui::fill(search, QString());
    return {};
}

// ---- The picture pages, the DXF list's order and the skin's unit ----

namespace {

// The share of pixels (0 to 1) that differ clearly between two pictures of a
// widget (the second brought to the first one's size, should it have been
// resized meanwhile).
double changedShare(const QImage& a, const QImage& b)
{
    if (a.isNull() || b.isNull())
        return 0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = (b.size() == a.size() ? b : b.scaled(a.size())).convertToFormat(QImage::Format_RGB32);
    qint64 changed = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 60)
                ++changed;
        }
    return double(changed) / (double(x.width()) * x.height());
}

// The buttons of `in` that show their text cut off: narrower than the text
// needs (in bold too, for a segment button, which is drawn bold when
// checked), or reaching out of `within`.
QStringList cutOffButtons(QWidget* in, QWidget* within)
{
    QStringList cut;
    for (QAbstractButton* b : in->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || b->text().isEmpty())
            continue;
        QFont font = b->font();
        if (b->property("segment").toBool())
            font.setBold(true);
        const QRect box(b->mapTo(within, QPoint(0, 0)), b->size());
        if (b->width() <= QFontMetrics(font).horizontalAdvance(b->text()) || !within->rect().contains(box))
            cut << b->text();
    }
    return cut;
}

} // namespace

QString Journey::_pictureInput(QWidget* dialog, const QString& row, const QString& first, const QString& second)
{
    auto* rail = dialog->findChild<QListWidget*>(QStringLiteral("Rail"));
    QListWidgetItem* item = rowOf(rail, row, true);
    if (!item)
        return QStringLiteral("the New Project rail has no %1 row").arg(row);
    rail->scrollToItem(item);
    Ui::click(rail->viewport(), rail->visualItemRect(item).center());
    QPushButton* choose = nullptr;
    if (!Ui::waitFor([&] { return (choose = Ui::child<QPushButton>(dialog, QStringLiteral("ImageFileButton"))); },
                     10000))
        return QStringLiteral("the %1 page shows no \"Image File…\"").arg(row);
    // The start panel holds the buttons; the preview under it; the page is
    // the picture dialog the window shows.
    QWidget* panel = choose->parentWidget();
    QWidget* preview = panel ? panel->parentWidget() : nullptr;
    QWidget* page = preview;
    while (page && !page->inherits("PictureDropDialog"))
        page = page->parentWidget();
    if (!preview || !page)
        return QStringLiteral("the %1 page's \"Image File…\" is not on a picture page").arg(row);
    const QString key = QString(row).toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
    // The page laid out as it shows (the column takes the width its
    // controls need once the page is in front).
    Ui::settle(0);
    m_ui.snapshot(page, QStringLiteral("%1-start").arg(key));
    if (Ui::button(QStringLiteral("Replace Picture"), page))
        return QStringLiteral("the %1 page offers \"Replace Picture\" before it has a picture").arg(row);
    QStringList offered;
    for (QPushButton* b : panel->findChildren<QPushButton*>())
        if (b->isVisible())
            offered << b->text();
    _fact(QStringLiteral("%1-start-panel").arg(key), offered.join(QLatin1Char('|')));
    if (const QStringList cut = cutOffButtons(panel, preview); !cut.isEmpty())
        return QStringLiteral("the %1 page's start panel shows \"%2\" cut off").arg(row, cut.join(QStringLiteral("\", \"")));
    if (const QStringList cut = cutOffButtons(page, page); !cut.isEmpty())
        return QStringLiteral("the %1 page shows \"%2\" cut off").arg(row, cut.join(QStringLiteral("\", \"")));

    auto firstFile =
        m_ui.whenShown(QStringLiteral("QFileDialog"), [first](QWidget* d) { _fillFileDialog(d, first); });
    Ui::click(choose);
    QAbstractButton* replace = nullptr;
    if (!Ui::waitFor([&] { return !panel->isVisible() && (replace = Ui::button(QStringLiteral("Replace Picture"), page)); },
                     20000))
        return *firstFile ? QStringLiteral("the %1 page took no picture from \"Image File…\"").arg(row)
                          : QStringLiteral("\"Image File…\" on the %1 page asked for no file").arg(row);
    const QImage taken = preview->grab().toImage();
    m_ui.snapshot(page, QStringLiteral("%1-picture").arg(key));

    // "Replace Picture": the same sources in a pop-up, "Image File…" chosen.
    QStringList sources;
    auto menu = m_ui.whenShown(QStringLiteral("QMenu"), [&sources](QWidget* w) {
        auto* m = static_cast<QMenu*>(w);
        QAction* file = nullptr;
        for (QAction* a : m->actions()) {
            sources << a->text();
            if (a->text() == QStringLiteral("Image File…"))
                file = a;
        }
        if (file)
            Ui::click(m, m->actionGeometry(file).center());
        else
            m->close();
    });
    auto secondFile =
        m_ui.whenShown(QStringLiteral("QFileDialog"), [second](QWidget* d) { _fillFileDialog(d, second); });
    Ui::click(replace);
    if (!Ui::waitFor([&] { return *menu; }, 10000))
        return QStringLiteral("\"Replace Picture\" on the %1 page opened no pop-up").arg(row);
    _fact(QStringLiteral("%1-replace-sources").arg(key), sources.join(QLatin1Char('|')));
    if (sources != offered)
        return QStringLiteral("\"Replace Picture\" on the %1 page offers \"%2\", the start panel \"%3\"")
            .arg(row, sources.join(QStringLiteral(", ")), offered.join(QStringLiteral(", ")));
    double share = 0;
    if (!Ui::waitFor([&] { return *secondFile && (share = changedShare(taken, preview->grab().toImage())) > 0.05; },
                     20000))
        return *secondFile ? QStringLiteral("the %1 preview stayed as it was after \"Replace Picture\" (%2 % "
                                            "of it changed)")
                                 .arg(row)
                                 .arg(100 * share, 0, 'f', 1)
                           : QStringLiteral("\"Replace Picture\" on the %1 page asked for no file").arg(row);
    _fact(QStringLiteral("%1-replaced-share").arg(key), QString::number(share, 'f', 2));
    m_ui.snapshot(page, QStringLiteral("%1-replaced").arg(key));
    if (panel->isVisible() || !Ui::button(QStringLiteral("Replace Picture"), page))
        return QStringLiteral("the %1 page went back to its start panel after \"Replace Picture\"").arg(row);
    return {};
}

// File > New Project, the Picture Carving and Lithophane pages: each shows its
// start panel over the preview, its buttons and the size buttons whole; a
// picture from "Image File…" takes the panel's place and "Replace Picture"
// offers the same sources, through which another picture replaces it in the
// preview. Cancel leaves the project as it was.
QString Journey::picturePagesStartPanelAndReplacePicture()
{
    const QString light = m_folder + QStringLiteral("/Ring on Pale.png");
    const QString dark = m_folder + QStringLiteral("/Ring on Dark.png");
    QImage picture = journeyPicture();
    if (!picture.save(light, "PNG"))
        return QStringLiteral("the first picture could not be written");
    picture.invertPixels();
    if (!picture.save(dark, "PNG"))
        return QStringLiteral("the second picture could not be written");
    QTabWidget* tabs = _documentTabs();
    const int pages = tabs ? tabs->count() : -1;
    QString problem;
    bool done = false;
    auto shown = m_ui.whenShown(QStringLiteral("NewProject"), [&, this](QWidget* dialog) {
        for (const QString& row : {QStringLiteral("Picture Carving"), QStringLiteral("Lithophane")})
            if (problem.isEmpty())
                problem = _pictureInput(dialog, row, light, dark);
        if (!m_ui.press(QStringLiteral("Cancel"), dialog))
            static_cast<QDialog*>(dialog)->reject();
        done = true;
    });
    if (QString failed = _fileMenu(QStringLiteral("New Project")); !failed.isEmpty())
        return failed;
    if (!Ui::waitFor([&] { return done && !Ui::window(QStringLiteral("NewProject")); }, 120000))
        return *shown ? QStringLiteral("the New Project window stayed open") : QStringLiteral("no New Project window");
    if (!problem.isEmpty())
        return problem;
    if (!tabs || tabs->count() != pages)
        return QStringLiteral("a cancelled New Project window changed the tabs");
    return {};
}

// Importing > DXF Layout > Import DXF of a row of twelve pegs under two holes:
// the workspace lists the drawing's shapes in counting order (Line9 before
// Line10); Cancel leaves the project as it was. The rows are noted for the
// test, which counts them against what the drawing's writer counted.
QString Journey::dxfImportListInCountingOrder()
{
    const QString path = QStringLiteral(HB_JOURNEY_PEGS_DXF);
    QTabWidget* tabs = _documentTabs();
    const int pages = tabs ? tabs->count() : -1;
    QString problem, said;
    QStringList rows;
    bool closed = false;
    auto start = m_ui.whenShown(QStringLiteral("DxfStart"), [&problem](QWidget* screen) {
        clickOrClose(screen, QStringLiteral("import"), &problem,
                     QStringLiteral("the DXF start screen has no \"Import DXF\""));
    });
    auto file = m_ui.whenShown(QStringLiteral("QFileDialog"), [path](QWidget* dialog) { _fillFileDialog(dialog, path); });
    auto message = m_ui.whenShown(QStringLiteral("QMessageBox"), [&said](QWidget* w) {
        said = shownLabelsText(w);
        Ui::key(w, Qt::Key_Return);
    });
    auto workspace = m_ui.whenShown(QStringLiteral("DXFWinDialog"), [&, this](QWidget* w) {
        // The shapes' rows, under the list's own, in the order shown, once
        // the drawing's last line is listed.
        const auto shapes = [w] {
            QStringList names;
            if (auto* list = Ui::child<QTreeWidget>(w, QStringLiteral("dxfImportList")))
                for (QTreeWidgetItemIterator it(list); *it; ++it)
                    if ((*it)->parent() && (*it)->childCount() == 0)
                        names << (*it)->text(0);
            return names;
        };
        Ui::waitFor([&] { return (rows = shapes()).contains(QStringLiteral("Line12")); }, 30000);
        m_ui.snapshot(w, QStringLiteral("dxf-pegs-list"));
        if (!m_ui.press(QStringLiteral("Cancel"), w))
            static_cast<QDialog*>(w)->reject();
        closed = true;
    });
    if (QString failed = _importAndSettle({QStringLiteral("DXF Layout")}, problem, [&] { return closed; }, 60000, 0);
        !failed.isEmpty())
        return failed;
    if (!*start)
        return QStringLiteral("no DXF start screen");
    if (!*file)
        return QStringLiteral("Import DXF asked for no file");
    if (*message)
        return QStringLiteral("the DXF import said: ") + said;
    if (!*workspace)
        return QStringLiteral("the drawing opened no DXF workspace");
    _fact(QStringLiteral("dxf-list-rows"), rows.join(QLatin1Char('|')));
    QStringList lines, counting;
    for (const QString& name : rows)
        if (name.startsWith(QStringLiteral("Line")))
            lines << name;
    for (int i = 1; i <= 12; ++i)
        counting << QStringLiteral("Line%1").arg(i);
    if (lines != counting)
        return QStringLiteral("the DXF workspace lists the pegs as %1").arg(lines.join(QStringLiteral(", ")));
    return _dxfCancelledAsItWas(tabs, pages);
}

QString Journey::_newBlankBoard(const QString& unit, const QStringList& size)
{
    QTabWidget* tabs = _documentTabs();
    if (!tabs)
        return QStringLiteral("no board tabs");
    QString problem;
    auto filled = m_ui.whenShown(QStringLiteral("NewProject"), [&, this](QWidget* dialog) {
        // The window opens on the starter used last: Blank Board is clicked.
        auto* rail = dialog->findChild<QListWidget*>(QStringLiteral("Rail"));
        QListWidgetItem* blank = rowOf(rail, QStringLiteral("Blank Board"), true);
        auto* scale = dialog->findChild<QComboBox*>(QStringLiteral("scaleBox"));
        if (!blank || !scale)
            return _cancelWith(dialog, &problem,
                               QStringLiteral("the New Project window has no Blank Board or no measurement system"));
        rail->scrollToItem(blank);
        Ui::click(rail->viewport(), rail->visualItemRect(blank).center());
        problem = _chooseInCombo(scale, unit);
        const char* const names[] = {"widthBox", "heightBox", "depthBox"};
        for (int i = 0; i < 3 && problem.isEmpty(); ++i) {
            // The blank board's field (the other starters have their own).
            QLineEdit* edit = nullptr;
            Ui::waitFor([&] {
                for (QLineEdit* each : dialog->findChildren<QLineEdit*>(QLatin1String(names[i])))
                    if (each->isVisible())
                        edit = each;
                return edit != nullptr;
            }, 5000);
            if (!edit)
                problem = QStringLiteral("the New Board form has no field %1").arg(QLatin1String(names[i]));
            else
                Ui::fill(edit, size[i]);
        }
        if (problem.isEmpty() && !m_ui.press(QStringLiteral("Create"), dialog))
            problem = QStringLiteral("the New Project window has no Create button");
        if (!problem.isEmpty())
            m_ui.press(QStringLiteral("Cancel"), dialog);
    });
    const int had = tabs->count();
    if (QString failed = _fileMenu(QStringLiteral("New Project")); !failed.isEmpty())
        return failed;
    if (!Ui::waitFor([&] { return !problem.isEmpty() || (*filled && tabs->count() == had + 1 && _boardView()); },
                     30000))
        return *filled ? QStringLiteral("no %1 board from the New Project window").arg(unit)
                       : QStringLiteral("no New Project window");
    return problem;
}

QString Journey::_skinThickness(QLineEdit** entry)
{
    if (entry)
        *entry = nullptr;
    if (!_openRibbonPage(QStringLiteral("Board Setup")).isEmpty())
        return {};
    QLineEdit* skin = nullptr;
    for (QLineEdit* e : m_ui.main()->findChildren<QLineEdit*>())
        if (e->isVisible() && e->toolTip() == QLatin1String("Enter Skin Thickness"))
            skin = e;
    // The page folded its "Board Color / Finish" group: opened.
    if (!skin && m_ui.press(QStringLiteral("Board Color / Finish")))
        Ui::waitFor([&] {
            for (QLineEdit* e : m_ui.main()->findChildren<QLineEdit*>())
                if (e->isVisible() && e->toolTip() == QLatin1String("Enter Skin Thickness"))
                    skin = e;
            return skin != nullptr;
        }, 5000);
    if (!skin)
        return {};
    // The unit beside the entry: the skin's box holds the "Thickness" title,
    // the entry and the unit.
    QString unit;
    for (QLabel* l : skin->parentWidget()->findChildren<QLabel*>())
        if (l->isVisible() && l->text() != QLatin1String("Thickness"))
            unit = l->text();
    if (entry)
        *entry = skin;
    return skin->text() + QLatin1Char(' ') + unit;
}

QString Journey::_resolution()
{
    if (!_openRibbonPage(QStringLiteral("Board Setup")).isEmpty())
        return {};
    const auto label = [this]() -> QLabel* {
        for (QLabel* l : m_ui.main()->findChildren<QLabel*>())
            if (l->isVisible() && l->text().startsWith(QLatin1String("Resolution: ")))
                return l;
        return nullptr;
    };
    QLabel* shown = label();
    // The page folded its "Compile Target" group: opened.
    if (!shown && m_ui.press(QStringLiteral("Compile Target")))
        Ui::waitFor([&] { return (shown = label()) != nullptr; }, 5000);
    return shown ? shown->text() : QString();
}

// Board Setup on a new 30 x 20 x 2 cm board: the skin thickness is shown in
// centimetres; 0.2 typed and the board turned to inches, the same skin shows
// in inches and the resolution label the board's units per inch (200 a
// centimetre become 512 an inch), and Undo gives the centimetres back.
// "Make Default" of the 0.2 cm skin gives a new inch board a skin of
// 0.0787402 in. The default is put back and both boards closed without
// saving, the inch one last.
QString Journey::skinThicknessInTheBoardsUnit()
{
    QTabWidget* tabs = _documentTabs();
    if (!tabs)
        return QStringLiteral("no board tabs");
    const int pages = tabs->count();
    if (QString failed = _newBlankBoard(QStringLiteral("cm"), {QStringLiteral("30"), QStringLiteral("20"),
                                                              QStringLiteral("2")});
        !failed.isEmpty())
        return failed;
    QLineEdit* entry = nullptr;
    QString shown;
    if (!Ui::waitFor([&] { return (shown = _skinThickness(&entry)).endsWith(QStringLiteral(" cm")); }, 10000))
        return QStringLiteral("on the cm board the skin thickness shows \"%1\"").arg(shown);
    const QString before = entry->text();
    QStringList seen{shown};
    Ui::enter(entry, QStringLiteral("0.2"));
    // The skin's entry sits in the group's pop-up when the page folded it:
    // the window it is in is the one photographed.
    const auto photo = [this](const QString& name) {
        QLineEdit* shownIn = nullptr;
        _skinThickness(&shownIn);
        m_ui.snapshot(shownIn ? static_cast<QWidget*>(shownIn) : m_ui.main(), name);
    };
    photo(QStringLiteral("skin-in-cm"));
    const auto showsSkin = [&, this](const QString& expected, const QString& when) -> QString {
        if (!Ui::waitFor([&] { return (shown = _skinThickness()) == expected; }, 10000))
            return QStringLiteral("%1 the skin thickness shows \"%2\", not \"%3\"").arg(when, shown, expected);
        seen << shown;
        return {};
    };
    QStringList resolutions;
    const auto showsResolution = [&, this](const QString& expected, const QString& when) -> QString {
        QString label;
        if (!Ui::waitFor([&] { return (label = _resolution()) == expected; }, 10000))
            return QStringLiteral("%1 the resolution label reads \"%2\", not \"%3\"").arg(when, label, expected);
        resolutions << label;
        return {};
    };
    if (QString failed = showsResolution(QStringLiteral("Resolution: 200 upcm."), QStringLiteral("on the cm board"));
        !failed.isEmpty())
        return failed;
    // The board turned to inches: "In." and Apply.
    if (!m_ui.press(QStringLiteral("In.")) || !m_ui.press(QStringLiteral("Apply")))
        return QStringLiteral("the Board Setup page has no \"In.\" or no \"Apply\"");
    if (QString failed = showsSkin(QStringLiteral("0.0787402 in"), QStringLiteral("with the board in inches"));
        !failed.isEmpty())
        return failed;
    if (QString failed =
            showsResolution(QStringLiteral("Resolution: 512 upi"), QStringLiteral("with the board in inches"));
        !failed.isEmpty())
        return failed;
    photo(QStringLiteral("skin-in-inches"));
    if (!m_ui.press(QStringLiteral("Undo")))
        Ui::key(_boardView(), Qt::Key_Z, Qt::ControlModifier);
    if (QString failed = showsSkin(QStringLiteral("0.2 cm"), QStringLiteral("after Undo")); !failed.isEmpty())
        return failed;
    if (QString failed = showsResolution(QStringLiteral("Resolution: 200 upcm."), QStringLiteral("after Undo"));
        !failed.isEmpty())
        return failed;

    // "Make Default": a new inch board gets the same skin, in inches.
    _skinThickness();
    if (!m_ui.press(QStringLiteral("Make Default")))
        return QStringLiteral("the Board Setup page has no \"Make Default\"");
    if (QString failed = _newBlankBoard(QStringLiteral("in"), {QStringLiteral("12"), QStringLiteral("8"),
                                                              QStringLiteral("0.75")});
        !failed.isEmpty())
        return failed;
    if (QString failed = showsSkin(QStringLiteral("0.0787402 in"), QStringLiteral("on a new inch board"));
        !failed.isEmpty())
        return failed;
    photo(QStringLiteral("skin-default-on-an-inch-board"));
    _fact(QStringLiteral("skin-thickness"), seen.join(QLatin1Char('|')));
    _fact(QStringLiteral("skin-step-resolution"), resolutions.join(QLatin1Char('|')));

    // The default put back on the cm board, then both closed, the cm one first.
    QTabBar* bar = tabs->tabBar();
    Ui::click(bar, bar->tabRect(pages).center());
    if (!Ui::waitFor([&] { return tabs->currentIndex() == pages && _skinThickness(&entry).endsWith(QStringLiteral(" cm")); },
                     10000))
        return QStringLiteral("back on the cm board the skin thickness shows \"%1\"").arg(_skinThickness());
    Ui::enter(entry, before);
    _skinThickness();
    if (!m_ui.press(QStringLiteral("Make Default")))
        return QStringLiteral("the Board Setup page has no \"Make Default\" on the cm board");
    for (int last = pages + 1; last >= pages; --last) {
        Ui::click(bar, bar->tabRect(pages).center());
        if (!Ui::waitFor([&] { return tabs->currentIndex() == pages; }, 5000))
            return QStringLiteral("the new board's tab did not come to the front");
        bool asked = false;
        if (QString failed = _closeWithoutSaving(tabs, last, &asked); !failed.isEmpty())
            return failed;
    }
    return {};
}

// Importing > Import G-Code on a controller's own sample (LinuxCNC's, its Z zero at the bed and
// every Z above zero): the dialog says how many feed moves lie above the stock top it found and
// offers, one press away, the reading with the stock top at the highest cut, which brings the
// whole program in at the 4 x 4.25 in rs274 measures of it; OK makes that board.
QString Journey::controllerSampleImportedWhole()
{
    const QString path = QStringLiteral(HB_JOURNEY_BED_GCODE);
    auto file = m_ui.whenShown(QStringLiteral("QFileDialog"), [path](QWidget* dialog) { _fillFileDialog(dialog, path); });
    QString before, after, size, offer, problem;
    auto options = m_ui.whenShown(QStringLiteral("GCodeImportDialog"), [&, this](QWidget* dialog) {
        auto* report = dialog->findChild<QPlainTextEdit*>(QStringLiteral("Report"));
        auto* whole = dialog->findChild<QPushButton*>(QStringLiteral("WholeProgram"));
        auto* line = dialog->findChild<QLabel*>(QStringLiteral("SizeLine"));
        if (!report || !line || !whole || !whole->isVisible()) {
            problem = QStringLiteral("the import dialog offers no reading that brings the whole program in");
            m_ui.press(QStringLiteral("Cancel"), dialog);
            return;
        }
        before = report->toPlainText();
        offer = whole->text();
        m_ui.snapshot(dialog, QStringLiteral("gcode-bed-sample-offer"));
        Ui::click(whole);
        Ui::waitFor([&] { return !whole->isVisible(); }, 20000);
        after = report->toPlainText();
        size = line->text();
        m_ui.snapshot(dialog, QStringLiteral("gcode-bed-sample-whole"));
        if (!m_ui.press(QStringLiteral("OK"), dialog)) {
            problem = QStringLiteral("the import dialog's OK is disabled: ") + after.simplified();
            m_ui.press(QStringLiteral("Cancel"), dialog);
        }
    });
    QString message;
    auto box = _whenMessage(QStringLiteral("gcode-bed-sample-message"), &message);
    QTabWidget* tabs = _documentTabs();
    const int pages = tabs ? tabs->count() : -1;
    if (QString failed = _pressOnImporting({QStringLiteral("Import G-Code")}); !failed.isEmpty())
        return failed;
    Ui::waitFor([&] { return (tabs && tabs->count() == pages + 1) || !message.isEmpty() || !problem.isEmpty(); },
                120000);
    if (!problem.isEmpty())
        return problem;
    if (!message.isEmpty())
        return QStringLiteral("the import said: ") + message.simplified();
    if (!*file || !*options)
        return QStringLiteral("no file dialog or no import dialog");
    if (!before.contains(QStringLiteral(" of 241 feed moves lie above the stock top")))
        return QStringLiteral("the summary does not say which feed moves lie above the stock top: ") +
               before.simplified();
    if (!offer.startsWith(QStringLiteral("Bring in all 241 feed moves")))
        return QStringLiteral("the offer reads \"%1\"").arg(offer);
    if (after.contains(QStringLiteral("lie above the stock top")))
        return QStringLiteral("the whole program's reading still leaves feed moves out: ") + after.simplified();
    // 4 x 4.25 in and the margin of 0.5 in on every side.
    if (size != QStringLiteral("New board: 5.00 x 5.25 inches"))
        return QStringLiteral("the whole program proposes \"%1\"").arg(size);
    if (!tabs || tabs->count() != pages + 1)
        return QStringLiteral("no new board tab for the sample");
    _fact(QStringLiteral("gcode-bed-sample"), offer + QStringLiteral(" | ") + size);
    Ui::settle(1000);
    bool asked = false;
    return _closeWithoutSaving(tabs, pages, &asked);
}

// Importing > DXF Layout > Import DXF with a sign pstoedit converted to R14: its four lines of
// no length are passed over with a note (no warning, no "Solid" of the arrow-head blocks no
// one inserts), and the workspace lists the 11 other entities ezdxf counts.
QString Journey::dxfLinesOfNoLength()
{
    const QString path = QStringLiteral(HB_JOURNEY_NO_LENGTH_DXF);
    QTabWidget* tabs = _documentTabs();
    const int pages = tabs ? tabs->count() : -1;
    QString problem, said, title;
    QStringList rows;
    bool closed = false;
    auto start = m_ui.whenShown(QStringLiteral("DxfStart"), [&problem](QWidget* screen) {
        clickOrClose(screen, QStringLiteral("import"), &problem,
                     QStringLiteral("the DXF start screen has no \"Import DXF\""));
    });
    auto file = m_ui.whenShown(QStringLiteral("QFileDialog"), [path](QWidget* dialog) { _fillFileDialog(dialog, path); });
    auto message = m_ui.whenShown(QStringLiteral("QMessageBox"), [&, this](QWidget* w) {
        said = shownLabelsText(w);
        title = w->windowTitle();
        m_ui.snapshot(w, QStringLiteral("dxf-no-length-note"));
        Ui::key(w, Qt::Key_Return);
    });
    auto workspace = m_ui.whenShown(QStringLiteral("DXFWinDialog"), [&, this](QWidget* w) {
        const auto shapes = [w] {
            QStringList names;
            if (auto* list = Ui::child<QTreeWidget>(w, QStringLiteral("dxfImportList")))
                for (QTreeWidgetItemIterator it(list); *it; ++it)
                    if ((*it)->parent() && (*it)->childCount() == 0)
                        names << (*it)->text(0);
            return names;
        };
        Ui::waitFor([&] { return (rows = shapes()).size() >= 11; }, 30000);
        m_ui.snapshot(w, QStringLiteral("dxf-no-length-list"));
        if (!m_ui.press(QStringLiteral("Cancel"), w))
            static_cast<QDialog*>(w)->reject();
        closed = true;
    });
    if (QString failed = _importAndSettle({QStringLiteral("DXF Layout")}, problem, [&] { return closed; }, 60000, 0);
        !failed.isEmpty())
        return failed;
    if (!*start || !*file)
        return QStringLiteral("no DXF start screen or no file dialog");
    if (!*workspace)
        return QStringLiteral("the drawing opened no DXF workspace");
    if (!*message || !said.contains(QStringLiteral("4 zero-length lines were left out.")))
        return QStringLiteral("the DXF import gave no note of its lines of no length (%1)").arg(said);
    if (said.contains(QStringLiteral("not supported")) || said.contains(QStringLiteral("nvalid")) ||
        title.contains(QStringLiteral("Warning")))
        return QStringLiteral("the DXF import warned: %1 %2").arg(title, said);
    if (rows.size() != 11)
        return QStringLiteral("the DXF workspace lists %1").arg(rows.join(QStringLiteral(", ")));
    _fact(QStringLiteral("dxf-no-length"), said.simplified() + QStringLiteral(" | ") + QString::number(rows.size()));
    return _dxfCancelledAsItWas(tabs, pages);
}
