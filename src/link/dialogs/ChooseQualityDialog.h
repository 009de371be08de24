// The G-code route's page that shows the estimated carve time and, when two
// qualities were estimated, lets the user choose between Good and Best.
#pragma once

#include "bits/QualityEnum.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>

class QComboBox;
class QLabel;

class ChooseQualityDialog : public QDialog {
    Q_OBJECT

public:
    // The caller sets the title ("Quality" or "Carve Time").
    explicit ChooseQualityDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = true);

    // `times` points to two lists of carve times in seconds (the first time
    // of each is shown). A second list that holds times offers Good and
    // Best; otherwise the one entry names `key` and cannot be changed.
    void setQuality(QList<int>* times, QualityEnum key);
    // The chosen quality: Good with fewer than two entries, else Good or
    // Best by the entry.
    int quality() const;
    // Shows what the times are and which files the compile wrote where, and
    // what Accept then writes (`extension` with its dot).
    void setFilesNote(const QString& workFolder, const QString& baseName, const QString& extension);
    static QString filesText(const QString& workFolder, const QString& baseName, const QString& extension, bool best);

    // Names by quality (Draft 0 to Optimal 3).
    static const QMap<unsigned char, QString>& _qualityList;

public slots:
    void on_qualityComboBox_activated(int index);
    void on_acceptPushButton_clicked();
    void on_cancelPushButton_clicked();

private:
    QComboBox* qualityComboBox = nullptr;
    QLabel* qualityLabel = nullptr;
    QLabel* filesLabel = nullptr;
};
