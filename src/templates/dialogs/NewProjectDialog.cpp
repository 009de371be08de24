/*
 * Builds one window from several dialogs, each embedded as a page with its own accept and cancel
 * buttons hidden. The rail row picks the page, and the Create button clicks that page's hidden
 * accept button; when the page accepts, its signal sets `choice` and closes the window. Blank,
 * rotary and 4th axis share one board form and differ only in its tab. The board form's machine
 * list sits above the rail, drives the tiled form's list and hides rows that do not apply. The
 * tiled page works on a scratch board, rebuilt shortly after an edit and shown by both the tiling
 * panel and the preview.
 */
#include "templates/dialogs/NewProjectDialog.h"

#include "board/Board.h"
#include "core/MachineTargets.h"
#include "core/TykSettings.h"
#include "generators/dialogs/LithophaneDialog.h"
#include "generators/dialogs/PictureCarvingDialog.h"
#include "generators/dialogs/TilingPanel.h"
#include "mainwindow/NewDialog.h"
#include "templates/TemplateCatalog.h"
#include "templates/dialogs/BlankPreview.h"
#include "templates/dialogs/FenceDialog.h"
#include "templates/dialogs/RailDelegate.h"
#include "templates/dialogs/TemplatePickerDialog.h"
#include "templates/dialogs/TiledPreview.h"
#include "widgets/HbTheme.h"

#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSizeGrip>
#include <QStackedWidget>
#include <QSvgRenderer>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace {

// The machine is stored under this key by its text, not its index, so a list in another order
// still restores the same one.
const char* const MachineKey = "/newProject/machine";

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int roundAway(double v)
{
    return int(std::lround(v));
}

// The colours are style sheet text and `arrow` is a resource path. `frame` and `text` are also
// turned into a QColor, so they must stay in a form QColor can parse.
struct Palette {
    const char* rail;
    const char* frame;
    const char* button;
    const char* arrow;
    const char* spinBack;
    const char* spinText;
    const char* spinBorder;
    const char* text;
};

// The values are matched to the fields by position, so a field added to Palette needs its value at
// the same place in both palettes.
const Palette DarkPalette{"#252626", "#414042", "#252626", ":/np-arrow-dark", "#252626", "#FFFFFF", "#1A1A1A",
                          "#FFFFFF"};
const Palette LightPalette{"#C6E1FF", "#94B3CF", "#FFFFFF", ":/np-arrow-light", "#FFFFFF", "#11100E", "#94B3CF",
                           "#11100E"};

// Returns the rules that are added after the theme's sheet. `text` has no place here; it goes to
// the rail's delegate instead.
QString ownRules(const Palette& p)
{
    // The places %1 to %7 follow the order of the arguments below, and %2 is used twice. The focus
    // rule trades padding for border so the box keeps its size: 1 + 3 px becomes 2 + 2 px above,
    // and 1 + 6 px becomes 2 + 5 px at the side.
    return QStringLiteral(
               "#RailCol { background: %1; border-right: 1px solid %2; }"
               "QListWidget#Rail { background: transparent; border: none; padding: 0px; }"
               "#Footer { border: none; border-top: 1px solid %2; }"
               "#Pages QPushButton { padding: 3px 8px; min-width: 0px; }"
               "#Pages QPushButton:default { font-weight: normal; background: %3; }"
               // A list that drops below the box shows every machine at once;
               // the popup laid over the box fits only two and a half rows.
               "QComboBox { combobox-popup: 0; }"
               "QComboBox::drop-down { width: 18px; border: none; }"
               "QComboBox::down-arrow { image: url(%4); width: 8px; height: 5px; }"
               "#FencePage QAbstractSpinBox, #LithoPage QAbstractSpinBox { background: %5; color: %6;"
               " border: 1px solid %7; border-radius: 2px; padding: 3px 6px; min-height: 16px; }"
               "#FencePage QAbstractSpinBox:focus, #LithoPage QAbstractSpinBox:focus {"
               " border: 2px solid #3E85CD; padding: 2px 5px; }")
        .arg(QLatin1String(p.rail), QLatin1String(p.frame), QLatin1String(p.button), QLatin1String(p.arrow),
             QLatin1String(p.spinBack), QLatin1String(p.spinText), QLatin1String(p.spinBorder));
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(13);
    label->setFont(font);
    label->setContentsMargins(8, 0, 0, 0);
    return label;
}

// Collapses the spacers of `layout` and the layouts below it.
void collapseSpacers(QLayout* layout)
{
    // Lets a caller pass a widget's layout() without checking it, and ends the recursion.
    if (!layout)
        return;
    // Follows nested layouts only. A widget item is neither a spacer nor a layout, so the layout
    // inside that widget is left as it is.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QSpacerItem* spacer = item->spacerItem())
            spacer->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
        else if (item->layout())
            collapseSpacers(item->layout());
    }
    // A grid row with a stretch factor would go on taking spare height even after its spacer has
    // shrunk to nothing.
    if (auto* grid = qobject_cast<QGridLayout*>(layout))
        for (int r = 0; r < grid->rowCount(); ++r)
            grid->setRowStretch(r, 0);
    // changeSize() on a spacer has no effect until its layout is invalidated.
    layout->invalidate();
}

} // namespace

