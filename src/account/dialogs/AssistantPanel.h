// The chat assistant of the side panel ("Gimbelot"): a question goes to the
// assistant service with what the main window knows of the current work, the
// recent conversation and the account token; the answer comes back as a
// bubble that may point at a button of the window and carries two rating
// links. Without a service address the panel answers offline with what it
// would have sent.
#pragma once

#include "web/NetworkManager.h"

#include <QList>
#include <QPair>
#include <QPixmap>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class QLayout;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

class AssistantPanel : public QWidget, public NetworkResponse {
    Q_OBJECT
public:
    static const char* const EndpointKey; // "assistant/endpoint"
    static const QString DefaultEndpoint;
    static constexpr int HistoryLimit = 12;
    static constexpr int QuestionTimeout = 60;
    static constexpr int FeedbackTimeout = 30;

    explicit AssistantPanel(QWidget* parent = nullptr);
    ~AssistantPanel() override;

    // The main window's context of a question and its button pointer; either
    // may stay unset.
    std::function<QVariantMap()> contextProvider;
    std::function<void(const QString&)> highlighter;

    void focusInput();
    QString endpoint() const;

    void netFinished(QUrl url, QMap<QString, QVariant> reply) override;
    void netProgress(QUrl, qint64, qint64) override {}
    void netError(QUrl url, QString text) override;

    // What the tests look at.
    QLineEdit* questionBox() const { return m_question; }
    QPushButton* askButton() const { return m_ask; }
    QToolButton* settingsButton() const { return m_settings; }
    bool isBusy() const { return m_busy; }
    const QVariantList& history() const { return m_history; }
    const QList<QPair<QString, QString>>& answerLog() const { return m_answers; }
    // The body of the last request posted (question or feedback).
    const VariantMap& lastSent() const { return m_lastSent; }
    // The rich text of every bubble and system line, oldest first.
    QStringList shownTexts() const;

public slots:
    void onSend();
    void onSettings();
    void onAnchor(const QUrl& url);

private:
    class FeedbackReceiver;

    void postQuestion(const QString& question);
    void pushHistory(const QString& role, const QString& content);
    void setBusy(bool busy);
    void appendAssistant(const QString& html);
    void appendUser(const QString& text);
    void appendSystem(const QString& text);
    void addRow(QLayout* row);
    void sendFeedback(const QString& question, const QString& answer, const QString& rating, const QString& comment);
    // The body's context entries and, when the account has a token, "token"
    // and "cid".
    VariantMap contextBody() const;
    // A question's body: the context (with the account's keys when asked),
    // "question", "version" and "history".
    VariantMap questionBody(const QString& question, bool withAccount) const;
    // The address when it may carry the account token; else a system line
    // and an empty address.
    QUrl sendableEndpoint();

    QScrollArea* m_area = nullptr;
    QWidget* m_column = nullptr;
    QVBoxLayout* m_columnLayout = nullptr;
    QPixmap m_avatar;
    QLineEdit* m_question = nullptr;
    QPushButton* m_ask = nullptr;
    QToolButton* m_settings = nullptr;
    QVariantList m_history;
    QString m_lastQuestion;
    QList<QPair<QString, QString>> m_answers;
    bool m_busy = false;
    bool m_retried = false;
    VariantMap m_lastSent;
    std::unique_ptr<FeedbackReceiver> m_feedback;
};
