/*
 * Wizard pages that all edit one SignSpec, which they reach through a pointer, so it has to
 * outlive them. A page copies the spec into its widgets in initializePage() and, if it asks for
 * something, writes the answers back in validatePage(). The placement page also writes to the spec
 * while the user edits, because the suggested approach depends on the size. The design page only
 * reads, showing a summary of what the others have stored.
 */
#include "templates/dialogs/SignMakerPages.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The upper limit is 144 inches for every box. A spin box clamps and rounds what it is given, so a
// spec value outside the range or with more decimals comes back changed when the page stores it.
QDoubleSpinBox* inchBox(QWidget* parent, double minimum, int decimals, const char* name)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(minimum, 144);
    box->setDecimals(decimals);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral("\""));
    return box;
}

} // namespace

SignTextPage::SignTextPage(SignSpec* spec, QWidget* parent)
    : QWizardPage(parent)
    , m_spec(spec)
{
    setTitle(tr("What should your sign say?"));
    setSubTitle(tr("Enter the main text.  Add a second line for a name, tagline or address."));
    auto* form = new QFormLayout(this);
    m_main = new QLineEdit(this);
    m_main->setObjectName(QStringLiteral("SignMainText"));
    m_main->setPlaceholderText(tr("e.g.  The Copper Kettle"));
    m_second = new QLineEdit(this);
    m_second->setObjectName(QStringLiteral("SignSecondLine"));
    m_second->setPlaceholderText(tr("optional second line"));
    form->addRow(tr("Main text:"), m_main);
    form->addRow(tr("Second line:"), m_second);
    // Makes the wizard ask isComplete() again as the user types. The second line is optional and
    // needs no such connection.
    connect(m_main, &QLineEdit::textChanged, this, &QWizardPage::completeChanged);
}

void SignTextPage::initializePage()
{
    m_main->setText(m_spec->mainText);
    m_second->setText(m_spec->secondLine);
}

// Uses the same trimming as validatePage(), so a text of blanks blocks the page and an empty main
// text is not stored.
bool SignTextPage::isComplete() const
{
    return !m_main->text().trimmed().isEmpty();
}

bool SignTextPage::validatePage()
{
    m_spec->mainText = m_main->text().trimmed();
    m_spec->secondLine = m_second->text().trimmed();
    return true;
}

SignPlacementPage::SignPlacementPage(SignSpec* spec, QWidget* parent)
    : QWizardPage(parent)
    , m_spec(spec)
{
    setTitle(tr("Where will the sign go?"));
    setSubTitle(tr("This sets a starting size and how the sign is built.  You can adjust the size."));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_location = new QComboBox(this);
    m_location->setObjectName(QStringLiteral("SignLocation"));
    // Rows are added in placement order, so the row index is the placement number. The other
    // methods pass one for the other without converting.
    for (int i = 0; i < SignSpec::PlacementCount; ++i)
        m_location->addItem(SignSpec::placementLabel(i));
    m_width = inchBox(this, 1, 2, "SignWidth");
    m_height = inchBox(this, 1, 2, "SignHeight");
    // Every starting thickness (0.5 the least) shows as it is.
    m_thickness = inchBox(this, 0.125, 3, "SignThickness");
    form->addRow(tr("Location:"), m_location);
    form->addRow(tr("Width (in):"), m_width);
    form->addRow(tr("Height (in):"), m_height);
    form->addRow(tr("Thickness (in):"), m_thickness);
    layout->addLayout(form);
    m_approach = new QLabel(this);
    m_approach->setObjectName(QStringLiteral("SignApproach"));
    m_approach->setWordWrap(true);
    m_approach->setStyleSheet(QStringLiteral("QLabel { padding:6px; border:1px solid palette(mid); border-radius:4px; }"));
    layout->addWidget(m_approach);
    layout->addStretch();
    // Connected only after the list is filled. The first addItem() moves the current index from -1
    // to 0, which would otherwise have run placementChosen() before the boxes existed. Thickness
    // has no connection, so a typed value reaches the spec only in validatePage().
    connect(m_location, &QComboBox::currentIndexChanged, this, &SignPlacementPage::placementChosen);
    connect(m_width, &QDoubleSpinBox::valueChanged, this, &SignPlacementPage::refreshApproach);
    connect(m_height, &QDoubleSpinBox::valueChanged, this, &SignPlacementPage::refreshApproach);
}

// Choosing a location replaces the size and thickness in the spec with that location's defaults,
// including values the user had typed.
void SignPlacementPage::placementChosen(int placement)
{
    m_spec->placement = placement;
    m_spec->applyPlacementDefaults();
    // Without the blockers the defaults would be lost halfway. Going from 36 x 8 to 24 x 12,
    // setting the width to 24 would run refreshApproach(), which copies the old height 8 into the
    // spec, and the height box would then be set to 8 instead of 12.
    const QSignalBlocker w(m_width), h(m_height), t(m_thickness);
    m_width->setValue(m_spec->width);
    m_height->setValue(m_spec->height);
    m_thickness->setValue(m_spec->thickness);
    refreshApproach();
}

