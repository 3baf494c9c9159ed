/*
 * Checks the rules around a backend command that need no running process: how its output is cut
 * into lines, how buffers for long lines are reused, which progress reports pass, what each
 * command's row says and how its launch is put together. Most tests are tables whose rows give an
 * input and the expected result. Two things outlive the objects under test and make the order of
 * calls matter: the buffer JsonLineStream keeps between streams, and what LongAnswers has learnt
 * about a command name.
 */
#include "store/BackendCommand.h"
#include "store/BackendLaunch.h"
#include "store/JsonLineStream.h"
#include "store/LongAnswers.h"
#include "store/ProgressThrottle.h"
#include "support/QtPrinters.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>

TEST(JsonLineStream, CutsChunksIntoLinesAndKeepsTheUnfinishedRest)
{
    struct Case
    {
        QList<QByteArray> chunks;
        QList<QByteArray> lines;
        // Text after the last line feed, which stays in the stream until a later chunk ends it.
        QByteArray pending;
    };
    // In the second row the first chunk completes nothing; the second ends {"a":1} and leaves {"b"
    // pending. Only the line feed is cut off: an empty line still counts as a line, and a carriage
    // return stays at the end of its line.
    const QList<Case> cases = {
        {{"{\"a\":1}\n"}, {"{\"a\":1}"}, ""},
        {{"{\"a\"", ":1}\n{\"b\""}, {"{\"a\":1}"}, "{\"b\""},
        {{"one\n\ntwo\n"}, {"one", "", "two"}, ""},
        {{"no line feed"}, {}, "no line feed"},
        {{"crlf\r\n"}, {"crlf\r"}, ""},
        {{"", "\n"}, {""}, ""},
    };
    for (const Case &c : cases) {
        JsonLineStream stream;
        QList<QByteArray> lines;
        // append() returns just the lines its own chunk completed, so the results are added up
        // over the chunks.
        for (const QByteArray &chunk : c.chunks)
            lines += stream.append(chunk);
        EXPECT_EQ(lines, c.lines) << c.chunks.join("|").toStdString();
        EXPECT_EQ(stream.pending(), c.pending);
    }
}

TEST(JsonLineStream, ALongLineIsWrittenIntoTheBufferTheLastLongLineGaveBack)
{
    // 3 MiB, more than the 2,097,162 bytes of the later long line (9 bytes of opening, 2 MiB of
    // middle and a closing brace), so that line fits into the returned buffer without a new
    // allocation.
    const QByteArray big(3 << 20, 'x');
    JsonLineStream first;
    QList<QByteArray> lines = first.append(big + "\n");
    ASSERT_EQ(lines.size(), 1);
    // Only the address is kept, to be compared later; the bytes behind it belong to whoever holds
    // the buffer.
    const char *kept = lines[0].constData();
    // The line has to be moved in and held nowhere else, since a shared one is not taken back.
    JsonLineStream::giveBack(std::move(lines[0]));

    // The next long line starts in a small chunk and goes on in a large one; it lands in the kept
    // buffer whole, and a short line after it is left to the allocator.
    JsonLineStream second;
    EXPECT_TRUE(second.append("{\"start\":").isEmpty());
    const QByteArray middle(2 << 20, 'y');
    EXPECT_TRUE(second.append(middle).isEmpty());
    // The same address shows that the buffer given back by the first stream is in use again, with
    // the small opening chunk now at its start.
    EXPECT_EQ(second.pending().constData(), kept);
    lines = second.append("}\nshort\n");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "{\"start\":" + middle + "}");
    EXPECT_EQ(lines[1], "short");
    // A line still shared elsewhere is not taken back.
    const QByteArray shared = lines[0];
    JsonLineStream::giveBack(std::move(lines[0]));
    // The copy shares its bytes with the line handed over, so taking that buffer for another line
    // would change the text here.
    EXPECT_EQ(shared, "{\"start\":" + middle + "}");
}

