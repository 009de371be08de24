// The older machine line's bit chooser: a flat, grouped list of stock bits.
#include "bits/dialogs/BitSelectDialog.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "bits/dialogs/BitDialogResources.h"

#include <QFrame>
#include <QListWidget>

#include <algorithm>
#include <cmath>

namespace {

// Only the stock base bits are offered to the older machines.
constexpr qint32 HighestListedId = 24;

} // namespace

// Indexed by BitOperation, so the rows must keep the enum's order. EdgeBit, 5, lists form bits,
// V-bits and ballnoses, then whatever group 7 still adds.
const QList<int> BitSelectDialog::_groupList[OperationCount] = {
    {0},          {2}, {4, 1, 3, 7},    {2}, {3, 1, 4, 7},
    {5, 4, 1, 7}, {6}, {1, 3, 4, 5, 6}, {}, // a carving's own bit is not chosen from this list
};

BitSelectDialog::BitSelectDialog(Board*, int, QWidget* parent, const QString&) : BitChooserDialog(parent)
{
    // The pictures must be registered before setupUi and the list ask for them by resource path.
    BitDialogResources::load();
    setupUi(this);
    setCutFields(DepthLineEdit, MaxPassLineEdit, InsetLineEdit, CleaningCheckBox, SettingsGroupBox);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    if (parent) {
        QRect frame = geometry();
        frame.moveCenter(parent->geometry().center());
        move(frame.topLeft());
    }
    BitListWidget->setIconSize(QSize(75, 75));
    BitListWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    // Connected ahead of any filling, so a user's click and a change of the current row both reach
    // the same handler.
    connect(BitListWidget, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* current, QListWidgetItem*) { BitListBox_selected(current); });
    // Lasers are offered only among the engraving bits here.
    _populateBitGroups(nullptr, false, sortByName);
    CleaningPassLabel->hide();
    CleaningCheckBox->hide();
}

BitSelectDialog::~BitSelectDialog() = default;

// By value 3/16 (0.1875) comes before 1/4 (0.25), where plain text would reverse them. Equal
// values such as 2/4 and 1/2 fall through to the text, and a NaN makes the pair count as equal.
bool BitSelectDialog::sortByName(const Bit* a, const Bit* b)
{
    const QString& na = a->description.name;
    const QString& nb = b->description.name;
    float va = 0, vb = 0;
    if (leadingFraction(na, &va) && leadingFraction(nb, &vb)) {
        if (std::isnan(va) || std::isnan(vb))
            return false;
        if (va != vb)
            return va < vb;
    }
    return na < nb;
}

void BitSelectDialog::setBit(Bit* bit, BitOperation operation)
{
    if (operation != CarvingBit) {
        if (operation == BoardBit)
            setWindowTitle(QStringLiteral("Select Board's Pattern Bit"));
        if (!_settingsDisabled) {
            const bool shown = operation == VectorBit || operation == PocketBit || operation == EdgeBit ||
                               operation == KeyholeBit;
            SettingsGroupBox->setVisible(shown);
        }
    }
    // The list is rebuilt before the bit is looked up, because the rows offered depend on the
    // operation.
    _populateBitList(operation);
    // A bit the library no longer holds cannot be handed back as the choice.
    if (bit && !_bitManager->holds(bit))
        bit = nullptr;
    // The bit becomes the choice even when no row carries its name, for instance because its id is
    // above HighestListedId.
    _bit = bit;
    if (!bit) {
        BitListWidget->setCurrentItem(nullptr);
        return;
    }
    for (int row = 0; row < BitListWidget->count(); ++row) {
        QListWidgetItem* item = BitListWidget->item(row);
        if (item->text() == bit->description.name) {
            // The caller's presets stay: the selection handler is not run.
            const bool blocked = BitListWidget->blockSignals(true);
            BitListWidget->setCurrentItem(item);
            BitListWidget->blockSignals(blocked);
            _setRanges(bit);
            break;
        }
    }
}

void BitSelectDialog::_setRanges(const Bit* bit)
{
    _setDblRange(InsetLineEdit, -bit->width(), bit->width(), 3, false);
    _setDblRange(DepthLineEdit, 0, bit->maxDepth(), 3, false);
    _setDblRange(MaxPassLineEdit, 0.0625, bit->description.maxPass, 4, true);
}

