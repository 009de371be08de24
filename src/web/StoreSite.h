// Where the maker's web store lives: its address is the setting
// "store/baseUrl" (the run profile points it at the local stand-in).
#pragma once

#include <QString>
#include <QUrl>

namespace StoreSite {

extern const char* const BaseUrlKey; // "store/baseUrl"

QUrl baseUrl();
// The store's address joined with an absolute path ("/wp-json/...").
QUrl url(const QString& path);

} // namespace StoreSite