// Q_INIT_RESOURCE declares an external function and so must be expanded outside a namespace, which
// is why this stands below the anonymous one.
static void loadNewProjectResources()
{
    Q_INIT_RESOURCE(newproject);
}

// Both forms must be non-null, since they are used without a check. They are reparented into pages
// here and from then on are destroyed with this window. The order of the steps matters: pages come
// before the buttons that act on them, and the signals come before the first row is selected.
NewProjectDialog::NewProjectDialog(QWidget* parent, NewDialog* boardDialog, NewDialog* tiledDialog)
    : QDialog(parent), m_boardDialog(boardDialog), m_tiledDialog(tiledDialog)
{
    loadNewProjectResources();

    // 1. Window and theme.
    setWindowTitle(tr("New Project"));
    setObjectName(QStringLiteral("NewProject"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The mode is read once, so the colours chosen here last as long as the window does.
    const bool dark = HbTheme::currentMode() == HbTheme::Dark;
    const Palette& palette = dark ? DarkPalette : LightPalette;
    m_frame = QColor(QLatin1String(palette.frame));

    // 2. Style sheet: the theme's, then the dialog's own rules.
    QString sheet;
    QFile theme(dark ? QStringLiteral(":/np-qss-dark") : QStringLiteral(":/np-qss-light"));
    // If the theme's sheet cannot be opened, `sheet` stays empty and the dialog's own rules still
    // apply.
    if (theme.open(QIODevice::ReadOnly))
        sheet = QString::fromUtf8(theme.readAll());
    // The own rules come last because, between rules of equal weight, the later one wins.
    setStyleSheet(sheet + ownRules(palette));

    // 3. Rail, title, description, stack.
    m_rail = new QListWidget(this);
    m_rail->setObjectName(QStringLiteral("Rail"));
    m_rail->setSpacing(1);
    m_rail->setFrameShape(QFrame::NoFrame);
    m_rail->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // setItemDelegate() does not take ownership, so the rail is passed as the delegate's parent to
    // have it deleted.
    m_rail->setItemDelegate(new RailDelegate(QColor(QLatin1String(palette.text)), m_rail));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("Title"));
    // A font's pixel size is whole; the 14.5 px title size comes by style.
    m_title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14.5px;"));
    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("Description"));
    m_description->setWordWrap(true);
    m_description->setMaximumWidth(660);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("Pages"));

    // 4. Templates: plain ones for the picker, a fence template for the fence row.
    QList<TemplateInfo> plain;
    bool haveFence = false;
    // A template with some other generator lands in neither group: it is not shown in the picker
    // and does not bring up the fence row.
    for (const TemplateInfo& t : TemplateCatalog::scan()) {
        if (t.generator.isEmpty())
            plain.append(t);
        else if (t.generator == QLatin1String("fence"))
            haveFence = true;
    }

    const NewDialog::Form& board = m_boardDialog->form();
    const NewDialog::Form& tiled = m_tiledDialog->form();

    // 5. Blank page.
    m_blankPage = new QWidget(m_pages);
    auto* blankRow = new QHBoxLayout(m_blankPage);
    blankRow->setContentsMargins(0, 0, 0, 0);
    blankRow->setSpacing(24);
    // The accept button is kept because embed() hides it; syncCreate() reads its state and
    // createPressed() clicks it.
    m_boardOk = embed(m_boardDialog);
    m_boardDialog->setParent(m_blankPage);
    m_boardDialog->setFixedWidth(340);
    blankRow->addWidget(m_boardDialog, 0, Qt::AlignTop);
    auto* blankPreview = new BlankPreview(m_boardDialog, m_frame, m_blankPage);
    blankPreview->setObjectName(QStringLiteral("Preview"));
    blankPreview->setMinimumSize(320, 260);
    blankPreview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_blankPreview = blankPreview;
    blankRow->addWidget(blankPreview, 1);
    // The edits of the three tabs are connected together, since the one preview serves them all.
    // qOverload<> picks the update() without arguments, and the signal's text is dropped.
    for (QLineEdit* edit : {board.widthBox, board.heightBox, board.depthBox, board.lengthBox, board.diameterBox,
                            board.fourthAxisLengthLineEdit, board.fourthAxisDiameterLineEdit})
        connect(edit, &QLineEdit::textChanged, blankPreview, qOverload<>(&QWidget::update));
    connect(board.scaleBox, &QComboBox::currentTextChanged, blankPreview, qOverload<>(&QWidget::update));
    connect(board.tabWidget, &QTabWidget::currentChanged, blankPreview, qOverload<>(&QWidget::update));
    // With the tab bar hidden the rail rows take its place: railChanged() sets the tab, and
    // boardTabChanged() brings the rail along if the form changes tab by itself.
    board.tabWidget->tabBar()->hide();
    board.tabWidget->setDocumentMode(true);
    m_pages->addWidget(m_blankPage);
    addEntry(PageBlank, tr("Blank Board"), tr("An empty board, any size."),
             tr("Start with an empty board and choose its size."), QStringLiteral(":/np-board"));
    addEntry(PageRotary, tr("Rotary"), tr("A round blank for the rotary axis."),
             tr("Start with a round blank for carving on the rotary axis. Set its diameter and length."),
             QStringLiteral(":/np-rotary"));
    addEntry(PageFourthAxis, tr("4th Axis"), tr("A blank carved all the way round."),
             tr("Start with a blank turned on the 4th axis, for carving all the way round."),
             QStringLiteral(":/np-axis4"));

    // 6. Picture page.
    m_picture = new PictureCarvingDialog(m_pages);
    m_pictureOk = embed(m_picture);
    m_picture->setObjectName(QStringLiteral("PicturePage"));
    m_pages->addWidget(m_picture);
    addEntry(PagePicture, tr("Picture Carving"), tr("A photo or drawing, carved with AI."),
             tr("Turn a photo or drawing into a 3D carving with Plankwise AI, inside a border on an oval or "
                "rectangular plaque, with the edges profiled the way you choose."),
             QStringLiteral(":/np-picture"));
    // Marks the picture row for the delegate under a role the other rows leave unset. last() is
    // the right entry only directly after its addEntry().
    m_entries.last().item->setData(Qt::UserRole + 3, true);
    // The cost is read once here because the signal below reports later changes only.
    m_cost = m_picture->cost();
    connect(m_picture, &PictureCarvingDialog::costChanged, this, [this](int credits) {
        m_cost = credits;
        syncCreate();
    });

    // 7. Templates page.
    if (TemplateCatalog::available() && !plain.isEmpty()) {
        m_picker = new TemplatePickerDialog(m_pages, tr("Templates"), plain, QUALITY_GOOD);
        m_pickerOk = embed(m_picker);
        m_pages->addWidget(m_picker);
        addEntry(PageTemplates, tr("Templates"), tr("Ready-made sign designs."),
                 tr("Start from a ready-made design and set the size to carve it. Search or filter your library, "
                    "or shop Mallowyard for more designs."),
                 QStringLiteral(":/np-templates"));
    }

    // 8. Fence page.
    if (haveFence) {
        m_fence = new FenceDialog(m_pages);
        m_fenceOk = embed(m_fence);
        m_fence->setObjectName(QStringLiteral("FencePage"));
        if (QWidget* intro = m_fence->findChild<QWidget*>(QStringLiteral("FenceIntro")))
            intro->hide();
        m_pages->addWidget(m_fence);
        addEntry(PageFence, tr("Fence"), tr("One design across a run of pickets."),
                 tr("One design carved across a run of fence pickets. Give the picket you are building from and "
                    "how many of them; the run of the fence follows, and each picket is cut whole from the "
                    "design."),
                 QStringLiteral(":/np-fence"));
    }

    // 9. Tiled page.
    m_tiledPage = new QWidget(m_pages);
    m_tiledOk = embed(m_tiledDialog);
    m_tiledDialog->setParent(m_tiledPage);
    tiled.tabWidget->tabBar()->hide();
    tiled.tabWidget->setDocumentMode(true);
    // The tiled form is held on its board tab, whose bar is hidden above, so no other tab can be
    // reached by hand.
    tiled.tabWidget->setCurrentIndex(NewDialog::BoardTabIndex);
    tiled.buttonHelp->hide();
    tiled.noteLabel->hide();
    // Order matters down to setFixedHeight(): the spacers are shrunk and the layout activated
    // first, so that sizeHint() gives the height of the fields alone. Measured earlier, it would
    // still count the empty space.
    collapseSpacers(tiled.boardTab->layout());
    if (QLayout* l = tiled.boardTab->layout())
        l->activate();
    tiled.tabWidget->setFixedHeight(tiled.boardTab->sizeHint().height() + 4);
    // Starting size, in whatever unit the scale box shows. The fields are filled before they are
    // connected to the rebuild timer, so this does not start it.
    tiled.widthBox->setText(QStringLiteral("40"));
    tiled.heightBox->setText(QStringLiteral("24"));
    tiled.depthBox->setText(QStringLiteral("0.75"));
    // The tiled form keeps its own machine list, out of sight; machineChanged() sets it from the
    // board form's list.
    tiled.machineListComboBox->hide();
    if (QWidget* label = m_tiledDialog->findChild<QWidget*>(QStringLiteral("machineListLabel")))
        label->hide();

    m_rotate = new QToolButton(m_tiledPage);
    m_rotate->setText(tr("Rotate 90°"));
    m_rotate->setCheckable(true);
    m_rotate->setProperty("segment", true);
    m_rotate->setFixedHeight(24);
    m_rotate->setToolTip(tr("Swap the length and the width, so the panel is split the other way."));
    auto* rotateRow = new QHBoxLayout;
    rotateRow->setContentsMargins(10, 6, 0, 6);
    rotateRow->addWidget(m_rotate);
    rotateRow->addStretch();
    auto* tiledColumn = new QVBoxLayout;
    bool rotatePlaced = false;
    // Puts the rotate row inside the form, right under the size fields. That works only if the
    // form has a box layout with the tab widget directly in it; otherwise the row goes below the
    // whole form further down.
    if (auto* own = qobject_cast<QBoxLayout*>(m_tiledDialog->layout())) {
        const int at = own->indexOf(tiled.tabWidget);
        if (at >= 0) {
            own->insertLayout(at + 1, rotateRow);
            rotatePlaced = true;
        }
    }

    // Starting a running timer restarts it, so a burst of typing leads to one rebuild, 300 ms
    // after the last keystroke.
    m_rebuild = new QTimer(this);
    m_rebuild->setSingleShot(true);
    m_rebuild->setInterval(300);
    connect(m_rebuild, &QTimer::timeout, this, &NewProjectDialog::rebuildTiledScratch);
    // Run directly, not through the timer, so that the scratch board is built before the panel
    // below receives it. The panel and the preview do not exist yet, which is why the rebuild
    // tests for them.
    rebuildTiledScratch();

    m_tiling = new TilingPanel(m_scratch, m_tiledPage, true);
    // The preview gets the address of the pointer and so follows each new scratch board by itself.
    // The panel got the pointer's value and must be told through setBoard().
    m_tiledPreview = new TiledPreview(&m_scratch, m_rotate, m_frame, m_tiledPage);
    m_tiledPreview->setObjectName(QStringLiteral("Preview"));
    m_tiledPreview->setMinimumSize(300, 180);
    m_tiledPreview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(m_tiling, &TilingPanel::changed, m_tiledPreview, qOverload<>(&QWidget::update));

    auto* column = new QWidget(m_tiledPage);
    column->setFixedWidth(350);
    column->setLayout(tiledColumn);
    tiledColumn->setContentsMargins(0, 0, 0, 0);
    tiledColumn->addWidget(m_tiledDialog, 0, Qt::AlignTop);
    if (!rotatePlaced)
        tiledColumn->addLayout(rotateRow);
    tiledColumn->addWidget(m_tiling);
    tiledColumn->addStretch();
    auto* tiledRow = new QHBoxLayout(m_tiledPage);
    tiledRow->setContentsMargins(0, 0, 0, 0);
    tiledRow->setSpacing(24);
    tiledRow->addWidget(column);
    tiledRow->addWidget(m_tiledPreview, 1);
    for (QLineEdit* edit : {tiled.widthBox, tiled.heightBox, tiled.depthBox})
        connect(edit, &QLineEdit::textChanged, m_rebuild, qOverload<>(&QTimer::start));
    connect(tiled.scaleBox, &QComboBox::currentIndexChanged, m_rebuild, qOverload<>(&QTimer::start));
    connect(tiled.resolutionComboBox, &QComboBox::currentIndexChanged, m_rebuild, qOverload<>(&QTimer::start));
    connect(m_rotate, &QToolButton::clicked, this, &NewProjectDialog::rotateTiled);
    m_pages->addWidget(m_tiledPage);
    addEntry(PageTiled, tr("Tiled Panel"), tr("One large design split into tiles."),
             tr("A design bigger than your machine can carve in one piece, split into boards that you carve one "
                "at a time and join. Set the finished panel size; each board stays within what the machine can "
                "carve."),
             QStringLiteral(":/np-tiled"));

    // 10. Lithophane page.
    m_litho = new LithophaneDialog(m_pages);
    m_lithoOk = embed(m_litho);
    m_litho->setObjectName(QStringLiteral("LithoPage"));
    for (QAbstractSpinBox* spin : m_litho->findChildren<QAbstractSpinBox*>())
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_pages->addWidget(m_litho);
    addEntry(PageLithophane, tr("Lithophane"), tr("A backlit photo panel."),
             tr("A backlit photo panel. Choose a picture, set the size, and adjust it on the material; the surface "
                "ramps gently into the picture at the border."),
             QStringLiteral(":/np-litho"));

    // 11. Buttons.
    auto* cancel = new QPushButton(tr("Cancel"), this);
    // In a dialog, an auto-default button becomes the default while it has focus. Turning that off
    // leaves Enter to Create.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_create = new QPushButton(tr("Create"), this);
    m_create->setObjectName(QStringLiteral("Create"));
    m_create->setDefault(true);
    connect(m_create, &QPushButton::clicked, this, &NewProjectDialog::createPressed);

    // 12. Left column and right side.
    auto* railCol = new QWidget(this);
    railCol->setObjectName(QStringLiteral("RailCol"));
    // Without this attribute a plain widget does not draw the border its style rule gives it.
    railCol->setAttribute(Qt::WA_StyledBackground);
    railCol->setFixedWidth(236);
    auto* left = new QVBoxLayout(railCol);
    left->setContentsMargins(6, 14, 6, 8);
    left->setSpacing(6);
    left->addWidget(heading(tr("Machine Type"), railCol));
    auto* machineRow = new QHBoxLayout;
    machineRow->setContentsMargins(8, 0, 8, 6);
    // Adding the list to this layout takes it out of the board form, so it stays in view on each
    // page. The form's pointer to it is still good, and its signals still work.
    machineRow->addWidget(board.machineListComboBox);
    if (QWidget* label = m_boardDialog->findChild<QWidget*>(QStringLiteral("machineListLabel")))
        label->hide();
    left->addLayout(machineRow);
    left->addWidget(heading(tr("Project Type"), railCol));
    left->addWidget(m_rail, 1);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(24, 16, 24, 12);
    right->setSpacing(4);
    right->addWidget(m_title);
    right->addWidget(m_description);
    right->addSpacing(8);
    right->addWidget(m_pages, 1);
    auto* mainRow = new QHBoxLayout;
    mainRow->setContentsMargins(0, 0, 0, 0);
    mainRow->setSpacing(0);
    mainRow->addWidget(railCol);
    mainRow->addLayout(right, 1);

    // 13. Footer.
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("Footer"));
    footer->setAttribute(Qt::WA_StyledBackground);
    footer->setFixedHeight(46);
    auto* foot = new QHBoxLayout(footer);
    foot->setContentsMargins(16, 0, 16, 0);
    m_help = new QPushButton(tr("Help"), footer);
    m_help->setProperty("role", QStringLiteral("link"));
    m_help->setCursor(Qt::PointingHandCursor);
    m_help->setAutoDefault(false);
    board.buttonHelp->hide();
    // The form's help button is hidden but still does the work. The tiled page uses this same
    // button, as its own one is hidden too.
    connect(m_help, &QPushButton::clicked, board.buttonHelp, &QPushButton::click);
    foot->addWidget(m_help);
    m_boardUnits = makeUnitsRow(m_boardDialog);
    m_tiledUnits = makeUnitsRow(m_tiledDialog);
    foot->addWidget(m_boardUnits);
    foot->addWidget(m_tiledUnits);
    foot->addStretch();
    foot->addSpacing(8);
    foot->addWidget(cancel);
    foot->addWidget(m_create);
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->setSpacing(0);
    whole->addLayout(mainRow, 1);
    whole->addWidget(footer);

    // 14. Signals and the sync poll.
    connect(m_rail, &QListWidget::currentRowChanged, this, &NewProjectDialog::railChanged);
    connect(board.tabWidget, &QTabWidget::currentChanged, this, &NewProjectDialog::boardTabChanged);
    // Queued so that it runs from the event loop, after the slots connected directly to this
    // signal. machineChanged() reads which tabs are visible, and a direct call could read that too
    // early.
    connect(board.machineListComboBox, &QComboBox::currentIndexChanged, this, &NewProjectDialog::machineChanged,
            Qt::QueuedConnection);
    // A widget has no signal for being enabled or disabled, so the hidden accept buttons are
    // polled to keep Create in step with them.
    m_sync = new QTimer(this);
    m_sync->setInterval(150);
    connect(m_sync, &QTimer::timeout, this, &NewProjectDialog::syncCreate);
    m_sync->start();

    // 15. The remembered machine, restored without writing it back.
    const QString remembered = TykSettings().value(QLatin1String(MachineKey)).toString();
    if (!remembered.isEmpty()) {
        // A remembered machine that is no longer in the list gives -1, and the form's own
        // selection stands.
        const int at = board.machineListComboBox->findText(remembered, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (at >= 0)
            board.machineListComboBox->setCurrentIndex(at);
    }
    connect(board.machineListComboBox, &QComboBox::currentTextChanged, this,
            [](const QString& text) { TykSettings().setValue(QLatin1String(MachineKey), text); });

    // 16. First row, the first machine pass, the size.
    m_rail->setCurrentRow(0);
    // Asked for explicitly because setCurrentIndex() emits nothing when the index does not change,
    // and the rail rows must be filtered at least once. Queued for the same reason as the
    // connection above.
    QMetaObject::invokeMethod(this, &NewProjectDialog::machineChanged, Qt::QueuedConnection);
    resize(1100, 720);
}

