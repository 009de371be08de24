// The dialog that places a group of carvings at a distance from a corner.
#include "widgets/AnchorGroupDialog.h"

#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

enum class Picture { ChooseAnchor, TopRight, BottomRight, SetLocation, SetLocationBottom };

// The form's pictures: a board outline with the corner or vertex marked.
QPixmap picture(Picture which)
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 72, 36), 2));
    p.setBrush(QColor(230, 200, 160));
    p.drawRect(QRectF(4, 10, 40, 28));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 136, 208));
    const bool bottom = which == Picture::BottomRight || which == Picture::SetLocationBottom;
    if (which == Picture::ChooseAnchor) {
        p.drawEllipse(QPointF(24, 24), 4, 4);
    } else {
        p.drawEllipse(QPointF(44, bottom ? 38 : 10), 4, 4);
        if (which == Picture::SetLocation || which == Picture::SetLocationBottom) {
            p.setPen(QPen(QColor(0, 136, 208), 1.5, Qt::DashLine));
            p.drawLine(QPointF(44, 24), QPointF(24, 24));
            p.drawLine(QPointF(24, bottom ? 38 : 10), QPointF(24, 24));
        }
    }
    return pixmap;
}

QLabel* pictureLabel(QWidget* parent, const char* name, Picture which)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setPixmap(picture(which));
    return label;
}

template <typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

AnchorGroupDialog::AnchorGroupDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Position Group"));
    auto* layout = new QVBoxLayout(this);

    auto* vertexBox = named(new QGroupBox(tr("Choose Reference Vertex"), this), "anchorVertexGroupBox");
    auto* vertexLayout = new QVBoxLayout(vertexBox);
    vertexLayout->addWidget(
        named(new QLabel(tr("Click on the vertex you wish to use as the group reference."), vertexBox),
              "chooseVertexLabel"));
    auto* vertexRow = new QHBoxLayout;
    vertexRow->addWidget(pictureLabel(vertexBox, "chooseVertexIconLabel", Picture::ChooseAnchor));
    vertexRow->addStretch();
    vertexRow->addWidget(named(new QLabel(tr("Vertex Position:"), vertexBox), "vertexPositionLabel"));
    m_vertexEdit = named(new QLineEdit(vertexBox), "vertexPositionLineEdit");
    vertexRow->addWidget(m_vertexEdit);
    vertexLayout->addLayout(vertexRow);
    layout->addWidget(vertexBox);

    auto* cornerBox = named(new QGroupBox(tr("Choose Reference Corner"), this), "chooseCornerGroupBox");
    auto* cornerLayout = new QVBoxLayout(cornerBox);
    cornerLayout->addWidget(named(new QLabel(tr("Choose the corner to use as offset reference."), cornerBox),
                                  "chooseReferenceCornerLabel"));
    auto* cornerRow = new QHBoxLayout;
    const struct {
        const char* label;
        const char* labelName;
        const char* buttonName;
        Picture pic;
    } corners[] = {
        {QT_TR_NOOP("Top Right"), "topRightLabel", "topRightToolButton", Picture::TopRight},
        {QT_TR_NOOP("Bottom Right"), "bottomRightLabel", "bottomRightToolButton", Picture::BottomRight},
    };
    for (const auto& c : corners) {
        auto* label = named(new QLabel(tr(c.label), cornerBox), c.labelName);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cornerRow->addWidget(label);
        auto* button = named(new QToolButton(cornerBox), c.buttonName);
        button->setText(QStringLiteral("..."));
        button->setIcon(QIcon(picture(c.pic)));
        button->setIconSize(QSize(48, 48));
        cornerRow->addWidget(button);
        cornerRow->addStretch();
    }
    cornerLayout->addLayout(cornerRow);
    layout->addWidget(cornerBox);

    auto* locationBox = named(new QGroupBox(tr("Set Offset Distance"), this), "setLocationGroupBox");
    auto* locationLayout = new QVBoxLayout(locationBox);
    locationLayout->addWidget(named(
        new QLabel(tr("Enter the offset distance of the reference vertex relative to the\ntop right corner."),
                   locationBox),
        "setLocationLabel"));
    auto* locationRow = new QHBoxLayout;
    m_offsetPicture = pictureLabel(locationBox, "offsetDistanceIconLabel", Picture::SetLocation);
    locationRow->addWidget(m_offsetPicture);
    locationRow->addStretch();
    auto* offsets = new QVBoxLayout;
    auto* xRow = new QHBoxLayout;
    xRow->addWidget(named(new QLabel(tr("X Offset"), locationBox), "xOffsetLabel"));
    m_xOffsetEdit = named(new QLineEdit(locationBox), "xOffsetLineEdit");
    xRow->addWidget(m_xOffsetEdit);
    m_xUnits = named(new QLabel(tr("in."), locationBox), "xUnitsLabel");
    xRow->addWidget(m_xUnits);
    auto* yRow = new QHBoxLayout;
    yRow->addWidget(named(new QLabel(tr("Y Offset"), locationBox), "yOffsetLabel"));
    m_yOffsetEdit = named(new QLineEdit(locationBox), "yOffsetLineEdit");
    yRow->addWidget(m_yOffsetEdit);
    m_yUnits = named(new QLabel(tr("in."), locationBox), "yUnitsLabel");
    yRow->addWidget(m_yUnits);
    offsets->addLayout(xRow);
    offsets->addLayout(yRow);
    locationRow->addLayout(offsets);
    locationLayout->addLayout(locationRow);
    layout->addWidget(locationBox);

    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_accept = named(new QPushButton(tr("Accept"), this), "acceptPushButton");
    m_accept->setEnabled(false);
    buttons->addWidget(m_accept);
    buttons->addWidget(named(new QPushButton(tr("Cancel"), this), "cancelPushButton"));
    layout->addLayout(buttons);

    resize(423, 430);
    QMetaObject::connectSlotsByName(this);
}

