// The edge-profile dialog's layout, its Bead & Cove inset rule and the
// surface it makes.
#include "shapes/dialogs/EdgeProfileDialog.h"

#include "generators/PictureCarving.h"
#include "shapes/EdgeProfileSurface.h"
#include "shapes/dialogs/EdgeProfilePreview.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The inset the Bead & Cove rule fills in, inches.
constexpr double AutoInset = 0.1;

// Shows three decimals but keeps six, so that an inch value shown in
// centimetres (0.375 in is 0.9525 cm) comes back as it went in.
class LengthBox : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;
    // Only the text is shortened; the stored number keeps the decimals set on the box. Cut to
    // three decimals, 0.9525 cm would come back as about 0.3748 or 0.3752 in instead of 0.375. The
    // box's own locale is used so that the decimal separator matches the one it parses.
    QString textFromValue(double value) const override { return locale().toString(value, 'f', 3); }
};

} // namespace

// Everything refresh() touches has to exist before it first runs, so each signal is connected only
// after its control has its starting value, the profile list is connected last, and refresh() is
// called once at the end.
EdgeProfileDialog::EdgeProfileDialog(QWidget* parent, bool isMetric) : QDialog(parent), metric(isMetric)
{
    setWindowTitle(tr("Edge Profile"));
    auto* layout = new QVBoxLayout(this);

    auto* profileRow = new QHBoxLayout();
    profileRow->addWidget(new QLabel(tr("Profile:"), this));
    profileBox = new QComboBox(this);
    for (PictureCarving::Profile p : PictureCarving::allProfiles())
        profileBox->addItem(PictureCarving::profileName(p), int(p));
    // findData() gives -1 for a profile that is not in the list, which becomes the first entry.
    profileBox->setCurrentIndex(std::max(0, profileBox->findData(profile)));
    profileRow->addWidget(profileBox, 1);
    layout->addLayout(profileRow);

    layout->addWidget(new QLabel(tr("Side:"), this));
    auto* sideRow = new QHBoxLayout();
    sideRow->setContentsMargins(0, 0, 0, 0);
    sideRow->setSpacing(0);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    const QString sideTexts[] = {tr("Inside the Line"), tr("Outside the Line")};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QToolButton(this);
        // A tool button takes a single ampersand as a mnemonic.
        b->setText(QString(sideTexts[i]).replace(QLatin1Char('&'), QLatin1String("&&")));
        b->setCheckable(true);
        b->setProperty("segment", true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setFixedHeight(24);
        group->addButton(b, i);
        sideRow->addWidget(b);
        sideButtons.append(b);
        // This listens to clicked, which setChecked() does not emit, so refresh() can set the
        // buttons without coming back here.
        connect(b, &QToolButton::clicked, this, [this, i] {
            side = i;
            refresh();
        });
    }
    layout->addLayout(sideRow);

    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(10);
    const QString unit = metric ? tr("cm") : tr("in");
    // All lengths in the table are inches. The box pointer says which member receives the new spin
    // box, so the rows can be built in one loop.
    struct Row {
        QString label;
        double minimum, maximum, initial;
        QDoubleSpinBox** box;
    } rows[] = {
        {tr("Depth:"), 0.03, 4, 0.25, &depthBox},
        {tr("Width:"), 0.03, 6, 0.375, &widthBox},
        {tr("Clear past the edge:"), 0, 6, 0.25, &clearBox},
        {tr("Inset:"), 0, 4, 0, &insetBox},
    };
    const double f = factor();
    int r = 0;
    for (const Row& row : rows) {
        auto* box = new LengthBox(this);
        // The decimals come first because QDoubleSpinBox rounds its range and value to them; with
        // its default of two, 0.375 would become 0.38.
        box->setDecimals(6);
        box->setRange(row.minimum * f, row.maximum * f);
        // A sixteenth of an inch, which is 0.15875 in centimetres and so also needs more than
        // three decimals.
        box->setSingleStep(0.0625 * f);
        box->setValue(row.initial * f);
        box->setFixedWidth(90);
        *row.box = box;
        grid->addWidget(new QLabel(row.label, this), r, 0);
        grid->addWidget(box, r, 1);
        grid->addWidget(new QLabel(unit, this), r, 2);
        // Connected after setValue(), since refresh() uses the help label and the preview, which
        // are made further down.
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { refresh(); });
        ++r;
    }
    grid->setColumnStretch(3, 1);
    insetBox->setToolTip(
        tr("How far below the surface the profile starts: a straight step down, then the profile to "
           "the full depth at the line.  Except on Bead, Roman Ogee and Bead & Cove, the step also "
           "sets back by the same amount, leaving a flat ledge before the profile."));
    layout->addLayout(grid);

    helpLabel = new QLabel(this);
    helpLabel->setWordWrap(true);
    layout->addWidget(helpLabel);

    // The preview is given a function rather than values, so it reads the current state of the
    // dialog whenever it calls it. Lengths are divided by the factor and arrive in inches in
    // either unit.
    preview = new EdgeProfilePreview(
        [this] {
            EdgeProfilePreview::Values v;
            const double f = factor();
            v.profile = profile;
            v.side = side;
            v.depth = depthBox->value() / f;
            v.width = widthBox->value() / f;
            v.clear = clearBox->value() / f;
            v.inset = insetBox->value() / f;
            return v;
        },
        this);
    layout->addWidget(preview, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // A button in the destructive role triggers neither accepted nor rejected of the button box,
    // so it has its own connection. It stays hidden until setSurface() is given an existing
    // profile.
    removeButton = buttons->addButton(tr("Remove Profile"), QDialogButtonBox::DestructiveRole);
    removeButton->setVisible(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(removeButton, &QPushButton::clicked, this, [this] {
        // Removing also ends in accept(), so this mark is what tells it apart from OK; it is set
        // first so that it holds when the dialog closes.
        remove = true;
        accept();
    });
    layout->addWidget(buttons);

    connect(profileBox, &QComboBox::currentIndexChanged, this, [this] { profileChosen(); });
    refresh();
}

// Choosing Bead & Cove with an inset of 0 fills in 0.1 in (0.254 cm) and remembers having done so.
// Choosing another profile then takes it back to 0, but only if it still has that value: an inset
// changed to 0.2 stays, and so does a 0.1 that was there before.
void EdgeProfileDialog::profileChosen()
{
    profile = profileBox->currentData().toInt();
    const double automatic = AutoInset * factor();
    if (profile == PictureCarving::BeadAndCove) {
        if (insetBox->value() == 0) {
            insetBox->setValue(automatic);
            insetSetAutomatically = true;
        }
        // Needed even when the inset was left alone, as then no value change has updated the
        // preview.
        refresh();
        return;
    }
    // An inset the user changed stays.
    if (insetSetAutomatically && std::fabs(insetBox->value() - automatic) < 1e-9)
        insetBox->setValue(0);
    insetSetAutomatically = false;
    refresh();
}

// Any other kind of surface, or null, becomes null in the cast, and the overload below then does
// nothing.
void EdgeProfileDialog::setSurface(const Surface* surface)
{
    setSurface(dynamic_cast<const EdgeProfileSurface*>(surface));
}

void EdgeProfileDialog::setSurface(const EdgeProfileSurface* surface)
{
    if (!surface)
        return;
    profile = surface->profile;
    const int found = profileBox->findData(surface->profile);
    // A profile that is not in the list falls back to the first entry, and profileChosen() then
    // sets the profile member to match it.
    const int index = found > 0 ? found : 0;
    // The handler runs before the lengths are set, so the surface's own inset prevails.
    if (profileBox->currentIndex() != index)
        profileBox->setCurrentIndex(index);
    else
        profileChosen();
    // Any side other than 1 counts as inside the line.
    side = surface->side == 1 ? 1 : 0;
    const double f = factor();
    // The boxes clamp to their ranges, so a stored depth of 5 in would show as the maximum of 4.
    depthBox->setValue(surface->depth * f);
    widthBox->setValue(surface->width * f);
    clearBox->setValue(surface->clear * f);
    insetBox->setValue(surface->inset * f);
    removeButton->setVisible(true);
    refresh();
}

// Each call creates a new surface in inches and keeps no pointer to it, so the caller takes it
// over. The removal mark plays no part here.
Surface* EdgeProfileDialog::makeSurface() const
{
    auto* s = new EdgeProfileSurface();
    const double f = factor();
    s->profile = profile;
    s->side = side;
    s->depth = depthBox->value() / f;
    s->width = widthBox->value() / f;
    s->clear = clearBox->value() / f;
    s->inset = insetBox->value() / f;
    s->regionChanged = true;
    return s;
}

double EdgeProfileDialog::depthIn() const
{
    return depthBox->value() / factor();
}

// Brings the side buttons, the help text and the preview in line with the members. It changes no
// length, so it cannot set off the spin boxes' signals again.
void EdgeProfileDialog::refresh()
{
    auto* group = sideButtons.isEmpty() ? nullptr : sideButtons.first()->group();
    // An exclusive group ignores unchecking its checked button, so exclusivity is lifted while
    // each button gets its state and restored afterwards.
    if (group)
        group->setExclusive(false);
    for (int i = 0; i < sideButtons.size(); ++i)
        sideButtons[i]->setChecked(i == side);
    if (group)
        group->setExclusive(true);
    helpLabel->setText(
        side == 0 ? tr("The profile runs in from the line, down to it at the full depth -- the edge of a "
                       "sign or plaque.  Clearing carves just outside the line flat, so the profile stands "
                       "free.")
                  : tr("The profile runs out from the line, down to it at the full depth -- round a "
                       "picture or a recess.  Clearing carves just inside the line flat."));
    preview->update();
}