NewProjectDialog::~NewProjectDialog()
{
    // The tiling panel holds the scratch board without owning it: release it first.
    if (m_tiling)
        m_tiling->setBoard(nullptr, false);
    // Child widgets are destroyed only after this body, by the base class, so the panel is still
    // alive here and had to let go of the board first.
    delete m_scratch;
}

// Draws in a logical space of 44 by 34 whatever the screen: at a ratio of 2 the pixmap has 88 by
// 68 real pixels. An icon that cannot be read leaves just the framed dark tile.
QPixmap NewProjectDialog::makeRailIcon(const QString& svg, const QColor& frame, qreal dpr)
{
    QPixmap pixmap(int(std::lround(44 * dpr)), int(std::lround(34 * dpr)));
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(QColor(0x12, 0x10, 0x0F));
    QPainter painter(&pixmap);
    painter.setPen(QPen(frame, 1));
    // The half-pixel offset centres the 1 px pen on the outer pixels; from 0 the line would
    // straddle the edge.
    painter.drawRect(QRectF(0.5, 0.5, 43, 33));
    QSvgRenderer renderer(svg);
    if (renderer.isValid()) {
        painter.setRenderHint(QPainter::Antialiasing);
        QSizeF size = renderer.defaultSize();
        // Fits the drawing inside the frame and centres it at (22, 17). One of 100 by 50 scales to
        // 42 by 21 and is drawn from (1, 6.5).
        size.scale(42, 32, Qt::KeepAspectRatio);
        renderer.render(&painter, QRectF(22 - size.width() / 2, 17 - size.height() / 2, size.width(), size.height()));
    }
    return pixmap;
}

