// The older machine line's bit chooser: a flat, grouped list of stock bits.
#include "bits/dialogs/BitSelectDialog.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "bits/dialogs/BitDialogResources.h"

#include <QFrame>
#include <QListWidget>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Only the stock base bits are offered to the older machines.
constexpr qint32 HighestListedId = 24;

} // namespace

const QList<int> BitSelectDialog::_groupList[OperationCount] = {
    {0},          {2}, {4, 1, 3, 7},    {2}, {3, 1, 4, 7},
    {5, 4, 1, 7}, {6}, {1, 3, 4, 5, 6}, {}, // a carving's own bit is not chosen from this list
};

BitSelectDialog::BitSelectDialog(Board*, int, QWidget* parent, const QString&) : QDialog(parent)
{
    BitDialogResources::load();
    setupUi(this);
    setCutFields(DepthLineEdit, MaxPassLineEdit, InsetLineEdit, CleaningCheckBox, SettingsGroupBox);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    if (parent) {
        QRect frame = geometry();
        frame.moveCenter(parent->geometry().center());
        move(frame.topLeft());
    }
    _bitManager = BitManager::getInstance();
    BitListWidget->setIconSize(QSize(75, 75));
    BitListWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(BitListWidget, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* current, QListWidgetItem*) { BitListBox_selected(current); });
    _populateBitGroups();
    CleaningPassLabel->hide();
    CleaningCheckBox->hide();
}

BitSelectDialog::~BitSelectDialog() = default;

bool BitSelectDialog::sortByName(const Bit* a, const Bit* b)
{
    static const QRegularExpression fraction(QStringLiteral("^(\\d+)/(\\d+)"));
    const QString& na = a->description.name;
    const QString& nb = b->description.name;
    const QRegularExpressionMatch ma = fraction.match(na);
    const QRegularExpressionMatch mb = fraction.match(nb);
    if (ma.hasMatch() && mb.hasMatch()) {
        const float va = ma.captured(1).toFloat() / ma.captured(2).toFloat();
        const float vb = mb.captured(1).toFloat() / mb.captured(2).toFloat();
        if (std::isnan(va) || std::isnan(vb))
            return false;
        if (va != vb)
            return va < vb;
    }
    return na < nb;
}

void BitSelectDialog::_populateBitGroups()
{
    for (QList<Bit*>& group : _bitGroups)
        group.clear();
    for (Bit* bit = _bitManager->nextBit(nullptr, nullptr); bit; bit = _bitManager->nextBit(bit, nullptr)) {
        _bitGroups[7].append(bit);
        switch (bit->description.toolType) {
        case Bit::Ballnose:
        case Bit::TaperedBallnose:
            _bitGroups[0].append(bit);
            _bitGroups[1].append(bit);
            break;
        case Bit::Endmill:
        case Bit::Drill:
            _bitGroups[2].append(bit);
            _bitGroups[3].append(bit);
            break;
        case Bit::RadiusedEndmill: _bitGroups[3].append(bit); break;
        case Bit::VBit: _bitGroups[4].append(bit); break;
        case Bit::Form: _bitGroups[5].append(bit); break;
        case Bit::Engraving:
        case Bit::DragKnife:
        case Bit::Keyhole:
        case Bit::Laser: _bitGroups[6].append(bit); break;
        default: break;
        }
    }
    // The order is not a strict weak order when names with and without a
    // leading fraction mix; a merge sort still ends and keeps every bit.
    for (QList<Bit*>& group : _bitGroups)
        std::stable_sort(group.begin(), group.end(), sortByName);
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
    _populateBitList(operation);
    // A bit the library no longer holds cannot be handed back as the choice.
    if (bit && !_bitManager->holds(bit))
        bit = nullptr;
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
        noBit->setData(Qt::UserRole, 0);
        BitListWidget->addItem(noBit);
        _addSeparator(-1);
    }
    bool addedSinceSeparator = false;
    for (int group : _groupList[operation]) {
        bool first = true;
        for (Bit* bit : _bitGroups[group]) {
            if (bit->description.id > HighestListedId)
                continue;
            if (first) {
                first = false;
                if (addedSinceSeparator) {
                    _addSeparator(-1);
                    addedSinceSeparator = false;
                }
            }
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
    item->setFlags(Qt::NoItemFlags);
    if (row < 0)
        BitListWidget->addItem(item);
    else
        BitListWidget->insertItem(row, item);
    BitListWidget->setItemWidget(item, line);
}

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
            _setDblRange(MaxPassLineEdit, 0.0625, bit->description.maxPass, 4, true);
            if (MaxPassLineEdit->isEnabled())
                MaxPassLineEdit->clear();
        }
    }
    if (BitListWidget->currentItem() != item) {
        const bool blocked = BitListWidget->blockSignals(true);
        BitListWidget->setCurrentItem(item);
        BitListWidget->blockSignals(blocked);
    }
}

void BitSelectDialog::on_OKPushButton_clicked()
{
    if (_bit)
        _bit->used = true;
    accept();
}

void BitSelectDialog::on_CancelPushButton_clicked()
{
    reject();
}

int BitSelectDialog::exec()
{
    return QDialog::exec();
}













