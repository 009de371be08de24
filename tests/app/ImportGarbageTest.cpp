// Every import command fed a truncated and a garbage file through the real
// importers the program installs: the user is told, and no tab, no library
// pattern and no file in the library comes of it. Built with the address
// sanitizer, this is where a reader's overrun or leak on a bad file shows.
#include "app/AppServices.h"
#include "app/ImageReliefAdapter.h"
#include "app/ImportAdapters.h"
#include "core/MessageCatalogue.h"
#include "core/TykSettings.h"
#include "core/dialogs/Prompts.h"
#include "mainwindow/DocumentTabWidget.h"
#include "mainwindow/providers/FileProviders.h"
#include "mainwindow/ImportController.h"
#include "mainwindow/DocumentTabsController.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/PanelRegistry.h"
#include "mesh/dialogs/AImportDialog.h"
#include "patterns/Pattern.h"
#include "slicer/StlImportWizard.h"

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstring>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// The user who picked the bad file: file prompts answer it, an importer's
// dialog has its file button pressed and is then cancelled, and every
// message is kept (answered with its default button).
class BadFileUser : public Prompts {
public:
    BadFileUser() { setInstance(this); }
    ~BadFileUser() override { setInstance(nullptr); }

    int message(Kind, QWidget*, MessageID id, const QString& args, const QStringList&, int defaultButton,
                int) override
    {
        told << MessageCatalogue::title(id) + QStringLiteral(": ") + args;
        return defaultButton;
    }
    int box(Kind, QWidget*, const QString& title, const QString& text, const QStringList&, int defaultButton,
            int) override
    {
        told << title + QStringLiteral(": ") + text;
        return defaultButton;
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return file; }
    int dialog(QDialog* dialog, const QString& name) override
    {
        dialogs << name;
        if (auto* open = dialog->findChild<QPushButton*>(QStringLiteral("filePushButton")))
            open->click();
        return QDialog::Rejected;
    }

    QString file;
    QStringList told;
    QStringList dialogs;
};

// The library's save dialog: any offer is a pattern made of a bad file.
class CountingLibrary : public PatternLibraryProvider {
public:
    bool saveToLibrary(Pattern*, const QString& name) override
    {
        offered << name;
        return true;
    }
    QStringList offered;
};

QByteArray pngBytes()
{
    QImage picture(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 4, y * 5, 128));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// A binary STL of one square's two triangles.
QByteArray stlBytes()
{
    QByteArray bytes(80, ' ');
    QDataStream out(&bytes, QIODevice::Append);
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    out << quint32(2);
    const float corners[2][9] = {{0, 0, 0, 1, 0, 0, 1, 1, 0}, {0, 0, 0, 1, 1, 0, 0, 1, 0}};
    for (const auto& triangle : corners) {
        out << 0.0f << 0.0f << 1.0f;
        for (const float v : triangle)
            out << v;
        out << quint16(0);
    }
    return bytes;
}

// A probe scan: its 32-byte header (12 x 6 in, 100 steps per inch, 8 rows
// of 4 samples) and the samples.
QByteArray scanBytes()
{
    QByteArray scan(32, '\0');
    std::memcpy(scan.data(), "NSBH", 4);
    scan[4] = 1;
    const float length = 12.0f, width = 6.0f;
    std::memcpy(scan.data() + 18, &length, 4);
    std::memcpy(scan.data() + 22, &width, 4);
    scan[26] = 100;
    scan[29] = 8;
    scan[30] = 4;
    scan.append(QByteArray(8 * 4 * 2, '\x10'));
    return scan;
}

QByteArray dxfBytes()
{
    return QByteArrayLiteral("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n4.0\n21\n"
                             "3.0\n31\n0.0\n0\nCIRCLE\n8\n0\n10\n2.0\n20\n2.0\n30\n0.0\n40\n1.5\n0\nENDSEC\n0\nEOF\n");
}

QByteArray ptnBytes(const QString& folder)
{
    const float heights[16] = {0, 1, 2, 3, 1, 2, 3, 4, 2, 3, 4, 5, 3, 4, 5, 6};
    const QString path = folder + QStringLiteral("/whole.ptn");
    Pattern(QStringLiteral("Ramp"), 4, 4, heights, 6, 0, 0, 4, 16).save(path);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The same noise every run: no reader takes it for anything.
QByteArray garbage()
{
    QByteArray noise(4096, '\0');
    quint32 state = 2463534242u;
    for (char& c : noise) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = char(state & 0xFF);
    }
    return noise;
}

// Every file under the library folder with its size.
QStringList libraryContents()
{
    QStringList found;
    QDirIterator it(TykSettings::libraryDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        found << it.filePath() + QLatin1Char(':') + QString::number(it.fileInfo().size());
    }
    found.sort();
    return found;
}