// Adds a rail row and its entry together; rows appear in the order of the calls. The rail owns the
// item.
void NewProjectDialog::addEntry(Page page, const QString& title, const QString& shortText,
                                const QString& description, const QString& icon)
{
    const qreal dpr = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
    auto* item = new QListWidgetItem(title, m_rail);
    // The size before the append is the index the new entry will have. current() uses it to get
    // from the row back to the entry.
    item->setData(Qt::UserRole, int(m_entries.size()));
    item->setData(Qt::UserRole + 1, shortText);
    item->setData(Qt::UserRole + 2, makeRailIcon(icon, m_frame, dpr));
    m_entries.append(Entry{page, title, description, item});
}

// Turns a dialog into a plain child widget and returns its accept button, hidden but still able to
// be clicked. The result is null if there is no accept button or the first one is not a
// QPushButton, and Create then stays disabled on that page.
QPushButton* NewProjectDialog::embed(QDialog* dialog)
{
    dialog->setWindowFlags(Qt::Widget);
    dialog->setSizeGripEnabled(false);
    QPushButton* accept = nullptr;
    if (auto* form = qobject_cast<NewDialog*>(dialog)) {
        form->form().buttonOk->hide();
        form->form().buttonCancel->hide();
        accept = form->form().buttonOk;
    } else {
        // Only the accept and reject roles are hidden; buttons with other roles, such as help or
        // reset, stay on the page. With several accept buttons, the first QPushButton found is the
        // one returned.
        for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>()) {
            for (QAbstractButton* button : box->buttons()) {
                const QDialogButtonBox::ButtonRole role = box->buttonRole(button);
                if (role == QDialogButtonBox::RejectRole) {
                    button->hide();
                } else if (role == QDialogButtonBox::AcceptRole) {
                    button->hide();
                    if (!accept)
                        accept = qobject_cast<QPushButton*>(button);
                }
            }
        }
    }
    // Escape in an embedded dialog rejects that dialog alone, which would leave an empty page;
    // passing it on closes the whole window.
    connect(dialog, &QDialog::rejected, this, &QDialog::reject);
    connect(dialog, &QDialog::accepted, this, &NewProjectDialog::pageAccepted);
    return accept;
}

