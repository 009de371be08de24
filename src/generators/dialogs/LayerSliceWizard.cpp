// The layer slicer wizard and the editor's way to it.
#include "generators/dialogs/LayerSliceWizard.h"

#include "core/dialogs/Prompts.h"
#include "editor/LayerSliceDialogs.h"
#include "generators/dialogs/LayerElementsPage.h"
#include "generators/dialogs/LayerLayoutPage.h"
#include "generators/dialogs/LayerSlicePage.h"
#include "generators/dialogs/LayerSourcePage.h"
#include "patterns/Pattern.h"

#include <QPointer>

namespace {

// Runs one wizard at a time for the editor; the wizard lives until the
// boards are made or the next run starts. It is a child of the calling
// view, which may go first and take the wizard with it.
class WizardLauncher : public LayerSliceWizardLauncher {
public:
    bool run(QWidget* parent, Board* reference) override
    {
        delete m_wizard.data();
        m_wizard = new LayerSliceWizard(parent);
        m_wizard->setReferenceBoard(reference);
        if (m_preset.body) {
            m_wizard->presetPattern(m_preset, m_presetName);
            m_preset = Pattern();
        }
        return Prompts::instance().dialog(m_wizard, QStringLiteral("LayerSliceWizard")) == QDialog::Accepted;
    }
    int createBoards() override
    {
        const int boards = m_wizard ? m_wizard->createBoards() : 0;
        delete m_wizard.data();
        return boards;
    }
    void presetPattern(const Pattern& pattern, const QString& name) override
    {
        m_preset = pattern;
        m_presetName = name.isEmpty() ? QObject::tr("AI-generated relief") : name;
    }

private:
    QPointer<LayerSliceWizard> m_wizard;
    Pattern m_preset;
    QString m_presetName;
};

} // namespace

void LayerSliceWizard::installLauncher()
{
    static WizardLauncher launcher;
    LayerSliceWizardLauncher::setInstance(&launcher);
}

LayerSliceWizard::LayerSliceWizard(QWidget* parent) : QWizard(parent)
{
    setWindowTitle(tr("Layer Slicer"));
    setWizardStyle(QWizard::ModernStyle);
    setOption(QWizard::NoBackButtonOnStartPage);
    resize(900, 700);
    m_source = new LayerSourcePage(this);
    m_elements = new LayerElementsPage(m_source, this);
    m_slice = new LayerSlicePage(m_source, m_elements, this);
    m_layout = new LayerLayoutPage(m_slice, this);
    m_sourceId = addPage(m_source);
    m_elementsId = addPage(m_elements);
    m_sliceId = addPage(m_slice);
    m_layoutId = addPage(m_layout);
    setButtonText(QWizard::FinishButton, tr("Create Boards"));
}

int LayerSliceWizard::nextId() const
{
    if (currentId() == m_sourceId && m_source->mode() == 0)
        return m_sliceId;
    return QWizard::nextId();
}

void LayerSliceWizard::setReferenceBoard(Board* board)
{
    m_layout->setReferenceBoard(board);
}

void LayerSliceWizard::presetPattern(const Pattern& pattern, const QString& name)
{
    m_source->presetPattern(pattern, name);
}

int LayerSliceWizard::createBoards()
{
    return m_layout->commit();
}
