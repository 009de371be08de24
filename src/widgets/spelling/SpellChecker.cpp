// The process-wide spell checker behind the project notes.
#include "widgets/spelling/SpellChecker.h"

#include "core/TykSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringConverter>
#include <QTextStream>

#include <hunspell.hxx>

static void initSpellingResources()
{
    // The resources live in a static library, so nothing would pull them in.
    Q_INIT_RESOURCE(spelling);
}

namespace {

std::string utf8(const QString& word)
{
    return word.toUtf8().toStdString();
}

} // namespace

SpellChecker::~SpellChecker() = default;

const QStringList& SpellChecker::builtInWords()
{
    static const QStringList words = {
        QStringLiteral("Hobbelstane"), QStringLiteral("HobbelStane"), QStringLiteral("Fennimold"),
        QStringLiteral("lithophane"),  QStringLiteral("lithophanes"), QStringLiteral("Tarvish"),
        QStringLiteral("Tarvish2"),    QStringLiteral("Mallowyard"),  QStringLiteral("mallowyard"),
        QStringLiteral("keyhole"),     QStringLiteral("keyholes"),    QStringLiteral("mortise"),
        QStringLiteral("pocketing"),   QStringLiteral("Plankwise"),   QStringLiteral("rasters"),
        QStringLiteral("raster"),
    };
    return words;
}

QString SpellChecker::defaultDictionaryFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/spell");
}

QString SpellChecker::defaultPersonalPath()
{
    // Kept with the user's library so that it moves and is backed up with it.
    return TykSettings::libraryDir() + QStringLiteral("/personal.dic");
}

SpellChecker* SpellChecker::instance()
{
    static bool tried = false;
    static std::unique_ptr<SpellChecker> checker;
    if (!tried) {
        tried = true;
        checker = load(QStringLiteral(":/spell"), defaultDictionaryFolder(), defaultPersonalPath());
    }
    return checker.get();
}

bool SpellChecker::copyDictionary(const QString& source, const QString& target)
{
    const QFileInfo from(source);
    if (!from.exists())
        return false;
    const QFileInfo to(target);
    // Equal sizes mean an earlier start copied it: a normal start only reads.
    if (to.exists() && to.size() == from.size())
        return true;
    QFile::remove(target);
    if (!QFile::copy(source, target))
        return false;
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

std::unique_ptr<SpellChecker> SpellChecker::load(const QString& resourceFolder,
                                                 const QString& dictionaryFolder, const QString& personalPath)
{
    initSpellingResources();
    if (!QDir().mkpath(dictionaryFolder))
        return nullptr;
    const QString aff = dictionaryFolder + QStringLiteral("/en_US.aff");
    const QString dic = dictionaryFolder + QStringLiteral("/en_US.dic");
    if (!copyDictionary(resourceFolder + QStringLiteral("/en_US.aff"), aff) ||
        !copyDictionary(resourceFolder + QStringLiteral("/en_US.dic"), dic))
        return nullptr;

    std::unique_ptr<SpellChecker> checker(new SpellChecker);
    checker->m_engine = std::make_unique<Hunspell>(QDir::toNativeSeparators(aff).toLocal8Bit().constData(),
                                                   QDir::toNativeSeparators(dic).toLocal8Bit().constData());
    checker->m_personalPath = personalPath;

    QFile personal(personalPath);
    if (personal.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&personal);
        while (!in.atEnd()) {
            const QString word = in.readLine().trimmed();
            if (!word.isEmpty())
                checker->m_engine->add(utf8(word));
        }
    }
    for (const QString& word : builtInWords())
        checker->m_engine->add(utf8(word));

    // An unreadable or foreign dictionary rejects even the plainest word.
    if (!checker->m_engine->spell(std::string("house")))
        return nullptr;
    return checker;
}

bool SpellChecker::isCorrect(const QString& word) const
{
    if (!m_engine)
        return true;
    return m_engine->spell(utf8(word));
}

QStringList SpellChecker::suggestions(const QString& word, int max) const
{
    QStringList result;
    if (!m_engine)
        return result;
    for (const std::string& s : m_engine->suggest(utf8(word))) {
        if (result.size() >= max)
            break;
        result << QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    return result;
}

void SpellChecker::addWord(const QString& word)
{
    if (word.isEmpty() || !m_engine)
        return;
    m_engine->add(utf8(word));
    QFile personal(m_personalPath);
    QDir().mkpath(QFileInfo(m_personalPath).absolutePath());
    // Appended, never rewritten: a failure leaves the word for this process only.
    if (!personal.open(QIODevice::ReadWrite))
        return;
    personal.write(appendedLine(personal.readAll(), word));
}

QByteArray SpellChecker::appendedLine(const QByteArray& list, const QString& word)
{
    // The list is read in the encoding its byte order mark names (a list
    // brought from elsewhere may be UTF-16 or UTF-32), UTF-8 without one, as
    // this program writes it: the word goes in the same, on a line of its own.
    const QStringConverter::Encoding encoding =
        QStringConverter::encodingForData(list).value_or(QStringConverter::Utf8);
    QStringEncoder encode(encoding);
    const QByteArray newline = encode(QStringLiteral("\n"));
    // A damaged list may end inside a character: the rest of it is made up
    // first, so that the word starts on a whole one.
    const qsizetype unit = newline.size();
    QByteArray out((unit - list.size() % unit) % unit, '\0');
    if (!list.isEmpty() && !(out.isEmpty() && list.endsWith(newline)))
        out += newline;
    return out + encode(word + QLatin1Char('\n'));
}
