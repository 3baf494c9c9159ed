/*
 * Feeds output lines of the backend to MessageDecoder and checks which typed messages come out, in
 * which order and with which values. Known keys of a JSON object become messages and badly typed
 * ones are skipped, while text that is no JSON object goes into a bounded tail kept by OutputTail.
 * A decoder carries state from line to line: its flags, the tail, the time of the last progress
 * and the index of the last catalog. Tests therefore build a new decoder wherever earlier lines
 * must not count. The clock is passed in, so no test depends on real time.
 */
#include "store/MessageDecoder.h"

#include "BackendJsonFixtures.h"
#include "store/OutputTail.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The message types a line decodes to, by their index in the key order.
QList<size_t> kinds(const QList<BackendMessage> &messages)
{
    QList<size_t> result;
    for (const BackendMessage &message : messages)
        result.append(message.index());
    return result;
}

// Builds an empty T inside the variant just to ask for its index. T must be default constructible
// and occur once among the alternatives, or this does not compile.
template <typename T> size_t kind()
{
    return BackendMessage(std::in_place_type<T>).index();
}

struct DecoderFixture : ::testing::Test
{
    // The clock reads the fixture's now at each call, so a test moves time by assigning to it. The
    // decoder holds a pointer to the fixture through that lambda and must not outlive it.
    MessageDecoder decoder(const QStringList &command = {QStringLiteral("list")})
    {
        return MessageDecoder(CommandContext{command, false}, [this] { return now; });
    }
    double now = 100.0;
};

} // namespace

TEST_F(DecoderFixture, HandsOverTheKeysOfOneLineInTheFixedOrder)
{
    MessageDecoder reader = decoder();
    // Written in reverse order; handed over in key order.
    const QByteArray line = R"({"catalog":)" + BackendJson::catalog() +
                            R"(,"undoTitle":"Отменить","error":"e",)" +
                            R"("progress":"p","annotationsPending":true,"unknownKey":1})";
    const QList<BackendMessage> messages = reader.handleLine(line);
    // Six keys give five messages, since unknownKey is passed over without a message or an error.
    EXPECT_EQ(kinds(messages),
              (QList<size_t>{kind<AnnotationsPendingMessage>(), kind<ProgressMessage>(), kind<ErrorMessage>(),
                             kind<UndoTitleMessage>(), kind<CatalogMessage>()}));
    // Set by the catalog; none of the other keys in this line would count as an answer.
    EXPECT_TRUE(reader.answered());
}

TEST_F(DecoderFixture, CarriesTheBackendsNameOfTheCatalog)
{
    // Gives "?" unless the line yields exactly one message, so a lost catalog cannot be mistaken
    // for a catalog with an empty state.
    const auto catalogState = [&](const QByteArray &line) {
        MessageDecoder reader = decoder();
        const QList<BackendMessage> messages = reader.handleLine(line);
        return messages.size() == 1 ? std::get<CatalogMessage>(messages[0]).state : QStringLiteral("?");
    };
    // Left without its closing brace, so that each check can append its own ending.
    const QByteArray catalog = R"({"catalog":)" + BackendJson::catalog();
    EXPECT_EQ(catalogState(catalog + R"(,"catalogState":"s1"})"), QStringLiteral("s1"));
    EXPECT_EQ(catalogState(catalog + "}"), QString());
    // A state of the wrong type is treated like a missing one: it comes out empty and the catalog
    // is still delivered.
    EXPECT_EQ(catalogState(catalog + R"(,"catalogState":7})"), QString());

    MessageDecoder reader = decoder({QStringLiteral("sync-files")});
    const QList<BackendMessage> unchanged =
        reader.handleLine(R"({"catalogUnchanged":{"message":"Проверка файлов завершена."}})");
    ASSERT_EQ(unchanged.size(), 1);
    EXPECT_EQ(std::get<CatalogUnchangedMessage>(unchanged[0]).message,
              QStringLiteral("Проверка файлов завершена."));
}

