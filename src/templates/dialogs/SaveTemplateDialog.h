// Saving the open board as a template: its name, category and a short
// description (which the store's writing assistant can write), what the
// project holds as the template audit reports it, and two options. It
// stores nothing itself; the window reads the answers.
#pragma once

#include "templates/TemplateCatalog.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QPlainTextEdit;
class QPushButton;

class SaveTemplateDialog : public QDialog {
    Q_OBJECT
public:
    SaveTemplateDialog(QWidget* parent, const QString& name, const TemplateCatalog::Audit& audit);
    ~SaveTemplateDialog() override;

    QString name() const;
    QString category() const;
    QString description() const;
    bool estimateCarveTime() const;
    bool lockStructure() const;
    // Where the project goes: "<user folder>/<category slug>/<name slug>.tvn",
    // numbered when another template's manifest or picture has that base.
    QString tvnPath() const;

    // The summary of what the project holds, as rich text.
    static QString auditSummary(const TemplateCatalog::Audit& audit);
    // How long the writing assistant may take, ms (tests shorten it).
    static void setAssistLimit(int ms);
    static constexpr int MaxDescriptionLines = 3;

private slots:
    void validate();
    void limitDescriptionLines();
    void aiAssistDescription();

private:
    void assistDone(QNetworkReply* reply, bool timedOut);

    QLineEdit* m_name = nullptr;
    QComboBox* m_category = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QCheckBox* m_lock = nullptr;
    QCheckBox* m_estimate = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_assist = nullptr;
    QString m_assistText;
    TemplateCatalog::Audit m_audit;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_pending;
};
