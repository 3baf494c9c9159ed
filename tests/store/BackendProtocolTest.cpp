#include "store/BackendProtocol.h"

#include "model/DuplicateJson.h"
#include "model/JsonWriter.h"
#include "model/MetadataChanges.h"
#include "model/MetadataTextEdits.h"
#include "model/StorageJson.h"
#include "store/BackendCommand.h"
#include "store/SelectionFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

// The application and the stand-in agree by these tests, not by care: the commands the application
// names are the ones the stand-in runs, the words among their arguments, the keys of the objects a
// request carries and the keys of the answers are spelled alike on both sides, and a selection file
// the application writes is one the stand-in removes once it is spent. Both sides are read from their
// own sources: the vocabulary header as it is written, a request's objects as the application encodes
// them, the stand-in's vocabulary as its modules hold it.

using namespace Qt::StringLiterals;

namespace {

constexpr char applicationCommandsSource[] =
    "the application's commands (src/store/BackendProtocol.h, a row each in src/store/BackendCommand.cpp)";
constexpr char standInCommandsSource[] =
    "the stand-in's commands (COMMANDS in backend/kestrela_backend/main.py)";
constexpr char applicationWordsSource[] =
    "the application's vocabulary (src/store/BackendProtocol.h, the records it encodes)";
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
    return sorted(protocol.words(table))
print(json.dumps({"commands": sorted(main.COMMANDS),
                  "arguments": words(protocol.Argument),
                  "answers": words(protocol.Answer),
                  "change": words(protocol.Change),
                  "changeModes": words(protocol.ChangeMode),
                  "place": words(protocol.Place),
                  "scope": words(protocol.Scope),
                  "policy": words(protocol.Policy),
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

// The texts of the constants of one namespace of BackendProtocol.h as the file spells them, every one
// of them: a constant added to the header is held to the stand-in without being listed again.
QSet<QString> vocabularyOf(const QString &space)
{
    QFile header(QStringLiteral(KESTRELA_PROTOCOL_HEADER));
    if (!header.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << KESTRELA_PROTOCOL_HEADER << " could not be read";
        return {};
    }
    const QString text = QString::fromUtf8(header.readAll());
    const QString opening = QStringLiteral("namespace %1 {").arg(space);
    const qsizetype start = text.indexOf(opening);
    const qsizetype end = text.indexOf(QStringLiteral("} // namespace %1").arg(space), start);
    if (start < 0 || end < 0) {
        ADD_FAILURE() << "no namespace " << space.toStdString() << " in " << KESTRELA_PROTOCOL_HEADER;
        return {};
    }
    static const QRegularExpression constant(
        QStringLiteral(R"re(QLatin1StringView\s+\w+\s*\{\s*"([^"]*)"\s*\})re"));
    QSet<QString> texts;
    for (const QRegularExpressionMatch &match : constant.globalMatch(text.mid(start, end - start)))
        texts.insert(match.captured(1));
    return texts;
}

// The keys of the JSON object the application encodes, and of the objects in its arrays.
QSet<QString> keysOf(const QByteArray &json, const QString &inside = {})
{
    QJsonObject object = QJsonDocument::fromJson(json).object();
    if (!inside.isEmpty())
        object = object.value(inside).toObject();
    const QStringList keys = object.keys();
    return {keys.cbegin(), keys.cend()};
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
    expectSameWords("argument words", vocabularyOf(QStringLiteral("Argument")),
                    textsOf(theirs.value(u"arguments")));
    expectSameWords("answer keys", vocabularyOf(QStringLiteral("AnswerKey")),
                    textsOf(theirs.value(u"answers")));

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

TEST(BackendProtocol, TheApplicationAndTheStandInSpellTheKeysOfARequestsObjectsAlike)
{
    const QJsonObject theirs = standInVocabulary(QStringLiteral("none"));

    // Every field of a metadata change set, its place with every field, each text added.
    MetadataTextEdits edits;
    edits.descriptionMode = MetadataTextMode::add;
    edits.description = QStringLiteral("Берег");
    edits.keywordMode = MetadataTextMode::add;
    edits.keywords = QStringLiteral("море");
    MetadataChanges change = edits.changes();
    change.shotDate = QStringLiteral("2021");
    change.location = ShootingLocation{.country = u"Россия"_s,
                                       .city = u"Казань"_s,
                                       .region = u"Татарстан"_s,
                                       .place = u"Кремль"_s,
                                       .latitude = 55.8,
                                       .longitude = 49.1,
                                       .approximate = true,
                                       .manual = false,
                                       .replaceCoordinates = true};
    const QByteArray changeJson = change.json();
    expectSameWords("metadata change keys", keysOf(changeJson), textsOf(theirs.value(u"change")));
    expectSameWords("place keys", keysOf(changeJson, QStringLiteral("location")),
                    textsOf(theirs.value(u"place")));
    const QJsonObject sent = QJsonDocument::fromJson(changeJson).object();
    expectSameWords("metadata change modes",
                    {sent.value(u"descriptionMode").toString(), sent.value(u"keywordsMode").toString()},
                    textsOf(theirs.value(u"changeModes")));

    JsonWriter scope;
    encodeJson(scope, DuplicateSearchScope{.folders = {{u"r1"_s, u"2021"_s}}, .includeSubfolders = false});
    const QByteArray scopeJson = scope.take();
    const QJsonObject folder =
        QJsonDocument::fromJson(scopeJson).object().value(u"folders").toArray().first().toObject();
    const QStringList folderKeys = folder.keys();
    expectSameWords("duplicate search scope keys",
                    keysOf(scopeJson).unite({folderKeys.cbegin(), folderKeys.cend()}),
                    textsOf(theirs.value(u"scope")));

    JsonWriter policy;
    encodeJson(policy, StoragePolicy{.enabled = true, .maxCopies = 3, .maxBytes = 1 << 20});
    expectSameWords("backup policy keys", keysOf(policy.take()), textsOf(theirs.value(u"policy")));
}