TEST_F(DecoderFixture, SkipsKeysOfTheWrongTypeOrThatDoNotDecode)
{
    struct Case
    {
        const char *line;
        bool answered;
    };
    // A value can be refused although its type is right: false for annotationsPending or
    // syncYielded, or an empty error list, gives no message. One bad entry refuses a whole list,
    // as the 3 does in storageTrashReady, and progress numbers without a progress text are not
    // reported.
    const QList<Case> cases = {
        {R"({"metadata":null})", false},
        {R"({"metadata":"text"})", false},
        {R"({"metadata":{"photoID":"p1"}})", false},
        {R"({"annotationsPending":false})", false},
        {R"({"syncYielded":false})", false},
        {R"({"progress":5,"progressDone":1,"progressTotal":2})", false},
        {R"({"restoreCanCancel":"yes"})", false},
        {R"({"rootAvailability":{"r1":"yes"}})", false},
        {R"({"storageTrashReady":["/a",3]})", false},
        {R"({"batchResult":{"errors":[]}})", false},
        {R"({"error":["not","text"]})", false},
        {R"({"catalogUnchanged":"yes"})", false},
    };
    for (const Case &c : cases) {
        MessageDecoder reader = decoder();
        EXPECT_TRUE(reader.handleLine(c.line).isEmpty()) << c.line;
        // Keys such as metadata normally count as the answer; refused, they must leave the flag
        // unset, or a command would look answered with nothing delivered.
        EXPECT_EQ(reader.answered(), c.answered) << c.line;
    }
    // A bad key does not stop the good ones of the same line.
    MessageDecoder reader = decoder();
    const QList<BackendMessage> messages =
        reader.handleLine(R"({"metadata":{"photoID":"p1"},"undoTitle":"Отменить удаление"})");
    // The metadata lacks required fields and is skipped, while undoTitle beside it still arrives.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(std::get<UndoTitleMessage>(messages[0]).title, QStringLiteral("Отменить удаление"));
}

// A catalog answer that cannot be read, as the backend sends one from a catalog whose stored records
// came damaged from a backup: the user is told, and the catalog on show is not replaced.
TEST_F(DecoderFixture, ACatalogThatCannotBeReadIsAnErrorNeverAnEmptyArchive)
{
    // A complete record; the damaged lines below are made from it, so each differs from a readable
    // catalog by its damage.
    const QByteArray photo = R"({"id":"p1","root":"r1","rel":"a.jpg","stamp":"s","thumb":"/t/a.jpg",)"
                             R"("date":"2020-01-01T10:00:00","path":"/f/a.jpg","width":640,"height":480})";
    const auto catalogOf = [](const QByteArray &photos) {
        return R"({"catalog":{"roots":[],"photos":[)" + photos +
               R"(],"faces":[],"people":[],"catalog":"/c","message":""},"catalogState":"s"})";
    };
    // The kinds of damage: a second photo cut after 40 bytes, Infinity, which JSON does not allow,
    // 1e400, which is beyond the range of a double, a record with only an id, a string in place of
    // the catalog, and an indented line broken off after 200 bytes. QByteArray::replace changes
    // its object, so it works on copies and leaves photo whole.
    const QList<QByteArray> lines = {
        catalogOf(photo + "," + photo.left(40)),
        catalogOf(QByteArray(photo).replace(R"("width":640)", R"("width":Infinity)")),
        catalogOf(QByteArray(photo).replace(R"("width":640)", R"("width":1e400)")),
        catalogOf(R"({"id":"x"})"),
        R"({"catalog":"not a catalog"})",
        "  " + catalogOf(photo).left(200),
    };
    for (const QByteArray &line : lines) {
        MessageDecoder reader = decoder();
        const QList<BackendMessage> messages = reader.handleLine(line);
        // Fatal on purpose, because the next lines read the first message and take it for an
        // error.
        ASSERT_EQ(messages.size(), 1) << line.left(120).toStdString();
        ASSERT_TRUE(std::holds_alternative<ErrorMessage>(messages[0])) << line.left(120).toStdString();
        EXPECT_EQ(std::get<ErrorMessage>(messages[0]).text, MessageDecoder::unreadableCatalogText());
        EXPECT_TRUE(reader.reportedError());
        // The broken line is reported once, as the error, and does not land in the tail of other
        // output as well.
        EXPECT_EQ(reader.outputTail(), QString());
    }
    // The same catalog whole is read.
    MessageDecoder reader = decoder();
    // Shows that the lines above fail because of their damage and not because of the shape of the
    // photo or of the catalog around it.
    const QList<BackendMessage> messages = reader.handleLine(catalogOf(photo));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(std::get<CatalogMessage>(messages[0]).catalog.photos.size(), 1);
}