// Moves the units label and the scale box from the form into a footer row, which railChanged()
// shows only for that form's pages. The form still reads the box through its own pointer.
QWidget* NewProjectDialog::makeUnitsRow(NewDialog* form)
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 0, 0, 0);
    layout->setSpacing(6);
    if (QWidget* label = form->findChild<QWidget*>(QStringLiteral("systemLabel")))
        layout->addWidget(label);
    layout->addWidget(form->form().scaleBox);
    if (QWidget* line = form->findChild<QWidget*>(QStringLiteral("line1")))
        line->hide();
    return row;
}

// Null when no row is selected. The result points into m_entries, so it must not be kept across an
// append.
const NewProjectDialog::Entry* NewProjectDialog::current() const
{
    const QListWidgetItem* item = m_rail->currentItem();
    if (!item)
        return nullptr;
    const int index = item->data(Qt::UserRole).toInt();
    return index >= 0 && index < m_entries.size() ? &m_entries[index] : nullptr;
}

// Asks the rail for the row instead of using the entry's index. Gives -1 for a page that was not
// added.
int NewProjectDialog::rowOf(int page) const
{
    for (const Entry& e : m_entries)
        if (e.page == page && e.item)
            return m_rail->row(e.item);
    return -1;
}

void NewProjectDialog::selectFirst(Page page)
{
    const int row = rowOf(page);
    // A page without a row leaves the selection alone, so asking for it does no harm.
    if (row >= 0)
        m_rail->setCurrentRow(row);
}

