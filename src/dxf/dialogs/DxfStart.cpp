// The DXF start screen.
#include "dxf/dialogs/DxfStart.h"

#include "core/FileCopy.h"
#include "core/TykSettings.h"
#include "core/dialogs/Prompts.h"
#include "dxf/dialogs/DxfDialogResources.h"
#include "widgets/Help.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Stays empty until setSampleSourceDir is called; sampleSourceDir reads empty as "use the folder
// beside the program", so setting an empty string restores that default. It is shared by every
// DxfStart in the process and is read while the constructor runs, so a change must come before the
// screen is made.
QString s_sampleSourceDir;

} // namespace

QString DxfStart::sampleSourceDir()
{
    if (!s_sampleSourceDir.isEmpty())
        return s_sampleSourceDir;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/samples");
}

void DxfStart::setSampleSourceDir(const QString& dir)
{
    s_sampleSourceDir = dir;
}

// Loads the picture from the resources and draws a tile when that yields a null pixmap, so callers
// get a usable picture either way. The caption and hover flag matter only for the drawn tile.
QPixmap DxfStart::picture(const char* resource, const QString& caption, bool hover)
{
    QPixmap p(QString::fromLatin1(resource));
    if (!p.isNull())
        return p;
    // Our own tile: a rounded plank with the command's name.
    p = QPixmap(260, 56);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(hover ? QColor(214, 164, 96) : QColor(176, 124, 66));
    painter.setPen(QPen(QColor(92, 58, 26), 2));
    // The two-pixel pen straddles the outline, so insetting the 260 by 56 tile by one pixel keeps
    // the whole stroke inside: horizontally the rectangle runs from 1 to 259 and its stroke from 0
    // to 260.
    painter.drawRoundedRect(QRectF(1, 1, 258, 54), 10, 10);
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(22);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(hover ? Qt::white : QColor(30, 18, 6));
    painter.drawText(p.rect(), Qt::AlignCenter, caption);
    return p;
}

