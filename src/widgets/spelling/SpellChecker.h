// The process-wide spell checker behind the project notes: the US-English
// dictionary, the user's personal word list and the trade words of the program.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class Hunspell;

class SpellChecker {
public:
    // The checker, loaded on the first call; null when loading failed. A
    // failed load is not tried again during the process.
    static SpellChecker* instance();

    // Loads a checker whose dictionaries are copied from `resourceFolder`
    // into `dictionaryFolder` and whose personal word list is
    // `personalPath`; null when it cannot check words. instance() uses the
    // resources of the program, the per-user data folder and the library
    // folder.
    static std::unique_ptr<SpellChecker> load(const QString& resourceFolder, const QString& dictionaryFolder,
                                              const QString& personalPath);

    // Where instance() keeps its files.
    static QString defaultDictionaryFolder();
    static QString defaultPersonalPath();

    ~SpellChecker();

    bool isCorrect(const QString& word) const;
    QStringList suggestions(const QString& word, int max) const;
    // Accepts the word from now on and appends it to the personal word list
    // so that the next start accepts it too.
    void addWord(const QString& word);
    // The bytes addWord appends to a list holding `list`: the word on a line
    // of its own, in the list's encoding.
    static QByteArray appendedLine(const QByteArray& list, const QString& word);

    QString personalPath() const { return m_personalPath; }

    // The trade and brand words added at every start.
    static const QStringList& builtInWords();

private:
    SpellChecker() = default;
    static bool copyDictionary(const QString& source, const QString& target);

    std::unique_ptr<Hunspell> m_engine;
    QString m_personalPath;
};