// What the stack shows for a page: a container for the board and tiled forms, the dialog itself
// for the others. The range test needs PageBlank to PageFourthAxis to stay next to each other in
// the enum.
QWidget* NewProjectDialog::pageWidget(int page) const
{
    // The two new-board forms sit in pages of their own, beside a preview.
    if (page >= PageBlank && page <= PageFourthAxis)
        return m_blankPage;
    if (page == PageTiled)
        return m_tiledPage;
    return pageDialog(page);
}

QDialog* NewProjectDialog::pageDialog(int page) const
{
    switch (page) {
    case PageBlank:
    case PageRotary:
    case PageFourthAxis: return m_boardDialog;
    case PagePicture: return m_picture;
    case PageTemplates: return m_picker;
    case PageFence: return m_fence;
    case PageTiled: return m_tiledDialog;
    case PageLithophane: return m_litho;
    default: return nullptr;
    }
}

QPushButton* NewProjectDialog::acceptButtonOf(int page) const
{
    switch (page) {
    case PageBlank:
    case PageRotary:
    case PageFourthAxis: return m_boardOk;
    case PagePicture: return m_pictureOk;
    case PageTemplates: return m_pickerOk;
    case PageFence: return m_fenceOk;
    // With no scratch board there is nothing to create, so Create stays disabled until the sizes
    // have given a first one.
    case PageTiled: return m_scratch ? m_tiledOk : nullptr;
    case PageLithophane: return m_lithoOk;
    default: return nullptr;
    }
}

void NewProjectDialog::selectLithophane()
{
    selectFirst(PageLithophane);
}

