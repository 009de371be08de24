/*
 * Sets up the wizard window and registers its pages under the PageId values. The pages share the
 * address of m_spec, so what one page writes there the next can read.
 */
#include "templates/dialogs/SignMakerWizard.h"

#include "templates/dialogs/SignMakerPages.h"

SignMakerWizard::SignMakerWizard(BoardWin* view, MainForm* mainWindow, QWidget* parent)
    : QWizard(parent)
    , m_view(view)
    , m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("SignMakerWizard"));
    setWindowTitle(tr("Sign Maker"));
    setWizardStyle(QWizard::ModernStyle);
    // With this off, a page's initializePage() runs whenever Next reaches it, so it can pick up
    // changed earlier answers.
    setOption(QWizard::IndependentPages, false);
    setMinimumSize(560, 460);
    setPage(TextPage, new SignTextPage(&m_spec, this));
    setPage(PlacementPage, new SignPlacementPage(&m_spec, this));
    setPage(ArtworkPage, new SignArtworkPage(&m_spec, this));
    setPage(StylePage, new SignStylePage(&m_spec, this));
    setPage(DesignPage, new SignDesignPage(&m_spec, this));
    setStartId(TextPage);
}
