/*
 * Sorts the library's bits into eight overlapping groups by tool type and marks the chosen bit on
 * OK. A derived chooser fills the groups before it builds its list from them, and again after the
 * library changes, because the groups hold plain pointers to bits kept elsewhere.
 */
#include "bits/dialogs/BitChooserDialog.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"

#include <QRegularExpression>

#include <algorithm>

BitChooserDialog::BitChooserDialog(QWidget* parent)
    : QDialog(parent)
    , _bitManager(BitManager::getInstance())
{
}

// "3/16 Endmill" gives 0.1875. The value stays untouched without a match, and "0/0" yields NaN,
// which the sort orders test for.
bool BitChooserDialog::leadingFraction(const QString& name, float* value)
{
    static const QRegularExpression fraction(QStringLiteral("^(\\d+)/(\\d+)"));
    const QRegularExpressionMatch match = fraction.match(name);
    if (!match.hasMatch())
        return false;
    *value = match.captured(1).toFloat() / match.captured(2).toFloat();
    return true;
}

void BitChooserDialog::_populateBitGroups(Board* board, bool laserCarves, bool (*less)(const Bit*, const Bit*))
{
    for (QList<Bit*>& group : _groups)
        group.clear();
    for (Bit* bit = _bitManager->nextBit(nullptr, board); bit; bit = _bitManager->nextBit(bit, board)) {
        // Group 7 takes the bit ahead of the switch, so a tool type without a case is still
        // offered there.
        _groups[7].append(bit);
        switch (bit->description.toolType) {
        case Bit::Ballnose:
        case Bit::TaperedBallnose:
            _groups[0].append(bit);
            _groups[1].append(bit);
            break;
        case Bit::Endmill:
        case Bit::Drill:
            _groups[2].append(bit);
            _groups[3].append(bit);
            break;
        case Bit::RadiusedEndmill:
            _groups[3].append(bit);
            break;
        case Bit::VBit:
            _groups[4].append(bit);
            break;
        case Bit::Form:
            _groups[5].append(bit);
            break;
        case Bit::Laser:
            if (laserCarves)
                _groups[0].append(bit);
            _groups[6].append(bit);
            break;
        case Bit::Engraving:
        case Bit::DragKnife:
        case Bit::Keyhole:
            _groups[6].append(bit);
            break;
        default:
            break;
        }
    }
    for (QList<Bit*>& group : _groups)
        std::stable_sort(group.begin(), group.end(), less);
}

void BitChooserDialog::_acceptChoice()
{
    if (_bit)
        _bit->used = true;
    accept();
}
