// The project groups panel's form: a list page (Browse, Search and Store
// tabs) and a settings page for a group's information record. Object names
// are what the panel's slots are connected by.
#pragma once

#include <QCoreApplication>

// Holds the pointers to the form's widgets and the two methods that create and label them. The
// pointers are null until setupUi has run; after that the widgets belong to the form through Qt's
// parent ownership, so this class deletes nothing. The panel reads and changes the widgets
// directly through these members.
class BranchTreeWidget;
class DropButton;
class MRichTextEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;
class QWidget;

class Ui_ProjectTools {
    // The class is no QObject, so this macro supplies tr(), with "ProjectTools" as the context
    // under which translations are looked up.
    Q_DECLARE_TR_FUNCTIONS(ProjectTools)
public:
    void setupUi(QWidget* form);
    // Needs setupUi to have run, because it uses the widgets without a null check.
    void retranslateUi(QWidget* form);

    QVBoxLayout* mainLayout = nullptr;
    QStackedWidget* projectListWidget = nullptr;
    QWidget* projectListPage = nullptr;
    QVBoxLayout* listPageLayout = nullptr;
    QTabWidget* projectTabWidget = nullptr;
    QWidget* browseTab = nullptr;
    QVBoxLayout* browseLayout = nullptr;
    QLineEdit* browseLineEdit = nullptr;
    BranchTreeWidget* projectTree = nullptr;
    QPushButton* newButton = nullptr;
    QPushButton* cloneButton = nullptr;
    QPushButton* importButton = nullptr;
    QWidget* searchTab = nullptr;
    QLineEdit* searchLineEdit = nullptr;
    QListWidget* searchList = nullptr;
    QWidget* storeTab = nullptr;
    QLineEdit* storeLineEdit = nullptr;
    QPushButton* storeSearchButton = nullptr;
    QListWidget* storeList = nullptr;

    QWidget* projectCfgPage = nullptr;
    QLabel* titleLabel = nullptr;
    QLineEdit* titleLineEdit = nullptr;
    QLabel* priceLabel = nullptr;
    QLineEdit* priceLineEdit = nullptr;
    QLabel* keywordsLabel = nullptr;
    QLineEdit* keywordsLineEdit = nullptr;
    QLabel* descriptionLabel = nullptr;
    QPushButton* editButton = nullptr;
    MRichTextEdit* descriptionTextEdit = nullptr;
    DropButton* thumbnailButton = nullptr;
    QLabel* mpcsLabel = nullptr;
    QLineEdit* mpcsLineEdit = nullptr;
    QLabel* pdfsLabel = nullptr;
    QLineEdit* pdfsLineEdit = nullptr;
    QLabel* imagesLabel = nullptr;
    QLineEdit* imagesLineEdit = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* quitButton = nullptr;
};
