// Pattern check of short texts (e-mail addresses and the like): a text that
// does not match turns its edit red and stays as typed.
#pragma once

#include <QRegularExpressionValidator>

class QLineEdit;

class TYKStringValidator : public QRegularExpressionValidator {
    Q_OBJECT
public:
    TYKStringValidator(const QRegularExpression& re, QLineEdit* edit);

    State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
};
