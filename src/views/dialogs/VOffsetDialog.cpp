// The "Copy Array" form.
#include "views/dialogs/VOffsetDialog.h"

#include "widgets/FractionEdit.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Adds one more line of widgets to a group box. The group's layout takes ownership of the row, so
// the caller only fills it; an indented row starts 20 pixels in, which sets it under the group's
// first line.
QHBoxLayout* row(QVBoxLayout* group, bool indented)
{
    auto* r = new QHBoxLayout;
    if (indented)
        r->addSpacing(20);
    group->addLayout(r);
    return r;
}

FractionEdit* lengthEntry(QWidget* parent, const char* name)
{
    auto* e = new FractionEdit(parent, name);
    e->setMinimumWidth(40);
    return e;
}

} // namespace

// Builds three groups from top to bottom, then the button row. Each group is a column of rows made
// by row(), and each widget is stored in its public member as it is added. Only OK and Cancel are
// connected here: no signal of a checkbox, a field or the Help button is handled, and no field is
// enabled or disabled by its checkbox.
VOffsetDialog::VOffsetDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    // A null name falls back to the class name, so the dialog ends up with an object name either
    // way.
    if (objectName().isEmpty())
        setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("VOffsetDialog"));
    // Matters when the dialog is opened with show(); exec() makes it modal whatever was passed.
    setModal(modal);
    resize(360, 220);
    setSizeGripEnabled(true);
    setWindowTitle(tr("Copy Array"));
    auto* top = new QVBoxLayout(this);
    auto label = [](QWidget* p, const char* n, const QString& text) {
        auto* l = new QLabel(text, p);
        l->setObjectName(QString::fromLatin1(n));
        return l;
    };
    auto check = [](QWidget* p, const char* n, const QString& text) {
        auto* c = new QCheckBox(text, p);
        c->setObjectName(QString::fromLatin1(n));
        return c;
    };
    // The range has to be set before the value: a spin box clamps a value to the range it has at
    // that moment, and a new QSpinBox goes from 0 to 99. A start value of 150 set first would be
    // cut to 99.
    auto count = [](QWidget* p, const char* n, int lo, int hi, int value) {
        auto* s = new QSpinBox(p);
        s->setObjectName(QString::fromLatin1(n));
        s->setRange(lo, hi);
        s->setValue(value);
        return s;
    };

    groupBox1 = new QGroupBox(tr("Copy Horizontally"), this);
    groupBox1->setObjectName(QStringLiteral("groupBox1"));
    auto* g1 = new QVBoxLayout(groupBox1);
    // The same variable is reused for each following row; the earlier rows stay alive because
    // their group's layout owns them.
    auto* r = row(g1, false);
    r->addWidget(hCheckbox = check(groupBox1, "hCheckbox", tr("Copy Horizontally")));
    // The first checkbox of all three groups gets the same minimum width, so what stands beside it
    // starts at about the same place in each group.
    hCheckbox->setMinimumWidth(150);
    r->addWidget(hReverseCheckbox = check(groupBox1, "hReverseCheckbox", tr("Reverse")));
    r = row(g1, true);
    r->addWidget(hCountLabel = label(groupBox1, "hCountLabel", tr("Total Count:")));
    r->addWidget(hCountBox = count(groupBox1, "hCountBox", 1, 9999, 1));
    r->addWidget(hSpacingLabel = label(groupBox1, "hSpacingLabel", tr("Spacing:")));
    r->addWidget(hSpacingBox = lengthEntry(groupBox1, "hSpacingBox"));
    r->addWidget(hSpacingUnits = label(groupBox1, "hSpacingUnits", tr("in")));
    top->addWidget(groupBox1);

    groupBox2 = new QGroupBox(tr("Copy Vertically"), this);
    groupBox2->setObjectName(QStringLiteral("groupBox2"));
    auto* g2 = new QVBoxLayout(groupBox2);
    r = row(g2, false);
    r->addWidget(vCheckbox = check(groupBox2, "vCheckbox", tr("Copy Vertically")));
    vCheckbox->setMinimumWidth(150);
    r->addWidget(vReverseCheckbox = check(groupBox2, "vReverseCheckbox", tr("Reverse")));
    r = row(g2, true);
    r->addWidget(vCountLabel = label(groupBox2, "vCountLabel", tr("Total Count:")));
    r->addWidget(vCountBox = count(groupBox2, "vCountBox", 1, 9999, 1));
    r->addWidget(vSpacingLabel = label(groupBox2, "vSpacingLabel", tr("Spacing:")));
    r->addWidget(vSpacingBox = lengthEntry(groupBox2, "vSpacingBox"));
    r->addWidget(vSpacingUnits = label(groupBox2, "vSpacingUnits", tr("in")));
    // The vertical group has a third row, for the indent, which the horizontal group lacks.
    r = row(g2, true);
    r->addWidget(vIndentCheckbox = check(groupBox2, "vIndentCheckbox", tr("Indent")));
    r->addWidget(vIndentBox = lengthEntry(groupBox2, "vIndentBox"));
    r->addWidget(vIndentUnits = label(groupBox2, "vIndentUnits", tr("in")));
    r->addWidget(vIndentAltCheckbox = check(groupBox2, "vIndentAltCheckbox", tr("Alternating")));
    top->addWidget(groupBox2);

    groupBox3 = new QGroupBox(tr("Copy in a Circle"), this);
    groupBox3->setObjectName(QStringLiteral("groupBox3"));
    auto* g3 = new QVBoxLayout(groupBox3);
    r = row(g3, false);
    r->addWidget(cCheckbox = check(groupBox3, "cCheckbox", tr("Copy in a Circle")));
    cCheckbox->setMinimumWidth(150);
    r->addWidget(cDiameterLabel = label(groupBox3, "cDiameterLabel", tr("Diameter:")));
    r->addWidget(cDiameterBox = lengthEntry(groupBox3, "cDiameterBox"));
    r->addWidget(cDiameterUnits = label(groupBox3, "cDiameterUnits", tr("in")));
    r = row(g3, true);
    r->addWidget(cCountLabel = label(groupBox3, "cCountLabel", tr("Total Count:")));
    // The ring starts at 6 copies and stops at 999, where the two counts above start at 1 and stop
    // at 9999.
    r->addWidget(cCountBox = count(groupBox3, "cCountBox", 1, 999, 6));
    r->addWidget(cDiameterLabel1 = label(groupBox3, "cDiameterLabel1", tr("Diameter:")));
    r->addWidget(cDiameterBox1 = lengthEntry(groupBox3, "cDiameterBox1"));
    r->addWidget(cDiameterUnits1 = label(groupBox3, "cDiameterUnits1", tr("in")));
    r = row(g3, true);
    r->addWidget(cIndentLabel = label(groupBox3, "cIndentLabel", tr("Indent:")));
    // Built by hand because the count helper makes whole-number boxes, and this one takes a
    // decimal.
    cIndentBox = new QDoubleSpinBox(groupBox3);
    cIndentBox->setObjectName(QStringLiteral("cIndentBox"));
    // Set before the range, because QDoubleSpinBox rounds its limits to the decimals in force.
    cIndentBox->setDecimals(1);
    // A full turn either way. The box does not wrap: stepping up by 5 from 0 reaches 360 after 72
    // steps and stays there.
    cIndentBox->setRange(-360, 360);
    cIndentBox->setSingleStep(5);
    cIndentBox->setValue(0);
    r->addWidget(cIndentBox);
    r->addWidget(cIndentUnits = label(groupBox3, "cIndentUnits", tr("deg")));
    top->addWidget(groupBox3);

    auto* buttons = new QHBoxLayout;
    buttonHelp = new QPushButton(tr("Help"), this);
    buttonHelp->setObjectName(QStringLiteral("buttonHelp"));
    buttonHelp->setShortcut(QKeySequence(tr("F1")));
    buttonHelp->setAutoDefault(true);
    buttons->addWidget(buttonHelp);
    // The stretch keeps Help at the left and pushes OK and Cancel to the right.
    buttons->addStretch();
    buttonOk = new QPushButton(tr("OK"), this);
    buttonOk->setObjectName(QStringLiteral("buttonOk"));
    buttonOk->setAutoDefault(true);
    // OK answers Enter while no other button has the focus; since all three are auto-default, a
    // focused Help or Cancel takes Enter instead.
    buttonOk->setDefault(true);
    buttons->addWidget(buttonOk);
    buttonCancel = new QPushButton(tr("Cancel"), this);
    buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    buttonCancel->setAutoDefault(true);
    buttons->addWidget(buttonCancel);
    top->addLayout(buttons);
    connect(buttonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
}
