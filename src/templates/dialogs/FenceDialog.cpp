/*
 * Keeps a fence specification in step with the input fields and builds a board from it. A change
 * in a field runs recalc, which copies the fields into m_spec, rewrites the summary, shows or
 * hides the warning and repaints the preview, which reads the same m_spec. Create runs recalc once
 * more, repeats the limit tests and accepts the dialog only with a built board. That board belongs
 * to the dialog until takeBoard hands it over, so a caller takes it before the dialog is
 * destroyed.
 */
#include "templates/dialogs/FenceDialog.h"

#include "templates/dialogs/FencePreview.h"
#include "templates/dialogs/LenSpin.h"

#include "board/Board.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

LenSpin* lengthField(QWidget* parent, double minimum, double maximum, double value)
{
    auto* field = new LenSpin(parent);
    field->setRange(minimum, maximum);
    field->setSingleStep(0.5);
    // The decimals are set before the value because the spin box rounds to them: at Qt's default
    // of two, 0.688 would be kept as 0.69.
    field->setDecimals(3);
    field->setValue(value);
    field->setFixedWidth(84);
    field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return field;
}

QSpinBox* countField(QWidget* parent, int minimum, int maximum, int value)
{
    auto* field = new QSpinBox(parent);
    field->setRange(minimum, maximum);
    field->setValue(value);
    field->setFixedWidth(84);
    field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return field;
}

// Adding the field to the layout makes the row its parent; the stretch keeps the unit next to the
// field instead of spreading the two over the form.
QWidget* withUnit(QWidget* field, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field);
    layout->addWidget(new QLabel(QObject::tr("in"), row));
    layout->addStretch();
    return row;
}

} // namespace

FenceDialog::FenceDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Fence Decorator"));
    auto* left = new QVBoxLayout;
    left->setSpacing(14);
    auto* intro = new QLabel(tr("Carve one design across a run of fence pickets.\nThe design is laid out along the "
                                "whole fence; each picket is cut from it."),
                             this);
    intro->setObjectName(QStringLiteral("FenceIntro"));
    intro->setWordWrap(true);
    left->addWidget(intro);

    auto* form = new QFormLayout;
    form->setHorizontalSpacing(16);
    form->setVerticalSpacing(8);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The fields start from the defaults in m_spec and are connected only later, so filling them
    // triggers no recalc while the labels are still null.
    m_height = lengthField(this, 1, 144, m_spec.heightIn);
    m_width = lengthField(this, 0.5, 15.5, m_spec.widthIn);
    m_thickness = lengthField(this, 0.125, 4, m_spec.thicknessIn);
    m_pickets = countField(this, 1, 2000, m_spec.pickets);
    // Each range limits one field alone: 12 pickets of 15.5 in would make 186 in of stock, so
    // recalc and create test the product.
    m_perBoard = countField(this, 1, 12, m_spec.perBoard);
    m_height->setObjectName(QStringLiteral("PicketHeight"));
    m_width->setObjectName(QStringLiteral("PicketWidth"));
    m_thickness->setObjectName(QStringLiteral("PicketThickness"));
    m_pickets->setObjectName(QStringLiteral("Pickets"));
    m_perBoard->setObjectName(QStringLiteral("PerBoard"));
    form->addRow(tr("Picket height:"), withUnit(m_height, this));
    form->addRow(tr("Picket width:"), withUnit(m_width, this));
    form->addRow(tr("Picket thickness:"), withUnit(m_thickness, this));
    form->addRow(tr("Number of pickets:"), m_pickets);
    form->addRow(tr("Cut together:"), m_perBoard);
    left->addLayout(form);

    auto* summary = new QFrame(this);
    summary->setObjectName(QStringLiteral("InfoBox"));
    auto* grid = new QGridLayout(summary);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setHorizontalSpacing(22);
    grid->setVerticalSpacing(6);
    m_fenceText = new QLabel(summary);
    m_fenceText->setObjectName(QStringLiteral("FenceText"));
    m_stockText = new QLabel(summary);
    m_stockText->setObjectName(QStringLiteral("StockText"));
    m_stockText->setWordWrap(true);
    grid->addWidget(new QLabel(tr("Fence:"), summary), 0, 0, Qt::AlignTop);
    grid->addWidget(m_fenceText, 0, 1);
    grid->addWidget(new QLabel(tr("Stock:"), summary), 1, 0, Qt::AlignTop);
    grid->addWidget(m_stockText, 1, 1);
    grid->setColumnStretch(1, 1);
    left->addWidget(summary);

    auto* warning = new QFrame(this);
    warning->setObjectName(QStringLiteral("InfoBox"));
    auto* warningLayout = new QVBoxLayout(warning);
    warningLayout->setContentsMargins(10, 8, 10, 8);
    warningLayout->setSpacing(4);
    m_warningTitle = new QLabel(tr("Too Wide!"), warning);
    m_warningTitle->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_warningText = new QLabel(warning);
    m_warningText->setObjectName(QStringLiteral("FenceWarning"));
    m_warningText->setWordWrap(true);
    warningLayout->addWidget(m_warningTitle);
    warningLayout->addWidget(m_warningText);
    m_warning = warning;
    left->addWidget(warning);
    left->addStretch();

    auto* leftColumn = new QWidget(this);
    // The fixed width makes the wrapped texts grow downwards; extra width goes to the preview
    // through its stretch of 1.
    leftColumn->setFixedWidth(300);
    leftColumn->setLayout(left);
    left->setContentsMargins(0, 0, 0, 0);

    // The preview gets the address of m_spec, not a copy, so an update() is enough to show new
    // values.
    m_preview = new FencePreview(&m_spec, this);
    m_preview->setObjectName(QStringLiteral("Preview"));
    m_preview->setMinimumSize(320, 260);
    m_preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* body = new QHBoxLayout;
    body->setSpacing(24);
    body->addWidget(leftColumn);
    body->addWidget(m_preview, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton* createButton = buttons->addButton(tr("Create"), QDialogButtonBox::AcceptRole);
    for (QAbstractButton* b : buttons->buttons())
        if (auto* push = qobject_cast<QPushButton*>(b)) {
            push->setAutoDefault(false);
            push->setDefault(false);
        }
    // Create runs the checks; only a built board accepts.
    disconnect(buttons, &QDialogButtonBox::accepted, nullptr, nullptr);
    connect(createButton, &QPushButton::clicked, this, &FenceDialog::create);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* main = new QVBoxLayout(this);
    main->addLayout(body, 1);
    main->addWidget(buttons);

    // The list needs one element type, so the LenSpin pointers are cast to the base class that
    // declares valueChanged.
    for (QDoubleSpinBox* f : {static_cast<QDoubleSpinBox*>(m_height), static_cast<QDoubleSpinBox*>(m_width),
                              static_cast<QDoubleSpinBox*>(m_thickness)})
        connect(f, &QDoubleSpinBox::valueChanged, this, &FenceDialog::recalc);
    for (QSpinBox* f : {m_pickets, m_perBoard})
        connect(f, &QSpinBox::valueChanged, this, &FenceDialog::recalc);
    // Runs last because it uses the fields, labels, warning and preview made above; it also
    // decides whether the warning shows at first.
    recalc();
}