TEST_F(DecoderFixture, ResultKeysSetTheResultFlag)
{
    const QList<QByteArray> results = {
        R"({"annotationsResult":{}})",
        R"({"syncYielded":true})",
        R"({"metadata":)" + BackendJson::metadata + "}",
        R"({"metadataPreviewUnavailable":"p1"})",
        R"({"photoTrashReady":)" + BackendJson::trashPlan + "}",
        R"({"decision":)" + BackendJson::decision + "}",
        R"({"duplicateReport":)" + BackendJson::duplicateReport + "}",
        R"({"storageInfo":)" + BackendJson::storageInfo + "}",
        R"({"backupPolicy":)" + BackendJson::policy + "}",
        R"({"storageTrashReady":["/a"]})",
        R"({"photoUpdate":)" + BackendJson::photoUpdate + "}",
        R"({"catalog":)" + BackendJson::catalog() + "}",
        R"({"catalogUnchanged":{"message":""}})",
    };
    for (const QByteArray &line : results) {
        // A new decoder for each line, so that the flag set by one line cannot vouch for the next.
        MessageDecoder reader = decoder();
        EXPECT_EQ(reader.handleLine(line).size(), 1) << line.toStdString();
        EXPECT_TRUE(reader.answered()) << line.toStdString();
    }
    // These accompany a command without being its result, and even an error does not count as one.
    // False is a real value for restoreCanCancel and is delivered, unlike the false of
    // annotationsPending, which yields no message.
    const QList<QByteArray> others = {
        R"({"annotationsPending":true})",
        R"({"progress":"p"})",
        R"({"restoreCanCancel":false})",
        R"({"rootAvailability":{"r1":true}})",
        R"({"needsSuggestions":true})",
        R"({"folderImportNotice":"n"})",
        R"({"error":"e"})",
        R"({"batchResult":{"errors":[{"photo":"p1","error":"x"}]}})",
        R"({"undoTitle":"u"})",
    };
    for (const QByteArray &line : others) {
        MessageDecoder reader = decoder();
        EXPECT_EQ(reader.handleLine(line).size(), 1) << line.toStdString();
        EXPECT_FALSE(reader.answered()) << line.toStdString();
    }
}

TEST_F(DecoderFixture, OtherOutputGoesIntoABoundedTail)
{
    MessageDecoder reader = decoder();
    for (const QByteArray &line :
         {QByteArray("Traceback (most recent call last):"), QByteArray(""), QByteArray("[1,2]"),
          QByteArray("\"text\""), QByteArray("\xff\xfe bad"), QByteArray("ValueError: boom")})
        EXPECT_TRUE(reader.handleLine(line).isEmpty());
    // The array and the quoted text are valid JSON but not objects, so they are kept as plain
    // output. The empty line adds nothing, the line that is not valid UTF-8 is left out whole, and
    // the pieces are joined without a separator.
    EXPECT_EQ(reader.outputTail(),
              QStringLiteral("Traceback (most recent call last):[1,2]\"text\"ValueError: boom"));
    EXPECT_FALSE(reader.answered());

    MessageDecoder chatty = decoder();
    for (int i = 0; i < 100; ++i)
        chatty.handleLine(QByteArray(50, char('a' + i % 26)));
    // 100 lines of 50 characters make 5,000, enough to fill the tail; its size stops exactly at
    // the limit.
    EXPECT_EQ(chatty.outputTail().size(), MessageDecoder::tailLimit);
    // The last line has i = 99, and 99 % 26 is 21, so the tail must end in fifty times 'v'. The
    // oldest text is what gets dropped.
    EXPECT_TRUE(chatty.outputTail().endsWith(QString(50, QLatin1Char('a' + 99 % 26))));
}

TEST_F(DecoderFixture, TheTailCountsCharactersNotCodeUnits)
{
    // U+1F600 takes two UTF-16 code units; an e with a combining acute accent is one character of two.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    const QString accented = QStringLiteral("e\u0301");
    for (const QString &character : {emoji, accented}) {
        MessageDecoder reader = decoder();
        for (int i = 0; i < 2000; ++i)
            reader.handleLine((character + character).toUtf8());
        // The 2,000 lines hold 4,000 characters in 8,000 code units. A limit counted in code units
        // would keep only half as many characters as expected here, and could cut one in two.
        EXPECT_EQ(reader.outputTail(), character.repeated(MessageDecoder::tailLimit));
    }
}

