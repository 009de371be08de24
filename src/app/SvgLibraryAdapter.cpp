// SVG drawings onto boards through the importers, and the library panels.
#include "app/SvgLibraryAdapter.h"

#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "importers/SvgImportProgress.h"
#include "importers/SvgImporter.h"
#include "importers/SvgInputGuard.h"
#include "importers/SvgPreview.h"
#include "library/dialogs/PatternTools.h"
#include "mainwindow/ImportController.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/PanelRegistry.h"
#include "panels/LibrariesPanel.h"
#include "panels/MallowyardPanel.h"
#include "panels/ProjectToolsUI.h"
#include "panels/SvgCatalog.h"
#include "panels/SvgLibrary.h"

#include <optional>

namespace {

// The caller's progress as the reader sees it.
class ReaderProgress : public SvgImportProgress {
public:
    explicit ReaderProgress(SvgImportProvider::Progress* shown) : m_shown(shown) {}
    void setValue(int percent) override { m_shown->setValue(percent); }
    bool wasCanceled() const override { return m_shown->wasCanceled(); }

private:
    // Borrowed from the caller's request and not owned. importSvg creates this object only when
    // the request has a progress, so the calls above go through the pointer without a null check.
    SvgImportProvider::Progress* m_shown;
};

} // namespace

// Runs one import with an importer made for this call. Entries are appended to `placed`, so
// carvings already in the list stay, and a failed import returns before the list is touched. A
// successful import without a group also leaves it as it was.
bool SvgLibraryAdapter::importSvg(Board* board, int face, Undo* undo, const Request& request, QString& messages,
                                  QList<Carving*>& placed)
{
    SvgImporter importer(board, face, undo);
    // Declared outside the if block because the importer keeps a plain pointer to it, which must
    // still be valid when the import runs further down.
    std::optional<ReaderProgress> progress;
    if (request.progress) {
        progress.emplace(request.progress);
        importer.progress = &*progress;
    }
    importer.resolveFills = request.resolveFills;
    // Without a point, dropAtPoint is not touched and the importer's own default placement
    // applies.
    if (request.at) {
        importer.dropAtPoint = true;
        importer.dropPoint = *request.at;
    }
    // Both readers fill the same `messages`, and resolveFills above is set whichever of them runs.
    const bool ok = request.fillResolving ? importer.importNano(request.path, messages)
                                          : importer.import(request.path, messages);
    if (!ok)
        return false;
    // The outlines are an extra result: when they cannot be written, that is logged and the import
    // still returns true.
    if (!request.resolvedOut.isEmpty() && !importer.writeResolvedSvg(request.resolvedOut))
        qInfo("no resolved outlines to write to %s", qPrintable(request.resolvedOut));
    // Direct children of the group are looked at, without going down into nested groups. The type
    // test is what makes the static_cast valid.
    if (importer.group) {
        for (CarvingNode* node : std::as_const(importer.group->children))
            if (node->type == CarvingNode::CarvingNodeType)
                placed.append(static_cast<Carving*>(node));
    }
    return true;
}

// Returns a null image when the guard does not accept the file. The reason in `error` is dropped,
// so the caller learns only that there is no picture.
QImage SvgLibraryAdapter::previewSvg(const QString& path, const QSize& size)
{
    QByteArray bytes;
    QString error;
    if (SvgInputGuard::read(path, &bytes, &error) != SvgInputGuard::Accepted)
        return {};
    return SvgPreview::render(bytes, size);
}

QString SvgLibraryAdapter::addUserSvg(const QString& path)
{
    return SvgCatalog::addUserSvg(path);
}

// Does nothing while no SVG library panel exists; the panel is made later by its factory.
void SvgLibraryAdapter::refreshMine()
{
    if (SvgLibrary::_self)
        SvgLibrary::_self->refreshMine();
}

// Without a main window this returns false before the import is tried, and `messages` stays as it
// was.
bool SvgLibraryAdapter::placeSvg(const QString& path, bool fillResolving, QString& messages)
{
    return mainForm &&
           mainForm->imports().importSvgFromPath(path, messages, fillResolving, nullptr, -1, false, QString());
}

void SvgLibraryAdapter::install()
{
    // Static, so the pointers handed out below stay valid after install returns. One object serves
    // all three interfaces.
    static SvgLibraryAdapter adapter;
    SvgImportProvider::setInstance(&adapter);
    UserSvgProvider::setInstance(&adapter);
    SvgLibraryHost::setInstance(&adapter);
    // Made hidden at start-up, for the Libraries tab to adopt.
    // Its pictures are tinted again for each new theme.
    PanelRegistry::registerFactory(
        QLatin1String(SideDockController::SvgLibraryKey), [](MainForm& window, QWidget* parent) -> QObject* {
            auto* panel = new SvgLibrary(parent);
            panel->hide();
            // The panel is the receiver, so Qt drops the connection when the panel is destroyed.
            QObject::connect(&window.viewSettings(), &ViewSettingsController::themeApplied, panel,
                             &SvgLibrary::retintForTheme);
            return panel;
        });
    PanelRegistry::registerFactory(
        QLatin1String(SideDockController::LibrariesPanelKey), [](MainForm& window, QWidget* parent) -> QObject* {
            // The browsers are looked up by key in the side dock. A panel that is absent or of
            // another class becomes null in the cast, and LibrariesPanel is handed that null.
            auto* tools = qobject_cast<PatternTools*>(
                window.sideDock().panel(QLatin1String(SideDockController::PatternToolsKey)));
            auto* projects = qobject_cast<ProjectToolsUI*>(
                window.sideDock().panel(QLatin1String(SideDockController::ProjectToolsKey)));
            auto* svg =
                qobject_cast<SvgLibrary*>(window.sideDock().panel(QLatin1String(SideDockController::SvgLibraryKey)));
            auto* panel = new LibrariesPanel(tools, projects, svg, parent);
            QObject::connect(&window.sideDock(), &SideDockController::patternsPageAsked, panel,
                             &LibrariesPanel::showPatternsTab);
            return panel;
        });
    PanelRegistry::registerFactory(QLatin1String(SideDockController::MallowyardPanelKey),
        [](MainForm&, QWidget* parent) -> QObject* { return new MallowyardPanel(parent); });
}