void NewProjectDialog::railChanged()
{
    const Entry* entry = current();
    if (!entry)
        return;
    m_title->setText(entry->title);
    m_description->setText(entry->description);
    if (QWidget* page = pageWidget(entry->page))
        m_pages->setCurrentWidget(page);
    const int page = entry->page;
    // These tests, and the ones below, count on the three board pages being the lowest values of
    // Page.
    m_help->setVisible(page <= PageFourthAxis || page == PageTiled);
    m_boardUnits->setVisible(page <= PageFourthAxis);
    m_tiledUnits->setVisible(page == PageTiled);
    if (page <= PageFourthAxis) {
        const NewDialog::Form& form = m_boardDialog->form();
        QWidget* tab = page == PageRotary ? form.rotaryTab : page == PageFourthAxis ? form.fourthAxisTab : form.boardTab;
        // Tells boardTabChanged() that this change comes from the rail, so that it does not set
        // the rail in return.
        m_switchingTab = true;
        form.tabWidget->setCurrentWidget(tab);
        m_switchingTab = false;
    }
    syncCreate();
}

// Keeps the rail right when the form switches tabs by itself. If the 4th axis tab is hidden while
// it is current, for instance, the tab widget moves to another tab and the rail follows. It does
// nothing while another kind of page is selected.
void NewProjectDialog::boardTabChanged(int)
{
    const Entry* entry = current();
    if (m_switchingTab || !entry || entry->page > PageFourthAxis)
        return;
    const NewDialog::Form& form = m_boardDialog->form();
    QWidget* tab = form.tabWidget->currentWidget();
    selectFirst(tab == form.rotaryTab ? PageRotary : tab == form.fourthAxisTab ? PageFourthAxis : PageBlank);
}

void NewProjectDialog::machineChanged()
{
    const NewDialog::Form& board = m_boardDialog->form();
    const QString machine = board.machineListComboBox->currentText();
    QComboBox* tiledMachines = m_tiledDialog->form().machineListComboBox;
    const int at = tiledMachines->findText(machine, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A machine the tiled form does not list leaves its selection as it was.
    if (at >= 0 && at != tiledMachines->currentIndex())
        tiledMachines->setCurrentIndex(at);

    // The form decides whether a machine has a 4th axis by showing the tab; the rail row copies
    // that. A tab that is not in the widget gives -1 and counts as hidden.
    const int axisTab = board.tabWidget->indexOf(board.fourthAxisTab);
    const bool fourthAxis = axisTab >= 0 && board.tabWidget->isTabVisible(axisTab);
    const bool olderLine = machine == QLatin1String(MachineTargets::_klmName);
    // Hiding an item does not deselect it. The flag puts the move off until the loop has settled
    // each row, and it goes to Blank Board, a row this method does not hide.
    bool currentHidden = false;
    for (const Entry& e : m_entries) {
        if (!e.item)
            continue;
        bool hide;
        if (e.page == PageTemplates || e.page == PageFence || e.page == PageTiled)
            hide = olderLine;
        else if (e.page == PageFourthAxis)
            hide = !fourthAxis;
        else
            continue;
        e.item->setHidden(hide);
        if (hide && e.item == m_rail->currentItem())
            currentHidden = true;
    }
    if (currentHidden)
        selectFirst(PageBlank);
}

// Copies the state of the page's hidden accept button to Create. It runs every 150 ms as well as
// after changes, so it must stay cheap and free of side effects.
void NewProjectDialog::syncCreate()
{
    // rebuildTiledScratch() calls this from the constructor before the button has been made.
    if (!m_create)
        return;
    const Entry* entry = current();
    QString text = tr("Create");
    if (!entry) {
        m_create->setEnabled(false);
    } else {
        QPushButton* accept = acceptButtonOf(entry->page);
        m_create->setEnabled(accept && accept->isEnabled());
        if (entry->page == PagePicture)
            text = tr("Create · %1 Credits").arg(m_cost);
    }
    // The text and width are touched only when the text differs, so the poll does not cause a new
    // layout each time. The width is measured in bold, with 48 px over for the padding.
    if (text != m_create->text()) {
        m_create->setText(text);
        QFont bold = m_create->font();
        bold.setWeight(QFont::Bold);
        m_create->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(text) + 48);
    }
}

void NewProjectDialog::createPressed()
{
    const Entry* entry = current();
    if (!entry)
        return;
    // Indexed by Page, so the order must match the enum. The first three pages all give
    // ChoiceBoard.
    static const int choices[] = {ChoiceBoard, ChoiceBoard, ChoiceBoard, ChoicePicture,
                                  ChoiceTemplate, ChoiceFence, ChoiceTiled, ChoiceLithophane};
    const int page = entry->page;
    if (page < 0 || page > PageLithophane)
        return;
    choice = choices[page];
    // An edit made less than 300 ms ago is still waiting for the timer. Rebuilding now makes the
    // board match the fields: after typing 48 and pressing Create at once, the panel is 48, not
    // the size before it.
    if (page == PageTiled && m_rebuild->isActive()) {
        m_rebuild->stop();
        rebuildTiledScratch();
    }
    // Looked up after the rebuild, which may have made the first scratch board. The click runs the
    // page's own handler, and the window closes only if the page then emits accepted().
    QPushButton* accept = acceptButtonOf(page);
    if (accept && accept->isEnabled())
        accept->click();
}