TEST(OutputTail, KeepsTheLastCharacters)
{
    struct Case
    {
        QStringList appended;
        // Counted in characters as a reader sees them, not in QChar units.
        qsizetype limit;
        QString tail;
    };
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    const QString accented = QStringLiteral("e\u0301");
    // Traced for "xe" followed by an accent and "yz": the accent joins the e, giving four
    // characters, and the last three stay. A carriage return and line feed split over two pieces
    // count as one character in the same way. In the last case each piece has three characters, so
    // a limit of 7 keeps two whole pieces and the emoji before them.
    const QList<Case> cases = {
        {{"abc", "def"}, 4, "cdef"},
        {{"ab"}, 4, "ab"},
        {{}, 4, ""},
        {{emoji + emoji + emoji}, 2, emoji + emoji},
        {{"x" + emoji, emoji}, 2, emoji + emoji},
        // A line that begins with a mark completes the last character of the line before.
        {{"xe", "\u0301yz"}, 3, accented + "yz"},
        {{"ab\r", "\ncd"}, 3, "\r\ncd"},
        {QStringList(1000, accented), 5, accented.repeated(5)},
        {QStringList(1000, "ab" + emoji), 7, emoji + ("ab" + emoji).repeated(2)},
    };
    for (const Case &c : cases) {
        OutputTail tail(c.limit);
        // Fed piece by piece rather than as one string, because the cases turn on what happens
        // where two pieces meet.
        for (const QString &text : c.appended)
            tail.append(text);
        EXPECT_EQ(tail.text(), c.tail) << c.appended.join('|').left(40).toStdString();
    }
}

TEST_F(DecoderFixture, ARepeatedKeyTakesItsLastValue)
{
    MessageDecoder reader = decoder();
    const QList<BackendMessage> undo = reader.handleLine(R"({"undoTitle":"первый","undoTitle":"второй"})");
    // The repeated key yields one message, not one for each time it occurs.
    ASSERT_EQ(undo.size(), 1);
    EXPECT_EQ(std::get<UndoTitleMessage>(undo.first()).title, QStringLiteral("второй"));

    const QList<BackendMessage> progress = reader.handleLine(
        R"({"progress":"a","progressDone":1,"progressTotal":4,"progressDone":3,"progress":"b"})");
    ASSERT_EQ(progress.size(), 1);
    EXPECT_EQ(std::get<ProgressMessage>(progress.first()).text, QStringLiteral("b"));
    // Each field takes its own last value: the text goes from a to b and done from 1 to 3,
    // wherever the keys stand in the line.
    EXPECT_EQ(std::get<ProgressMessage>(progress.first()).done, 3.0);

    // The last value decides, also when it is of the wrong type.
    EXPECT_TRUE(reader.handleLine(R"({"annotationsPending":true,"annotationsPending":false})").isEmpty());
    EXPECT_TRUE(reader.handleLine(R"({"error":"сбой","error":5})").isEmpty());
    // Has to be checked before the next line, whose metadata would set the flag.
    EXPECT_FALSE(reader.answered());
    // The reverse of the case above: a bad first value does no harm when the last one is good.
    const QList<BackendMessage> metadata = reader.handleLine(
        R"({"metadata":5,"metadata":{"photoID":"p2","path":"/p","names":[],"keywords":[],"regionNames":[]}})");
    ASSERT_EQ(metadata.size(), 1);
    EXPECT_EQ(std::get<MetadataMessage>(metadata.first()).metadata.photoID, QStringLiteral("p2"));
}

TEST_F(DecoderFixture, ThrottlesOnlyTheProgressOfTheRefresh)
{
    MessageDecoder refresh = decoder({QStringLiteral("refresh-suggestions"), QStringLiteral("auto")});
    int handed = 0;
    for (int i = 0; i < 10; ++i) {
        // Computed from i and not added up, so rounding errors do not pile up over the ten steps,
        // which run from 100.0 to 100.9.
        now = 100.0 + 0.1 * i;
        handed += int(refresh.handleLine(R"({"progress":"p","progressDone":1,"progressTotal":10})").size());
    }
    // Four of ten fits a message let through at 100.0, 100.3, 100.6 and 100.9, with the two in
    // between held back each time.
    EXPECT_EQ(handed, 4);
    now += 0.01;
    // Only 0.01 seconds later, yet it passes because done has reached the total. Otherwise the
    // display could stop short of the end.
    EXPECT_EQ(refresh.handleLine(R"({"progress":"p","progressDone":10,"progressTotal":10})").size(), 1);

    // The clock stands still during this loop, so any throttling would swallow all but the first
    // of the ten lines.
    MessageDecoder scan = decoder({QStringLiteral("scan-folders")});
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(scan.handleLine(R"({"progress":"p","progressDone":1,"progressTotal":10})").size(), 1);
}

