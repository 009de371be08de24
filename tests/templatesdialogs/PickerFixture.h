// Templates for the picker tests: descriptions held in memory, and real
// template folders (project, manifest, picture) in the test's private HOME.
#pragma once

#include "TemplateFixtures.h"

#include "board/ProjectFile.h"
#include "templates/TemplateCatalog.h"
#include "templates/dialogs/TemplatePickerDialog.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QImage>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace PickerFixture {

// Supplies the picker tests with templates and with handles to the dialog's widgets. Descriptions
// made by info have no files, while installed writes a project, manifest and picture under the
// user folder and returns what the catalogue reads back. The lookups go by object name or visible
// text, so these have to match the dialog. The tile helpers rely on the store tile being the last
// in the list.
constexpr auto Draft = QUALITY_DRAFT;

inline TemplateInfo info(const QString& name, const QString& category, double length = 0, double width = 0,
                         bool isUser = false)
{
    // The paths stay empty, so there are no files behind it. A length and width of 0 stand for a
    // template without a designed size.
    TemplateInfo t;
    t.name = name;
    t.category = category;
    t.length = length;
    t.width = width;
    t.isUser = isUser;
    return t;
}

// A picture with a mark in its top-left quarter, so scaling shows.
inline QImage picture(int w, int h, QColor colour = QColor(0x30, 0x80, 0x40))
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A template in the user folder: a 12 x 8 in project with its manifest and
// picture, as the catalogue lists it.
inline TemplateInfo installed(const QString& name, const QString& category, double length = 12, double width = 8,
                              const QImage& thumb = picture(400, 300))
{
    const QString folder = TemplateCatalog::userDir() + QLatin1Char('/') + category.toLower();
    QDir().mkpath(folder);
    TemplateInfo t = info(name, category, length, width, true);
    // "Garden Fence" in "Fence" becomes fence/garden-fence.tvn, so two names that differ only in
    // case would share one file.
    t.projectPath = folder + QLatin1Char('/') + name.toLower().replace(QLatin1Char(' '), QLatin1Char('-')) +
                    QStringLiteral(".tvn");
    auto board = TemplateFixtures::plank(128, length, width);
    QString error;
    EXPECT_TRUE(ProjectFile::save(board.get(), t.projectPath, &error)) << error.toStdString();
    // A null picture is passed on as no picture at all.
    EXPECT_TRUE(TemplateCatalog::save(t, thumb.isNull() ? nullptr : &thumb));
    // Read back from disk, so the entry holds what the catalogue finds there and not just the
    // fields set here.
    return TemplateCatalog::load(t.projectPath);
}

// Borrowed pointers into the dialog, which owns the widgets. One stays null when its widget isn't
// found.
struct Parts {
    QListWidget* list = nullptr;
    QLabel* count = nullptr;
    QDoubleSpinBox* width = nullptr;
    QDoubleSpinBox* height = nullptr;
    QPushButton* create = nullptr;
    QTabWidget* tabs = nullptr;
};

inline Parts parts(TemplatePickerDialog& d)
{
    Parts p;
    p.tabs = d.findChild<QTabWidget*>(QStringLiteral("LibraryWell"));
    p.list = p.tabs ? qobject_cast<QListWidget*>(p.tabs->widget(0)) : nullptr;
    p.count = d.findChild<QLabel*>(QStringLiteral("TemplateCount"));
    p.width = d.findChild<QDoubleSpinBox*>(QStringLiteral("TemplateWidth"));
    p.height = d.findChild<QDoubleSpinBox*>(QStringLiteral("TemplateHeight"));
    // Create is known by its text alone; the button box itself has to exist.
    for (QAbstractButton* b : d.findChild<QDialogButtonBox*>()->buttons())
        if (b->text() == QLatin1String("Create"))
            p.create = qobject_cast<QPushButton*>(b);
    return p;
}

// The names of the visible template tiles, in order.
inline QStringList visibleNames(QListWidget* list)
{
    QStringList out;
    // The role holds a number that is negative for the store tile, which keeps that tile out of
    // the names.
    for (int row = 0; row < list->count(); ++row)
        if (!list->item(row)->isHidden() && list->item(row)->data(Qt::UserRole).toInt() >= 0)
            out << list->item(row)->text();
    return out;
}

inline QListWidgetItem* storeTile(QListWidget* list)
{
    // An empty list gives null, since there is no item at row -1.
    return list->item(list->count() - 1);
}

inline QList<QAbstractButton*> chips(TemplatePickerDialog& d)
{
    QList<QAbstractButton*> out;
    for (QAbstractButton* b : d.findChild<QWidget*>(QStringLiteral("TemplateChips"))->findChildren<QAbstractButton*>())
        out << b;
    return out;
}

inline QAbstractButton* chip(TemplatePickerDialog& d, const QString& text)
{
    for (QAbstractButton* b : chips(d))
        if (b->text() == text)
            return b;
    // Null is a valid answer: a test uses it to show that a chip is absent.
    return nullptr;
}

} // namespace PickerFixture