// Takes the size from the boxes, not from the spec, so the boxes must be filled before it is
// called. The size has to be stored before chooseApproach() runs.
void SignPlacementPage::refreshApproach()
{
    m_spec->width = m_width->value();
    m_spec->height = m_height->value();
    m_spec->chooseApproach();
    m_approach->setText(QStringLiteral("<b>%1</b><br>%2").arg(m_spec->approachLabel(), m_spec->approachReason()));
}

void SignPlacementPage::initializePage()
{
    {
        // The location is blocked as well, since placementChosen() would overwrite a size the spec
        // already holds with the defaults. The approach text is then refreshed once, when all
        // boxes are filled.
        const QSignalBlocker l(m_location), w(m_width), h(m_height), t(m_thickness);
        m_location->setCurrentIndex(m_spec->placement);
        m_width->setValue(m_spec->width);
        m_height->setValue(m_spec->height);
        m_thickness->setValue(m_spec->thickness);
    }
    refreshApproach();
}

bool SignPlacementPage::validatePage()
{
    m_spec->placement = m_location->currentIndex();
    m_spec->width = m_width->value();
    m_spec->height = m_height->value();
    m_spec->thickness = m_thickness->value();
    // Chosen again because the thickness has only now been stored in the spec.
    m_spec->chooseApproach();
    return true;
}

SignArtworkPage::SignArtworkPage(SignSpec* spec, QWidget* parent)
    : QWizardPage(parent)
    , m_spec(spec)
{
    setTitle(tr("Add artwork or a symbol"));
    setSubTitle(tr("Describe artwork for the AI to create, or choose from the library -- or none."));
    auto* layout = new QVBoxLayout(this);
    m_choice = new QButtonGroup(this);
    auto* ai = new QRadioButton(tr("Let the AI create artwork from a description"), this);
    ai->setChecked(true);
    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("SignArtworkDescription"));
    m_description->setFixedHeight(70);
    m_description->setPlaceholderText(tr("e.g.  a soaring bald eagle, oak leaves around the border"));
    auto* library = new QRadioButton(tr("Choose from the artwork / SVG library"), this);
    auto* none = new QRadioButton(tr("No artwork -- text only"), this);
    m_choice->addButton(ai, SignSpec::AiArtwork);
    m_choice->addButton(library, SignSpec::LibraryArtwork);
    m_choice->addButton(none, SignSpec::NoArtwork);
    layout->addWidget(ai);
    layout->addWidget(m_description);
    layout->addWidget(library);
    layout->addWidget(none);
    layout->addStretch();
    // Switching reports both the button going off and the one going on, so the handler ignores its
    // arguments and asks the group which one is checked.
    connect(m_choice, &QButtonGroup::idToggled, this,
            [this](int, bool) { m_description->setEnabled(m_choice->checkedId() == SignSpec::AiArtwork); });
}

void SignArtworkPage::initializePage()
{
    // An artwork value without a button leaves the present choice standing, which is the AI one at
    // first.
    if (QAbstractButton* b = m_choice->button(m_spec->artwork))
        b->setChecked(true);
    m_description->setPlainText(m_spec->artworkDescription);
    // Set directly, because checking a button that is already checked emits no signal and the
    // handler would not run.
    m_description->setEnabled(m_choice->checkedId() == SignSpec::AiArtwork);
}

bool SignArtworkPage::validatePage()
{
    m_spec->artwork = m_choice->checkedId();
    // Stored for every choice, so the text survives a switch to the library or to none. A filled
    // description therefore does not mean that AI artwork was chosen; artwork tells that.
    m_spec->artworkDescription = m_description->toPlainText().trimmed();
    return true;
}

SignStylePage::SignStylePage(SignSpec* spec, QWidget* parent)
    : QWizardPage(parent)
    , m_spec(spec)
{
    setTitle(tr("Pick a style"));
    setSubTitle(tr("Sets the overall look of the sign and its artwork."));
    auto* form = new QFormLayout(this);
    m_style = new QComboBox(this);
    m_style->setObjectName(QStringLiteral("SignStyle"));
    // As with the locations, the row index is the style number that gets stored.
    for (int i = 0; i < SignSpec::StyleCount; ++i)
        m_style->addItem(SignSpec::styleChoice(i));
    form->addRow(tr("Style:"), m_style);
}

void SignStylePage::initializePage()
{
    m_style->setCurrentIndex(m_spec->style);
}

bool SignStylePage::validatePage()
{
    m_spec->style = m_style->currentIndex();
    return true;
}

SignDesignPage::SignDesignPage(SignSpec* spec, QWidget* parent)
    : QWizardPage(parent)
    , m_spec(spec)
{
    setTitle(tr("Your sign designs"));
    setSubTitle(tr("Review the options and pick one to build."));
    auto* layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("SignSummary"));
    m_summary->setWordWrap(true);
    m_summary->setTextFormat(Qt::RichText);
    auto* notice = new QLabel(tr("<i>AI design generation is coming next.  This page will show a few complete sign "
                                 "designs to choose from, then build the project.</i>"),
                              this);
    notice->setWordWrap(true);
    layout->addWidget(m_summary);
    layout->addWidget(notice);
    layout->addStretch();
}

// Filled when the wizard opens the page and not in the constructor, so that it shows the answers
// the earlier pages stored on the way here.
void SignDesignPage::initializePage()
{
    m_summary->setText(m_spec->summary());
}
