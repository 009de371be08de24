// One request for a 3-D relief model or a line drawing, followed in the
// background to its end: it posts the request, polls the service while the
// task is pending, downloads a finished model and hands the result file on
// through `ready`, or a text through `failed` (exactly one of them, unless the
// user cancels). Each job keeps its results in a private folder of its own
// (mode 0700), so jobs side by side never overwrite each other's files; the
// receiver of `ready` removes the folder once it has imported the file
// (`removeResultFolder`).
#pragma once

#include "web/NetworkResponse.h"

#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QTemporaryDir;
class QWidget;

class AiPatternJob : public QObject, public NetworkResponse {
    Q_OBJECT
public:
    // The service's waits, and the clock that measures the job's age (ms);
    // tests put in their own.
    struct Timing {
        int predictionPollMs = 8000;
        int taskPollMs = 10000;
        std::function<qint64()> clockMs;
    };
    static void setTiming(const Timing& timing);
    static Timing timing();

    static constexpr int SubmitTimeout = 180;
    static constexpr int LineArtTimeout = 420;
    static constexpr int PollTimeout = 120;
    static constexpr int DownloadTimeout = 900;
    static constexpr qint64 PredictionLimitSeconds = 901;
    static constexpr qint64 TaskLimitSeconds = 2701;

    static AiPatternJob* start(QWidget* parent, const QString& subject, const QString& imageB64,
                               const QString& imageUrl, const QString& endpoint, const QString& model,
                               double carveHeightIn, double grooveIn, bool want3mf);
    ~AiPatternJob() override;

    // The picture a line drawing was traced from, beside the drawing the job
    // delivered (the line-art preview re-traces areas from it).
    static QString lineArtSourcePath(const QString& resultPath);
    // Removes the private folder a delivered result lies in (and nothing
    // else: a path outside a job's folder is left alone).
    static bool removeResultFolder(const QString& resultPath);

    QString subject() const { return m_subject; }
    QProgressDialog* progressWindow() const { return m_progress; }
    QString resultFolder() const;

    void netFinished(QUrl url, QMap<QString, QVariant> reply) override;
    void netProgress(QUrl, qint64, qint64) override {}
    void netError(QUrl url, QString text) override;

signals:
    void ready(QString stlPath, QString subject, QString imageB64, QString endpoint);
    void failed(QString error);

public slots:
    void onCancel();
    void pollHitem();
    void pollReplicate();

private:
    AiPatternJob(QWidget* parent);

    void submit();
    void post(VariantMap request, int timeoutSeconds);
    void download(const QString& address);
    void deliver(const QString& path);
    void fail(const QString& text);
    void finish();
    void setProgressText(const QString& text);
    qint64 elapsedSeconds() const;
    bool writeResult(const QString& name, const QByteArray& bytes, QString* path);

    QString m_subject;
    QString m_imageB64;
    QString m_imageUrl;
    QString m_endpoint;
    QUrl m_endpointUrl;
    QString m_model;
    double m_carveHeightIn = 0;
    double m_grooveIn = 0;
    bool m_want3mf = false;
    bool m_is3mf = false;
    QWidget* m_widget = nullptr;
    QPointer<QProgressDialog> m_progress;
    bool m_downloading = false;
    QString m_hitemTask;
    QString m_prediction;
    qint64 m_startMs = 0;
    bool m_retried = false;     // the submission was repeated with a fresh token
    bool m_pollRetried = false; // a refused poll was repeated with a fresh token
    bool m_finished = false;
    bool m_delivered = false;
    std::unique_ptr<QTemporaryDir> m_folder;
};