TEST(JsonLineStream, APreparedBufferTakesTheNextLongLineWholeAndShortLinesAreCopiedOutOfIt)
{
    const QByteArray big(3 << 20, 'x');
    JsonLineStream first;
    QList<QByteArray> lines = first.append(big + "\n");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(first.finishedLongLine());

    // The next command's stream has its buffer ready (made and written, once the kept one was let
    // go); lines before the long one leave it in place.
    JsonLineStream::releaseKept();
    // With the kept buffer released, prepare() cannot simply pick up an old one and has to provide
    // the room itself.
    JsonLineStream second;
    second.prepare();
    const char *prepared = second.pending().constData();
    // Room for 3 MiB is there before the first chunk arrives, so the 2 MiB line below can grow
    // without moving.
    EXPECT_GE(second.pending().capacity(), big.size());
    // One chunk ends two short lines and opens a third. The short ones must come out as copies:
    // handing out the buffer with them would leave the long line without its prepared room.
    lines = second.append("{\"undoTitle\":\"\"}\n{\"progress\":\"…\"}\n{\"start\":");
    EXPECT_EQ(lines, (QList<QByteArray>{"{\"undoTitle\":\"\"}", "{\"progress\":\"…\"}"}));
    const QByteArray middle(2 << 20, 'y');
    EXPECT_TRUE(second.append(middle).isEmpty());
    EXPECT_EQ(second.pending().constData(), prepared);
    lines = second.append("}\nshort\n");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "{\"start\":" + middle + "}");
    // The finished long line leaves in the prepared buffer itself, without a copy of its 2 MiB.
    EXPECT_EQ(lines[0].constData(), prepared);
    EXPECT_EQ(lines[1], "short");
    EXPECT_TRUE(second.finishedLongLine());

    // A command answering in short lines leaves its stream without a long line.
    JsonLineStream third;
    third.prepare();
    EXPECT_EQ(third.append("{\"metadata\":{}}\n"), QList<QByteArray>{"{\"metadata\":{}}"});
    // It is a finished long line that counts, not the room made ready by prepare().
    EXPECT_FALSE(third.finishedLongLine());
}

TEST(LongAnswers, AForegroundCommandIsExpectedToAnswerAtLengthUnlessItsLastRunDidNot)
{
    // What a run teaches is kept outside the command object under the command's name, so a name
    // shared with another test would bring that test's result along.
    const CommandContext command{{QStringLiteral("long-answers-test"), QStringLiteral("p1")}};
    // A name that has not run yet is expected to answer at length.
    EXPECT_TRUE(LongAnswers::expected(command));
    LongAnswers::ran(command, false);
    EXPECT_FALSE(LongAnswers::expected(command));
    // By name, whatever the arguments.
    EXPECT_FALSE(LongAnswers::expected({{QStringLiteral("long-answers-test")}}));
    EXPECT_TRUE(LongAnswers::expected({{QStringLiteral("long-answers-test-other")}}));
    // The latest run decides: a long answer undoes the short one before it.
    LongAnswers::ran(command, true);
    EXPECT_TRUE(LongAnswers::expected(command));
    // The last run of this name was long, yet with the second member of the context set the answer
    // is no: the expectation is for foreground commands.
    EXPECT_FALSE(LongAnswers::expected({{QStringLiteral("long-answers-test")}, true}));
}

TEST(ProgressThrottle, LetsRefreshProgressThroughOncePerQuarterSecondUnlessFinished)
{
    ProgressThrottle throttle;
    // The first report always passes; then every 0.1 s only about every third.
    QList<bool> passed;
    // With a window of 0.25 s the report at 10.0 passes, those at 10.1 and 10.2 are held back,
    // 10.3 passes, 10.4 and 10.5 are held back, and 10.6 passes. All of them say 1 of 10, so none
    // gets through as finished.
    for (int i = 0; i < 7; ++i)
        passed.append(throttle.admit(10.0 + 0.1 * i, true, 1, 10));
    EXPECT_EQ(passed, (QList<bool>{true, false, false, true, false, false, true}));
    // done == total always passes and restarts the window.
    EXPECT_TRUE(throttle.admit(10.65, true, 10, 10));
    EXPECT_FALSE(throttle.admit(10.8, true, 3, 10));
    // This comes a quarter of a second after 10.6 but only 0.2 s after the finished report at
    // 10.65, which is what holds it back. The two missing counts are equal to each other, and must
    // still not be taken for a finished report.
    EXPECT_FALSE(throttle.admit(10.85, true, std::nullopt, std::nullopt));
}

TEST(ProgressThrottle, NeverDropsProgressOfOtherCommands)
{
    ProgressThrottle throttle;
    // Reports 10 ms apart and far from finished all pass, because the second argument is false:
    // the window applies only where it is true.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(throttle.admit(1.0 + 0.01 * i, false, 1, 10));
}

