/*
 * Builds and reads the text that crosses the link. The challenge is cut out of the greeting and
 * signed by proof(), the signed line is checked by admit(), and what admit() returns is later
 * taken apart by parse(). Commas separate the fields, so paths and commands are percent-encoded
 * before they are joined, and paths are decoded only after the split.
 */
#include "core/IpcRequest.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>
#include <QUrl>

namespace {

QByteArray tagWithToken(const QByteArray& token)
{
    // admit() builds its expected first field here too, so sender and checker agree on the form.
    return QByteArray(IpcRequest::ClientTag) + ':' + token;
}

} // namespace

QByteArray IpcRequest::challenge()
{
    // Four 32-bit words make 16 bytes, hence 32 hex digits, with no space or parenthesis that
    // could mislead greetingWords().
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

QByteArray IpcRequest::proof(const QByteArray& token, const QByteArray& challenge)
{
    if (token.isEmpty() || challenge.isEmpty())
        return {};
    return QMessageAuthenticationCode::hash(challenge, token, QCryptographicHash::Sha256).toHex();
}

namespace {

// The words after the version's closing parenthesis: profile, challenge.
QStringList greetingWords(const QString& greeting)
{
    // From "Hobbelstane 6.0 (HBserver 1.0) ab12 cd34" this leaves the words ab12 and cd34.
    const qsizetype close = greeting.lastIndexOf(QLatin1Char(')'));
    if (close < 0)
        return {};
    return greeting.mid(close + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

QByteArray IpcRequest::challengeOf(const QString& greeting)
{
    const QStringList words = greetingWords(greeting);
    return words.isEmpty() ? QByteArray() : words.last().trimmed().toLatin1();
}

QByteArray IpcRequest::profileOf(const QString& greeting)
{
    const QStringList words = greetingWords(greeting);
    // Exactly two words are required, so a greeting that carries only a challenge does not have it
    // taken for a profile.
    return words.size() == 2 ? words.first().trimmed().toLatin1() : QByteArray();
}

QByteArray IpcRequest::openLine(const QByteArray& token, IpcRequestMode mode, const QList<QString>& paths)
{
    QByteArray line = tagWithToken(token) + ",open," + QByteArray::number(mode);
    for (const QString& p : paths)
        line += ',' + QUrl::toPercentEncoding(p);
    return line + '\n';
}

QByteArray IpcRequest::commandLine(const QByteArray& token, const QString& command)
{
    return tagWithToken(token) + ',' + QUrl::toPercentEncoding(command) + '\n';
}

QString IpcRequest::admit(const QByteArray& line, const QByteArray& expectedProof)
{
    const qsizetype comma = line.indexOf(',');
    // Without the check for an empty proof, a line starting "HBclient:," would match.
    if (comma < 0 || expectedProof.isEmpty())
        return {};
    const QByteArray first = line.left(comma);
    const QByteArray expected = tagWithToken(expectedProof);
    // Same length first, then every byte: no early exit that tells how much matched.
    if (first.size() != expected.size())
        return {};
    unsigned char diff = 0;
    for (qsizetype i = 0; i < first.size(); ++i)
        diff |= static_cast<unsigned char>(first[i] ^ expected[i]);
    if (diff != 0)
        return {};
    const QByteArray rest = line.mid(comma + 1);
    const qsizetype end = rest.indexOf(',');
    const QByteArray command = end < 0 ? rest : rest.left(end);
    if (command != "open" && command != "notify")
        return {};
    // "HBclient:<proof>,open,0,%2Fa" becomes "HBclient,open,0,%2Fa": the command stays in the
    // second field, where parse() looks for it, and the path is still encoded.
    return QString::fromLatin1(QByteArray(ClientTag) + ',' + rest);
}

QString IpcRequest::forLog(const QByteArray& line)
{
    const qsizetype comma = line.indexOf(',');
    const QByteArray tag = QByteArray(ClientTag);
    // With no comma the end of the proof is unknown, so nothing after the tag is logged.
    if (line.startsWith(tag + ':'))
        return QString::fromLatin1(tag + ":***" + (comma < 0 ? QByteArray() : line.mid(comma)));
    return QString::fromLatin1(line);
}

IpcRequest::Parsed IpcRequest::parse(const QString& request)
{
    Parsed p;
    const QStringList fields = request.split(QLatin1Char(','));
    if (fields.size() < 2)
        return p;
    p.command = fields[1];
    if (p.command == QLatin1String("open") && fields.size() > 2) {
        p.hasMode = true;
        bool ok = false;
        const qulonglong mode = fields[2].toULongLong(&ok);
        // A mode that is no number or exceeds 32 bits becomes 0 but still counts as given, so the
        // request goes ahead.
        p.mode = ok && mode <= 0xffffffffull ? IpcRequestMode(mode) : 0;
        for (qsizetype i = 3; i < fields.size(); ++i)
            p.paths << QUrl::fromPercentEncoding(fields[i].toLatin1());
    }
    return p;
}
