// The tiling dialog's panel.
#include "generators/dialogs/TilingPanelHost.h"

#include "generators/dialogs/TilingPanel.h"

void TilingPanelHost::install()
{
    // The static outlives this call, so the registered pointer stays valid afterwards.
    static TilingPanelHost host;
    TilingPanelProvider::setInstance(&host);
}

QWidget* TilingPanelHost::makeTilingPanel(Board* board, QWidget* parent, std::function<void()> changed)
{
    auto* panel = new TilingPanel(board, parent, false);
    // An empty function is left unconnected, since calling one throws std::bad_function_call.
    if (changed)
        QObject::connect(panel, &TilingPanel::changed, panel, [changed] { changed(); });
    return panel;
}

void TilingPanelHost::releaseBoard(QWidget* panel)
{
    // A null pointer or another kind of widget fails the cast and is ignored.
    if (auto* tiling = qobject_cast<TilingPanel*>(panel))
        tiling->setBoard(nullptr, false);
}
