// The project groups store: each folder under the projects folder is a group
// of related project files, plans and pictures, described by an optional
// "project.xml" record (title, price, keywords, description, thumbnail and the
// group's identity in the online store). No user interface; the project
// groups panel calls it for every action and rescans.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

class ProjectTools {
public:
    using Info = QMap<QString, QString>;

    // create's results.
    enum CreateEnum { Created = 0, CreateFailed = 1, NameTaken = 2, FolderExists = 3 };
    // import's results.
    enum ImportEnum { Imported = 0, ImportFailed = 1, GroupExists = 3 };

    static constexpr const char* InfoFile = "project.xml";

    ProjectTools() = default;

    // Rebuilds the group map; the number of groups.
    int scan();
    // With an empty group every group name in map order, else that group's
    // files from the last scan.
    QStringList getProjectList(const QString& group = QString()) const;

    static QString path(const QString& group, const QString& file = QString());

    // A group or file name typed by the user or taken from an archive stays
    // inside its folder: not empty, not "." or "..", no '/' or '\\', not
    // beginning with '.' (hidden entries are never listed).
    static bool isPlainName(const QString& name);

    static Info _readInfo(const QString& group);
    // Replaces the record whole, or leaves the old one when it cannot.
    static bool _writeInfo(const QString& group, const Info& info);
    static void info(const QString& group, QString& title, float& price, QString& keywords,
                     QString& description, QByteArray& thumbnail);
    static void update(const QString& group, const QString& title, float price, const QString& keywords,
                       const QString& description, const QByteArray& thumbnail);
    static void setTitle(const QString& group, const QString& title);
    static QString getTitle(const QString& group);
    static QString getOriginalTitle(const QString& group);
    static QString getChecksum(const QString& group);
    static int getId(const QString& group);
    static QByteArray getThumbnail(const QString& group);
    static void _createStoreInfo(const QString& group, int id, const QString& storeTitle,
                                 const QString& checksum);
    // Makes a missing record from the online store (blocks up to 30 s).
    static bool genInfo(const QString& group, const QString& storeKey = QString());
    static void countFiles(const QString& group, int& projects, int& olderProjects, int& documents,
                           int& pictures);

    static int create(const QString& group);
    static bool rename(const QString& oldGroup, const QString& newGroup);
    // Moves the group folder to the desktop's trash; false when there is
    // none. `permanently` deletes its files and then the folder instead (the
    // panel asks first); what else remains keeps the folder.
    static bool remove(const QString& group, bool permanently = false);
    static bool addFile(const QString& group, const QString& source);
    static bool renameFile(const QString& group, const QString& oldFile, const QString& newFile);
    // To the trash, or deleted with `permanently`, as remove.
    static bool rmFile(const QString& group, const QString& file, bool permanently = false);
    static QString clone(const QString& group, const QString& file = QString());
    static int import(const QString& archive, bool overwrite);

    // The group an archive unpacks into: its file name up to the first dot;
    // empty when that is no plain name (".zip" would be the projects folder).
    static QString archiveGroup(const QString& archive);
    // The price as the record writes it: %g, six significant digits.
    static QString priceText(double price);

private:
    QMap<QString, QStringList> m_groups;
};