TEST(BackendCommand, DecisionKeys)
{
    struct Case
    {
        QStringList command;
        // Empty where the command has no decision key, be it another kind of command or a decision
        // without its first argument.
        std::optional<QString> key;
    };
    // The key is built from the first argument after the name, so accepting and rejecting a
    // suggestion for f1 share the key "f1" whatever person follows. Group decisions put "group:"
    // in front, and a merge puts "merge:" before its list as written, which keeps a group p1 apart
    // from a plain id p1.
    const QList<Case> cases = {
        {{"accept-suggestion", "f1", "p2"}, "f1"},
        {{"reject-suggestion", "f1", "p2"}, "f1"},
        {{"ignore", "f7"}, "f7"},
        {{"ignore-unknown-photo", "ph3"}, "ph3"},
        // Canonically equivalent ids give one key: "й" as "и" with a combining breve.
        {{"ignore", "f\u0438\u0306"}, "f\u0439"},
        {{"review", "\u0438\u0306", "Анна", "[]", "@/x"}, "group:\u0439"},
        {{"review", "p1", "Анна", "[]", "@/x"}, "group:p1"},
        {{"reject-group-pending", "p1", "@/x"}, "group:p1"},
        {{"merge-people", "[\"p1\",\"p2\"]", "Анна"}, "merge:[\"p1\",\"p2\"]"},
        {{"ignore"}, std::nullopt},
        {{"refresh-suggestions", "auto"}, std::nullopt},
        {{"assign", "f1", "Анна"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BackendCommand(c.command).decisionKey(), c.key) << c.command.join(' ').toStdString();
}

// Every fact of the command rows with the commands that hold it: each named command, an unknown one
// and the empty one, each with and without "auto", is checked against every fact, so a fact given to
// or taken from a wrong row shows here.
TEST(BackendCommand, EachFactBelongsToItsCommandsOnly)
{
    using Row = BackendCommand::Row;
    using StoreFlag = Row::StoreFlag;
    // Each named row gives two argument lists, the bare name and the name with "auto", so a new
    // row is checked against every table below without being added here.
    QList<QStringList> commands;
    QSet<QString> names;
    for (const Row &row : BackendCommand::namedRows()) {
        const QString name = row.name.toString();
        // With two rows for one name, a lookup by name could not tell which one is meant.
        EXPECT_FALSE(names.contains(name)) << "a second row for " << name.toStdString();
        names.insert(name);
        commands += {{name}, {name, "auto"}};
    }
    commands += {{"no-such-command"}, {"no-such-command", "auto"}, {}};

    // A holder is a command name, or a name and "auto" where the fact needs that argument.
    struct Fact
    {
        const char *fact;
        std::function<bool(const BackendCommand &)> holds;
        // A bare name covers both forms of the command, with and without "auto"; "name auto"
        // covers that form alone.
        QStringList holders;
    };
    // Turns a pointer to a member of Row into a check on a command. The pointer is captured by
    // value, since the returned function is used after this call has ended.
    const auto field = [](bool Row::*member) {
        return [member](const BackendCommand &c) { return c.row().*member; };
    };
    const auto raises = [](StoreFlag flag) {
        return [flag](const BackendCommand &c) { return c.raises(flag); };
    };
    // A command missing from a list is expected not to hold the fact, so giving a row a new fact
    // means adding its name here too.
    const QList<Fact> facts = {
        {"background",
         &BackendCommand::isBackground,
         {"sync-files", "refresh-suggestions", "annotations-flush"}},
        {"follow-up",
         &BackendCommand::isFollowUp,
         {"metadata", "metadata-preview", "annotations-flush", "sync-files auto",
          "refresh-suggestions auto"}},
        {"utility priority",
         &BackendCommand::runsAtUtilityPriority,
         {"refresh-suggestions", "annotations-flush"}},
        {"single-threaded maths", field(&Row::singleThreadedMath), {"refresh-suggestions"}},
        {"throttled progress", field(&Row::throttledProgress), {"refresh-suggestions"}},
        {"newest of its kind",
         [](const BackendCommand &c) { return c.row().merge == Row::Merge::newestOfItsKind; },
         {"metadata", "metadata-preview"}},
        {"decision",
         [](const BackendCommand &c) { return c.row().merge == Row::Merge::decision; },
         {"review", "reject-group-pending", "merge-people", "accept-suggestion", "reject-suggestion",
          "ignore", "ignore-unknown-photo"}},
        {"file sync", raises(StoreFlag::fileSync), {"sync-files"}},
        {"refreshing suggestions", raises(StoreFlag::refreshingSuggestions), {"refresh-suggestions"}},
        {"saving a copy", raises(StoreFlag::savingCopy), {"save-backup"}},
        {"restoring a copy", raises(StoreFlag::restoringCopy), {"restore"}},
        {"counted progress", raises(StoreFlag::countedProgress), {"photo-batch-metadata"}},
        {"annotation flush", field(&Row::flushesAnnotations), {"annotations-flush"}},
        {"runs while recycling", field(&Row::runsWhileRecycling), {"photo-trash-finish"}},
        {"finished before quit", field(&Row::finishedBeforeQuit), {"photo-trash-finish"}},
        {"quiet catalog answer", field(&Row::quietCatalogAnswer), {"scan-folders"}},
        {"checks thumbnails", field(&Row::checksThumbnails), {"list", "restore"}},
        {"not listed again when stopped",
         [](const BackendCommand &c) { return !c.row().listedAgainWhenStopped; },
         {"list"}},
        {"rotates images", field(&Row::rotatesImages), {"photo-rotate"}},
        {"clean-up token", field(&Row::cleanupToken), {"storage-trash"}},
    };
    for (const Fact &fact : facts) {
        for (const QStringList &arguments : commands) {
            // For the follow-up fact, {"sync-files", "auto"} is found through its joined form
            // "sync-files auto", while {"sync-files"} matches neither way and must not hold it.
            // The empty command has no first argument, hence the test before first(); it and the
            // unknown command must hold no fact at all.
            const bool expected = !arguments.isEmpty() && (fact.holders.contains(arguments.first()) ||
                                                           fact.holders.contains(arguments.join(' ')));
            EXPECT_EQ(fact.holds(BackendCommand(arguments)), expected)
                << fact.fact << ": " << arguments.join(' ').toStdString();
        }
    }

    struct Text
    {
        const char *fact;
        std::function<QString(const BackendCommand &)> of;
        // Keyed by the command name alone: "auto" never changes a text.
        QHash<QString, QString> holders;
        // The text expected of every command without an entry in holders; empty unless the row
        // gives one.
        QString otherwise = {};
    };
    const auto textField = [](QStringView Row::*member) {
        return [member](const BackendCommand &c) { return (c.row().*member).toString(); };
    };
    const QString postponed = "Синхронизация отложена: ";
    // For the start status, "(none)" stands for a missing optional, which keeps a command that
    // shows no status apart from one with an empty text. Commands without an entry, the unknown
    // and the empty one included, start with the general text at the end of the row.
    const QList<Text> texts = {
        {"start",
         [](const BackendCommand &c) { return c.startStatus().value_or("(none)"); },
         {{"sync-files", "(none)"},
          {"annotations-flush", "(none)"},
          {"refresh-suggestions", "Подбираю совпадения в фоне…"},
          {"list", "Загружаю сохранённую библиотеку…"},
          {"scan-folders", "Подготовка добавления папок…"},
          {"save-backup", "Подготовка резервной копии базы…"},
          {"restore", "Проверяю резервную копию перед восстановлением…"}},
         "Обработка…"},
        {"answered", textField(&Row::answeredText), {{"refresh-suggestions", "Предложения имён обновлены."}}},
        {"stopped", textField(&Row::stoppedText), {{"refresh-suggestions", "Подбор совпадений остановлен."}}},
        {"failure",
         &BackendCommand::backgroundFailurePrefix,
         {{"sync-files", postponed},
          {"annotations-flush", postponed},
          {"refresh-suggestions", "Подбор совпадений отложен: "}}},
        {"interrupted",
         textField(&Row::interruptedText),
         {{"scan-folders",
           "Добавление прервано. Сохранённые снимки оставлены; состояние очереди проверено."}}},
    };
    for (const Text &text : texts) {
        for (const QStringList &arguments : commands) {
            // value(0) yields an empty string for the empty command, where first() would need an
            // element; no holder has that key, so the fallback text is expected.
            EXPECT_EQ(text.of(BackendCommand(arguments)),
                      text.holders.value(arguments.value(0), text.otherwise))
                << text.fact << ": " << arguments.join(' ').toStdString();
        }
    }
}

TEST(BackendLaunch, BuildsTheInterpreterCommandLineAndEnvironment)
{
    // A mix of variables that have to go and one, HOME, that has to reach the interpreter
    // unchanged.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/home/u"));
    environment.insert(QStringLiteral("PYTHONPATH"), QStringLiteral("/evil"));
    environment.insert(QStringLiteral("PYTHONHOME"), QStringLiteral("/evil"));
    environment.insert(QStringLiteral("OMBRISK_CATALOG"), QStringLiteral("/old"));
    environment.insert(QStringLiteral("KESTRELA_PREVIEW_HTTP_BASIC"), QStringLiteral("user:secret"));
    environment.insert(QStringLiteral("KESTRELA_TEST_HOLD"), QStringLiteral("/tmp/hold"));
    // The caller's own step on the environment: it takes one catalog variable out and puts another
    // in, so both effects can be seen in the result.
    const auto configure = [](QProcessEnvironment &e) {
        e.remove(QStringLiteral("OMBRISK_CATALOG"));
        e.insert(QStringLiteral("KESTRELA_CATALOG"), QStringLiteral("/cat"));
    };

    const BackendLaunch sync =
        BackendLaunch::make(BackendCommand({"sync-files", "auto"}), {"/res", true, environment, configure});
    EXPECT_EQ(sync.program, QStringLiteral("/res/python/bin/python3"));
    // -I isolates Python from its environment variables and the user's packages, -B stops it
    // writing bytecode files, and -u leaves its output unbuffered, so that lines go out as they
    // are printed. The flag for new photos follows the command's own arguments.
    EXPECT_EQ(sync.arguments, (QStringList{"-I", "-B", "-u", "/res/python_launcher.py", "sync-files", "auto",
                                           "--recognize-new"}));
    // Removing the variables goes further than -I, which makes this interpreter ignore them but
    // would leave them for processes it starts.
    EXPECT_FALSE(sync.environment.contains(QStringLiteral("PYTHONPATH")));
    EXPECT_FALSE(sync.environment.contains(QStringLiteral("PYTHONHOME")));
    EXPECT_FALSE(sync.environment.contains(QStringLiteral("OMBRISK_CATALOG")));
    EXPECT_FALSE(sync.environment.contains(QStringLiteral("KESTRELA_PREVIEW_HTTP_BASIC")));
    EXPECT_FALSE(sync.environment.contains(QStringLiteral("KESTRELA_TEST_HOLD")));
    EXPECT_EQ(sync.environment.value(QStringLiteral("KESTRELA_CATALOG")), QStringLiteral("/cat"));
    EXPECT_EQ(sync.environment.value(QStringLiteral("HOME")), QStringLiteral("/home/u"));
    // Being a background command is not enough for the lower priority: sync-files is one and runs
    // without it.
    EXPECT_FALSE(sync.utilityPriority);

    const BackendLaunch userSync =
        BackendLaunch::make(BackendCommand({"sync-files"}), {"/res", false, environment, configure});
    // mid(4) skips the three interpreter options and the launcher script, leaving the command's
    // part. With the second setting false no flag is added.
    EXPECT_EQ(userSync.arguments.mid(4), (QStringList{"sync-files"}));
    // The name of the catalog on show goes to synchronisations only.
    const BackendLaunch namedSync = BackendLaunch::make(BackendCommand({"sync-files", "auto"}),
                                                        {"/res", true, environment, configure, "s1"});
    EXPECT_EQ(namedSync.arguments.mid(4),
              (QStringList{"sync-files", "auto", "--recognize-new", "--catalog-state=s1"}));
    const BackendLaunch namedList =
        BackendLaunch::make(BackendCommand({"list"}), {"/res", true, environment, configure, "s1"});
    // The settings ask for recognition and name a state, yet list gets neither flag.
    EXPECT_EQ(namedList.arguments.mid(4), (QStringList{"list"}));

    const BackendLaunch refresh = BackendLaunch::make(BackendCommand({"refresh-suggestions", "auto"}),
                                                      {"/res", true, environment, configure});
    EXPECT_TRUE(refresh.utilityPriority);
    // Three variables because the maths libraries read different ones; each is held to a single
    // thread for this command.
    for (const char *name : {"OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "VECLIB_MAXIMUM_THREADS"})
        EXPECT_EQ(refresh.environment.value(QString::fromLatin1(name)), QStringLiteral("1")) << name;
    // "auto" is passed on as given, but recognition is not asked for although the setting is on.
    EXPECT_EQ(refresh.arguments.mid(4), (QStringList{"refresh-suggestions", "auto"}));

    const BackendLaunch flush =
        BackendLaunch::make(BackendCommand({"annotations-flush"}), {"/res", true, environment, {}});
    EXPECT_TRUE(flush.utilityPriority);
    // Low priority and single-threaded maths are separate facts of a row: this command has the
    // first without the second.
    EXPECT_FALSE(flush.environment.contains(QStringLiteral("OMP_NUM_THREADS")));
    // With no configure step the old catalog variable stays, so its removal above was the work of
    // configure and not of make() itself.
    EXPECT_EQ(flush.environment.value(QStringLiteral("OMBRISK_CATALOG")), QStringLiteral("/old"));
}