// A page can accept without Create having been pressed, so `choice` is set again from the page
// that sent the signal. It depends on sender(), so it works only as a slot, not when called
// directly.
void NewProjectDialog::pageAccepted()
{
    QObject* from = sender();
    if (from == m_boardDialog)
        choice = ChoiceBoard;
    else if (from && from == m_picker)
        choice = ChoiceTemplate;
    else if (from && from == m_fence)
        choice = ChoiceFence;
    else if (from == m_litho)
        choice = ChoiceLithophane;
    else if (from == m_tiledDialog)
        choice = ChoiceTiled;
    else if (from == m_picture)
        choice = ChoicePicture;
    accept();
}

// Replaces the scratch board with one built from the size fields. When the input cannot be used,
// the previous board stays, so the preview keeps its picture while a number is half typed.
void NewProjectDialog::rebuildTiledScratch()
{
    const NewDialog::Form& form = m_tiledDialog->form();
    bool okL = false, okW = false, okT = false;
    // The form's width field holds the panel's length and its height field the panel's width.
    const double length = form.widthBox->text().toDouble(&okL);
    const double width = form.heightBox->text().toDouble(&okW);
    const double thickness = form.depthBox->text().toDouble(&okT);
    const bool metric = form.scaleBox->currentIndex() != 0;
    auto usable = [](bool ok, double v) { return ok && std::isfinite(v) && v > 0; };
    if (!usable(okL, length) || !usable(okW, width) || !usable(okT, thickness)) {
        syncCreate();
        return;
    }
    // Metric sizes are in centimetres, while sizeBasedUpm() is given inches: 100 cm is passed as
    // about 39.37.
    const double toInches = metric ? 1 / 2.54 : 1.0;
    int upm = NewDialog::sizeBasedUpm(length * toInches, width * toInches);
    if (metric)
        upm = upm <= 128 ? 50 : upm <= 256 ? 100 : upm <= 512 ? 200 : 400;
    // A side past what a project record holds would make a board that never
    // opens again (and larger numbers overflow): keep the previous board.
    const double maxSide = Board::MaxRecordUnits;
    // Adding 0.5 makes the int() below round to nearest: 0.7 at 128 is 89.6, then 90.1, and ends
    // as 90. The values stay doubles until they have passed the limit.
    const double l = length * upm + 0.5, w = width * upm + 0.5, t = thickness * upm + 0.5;
    if (l > maxSide || w > maxSide || t > maxSide) {
        syncCreate();
        return;
    }
    auto* fresh = new Board(upm, int(l), int(w), int(t), metric ? Board::Metric : Board::Inches, QString(), false,
                            false, false, false);
    // The tiling settings carry over, so changing the size does not reset them. The tile lengths
    // are not copied, as they belong to the old size.
    if (m_scratch) {
        const double scale = fresh->unitsPerInch() / m_scratch->unitsPerInch();
        fresh->tileSupport = std::max(0, roundAway(m_scratch->tileSupport * scale));
        fresh->cutSupportOff = m_scratch->cutSupportOff;
        fresh->hideBoardLines = m_scratch->hideBoardLines;
    } else {
        // The first board starts with half an inch, which is 64 units at 128 units per inch.
        fresh->tileSupport = std::max(0, roundAway(fresh->unitsPerInch() * 0.5));
    }
    fresh->tileLayoutValid = false;
    // The panel holds the board without owning it: hand it the new one first.
    Board* old = m_scratch;
    m_scratch = fresh;
    if (m_tiling)
        m_tiling->setBoard(fresh, true);
    // Deleted last, once both the panel and m_scratch have moved to the new board. The preview
    // reads through m_scratch and needs no call of its own beyond the repaint.
    delete old;
    if (m_tiledPreview)
        m_tiledPreview->update();
    syncCreate();
}

// Swaps the two texts, so 40 by 24 becomes 24 by 40. Both changes restart the same timer, so one
// rebuild follows. A square panel changes no text and starts no rebuild, but the preview is still
// repainted to show the button's new state.
void NewProjectDialog::rotateTiled()
{
    const NewDialog::Form& form = m_tiledDialog->form();
    const QString length = form.widthBox->text();
    form.widthBox->setText(form.heightBox->text());
    form.heightBox->setText(length);
    if (m_tiledPreview)
        m_tiledPreview->update();
}

// Carries a tiling from one board to another that may have a different resolution. Lengths are
// scaled; flags are copied as they are. If either board is null, nothing happens.
void NewProjectDialog::copyTiling(const Board* from, Board* to)
{
    if (!from || !to)
        return;
    // Going from 128 to 256 units per inch gives 2, so a tile of 1024 units becomes 2048 and keeps
    // its real length.
    const double scale = double(to->unitsPerInch()) / from->unitsPerInch();
    to->tileLengths.clear();
    // A tile keeps at least one unit, so scaling down cannot round a narrow one to nothing.
    for (int w : from->tileLengths)
        to->tileLengths.append(std::max(1, roundAway(w * scale)));
    to->tileSupport = std::max(0, roundAway(from->tileSupport * scale));
    to->cutSupportOff = from->cutSupportOff;
    // Any negative value becomes -1, so the target holds a single value for that case.
    to->calculatedTile = from->calculatedTile < 0 ? -1 : from->calculatedTile;
    to->hideBoardLines = from->hideBoardLines;
    to->tiled = from->tiled;
    // The scaled lengths are new to the target, so a layout it worked out earlier no longer
    // counts.
    to->tileLayoutValid = false;
}