// Builds the whole screen and shows it itself, so the caller need not call show. The resources
// have to be registered before the first pixmap is asked for, otherwise the lookups come back null
// and the drawn substitutes appear.
DxfStart::DxfStart(QWidget* parent) : QDialog(parent, Qt::SplashScreen)
{
    DxfDialogResources::load();
    setAccessibleName(QStringLiteral("main"));
    setModal(true);
    prepareSample();
    QPixmap background(QStringLiteral(":/DXF_Splashscreen"));
    // The window takes the size of the splash picture; 420 by 340 applies when there is none, and
    // paintEvent then draws a background of its own.
    _width = background.isNull() ? 420 : background.width();
    _height = background.isNull() ? 340 : background.height();
    setStyleSheet(QStringLiteral("QPushButton { border: none; font-size: 24px; font-family: Helvetica; color: black; }"));

    struct Spec {
        const char* normal;
        const char* hover;
        const char* name;
        QString caption;
    };
    // The order must follow ButtonId: entry i becomes button i + 1, so "import" at 0 gets Import =
    // 1 and "tutorial" at 3 gets Tutorials = 4. Reordering the rows alone would make buttons run
    // each other's action.
    const Spec specs[4] = {
        {":/Import DXF Button", ":/Import DXF Hover", "import", tr("Import DXF")},
        {":/Resume Session Button", ":/Resume Session Hover", "resume", tr("Resume Session")},
        {":/Open Sample Button", ":/Open Sample Hover", "sample", tr("Open Sample")},
        {":/Watch Tutorials Button", ":/Watch Tutorials Hover", "tutorial", tr("Watch Tutorials")},
    };
    _group = new QButtonGroup(this);
    auto* close = new QPushButton(this);
    close->setFixedSize(30, 30);
    QPixmap cross(QStringLiteral(":/Close Window Icon black"));
    if (cross.isNull()) {
        cross = QPixmap(24, 24);
        cross.fill(Qt::transparent);
        QPainter painter(&cross);
        painter.setPen(QPen(Qt::black, 3));
        painter.drawLine(4, 4, 20, 20);
        painter.drawLine(20, 4, 4, 20);
    }
    close->setIcon(QIcon(cross));
    close->setAccessibleName(QStringLiteral("close"));
    _group->addButton(close, Close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(close, 0, Qt::AlignRight | Qt::AlignTop);
    layout->addSpacing(30);
    for (int i = 0; i < 4; ++i) {
        const QPixmap normal = picture(specs[i].normal, specs[i].caption, false);
        // Indexed by button id, so entry 0, the id of Close, stays empty: that button has a fixed
        // icon and no hover look.
        _looks[i + 1] = Look{QIcon(normal), QIcon(picture(specs[i].hover, specs[i].caption, true))};
        auto* b = new QPushButton(this);
        b->setAccessibleName(QLatin1String(specs[i].name));
        b->setObjectName(QLatin1String(specs[i].name));
        // Button and icon both take the normal picture's size, so swapping in the hover icon does
        // not move the layout.
        b->setFixedSize(normal.size());
        b->setIconSize(normal.size());
        b->setIcon(_looks[i + 1].normal);
        // Enter and Leave emit no signal on a button, so the dialog watches them through
        // eventFilter, which needs _group and _looks filled.
        b->installEventFilter(this);
        _group->addButton(b, i + 1);
        if (i == 3)
            layout->addSpacing(10);
        layout->addWidget(b, 0, Qt::AlignHCenter);
    }
    layout->addSpacing(10);
    connect(_group, &QButtonGroup::idClicked, this, &DxfStart::action);
    // Centres by half the difference in size: a 1000 by 800 parent and a 420 by 340 screen give an
    // offset of 290, 230. Without a parent both offsets are 0.
    const QSize parentSize = parent ? parent->size() : QSize(_width, _height);
    setGeometry((parentSize.width() - _width) / 2, (parentSize.height() - _height) / 2, _width, _height);
    show();
}

void DxfStart::paintEvent(QPaintEvent* event)
{
    QPixmap background(QStringLiteral(":/DXF_Splashscreen"));
    QPainter painter(this);
    if (!background.isNull()) {
        // Drawn into rect(), so the picture is scaled should the window's size ever differ from
        // it.
        painter.drawPixmap(rect(), background);
    } else {
        // Boards in a row on a light bench, our own picture.
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(246, 236, 218));
        g.setColorAt(1, QColor(222, 200, 164));
        painter.fillRect(rect(), g);
        painter.setPen(QPen(QColor(120, 80, 40), 2));
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
    QDialog::paintEvent(event);
}

bool DxfStart::eventFilter(QObject* watched, QEvent* event)
{
    auto* b = qobject_cast<QPushButton*>(watched);
    // An object that is not a push button, or one outside the group, gives -1 and fails the range
    // test below, which also keeps _looks from being indexed out of bounds.
    const int id = b ? _group->id(b) : -1;
    if (id >= Import && id <= Tutorials) {
        if (event->type() == QEvent::Enter)
            b->setIcon(_looks[id].hover);
        else if (event->type() == QEvent::Leave)
            b->setIcon(_looks[id].normal);
    }
    // Enter and Leave are passed on as well, so the button still does its own handling of them.
    return QDialog::eventFilter(watched, event);
}

// Ends the screen for any button: the paths that yield a file emit fileChosen, the others accept
// or reject.
void DxfStart::action(int id)
{
    TykSettings settings(QStringLiteral("dxf"));
    const QString dir = settings.getLastDir(TykSettings::Dxf);
    // Deletion is only scheduled here, which covers every return below. Qt holds it back until
    // control returns to the event loop that delivered the click, so a nested loop run by a file
    // prompt does not destroy the dialog while this method still uses it.
    deleteLater();
    QString path;
    switch (id) {
    case Import:
        path = Prompts::instance().openFileName(this, tr("Import DXF File"), dir, tr("DXF Files (*.dxf);;"));
        break;
    case Resume:
        path = Prompts::instance().openFileName(this, tr("Load DXF Work Space"), dir, tr("DXF Work Space (*.dws);;"));
        break;
    case Sample: path = _samplePath; break;
    case Tutorials:
        Help::showTopic(Help::DxfStart);
        accept();
        return;
    case Close: accept(); return;
    default: return;
    }
    // Reached by a cancelled prompt, and also by Sample when prepareSample found no drawing.
    if (path.isEmpty()) {
        // The screen goes whatever the answer; a cancel opens nothing.
        reject();
        return;
    }
    // Hidden before the signal, because directly connected receivers run inside the emit and would
    // otherwise work behind a visible modal screen.
    hide();
    emit fileChosen(path);
}

void DxfStart::prepareSample()
{
    const QDir source(sampleSourceDir());
    QDir target(TykSettings::libraryDir() + QStringLiteral("/samples"));
    if (!target.exists())
        target.mkpath(QStringLiteral("."));
    // Without a source folder _samplePath keeps its earlier value, which is empty on a new screen.
    if (!source.exists())
        return;
    // Sorting by name makes the choice of sample repeatable: with a.dxf and b.dxf the loop ends on
    // b.dxf.
    const QStringList entries = source.entryList(QDir::Files, QDir::Name);
    for (const QString& name : entries) {
        // The comparison is case-sensitive, so a file ending in .DXF is passed over.
        if (QFileInfo(name).suffix() != QLatin1String("dxf"))
            continue;
        const QString to = QDir::toNativeSeparators(target.absolutePath() + QLatin1Char('/') + name);
        if (!target.exists(name)) {
            const QString error = fileCopy(source.absolutePath() + QLatin1Char('/') + name, to);
            if (!error.isEmpty()) {
                qWarning("error loading sample: %s", qPrintable(error));
                Prompts::instance().message(Prompts::Kind::Critical, parentWidget(), 22, QString(), {});
            }
        }
        _samplePath = target.absolutePath() + QLatin1Char('/') + name;
    }
}
