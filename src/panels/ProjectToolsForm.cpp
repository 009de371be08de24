// The project groups panel's form.
#include "panels/ProjectToolsForm.h"

#include "panels/BranchTreeWidget.h"
#include "widgets/DropButton.h"
#include "widgets/MRichTextEdit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Builds the panel's widgets in code and stores them in the class's public pointers. setupUi makes
// a stack of two pages: the list page with its tabs, and the settings page for one group's record.
// The helper here sets the object names that connectSlotsByName matches at the end, so widgets,
// names and parents must be in place before that call; its point size of 0 leaves the font alone.
// Visible texts are set apart in retranslateUi, which setupUi runs once and which can run again
// for another language.
template <typename T> T* named(T* widget, const char* name, int points = 0)
{
    widget->setObjectName(QLatin1String(name));
    if (points > 0) {
        QFont font = widget->font();
        font.setPointSize(points);
        widget->setFont(font);
    }
    return widget;
}

} // namespace

// Call it once on a form that has no layout yet, since a QWidget takes only one. The form becomes
// the direct or indirect parent of the widgets and deletes them with itself.
void Ui_ProjectTools::setupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("ProjectTools"));
    form->resize(279, 565);
    mainLayout = new QVBoxLayout(form);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    projectListWidget = named(new QStackedWidget(form), "projectListWidget");
    mainLayout->addWidget(projectListWidget);

    // Made without a parent: the stack adopts the page when it is added further down. Before that
    // its children are outside the form's tree, where connectSlotsByName would not find them.
    projectListPage = named(new QWidget, "projectListPage");
    listPageLayout = new QVBoxLayout(projectListPage);
    projectTabWidget = named(new QTabWidget(projectListPage), "projectTabWidget");
    listPageLayout->addWidget(projectTabWidget);

    browseTab = named(new QWidget, "browseTab");
    browseLayout = new QVBoxLayout(browseTab);
    browseLineEdit = named(new QLineEdit(browseTab), "browseLineEdit");
    browseLayout->addWidget(browseLineEdit);
    projectTree = named(new BranchTreeWidget(browseTab), "projectTree");
    // With one column and no header the tree reads as a plain list of groups that open to show
    // their files.
    projectTree->setColumnCount(1);
    projectTree->header()->setVisible(false);
    browseLayout->addWidget(projectTree);
    auto* buttons = new QHBoxLayout;
    newButton = named(new QPushButton(browseTab), "newButton", 11);
    cloneButton = named(new QPushButton(browseTab), "cloneButton", 11);
    importButton = named(new QPushButton(browseTab), "importButton", 11);
    buttons->addWidget(newButton);
    buttons->addWidget(cloneButton);
    buttons->addWidget(importButton);
    browseLayout->addLayout(buttons);
    // The text stays empty here; retranslateUi finds the tab by its widget and names it.
    projectTabWidget->addTab(browseTab, QString());

    searchTab = named(new QWidget, "searchTab");
    auto* searchLayout = new QVBoxLayout(searchTab);
    searchLineEdit = named(new QLineEdit(searchTab), "searchLineEdit");
    searchList = named(new QListWidget(searchTab), "searchList");
    searchLayout->addWidget(searchLineEdit);
    searchLayout->addWidget(searchList);
    projectTabWidget->addTab(searchTab, QString());

    storeTab = named(new QWidget, "storeTab");
    auto* storeLayout = new QVBoxLayout(storeTab);
    auto* storeRow = new QHBoxLayout;
    storeLineEdit = named(new QLineEdit(storeTab), "storeLineEdit");
    storeSearchButton = named(new QPushButton(storeTab), "storeSearchButton");
    storeSearchButton->setIcon(QIcon(QStringLiteral(":/Zoom")));
    storeRow->addWidget(storeLineEdit);
    storeRow->addWidget(storeSearchButton);
    storeLayout->addLayout(storeRow);
    storeList = named(new QListWidget(storeTab), "storeList");
    storeLayout->addWidget(storeList);
    projectTabWidget->addTab(storeTab, QString());
    projectListWidget->addWidget(projectListPage);

    projectCfgPage = named(new QWidget, "projectCfgPage");
    auto* cfg = new QVBoxLayout(projectCfgPage);
    auto* fields = new QFormLayout;
    titleLabel = named(new QLabel(projectCfgPage), "titleLabel", 11);
    titleLineEdit = named(new QLineEdit(projectCfgPage), "titleLineEdit", 11);
    priceLabel = named(new QLabel(projectCfgPage), "priceLabel", 11);
    priceLineEdit = named(new QLineEdit(projectCfgPage), "priceLineEdit", 11);
    keywordsLabel = named(new QLabel(projectCfgPage), "keywordsLabel", 11);
    keywordsLineEdit = named(new QLineEdit(projectCfgPage), "keywordsLineEdit", 11);
    fields->addRow(titleLabel, titleLineEdit);
    fields->addRow(priceLabel, priceLineEdit);
    fields->addRow(keywordsLabel, keywordsLineEdit);
    cfg->addLayout(fields);
    auto* descriptionRow = new QHBoxLayout;
    descriptionLabel = named(new QLabel(projectCfgPage), "descriptionLabel", 11);
    editButton = named(new QPushButton(projectCfgPage), "editButton", 11);
    descriptionRow->addWidget(descriptionLabel);
    descriptionRow->addStretch();
    descriptionRow->addWidget(editButton);
    cfg->addLayout(descriptionRow);
    descriptionTextEdit = named(new MRichTextEdit(projectCfgPage), "descriptionTextEdit", 11);
    // Long lines of the description scroll sideways instead of wrapping.
    descriptionTextEdit->textEdit()->setLineWrapMode(QTextEdit::NoWrap);
    cfg->addWidget(descriptionTextEdit);
    auto* thumbRow = new QHBoxLayout;
    thumbnailButton = named(new DropButton(projectCfgPage), "thumbnailButton");
    thumbnailButton->setIcon(QIcon(QStringLiteral(":/Project File")));
    thumbnailButton->setIconSize(QSize(150, 150));
    thumbRow->addWidget(thumbnailButton);
    auto* counts = new QFormLayout;
    // Takes both pointers by reference because it fills the class's members; taken by value, they
    // would stay null and the panel would crash when showing the counts.
    const auto count = [&](QLabel*& label, QLineEdit*& edit, const char* labelName, const char* editName) {
        label = named(new QLabel(projectCfgPage), labelName, 9);
        edit = named(new QLineEdit(projectCfgPage), editName, 9);
        // The numbers are counted from the group's folder, so there is nothing for the user to
        // type.
        edit->setReadOnly(true);
        counts->addRow(label, edit);
    };
    // Each call appends a row, so the order of the calls is the order on the screen.
    count(mpcsLabel, mpcsLineEdit, "mpcsLabel", "mpcsLineEdit");
    count(pdfsLabel, pdfsLineEdit, "pdfsLabel", "pdfsLineEdit");
    count(imagesLabel, imagesLineEdit, "imagesLabel", "imagesLineEdit");
    auto* column = new QVBoxLayout;
    column->addLayout(counts);
    auto* saveRow = new QHBoxLayout;
    saveButton = named(new QPushButton(projectCfgPage), "saveButton");
    saveButton->setIcon(QIcon(QStringLiteral(":/Save")));
    quitButton = named(new QPushButton(projectCfgPage), "quitButton");
    quitButton->setIcon(QIcon(QStringLiteral(":/Delete")));
    saveRow->addWidget(saveButton);
    saveRow->addWidget(quitButton);
    column->addLayout(saveRow);
    thumbRow->addLayout(column);
    cfg->addLayout(thumbRow);
    projectListWidget->addWidget(projectCfgPage);

    // Sets the starting view explicitly, so that it does not hang on the order in which pages and
    // tabs were added.
    projectListWidget->setCurrentWidget(projectListPage);
    projectTabWidget->setCurrentWidget(browseTab);
    // Runs before the slots are connected, so clearing the search field in it sets off no slot.
    retranslateUi(form);
    // Connects slots of the form's class by their names: on_newButton_clicked goes to the signal
    // clicked of the child named newButton. Renaming a widget or a slot alone still compiles but
    // loses the connection.
    QMetaObject::connectSlotsByName(form);
}

void Ui_ProjectTools::retranslateUi(QWidget*)
{
    // The tab is looked up by its page and not by a number, so tabs can be reordered without
    // mixing up their texts.
    projectTabWidget->setTabText(projectTabWidget->indexOf(browseTab), tr("Browse"));
    projectTabWidget->setTabText(projectTabWidget->indexOf(searchTab), tr("Search"));
    projectTabWidget->setTabText(projectTabWidget->indexOf(storeTab), tr("Store"));
    newButton->setText(tr("New"));
    cloneButton->setText(tr("Clone"));
    importButton->setText(tr("Import"));
    // When run again later, this also empties the result list, through the panel's textChanged
    // slot.
    searchLineEdit->clear();
    titleLabel->setText(tr("Title"));
    priceLabel->setText(tr("Price"));
    keywordsLabel->setText(tr("Keywords"));
    descriptionLabel->setText(tr("Description"));
    editButton->setText(tr("Open Editor"));
    mpcsLabel->setText(tr("MPCs"));
    pdfsLabel->setText(tr("PDFs"));
    imagesLabel->setText(tr("Images"));
}