class ImportGarbage : public ::testing::Test {
protected:
    void SetUp() override
    {
        TykSettings().clear();
        PanelRegistry::clear();
        AppServices::installModelServices();
        // Installed once a process; a test before this one may have taken
        // the image importers away again.
        ImageReliefAdapter::install();
        AppServices::installPanels();
        // The wizards are run unseen: their model views need a display.
        ImageReliefAdapter::setRunner([this](AImportDialog& wizard) { return user.dialog(&wizard, "AImportDialog"); });
        SlicerImportAdapter::setRunner([this](StlImportWizard&) {
            user.dialogs << QStringLiteral("StlImportWizard");
            return int(QDialog::Rejected);
        });
        form = std::make_unique<MainForm>(false);
        PatternLibraryProvider::setInstance(&library);
        // The importers' own file dialogs and boxes are answered as they
        // come up.
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [this] { answerWindows(); });
        closer.start();
    }
    void TearDown() override
    {
        closer.stop();
        PatternLibraryProvider::setInstance(nullptr);
        ImageReliefAdapter::setRunner({});
        SlicerImportAdapter::setRunner({});
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PanelRegistry::clear();
        TykSettings().clear();
    }

    void answerWindows()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w == form.get())
                continue;
            if (auto* files = qobject_cast<QFileDialog*>(w)) {
                // Typed, as selectFile misses a file newer than the folder
                // listing the dialog holds.
                if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->setText(user.file);
                static_cast<QDialog*>(files)->accept(); // QFileDialog's is protected
            } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
                user.told << box->windowTitle() + QStringLiteral(": ") + box->text();
                box->done(0);
            }
        }
    }

    int tabs() const { return form->documentTabs().tabWidget()->count(); }

    BadFileUser user;
    CountingLibrary library;
    std::unique_ptr<MainForm> form;
    QTimer closer;
};

} // namespace

TEST_F(ImportGarbage, EachImportTellsTheUserAndMakesNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    using Command = std::function<void(MainForm&, const QString&)>;
    const struct {
        const char* import;
        const char* suffix;
        QByteArray whole; // empty: a truncated file is still a good one
        int cut;          // the bytes the truncated file keeps; 0 for half
        Command run;
    } rows[] = {
        {"Import Image", "png", pngBytes(), 0, [](MainForm& f, const QString&) { f.imports().importImageFile(); }},
        {"Tracing Image", "png", pngBytes(), 0, [](MainForm& f, const QString&) { f.imports().importTextureFile(); }},
        {"3D Model", "stl", stlBytes(), 0, [](MainForm& f, const QString&) { f.imports().importStlPattern(); }},
        {"Slicer", "stl", stlBytes(), 0, [](MainForm& f, const QString& p) { f.imports().runStlImportWizard(p, 0); }},
        {"CO2 Dragster", "stl", stlBytes(), 0, [](MainForm& f, const QString& p) { f.imports().runStlImportWizard(p, 2); }},
        // A scan whose samples stop early is an interrupted scan, which
        // reads: cut inside the header.
        {"Download Scan", "tvs", scanBytes(), 20, [](MainForm& f, const QString& p) { f.imports().scanDownload(p); }},
        {"DXF Layout", "dxf", dxfBytes(), 0, [](MainForm& f, const QString& p) { f.imports().runDxfImportWizard(p); }},
        {"Import G-Code", "nc", QByteArray(), 0, [](MainForm& f, const QString&) { f.imports().importGCodeFile(); }},
        {"Open pattern", "ptn", ptnBytes(folder.path()), 0,
         [](MainForm& f, const QString& p) { f.fileOpen(p, false, false, 0, 0); }},
    };
    const QStringList before = libraryContents();
    for (const auto& r : rows) {
        ASSERT_TRUE(r.whole.isEmpty() || r.whole.size() > 16) << r.import;
        for (const bool truncated : {true, false}) {
            if (truncated && r.whole.isEmpty())
                continue;
            const QString what = QStringLiteral("%1, %2 file").arg(QLatin1String(r.import),
                                                                     truncated ? QStringLiteral("truncated")
                                                                               : QStringLiteral("garbage"));
            const QString path = folder.filePath(QStringLiteral("%1-%2.%3")
                                                     .arg(QString::fromLatin1(r.import).remove(QLatin1Char(' ')))
                                                     .arg(truncated ? QStringLiteral("cut") : QStringLiteral("noise"))
                                                     .arg(QLatin1String(r.suffix)));
            {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(truncated ? r.whole.left(r.cut ? r.cut : r.whole.size() / 2) : garbage());
            }
            user.file = path;
            user.told.clear();
            const int pages = tabs();
            r.run(*form, path);
            QCoreApplication::processEvents();
            EXPECT_FALSE(user.told.isEmpty()) << qPrintable(what) << ": nothing told";
            EXPECT_EQ(tabs(), pages) << qPrintable(what);
            EXPECT_TRUE(library.offered.isEmpty()) << qPrintable(what);
            EXPECT_EQ(libraryContents(), before) << qPrintable(what);
        }
    }
}