// Frees a board nobody took; after takeBoard the pointer is null and the delete does nothing.
FenceDialog::~FenceDialog()
{
    delete m_board;
}

// Clearing the pointer passes ownership on, so a second call returns null until Create builds
// again.
Board* FenceDialog::takeBoard()
{
    Board* board = m_board;
    m_board = nullptr;
    return board;
}

void FenceDialog::recalc()
{
    m_spec.heightIn = m_height->value();
    m_spec.widthIn = m_width->value();
    m_spec.thicknessIn = m_thickness->value();
    m_spec.pickets = m_pickets->value();
    m_spec.perBoard = m_perBoard->value();

    const double length = Fence::fenceLengthIn(m_spec);
    const int boards = Fence::boardCount(m_spec);
    const int p = m_spec.perBoard;
    const double stock = p * m_spec.widthIn;
    // Whole feet are cut off first and the rest is rounded to a tenth: 100.25 in gives 8 ft and
    // 4.25 in, rounded to 4.3.
    const int feet = int(length / 12);
    const double inches = std::round((length - feet * 12) * 10) / 10;
    m_fenceText->setText(tr("%1 in (%2 ft %3 in) of %4 pickets")
                             .arg(compactLength(length), QString::number(feet), compactLength(inches),
                                  QString::number(m_spec.pickets)));
    QString stockText = tr("%1 boards of %2 × %3 in, cut %4 at a time")
                            .arg(QString::number(boards), compactLength(m_spec.heightIn), compactLength(stock),
                                 QString::number(p));
    // The boards before the last are full: 10 pickets, 4 at a time, on 3 boards leave 10 - 8 = 2
    // for the last. A full last board is not mentioned.
    const int last = m_spec.pickets - p * (boards - 1);
    if (last != p)
        stockText += tr("; the last carries %1").arg(last);
    m_stockText->setText(stockText);

    const bool tooWide = stock > Fence::MachineMaxIn;
    const bool tooLong = Fence::tooLong(m_spec);
    // Width comes first: a fence that is both too wide and too long shows only the width warning
    // until its stock fits the machine.
    if (tooWide) {
        m_warningTitle->setText(tr("Too Wide!"));
        m_warningText->setText(
            tr("%1 pickets side by side is %2 in, wider than the %3 in the machine takes. Cut fewer together.")
                .arg(QString::number(p), compactLength(stock), QStringLiteral("15.5")));
    } else if (tooLong) {
        m_warningTitle->setText(tr("Too Long!"));
        m_warningText->setText(tr("%1 pickets make %2 in of fence, longer than the %3 in one project holds. "
                                  "Use fewer pickets, or make the fence as two projects.")
                                   .arg(QString::number(m_spec.pickets), compactLength(length),
                                        compactLength(Fence::maxLengthIn())));
    }
    m_warning->setVisible(tooWide || tooLong);
    m_preview->update();
}

// Leaves the dialog open when a limit is exceeded, with the warning already put up by recalc, or
// when no board could be built.
void FenceDialog::create()
{
    recalc();
    if (m_spec.perBoard * m_spec.widthIn > Fence::MachineMaxIn || Fence::tooLong(m_spec))
        return;
    // A board from an earlier Create that was not taken is freed before its pointer is
    // overwritten.
    delete m_board;
    m_board = Fence::buildBoard(m_spec);
    if (m_board)
        accept();
}