void AnchorGroupDialog::setBoardWidth(double w)
{
    m_boardWidth = w;
    m_xReference = w;
}

void AnchorGroupDialog::setBoardHeight(double h)
{
    m_boardHeight = h;
    m_yReference = 0;
}

void AnchorGroupDialog::setMetric(bool metric)
{
    m_metric = metric;
    const QString unit = metric ? tr("cm.") : tr("in.");
    m_xUnits->setText(unit);
    m_yUnits->setText(unit);
}

void AnchorGroupDialog::setVertexPosition(double x, double y)
{
    m_vertexX = x;
    m_vertexY = y;
    m_vertexEdit->setText(QString::number(x, 'f', 3) + QStringLiteral(", ") + QString::number(y, 'f', 3));
    m_xOffset = m_boardWidth - x;
    m_yOffset = m_yReference != 0 ? m_boardHeight - y : y;
    m_xOffsetEdit->setText(QString::number(m_xOffset, 'g', 6));
    showYOffset();
    m_accept->setEnabled(true);
}

void AnchorGroupDialog::showYOffset()
{
    m_yOffsetEdit->setText(QString::number(m_yOffset, 'g', 6));
}

void AnchorGroupDialog::on_topRightToolButton_clicked()
{
    m_yReference = 0;
    m_offsetPicture->setPixmap(picture(Picture::SetLocation));
    m_yOffset = m_vertexY;
    showYOffset();
    update();
}

void AnchorGroupDialog::on_bottomRightToolButton_clicked()
{
    m_yReference = m_boardHeight;
    m_offsetPicture->setPixmap(picture(Picture::SetLocationBottom));
    m_yOffset = m_boardHeight - m_vertexY;
    showYOffset();
    update();
}

void AnchorGroupDialog::on_xOffsetLineEdit_editingFinished()
{
    qDebug("on_xOffsetLineEdit_editingFinished()");
    bool ok = false;
    const double value = m_xOffsetEdit->text().toDouble(&ok);
    if (ok)
        m_xOffset = value;
    m_accept->setEnabled(ok);
}

void AnchorGroupDialog::on_yOffsetLineEdit_editingFinished()
{
    qDebug("on_yOffsetLineEdit_editingFinished()");
    bool ok = false;
    const double value = m_yOffsetEdit->text().toDouble(&ok);
    if (ok)
        m_yOffset = value;
    m_accept->setEnabled(ok);
}

void AnchorGroupDialog::on_acceptPushButton_clicked()
{
    qDebug("on_acceptPushButton_clicked()");
    emit accepted();
}

void AnchorGroupDialog::on_cancelPushButton_clicked()
{
    qDebug("on_cancelPushButton_clicked()");
    emit cancelled();
}

void AnchorGroupDialog::reject()
{
    // Hidden first: the owner may delete the dialog when it hears.
    QDialog::reject();
    emit cancelled();
}