TEST_F(DecoderFixture, ProgressCarriesItsOptionalNumbers)
{
    MessageDecoder reader = decoder();
    // Taken by value: the list returned by handleLine is a temporary and is gone after this
    // statement, so a reference into it would dangle.
    const auto progress = std::get<ProgressMessage>(
        reader.handleLine(R"({"progress":"Сканирую","progressDone":7,"progressTotal":"x"})").first());
    EXPECT_EQ(progress.text, QStringLiteral("Сканирую"));
    EXPECT_EQ(progress.done, 7.0);
    // The total of the wrong type is left empty and costs neither the text nor the valid done
    // value.
    EXPECT_EQ(progress.total, std::nullopt);
}

TEST(AnnotationsResult, ComposesTheResultTexts)
{
    struct Case
    {
        const char *json;
        QString text;
        // The leading counts alone, without the note on stopping, the number of errors or their
        // lines.
        QString summary;
    };
    const QString tenErrors = [] {
        QStringList entries;
        for (int i = 0; i < 10; ++i)
            entries.append(QStringLiteral(R"({"path":"/f%1","error":"e%1"})").arg(i));
        return entries.join(QLatin1Char(','));
    }();
    // Must stay alive as a named variable, because the table below stores only a pointer to its
    // bytes.
    const QByteArray withErrors =
        (QStringLiteral(R"({"written":2,"unchanged":5,"cancelled":true,"errors":[)") + tenErrors + "]}")
            .toUtf8();
    QString tenErrorsText = QStringLiteral("Записано папок: 2. Без изменений: 5. Остановлено. Ошибок: 10.");
    // The text counts all ten errors but lists only the first eight, from /f0 to /f7.
    for (int i = 0; i < 8; ++i)
        tenErrorsText += QStringLiteral("\n/f%1: e%1").arg(i);

    // A whole number in restored selects the wording for a restore, and 3.0 counts as whole. The
    // string "3" does not, so that case falls back to the wording for written folders. A written
    // count of 1.5 is read as 0, and an error that is not text makes the error list count as
    // empty. An error without a path is still listed, with nothing before the colon.
    const QList<Case> cases = {
        {R"({"restored":3})", "Восстановлено фото: 3. Сохранена локальная разметка: 0. Ошибок: 0.",
         "Восстановлено фото: 3. Сохранена локальная разметка: 0."},
        {R"({"restored":3.0,"conflicts":2})",
         "Восстановлено фото: 3. Сохранена локальная разметка: 2. Ошибок: 0.",
         "Восстановлено фото: 3. Сохранена локальная разметка: 2."},
        {R"({"restored":"3","written":1})", "Записано папок: 1. Без изменений: 0. Ошибок: 0.",
         "Записано папок: 1. Без изменений: 0."},
        {R"({})", "Записано папок: 0. Без изменений: 0. Ошибок: 0.", "Записано папок: 0. Без изменений: 0."},
        {R"({"written":1.5,"errors":[{"path":"/a","error":1}]})",
         "Записано папок: 0. Без изменений: 0. Ошибок: 0.", "Записано папок: 0. Без изменений: 0."},
        {R"({"errors":[{"error":"x"}]})", "Записано папок: 0. Без изменений: 0. Ошибок: 1.\n: x",
         "Записано папок: 0. Без изменений: 0."},
        {withErrors.constData(), tenErrorsText, "Записано папок: 2. Без изменений: 5."},
    };
    for (const Case &c : cases) {
        // The clock may stand at zero, since time plays no part in composing these texts.
        MessageDecoder reader(CommandContext{{QStringLiteral("annotations-export")}, false},
                              [] { return 0.0; });
        const QList<BackendMessage> messages =
            reader.handleLine(QByteArray(R"({"annotationsResult":)") + c.json + "}");
        ASSERT_EQ(messages.size(), 1) << c.json;
        const auto &result = std::get<AnnotationsResultMessage>(messages.first());
        EXPECT_EQ(result.text, c.text) << c.json;
        EXPECT_EQ(result.summary, c.summary) << c.json;
        EXPECT_TRUE(reader.reportedAnnotations());
    }
}

