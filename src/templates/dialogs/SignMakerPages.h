// The five pages of the sign questionnaire, each reading and writing the
// wizard's one SignSpec.
#pragma once

#include "templates/SignSpec.h"

#include <QWizardPage>

class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// QWizard calls initializePage() when a page is reached with Next and validatePage() before it is
// left with Next or Finish; a false return keeps the user on the page.
class SignTextPage : public QWizardPage {
    Q_OBJECT
public:
    SignTextPage(SignSpec* spec, QWidget* parent = nullptr);
    void initializePage() override;
    bool validatePage() override;
    // Next is enabled from this answer, but QWizard asks again only after completeChanged(), so an
    // answer that depends on the fields needs that signal when they change.
    bool isComplete() const override;

private:
    // Not owned. It points at a member of the wizard, and that member is destroyed before the
    // wizard's child pages, so a page's destructor must not use it.
    SignSpec* m_spec;
    QLineEdit* m_main;
    QLineEdit* m_second;
};

class SignPlacementPage : public QWizardPage {
    Q_OBJECT
public:
    SignPlacementPage(SignSpec* spec, QWidget* parent = nullptr);
    void initializePage() override;
    bool validatePage() override;

private:
    void placementChosen(int placement);
    void refreshApproach();

    SignSpec* m_spec;
    QComboBox* m_location;
    QDoubleSpinBox* m_width;
    QDoubleSpinBox* m_height;
    QDoubleSpinBox* m_thickness;
    QLabel* m_approach;
};

class SignArtworkPage : public QWizardPage {
    Q_OBJECT
public:
    SignArtworkPage(SignSpec* spec, QWidget* parent = nullptr);
    void initializePage() override;
    bool validatePage() override;

private:
    SignSpec* m_spec;
    QButtonGroup* m_choice;
    QPlainTextEdit* m_description;
};

class SignStylePage : public QWizardPage {
    Q_OBJECT
public:
    SignStylePage(SignSpec* spec, QWidget* parent = nullptr);
    void initializePage() override;
    bool validatePage() override;

private:
    SignSpec* m_spec;
    QComboBox* m_style;
};

class SignDesignPage : public QWizardPage {
    Q_OBJECT
public:
    SignDesignPage(SignSpec* spec, QWidget* parent = nullptr);
    // There is no validatePage() here, so the base class lets the user finish from this page.
    void initializePage() override;

private:
    SignSpec* m_spec;
    QLabel* m_summary;
};
