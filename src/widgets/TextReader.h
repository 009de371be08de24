// Shows a text file (a log, a read-me) in a modal window for reading.
#pragma once

#include <QString>

class QWidget;

// Returns the dialog's result; an unreadable file shows an empty text.
int openReader(QWidget* parent, const QString& title, const QString& path, bool html);