TEST(MessageDecoderCatalog, IndexesEachCatalogFromThePreviousOneAndFindsChangedPictures)
{
    const Catalog before = [] {
        Catalog c;
        c.photos = {Photo{.id = "a", .rel = "a.jpg", .stamp = "1", .thumb = "/t/a", .path = "/p/a"},
                    Photo{.id = "b", .rel = "b.jpg", .stamp = "1", .thumb = "/t/b", .path = "/p/b"}};
        return c;
    }();
    // Stands for the catalog already on show; the decoder compares the first catalog it reads with
    // this index.
    const CatalogIndex previous(before);
    MessageDecoder reader(
        CommandContext{{QStringLiteral("list")}, false}, [] { return 0.0; }, previous);

    // Measured against before, a goes from stamp 1 to 2, b keeps stamp 1 and c is new.
    const QByteArray photos = R"({"id":"a","root":"r","rel":"a.jpg","stamp":"2","thumb":"/t/a","date":"",)"
                              R"("path":"/p/a","width":1,"height":1},)"
                              R"({"id":"b","root":"r","rel":"b.jpg","stamp":"1","thumb":"/t/b","date":"",)"
                              R"("path":"/p/b","width":1,"height":1},)"
                              R"({"id":"c","root":"r","rel":"c.jpg","stamp":"1","thumb":"/t/c","date":"",)"
                              R"("path":"/p/c","width":1,"height":1})";
    const auto first = std::get<CatalogMessage>(
        reader.handleLine(R"({"catalog":)" + BackendJson::catalog(photos) + "}").first());
    // A stamp that changed drops both pictures; a new photo has nothing cached.
    EXPECT_EQ(first.changedImagePaths, (QStringList{"/p/a", "/t/a"}));
    EXPECT_EQ(first.index.photos.size(), 3);
    // An index derived from another must have a revision of its own, so that the two can be told
    // apart.
    EXPECT_NE(first.index.revision, previous.revision);

    // The second catalog of the same process compares with the first.
    const auto second = std::get<CatalogMessage>(
        reader.handleLine(R"({"catalog":)" + BackendJson::catalog(photos) + "}").first());
    // Photo a has stamp 2 in both catalogs by now. Had the decoder gone on comparing with the
    // index it was given at the start, a would be reported again.
    EXPECT_TRUE(second.changedImagePaths.isEmpty());
}

TEST(MessageDecoderCatalog, AfterARotationNewPhotosCountAsChanged)
{
    // No previous index is given, so photo n is new to this decoder. Under the list command a new
    // photo adds no paths, as the test above shows; under photo-rotate both of its pictures are
    // reported.
    MessageDecoder reader(CommandContext{{QStringLiteral("photo-rotate"), QStringLiteral("@/s")}, false},
                          [] { return 0.0; });
    const auto message = std::get<CatalogMessage>(
        reader.handleLine(R"({"catalog":)" + BackendJson::catalog(BackendJson::photo("n")) + "}").first());
    EXPECT_EQ(message.changedImagePaths, (QStringList{"/photos/dir/n.jpg", "/thumbs/n.jpg"}));
}

// The birth time is the backend's to send: a file on disk whose answer names none gets none here.
TEST_F(DecoderFixture, FileMetadataKeepsTheBirthTimeTheBackendSent)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("снимок.jpg"));
    QFile file(path);
    // The file really has to exist, so that a decoder looking up the time on disk would have one
    // to find and fail the first case.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    // Placed between the quotes of the JSON text without escaping, so the path must contain no
    // quotation mark or backslash.
    const QByteArray quoted = path.toUtf8();
    const struct
    {
        const char *what;
        QByteArray line;
        std::optional<QString> created;
    } cases[] = {
        {"an answer without one",
         R"({"metadata":{"photoID":"p1","names":[],"keywords":[],"regionNames":[],"path":")" + quoted +
             R"("}})",
         std::nullopt},
        {"the backend's own",
         R"({"metadata":{"photoID":"p1","names":[],"keywords":[],"regionNames":[],"path":")" + quoted +
             R"(","fileCreated":"2001-02-03T04:05:06"}})",
         QStringLiteral("2001-02-03T04:05:06")},
    };
    for (const auto &test : cases) {
        MessageDecoder reader = decoder();
        const QList<BackendMessage> messages = reader.handleLine(test.line);
        ASSERT_EQ(messages.size(), 1) << test.what;
        // The date from 2001 cannot be that of a file created moments ago, so a match can only
        // come from the line itself.
        EXPECT_EQ(std::get<MetadataMessage>(messages[0]).metadata.fileCreated, test.created) << test.what;
    }
}
