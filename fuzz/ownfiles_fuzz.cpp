// Reads back the files the program writes for itself, which a crash, a full
// disk or another hand may have left in any state (the first byte picks one):
// the private credentials file (an entry read, one written, the others kept);
// the run marker and the crashed run's log gathered for a crash report; the
// spell checker's personal word list (loaded, a word added and loaded again);
// and the simulator project written beside a G-code file, copied beside the
// G-code saved elsewhere. A bad file gives an empty answer or a refusal and
// loses nothing else.
#include "FuzzSupport.h"

#include "account/CredentialStore.h"
#include "compiler/Piece.h"
#include "core/CrashReporter.h"
#include "core/TykSettings.h"
#include "widgets/spelling/SpellChecker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringConverter>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

enum Reader : unsigned char { Credentials, CrashReport, WordList, SimulatorProject, ReaderCount };

const QString kOrigin = QStringLiteral("https://api.hobbelstane.com:443");

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QJsonObject object(const QByteArray& bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

void credentials(const QByteArray& input)
{
    const QString path = CredentialStore::privateFilePath();
    if (!put(path, input))
        return;
    CredentialStore store(kOrigin);
    store.read(QStringLiteral("token"));
    store.read(QStringLiteral("refresh"));
    if (!store.write(QStringLiteral("token"), QStringLiteral("t-1")) ||
        store.read(QStringLiteral("token")) != QLatin1String("t-1"))
        std::abort();
    // The other services' entries of a file the store could read are kept.
    const QJsonObject before = input.size() <= 1024 * 1024 ? object(input) : QJsonObject();
    const QJsonObject after = object(contents(path));
    for (auto it = before.begin(); it != before.end(); ++it)
        if (it.key() != kOrigin && after.value(it.key()) != it.value())
            std::abort();
    if (!store.remove(QStringLiteral("token")) || !store.read(QStringLiteral("token")).isEmpty())
        std::abort();
}

void crashReport(const QByteArray& input)
{
    // The same bytes as the marker and as the crashed run's log.
    const QString marker = CrashReporter::markerPath();
    const QString log = TykSettings::libraryDir() + QStringLiteral("/hblog_old.txt");
    if (!put(marker, input) || !put(log, input))
        return;
    CrashReporter::readMarkerNumber(marker);
    long long live = 0;
    CrashReporter::checkAndArm(&live, false);
    const QList<QString> files = CrashReporter::gatherLogFiles(QString());
    for (const QString& file : files)
        if (QFileInfo(file).fileName() == QLatin1String("hblog_crashed_run.txt") &&
            contents(file) != input.right(CrashReporter::LogTailBytes))
            std::abort();
    CrashReporter::uploadForm(QStringLiteral("cid"), QStringLiteral("token"), files);
    if (!files.isEmpty() && !CrashReporter::removeStagingFolder(files))
        std::abort();
    CrashReporter::markCleanExit();
}

// A dictionary of a few words in place of the shipped one, whose load would
// be most of each input's time: the personal list is read the same way.
QString dictionary()
{
    static QTemporaryDir folder;
    static const bool written =
        put(folder.filePath(QStringLiteral("en_US.aff")), "SET UTF-8\nTRY esianrtolcdugmphbyfvkwz'\n") &&
        put(folder.filePath(QStringLiteral("en_US.dic")), "3\nhouse\nwood\ncarve\n");
    return written ? folder.path() : QString();
}

void wordList(const QByteArray& input)
{
    const QString resources = dictionary();
    const QString personal = TykSettings::libraryDir() + QStringLiteral("/personal.dic");
    if (resources.isEmpty() || !put(personal, input))
        return;
    const QString copies = TykSettings::libraryDir() + QStringLiteral("/spell");
    std::unique_ptr<SpellChecker> checker = SpellChecker::load(resources, copies, personal);
    if (!checker)
        std::abort(); // the list never keeps the dictionary from loading
    checker->isCorrect(QString::fromUtf8(input.left(64)));
    const QString word = QStringLiteral("Quorrelwood");
    checker->addWord(word);
    checker = SpellChecker::load(resources, copies, personal);
    // Whatever the list held (no line end at its close, a byte order mark
    // naming UTF-16 or UTF-32, a character cut short), it is kept whole and
    // the word added is read back.
    if (!checker || !checker->isCorrect(word) || !contents(personal).startsWith(input))
        std::abort();
}

void simulatorProject(const QByteArray& input)
{
    static QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("Sign_Front_Good.camotics"));
    const QString destination = folder.filePath(QStringLiteral("Saved_Front_Good.camotics"));
    const QByteArray earlier("{\"files\": [\"Earlier.nc\"]}\n");
    if (!put(source, input) || !put(destination, earlier))
        return;
    const QString gcode = QStringLiteral("Saved_Front_Good.nc");
    const QString failed = Piece::copySimulatorProject(source, destination, gcode);
    const QByteArray written = contents(destination);
    if (!failed.isEmpty()) {
        if (written != earlier)
            std::abort(); // a refused project leaves the old copy
        return;
    }
    QJsonObject copy = object(written);
    if (copy.value(QStringLiteral("files")) != QJsonArray{gcode})
        std::abort();
    QJsonObject original = object(input);
    original.remove(QStringLiteral("files"));
    copy.remove(QStringLiteral("files"));
    if (copy != original)
        std::abort(); // every other key is kept
}

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    // The credentials file as the store writes it, for two services.
    CredentialStore::usePrivateFileOnly(true);
    const QString path = CredentialStore::privateFilePath();
    QFile::remove(path);
    CredentialStore(kOrigin).write(QStringLiteral("token"), QStringLiteral("a-token"));
    CredentialStore(kOrigin).write(QStringLiteral("refresh"), QStringLiteral("a-refresh"));
    CredentialStore(QStringLiteral("https://oauth2.example.test:443")).write(QStringLiteral("secret"), QStringLiteral("s"));
    seeds.add(QStringLiteral("credentials"), Credentials, contents(path));
    seeds.add(QStringLiteral("credentials-not-object"), Credentials, "[\"https://api.hobbelstane.com:443\"]");

    // The marker as the program writes it, and a log.
    QFile::remove(CrashReporter::markerPath());
    CrashReporter::checkAndArm(nullptr, false);
    seeds.add(QStringLiteral("marker"), CrashReport, contents(CrashReporter::markerPath()));
    CrashReporter::markCleanExit();
    seeds.add(QStringLiteral("log"), CrashReport, "12:00:01 start\n12:00:02 compile Sign\n12:00:09 signal 11\n");

    // A personal list as addWord appends it.
    seeds.add(QStringLiteral("words"), WordList, "Quorrel\nbirdhouse\n  chamfered \n\nMallowyard\n");
    // One brought from elsewhere: UTF-16 with its byte order mark, lines ended by CR LF.
    seeds.add(QStringLiteral("words-utf16"), WordList,
              QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)(
                  QStringLiteral("Quorrel\r\nbirdhouse\r\n")));

    // A simulator project as the compile writes it.
    seeds.add(QStringLiteral("simulator"), SimulatorProject,
              "{\n\t\"units\": \"imperial\",\n\t\"resolution-mode\": \"medium\",\n\t\"resolution\": 0.02,\n"
              "\t\"tools\": {\n\t\t\"1\": {\n\t\t\t\"units\": \"imperial\",\n\t\t\t\"shape\": \"ballnose\",\n"
              "\t\t\t\"length\": 0.75,\n\t\t\t\"diameter\": 0.125,\n\t\t\t\"description\": \"1/8 Ball\"\n\t\t}\n"
              "\t},\n\t\"workpiece\": {\n\t\t\"automatic\": false,\n\t\t\"bounds\": {\n"
              "\t\t\t\"min\": [0, 0, -19.05],\n\t\t\t\"max\": [203.2, 304.8, 0]\n\t\t}\n\t},\n"
              "\t\"files\": [\n\t\t\t\"Sign_Front_Good.nc\"\n\t\t]\n}\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    if (size == 0)
        return 0;
    const QByteArray input = FuzzSupport::bytes(data + 1, size - 1);
    // Never the desktop's keyring: the store's own file.
    CredentialStore::usePrivateFileOnly(true);
    switch (data[0] % ReaderCount) {
    case Credentials: credentials(input); break;
    case CrashReport: crashReport(input); break;
    case WordList: wordList(input); break;
    case SimulatorProject: simulatorProject(input); break;
    }
    return 0;
}