void BitSelectDialog::_populateBitList(BitOperation operation)
{
    BitListWidget->clear();
    if (operation == PocketBit || operation == EdgeBit || operation == CarvingBit) {
        auto* noBit = new QListWidgetItem(QIcon(QStringLiteral(":/NoBit")), QStringLiteral("No Bit"));
        // The row holds an int and not a Bit pointer, which is how the selection handler tells "No
        // Bit" from a bit.
        noBit->setData(Qt::UserRole, 0);
        BitListWidget->addItem(noBit);
        _addSeparator(-1);
    }
    // A separator is held back until the next group has a bit within the id limit. A group without
    // one therefore adds no line.
    bool addedSinceSeparator = false;
    for (int group : _groupList[operation]) {
        bool first = true;
        for (Bit* bit : _groups[group]) {
            if (bit->description.id > HighestListedId)
                continue;
            if (first) {
                first = false;
                if (addedSinceSeparator) {
                    _addSeparator(-1);
                    addedSinceSeparator = false;
                }
            }
            // Group 7 repeats bits of the earlier groups, so a name that is already listed is
            // passed over.
            if (group == 7 && !BitListWidget->findItems(bit->description.name, Qt::MatchExactly).isEmpty())
                continue;
            auto* item = new QListWidgetItem(bit->thumb(66, 100.0f, 49.0f), bit->description.name);
            item->setData(Qt::UserRole, QVariant::fromValue(bit));
            BitListWidget->addItem(item);
            addedSinceSeparator = true;
        }
    }
}

void BitSelectDialog::_addSeparator(int row)
{
    BitListWidget->setStyleSheet(QStringLiteral("QListWidget::item:disabled { background:transparent;}"));
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setLineWidth(1);
    auto* item = new QListWidgetItem;
    item->setSizeHint(QSize(0, 20));
    // Without flags the row can be neither selected nor clicked as a choice; the style above keeps
    // its disabled background from showing.
    item->setFlags(Qt::NoItemFlags);
    if (row < 0)
        BitListWidget->addItem(item);
    else
        BitListWidget->insertItem(row, item);
    // The item must already be in the list when the line is attached, and the list then owns the
    // line.
    BitListWidget->setItemWidget(item, line);
}

// A null item leaves the chosen bit and the fields alone. For a bit, the ranges are set before the
// default texts, and a field that was disabled keeps its text.
void BitSelectDialog::BitListBox_selected(QListWidgetItem* item)
{
    if (item) {
        const QVariant data = item->data(Qt::UserRole);
        Bit* bit = data.metaType() == QMetaType::fromType<Bit*>() ? data.value<Bit*>() : nullptr;
        if (!bit) {
            _bit = nullptr;
            InsetLineEdit->clear();
            DepthLineEdit->clear();
            MaxPassLineEdit->clear();
        } else {
            _bit = bit;
            _setDblRange(InsetLineEdit, -bit->width(), bit->width(), 3, false);
            if (InsetLineEdit->isEnabled())
                InsetLineEdit->setText(QString::number(bit->defaultInset(), 'f', 3));
            _setDblRange(DepthLineEdit, 0, bit->maxDepth(), 3, false);
            if (DepthLineEdit->isEnabled())
                DepthLineEdit->setText(QString::number(bit->defaultDepth(), 'f', 3));
            // The pass depth gets a range but no default: the field is emptied for the user to
            // fill.
            _setDblRange(MaxPassLineEdit, 0.0625, bit->description.maxPass, 4, true);
            if (MaxPassLineEdit->isEnabled())
                MaxPassLineEdit->clear();
        }
    }
    // A direct call may name a row that is not current. The list then follows with its signals
    // blocked, so this handler does not run again.
    if (BitListWidget->currentItem() != item) {
        const bool blocked = BitListWidget->blockSignals(true);
        BitListWidget->setCurrentItem(item);
        BitListWidget->blockSignals(blocked);
    }
}

// setupUi connects this slot by its name, so it must be renamed together with the button.
void BitSelectDialog::on_OKPushButton_clicked()
{
    _acceptChoice();
}

void BitSelectDialog::on_CancelPushButton_clicked()
{
    reject();
}
