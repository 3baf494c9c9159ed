#include "store/BackendProtocol.h"

#include "store/BackendCommand.h"
#include "store/SelectionFiles.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

// The application and the stand-in agree by these tests, not by care: the commands the application
// names are the ones the stand-in runs, the words among their arguments and the keys of the answers
// are spelled alike on both sides, and a selection file the application writes is one the stand-in
// removes once it is spent. Both sides are read from their own sources.

namespace {

constexpr char applicationCommandsSource[] =
    "the application's commands (src/store/BackendProtocol.h, a row each in src/store/BackendCommand.cpp)";
constexpr char standInCommandsSource[] =
    "the stand-in's commands (COMMANDS in backend/kestrela_backend/main.py)";
constexpr char applicationWordsSource[] = "the application's vocabulary (src/store/BackendProtocol.h)";
constexpr char standInWordsSource[] = "the stand-in's vocabulary (backend/kestrela_backend/core/protocol.py)";

// Asked of the stand-in's own modules: its command names, and whether it takes a file named
// `selectionFileName` for a spent selection file of the application's.
QJsonObject standInVocabulary(const QString &selectionFileName)
{
    static const char script[] = R"(
import json, sys
sys.path.insert(0, sys.argv[1])
from kestrela_backend import main
from kestrela_backend.core import arguments, protocol
def words(table):
    return sorted(value for name, value in vars(table).items() if name.isupper())
print(json.dumps({"commands": sorted(main.COMMANDS),
                  "arguments": words(protocol.Argument),
                  "answers": words(protocol.Answer),
                  "flags": {name: list(main.flags_of(name)) for name in main.COMMANDS if main.flags_of(name)},
                  "spentSelection": bool(arguments.SPENT_SELECTION_NAME.fullmatch(sys.argv[2]))}))
)";
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-I"), QStringLiteral("-B"), QStringLiteral("-c"), QString::fromUtf8(script),
                  QStringLiteral(KESTRELA_BACKEND_SOURCE), selectionFileName});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "the stand-in's modules could not be read: "
                      << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

std::string sortedNames(const QSet<QString> &names)
{
    QStringList list(names.cbegin(), names.cend());
    std::sort(list.begin(), list.end());
    return list.join(QStringLiteral(", ")).toStdString();
}

QSet<QString> textsOf(const QJsonValue &list)
{
    QSet<QString> texts;
    for (const QJsonValue &text : list.toArray())
        texts.insert(text.toString());
    return texts;
}

template <std::size_t size> QSet<QString> textsOf(const std::array<QLatin1StringView, size> &words)
{
    QSet<QString> texts;
    for (const QLatin1StringView word : words)
        texts.insert(word);
    return texts;
}

// Every word of `ours` is one of `theirs` and the other way round; each difference named.
void expectSameWords(const char *what, const QSet<QString> &ours, const QSet<QString> &theirs)
{
    EXPECT_FALSE(theirs.isEmpty()) << standInWordsSource << " has no " << what;
    const QSet<QString> onlyOurs = QSet<QString>(ours).subtract(theirs);
    const QSet<QString> onlyTheirs = QSet<QString>(theirs).subtract(ours);
    EXPECT_TRUE(onlyOurs.isEmpty()) << what << " in " << applicationWordsSource << " but not in "
                                    << standInWordsSource << ": " << sortedNames(onlyOurs);
    EXPECT_TRUE(onlyTheirs.isEmpty()) << what << " in " << standInWordsSource << " but not in "
                                      << applicationWordsSource << ": " << sortedNames(onlyTheirs);
}

} // namespace

TEST(BackendProtocol, TheApplicationAndTheStandInNameTheSameCommands)
{
    QSet<QString> ours;
    for (const BackendCommandRow &row : BackendCommand::namedRows())
        ours.insert(row.name.toString());
    QSet<QString> theirs;
    for (const QJsonValue &name : standInVocabulary(QStringLiteral("none")).value(u"commands").toArray())
        theirs.insert(name.toString());
    ASSERT_FALSE(theirs.isEmpty()) << standInCommandsSource << " are none";

    const QSet<QString> onlyOurs = QSet<QString>(ours).subtract(theirs);
    const QSet<QString> onlyTheirs = QSet<QString>(theirs).subtract(ours);
    EXPECT_TRUE(onlyOurs.isEmpty()) << "in " << applicationCommandsSource << " but not in "
                                    << standInCommandsSource << ": " << sortedNames(onlyOurs);
    EXPECT_TRUE(onlyTheirs.isEmpty()) << "in " << standInCommandsSource << " but not in "
                                      << applicationCommandsSource << ": " << sortedNames(onlyTheirs);
}

TEST(BackendProtocol, TheStandInRemovesTheSelectionFilesTheApplicationWrites)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const SelectionFiles::Written written = SelectionFiles(folder.path()).write("[]");
    ASSERT_TRUE(written.error.isEmpty()) << written.error.toStdString();
    const QString name = QFileInfo(written.path).fileName();
    EXPECT_TRUE(name.startsWith(SelectionFile::prefix)) << name.toStdString();
    EXPECT_TRUE(standInVocabulary(name).value(u"spentSelection").toBool())
        << name.toStdString() << " (src/store/SelectionFiles.cpp) is no spent selection file to "
        << "SPENT_SELECTION_NAME in backend/kestrela_backend/core/arguments.py";
}

TEST(BackendProtocol, TheApplicationAndTheStandInSpellTheArgumentsAndTheAnswersAlike)
{
    const QJsonObject theirs = standInVocabulary(QStringLiteral("none"));
    expectSameWords("argument words", textsOf(Argument::words), textsOf(theirs.value(u"arguments")));
    expectSameWords("answer keys", textsOf(AnswerKey::keys), textsOf(theirs.value(u"answers")));

    // The store gives its flags to the file checks (BackendLaunch), and the stand-in takes them there
    // and nowhere else: a flag a command does not know, the stand-in refuses.
    const QJsonObject flags = theirs.value(u"flags").toObject();
    QSet<QString> checks;
    for (const BackendCommandRow &row : BackendCommand::namedRows())
        if (row.raises.testFlag(BackendCommandRow::StoreFlag::fileSync))
            checks.insert(row.name.toString());
    const QStringList flagged = flags.keys();
    EXPECT_EQ(sortedNames(QSet<QString>(flagged.cbegin(), flagged.cend())), sortedNames(checks));
    for (const QString &check : checks)
        EXPECT_EQ(sortedNames(textsOf(flags.value(check))),
                  sortedNames({Argument::recognizeNew, Argument::catalogState}))
            << check.toStdString();
}
