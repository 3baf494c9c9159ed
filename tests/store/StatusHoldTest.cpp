/*
 * Plays scripted steps against the object that decides when a text may replace the one on the
 * status line. Steps reach it as command starts, shown texts and command ends, or go around it
 * straight to the state, while a manual timer source supplies the clock. The test records each
 * status change with its time and compares the whole list with the expected one. A last test sets
 * the hold to zero, where nothing waits.
 */
#include "store/StatusHold.h"

#include "store/StoreState.h"
#include "support/ManualTimerSource.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Kind = StatusHold::Kind;

// One thing that happens to the status line: a command starts or ends, a command shows a text,
// anything else shows a text directly, or time passes.
struct Step
{
    enum class What
    {
        start,
        show,
        end,
        direct,
        wait,
        // Tells the hold that a reading is no longer wanted, whether it is on the line or still
        // waiting.
        withdrawn,
    } what;
    // The fields from here on have defaults, so a builder fills in just what its kind of step
    // uses.
    QString text = {};
    Kind kind = Kind::result;
    // False for the user's own command, true for work that must wait behind the user's result. It
    // goes along with shown texts and with command ends.
    bool followUp = false;
    std::chrono::milliseconds time = {};
};

Step begins()
{
    return {Step::What::start};
}
// A text of the user's own command.
Step user(const QString &text, Kind kind)
{
    return {Step::What::show, text, kind, false};
}
// A text of work the store started by itself, or of a reading of file metadata.
Step automatic(const QString &text, Kind kind)
{
    return {Step::What::show, text, kind, true};
}
// The flag has to match the texts the command showed: false after user(), true after automatic().
// It decides what becomes of a progress text that no result followed.
Step ends(bool followUp)
{
    return {Step::What::end, {}, Kind::result, followUp};
}
Step direct(const QString &text)
{
    return {Step::What::direct, text};
}
Step passes(std::chrono::milliseconds time)
{
    return {Step::What::wait, {}, Kind::result, false, time};
}
// The reading is no longer on show: no photo is selected.
Step readingWithdrawn()
{
    return {Step::What::withdrawn};
}

const QString summary =
    u"Проверка файлов завершена. Новых: 1, изменённых: 0, перемещённых: 0, не найдено: 0. Не удалось "
    "прочитать: 1 файл — «/Фото/битый.jpg»."_s;
// The same summary with the sentence about faces put in, as the face pass reports it at its end.
const QString withFaces =
    u"Проверка файлов завершена. Новых: 1, изменённых: 0, перемещённых: 0, не найдено: 0. Найдено лиц: 1 "
    "на фотографиях: 1. Не удалось прочитать: 1 файл — «/Фото/битый.jpg»."_s;
const QString written = u"Метаданные записаны в файлы: 3. Ошибок: 0."_s;
const QString reading = u"Метаданные прочитаны из исходного файла"_s;

} // namespace

// What the status line shows, and when, as commands report: a result is readable for the whole hold,
// and what follows it (its own further work, automatic work, readings) adds its line after it or waits.
TEST(StatusHold, AResultIsReadableForItsHoldAndWhatFollowsItWaitsItsTurn)
{
    // The cases fix who may replace whom. A result of the same command replaces its earlier result
    // at once, while progress after a result waits for the hold to run out. Automatic texts wait
    // behind a user's result, and a waiting result is not displaced by later progress. A new
    // command of the user takes the line at once and empties the queue.
    const struct
    {
        const char *name;
        // Played in order on a clock that starts at 0. In the first case the summary appears at 0
        // and the progress sent at 50 ms has to wait. At 950 ms the command's next result takes
        // the line, so that progress never appears.
        QList<Step> steps;
        // "ms: text" for every text the line showed, in order.
        QStringList shown;
    } cases[] = {
        {"a check's summary stays while its face pass runs; the pass's result adds its sentence",
         {begins(), user(u"Проверяю файлы: 0 из 6"_s, Kind::progress), user(summary, Kind::result),
          passes(50ms), user(u"Ищу лица: 0 из 1"_s, Kind::progress), passes(900ms),
          user(u"Ищу лица: 1 из 1"_s, Kind::progress), user(withFaces, Kind::result), ends(false),
          passes(10s)},
         {u"0: Проверяю файлы: 0 из 6"_s, u"0: "_s + summary, u"950: "_s + withFaces}},
        {"a long face pass: the summary for the hold, then the pass's progress live",
         {begins(), user(summary, Kind::result), passes(1s), user(u"Ищу лица: 1 из 90"_s, Kind::progress),
          passes(3s), user(u"Ищу лица: 50 из 90"_s, Kind::progress), passes(20s),
          user(withFaces, Kind::result), ends(false)},
         {u"0: "_s + summary, u"4000: Ищу лица: 1 из 90"_s, u"4000: Ищу лица: 50 из 90"_s,
          u"24000: "_s + withFaces}},
        {"a re-read after a write waits its turn and is then held itself",
         {begins(), user(u"Обработка…"_s, Kind::progress), user(written, Kind::result), ends(false), begins(),
          automatic(u"Обработка…"_s, Kind::progress), automatic(reading, Kind::reading), ends(true),
          passes(10s)},
         {u"0: Обработка…"_s, u"0: "_s + written, u"4000: "_s + reading}},
        {"readings do not queue behind readings",
         {begins(), automatic(reading, Kind::reading), ends(true), passes(1s), begins(),
          automatic(u"Сведения об оригинале недоступны."_s, Kind::reading), ends(true)},
         {u"0: "_s + reading, u"1000: Сведения об оригинале недоступны."_s}},
        {"the progress of work after a waiting result does not displace it",
         {begins(), user(written, Kind::result), ends(false), begins(), automatic(summary, Kind::result),
          ends(true), begins(), automatic(u"Обработка…"_s, Kind::progress), passes(4s)},
         {u"0: "_s + written, u"4000: "_s + summary}},
        {"progress of automatic work that ended without a result is dropped",
         {begins(), user(written, Kind::result), ends(false), begins(),
          automatic(u"Проверяю папку «Фото»…"_s, Kind::progress), ends(true), passes(10s)},
         {u"0: "_s + written}},
        {"the user's next command takes the line at once and drops what waited",
         {begins(), user(written, Kind::result), ends(false), begins(), automatic(summary, Kind::result),
          ends(true), passes(1s), begins(), user(u"Обработка…"_s, Kind::progress),
          user(u"Отменено."_s, Kind::result), ends(false), passes(10s)},
         {u"0: "_s + written, u"1000: Обработка…"_s, u"1000: Отменено."_s}},
        {"a command that ends with no result of its own keeps its last text for the hold",
         {begins(), user(u"Обработка…"_s, Kind::progress), ends(false), begins(),
          automatic(summary, Kind::result), ends(true), passes(4s)},
         {u"0: Обработка…"_s, u"4000: "_s + summary}},
        {"a result that waited is held its full time once shown",
         {begins(), user(written, Kind::result), ends(false), begins(),
          automatic(u"Обработка…"_s, Kind::progress), automatic(reading, Kind::reading), ends(true),
          passes(5s), begins(), automatic(u"Проверяю папку «Фото»…"_s, Kind::progress), passes(3s)},
         {u"0: "_s + written, u"4000: "_s + reading, u"8000: Проверяю папку «Фото»…"_s}},
        {"a periodic check that finds nothing gives the line back as the user last saw it",
         {begins(), user(written, Kind::result), ends(false), passes(5s), begins(),
          automatic(u"Проверяю папку «Фото»…"_s, Kind::progress),
          automatic(u"Проверяю папку «Лето»…"_s, Kind::progress), ends(true), passes(10s)},
         {u"0: "_s + written, u"5000: Проверяю папку «Фото»…"_s, u"5000: Проверяю папку «Лето»…"_s,
          u"5000: "_s + written}},
        {"a background refresh the user did not ask for waits for the user's result",
         {begins(), user(summary, Kind::result), ends(false), begins(),
          automatic(u"Подбираю совпадения в фоне…"_s, Kind::progress), passes(1s),
          automatic(u"Предложения имён обновлены."_s, Kind::result), ends(true), passes(10s)},
         {u"0: "_s + summary, u"4000: Предложения имён обновлены."_s}},
        {"the user's own command that ends with no result keeps its progress",
         {begins(), user(written, Kind::result), ends(false), passes(5s), begins(),
          user(u"Обработка…"_s, Kind::progress), ends(false), passes(10s)},
         {u"0: "_s + written, u"5000: Обработка…"_s}},
        {"an add's summary and then its faces' result are each held, whatever the inspector reads",
         {begins(), user(summary, Kind::result), ends(false), begins(), automatic(withFaces, Kind::result),
          ends(true), passes(4500ms), begins(), automatic(reading, Kind::reading), ends(true), passes(10s)},
         {u"0: "_s + summary, u"4000: "_s + withFaces, u"8000: "_s + reading}},
        {"a reading no longer on show gives the line back as it was before the reading began",
         {begins(), user(written, Kind::result), ends(false), passes(5s), begins(),
          automatic(u"Обработка…"_s, Kind::progress), automatic(reading, Kind::reading), ends(true),
          passes(1s), readingWithdrawn(), passes(10s)},
         {u"0: "_s + written, u"5000: Обработка…"_s, u"5000: "_s + reading, u"6000: "_s + written}},
        {"a reading withdrawn while it waits is never shown",
         {begins(), user(written, Kind::result), ends(false), begins(), automatic(reading, Kind::reading),
          ends(true), passes(1s), readingWithdrawn(), passes(10s)},
         {u"0: "_s + written}},
        {"a text shown directly (a yield, a failure) ends the hold",
         {begins(), user(written, Kind::result), ends(false), direct(u"Операция не завершена"_s), begins(),
          automatic(summary, Kind::result), ends(true)},
         {u"0: "_s + written, u"0: Операция не завершена"_s, u"0: "_s + summary}},
    };
    for (const auto &test : cases) {
        // Built anew for each case, so that no held or waiting text and no elapsed time reaches
        // the next one.
        StoreState state;
        ManualTimerSource timers;
        // The 4 s hold is where the 4000 in the expected lists comes from. A text that waited gets
        // a full hold of its own: a reading shown at 4000 keeps a progress text sent at 5000
        // waiting until 8000.
        StatusHold hold(state, timers, 4s);
        QStringList shown;
        // Listens to the state and not to the hold, so texts set directly are recorded too. A text
        // that comes back, such as the result after an idle periodic check, counts as a new entry.
        QObject::connect(&state, &StoreState::statusChanged, [&] {
            shown.append(QString::number(timers.now().count()) + u": "_s + state.status());
        });
        for (const Step &step : test.steps) {
            switch (step.what) {
            case Step::What::start:
                // A start doesn't say whose command it is; that comes with its texts. So a start
                // alone neither changes the line nor ends a hold.
                hold.commandStarted();
                break;
            case Step::What::show:
                // With followUp false, the first text of a new command cuts a running hold short:
                // a result shown at 0 gives way to the user's next progress at 1000. With followUp
                // true, the same progress would wait until 4000.
                hold.show(step.text, step.kind, step.followUp);
                break;
            case Step::What::end:
                // For automatic work that showed progress but no result, the end brings back the
                // text from before it: at 5000 the earlier result returns. For the user's own
                // command the last progress stays, and is held like a result.
                hold.commandEnded(step.followUp);
                break;
            case Step::What::direct:
                // Bypasses the hold, which still has to notice: in the last case the automatic
                // summary that follows appears at 0, not at 4000.
                state.setStatus(step.text);
                break;
            case Step::What::wait:
                // Timers that fall due during the step fire at their own time. A 10 s step with a
                // text due after 4 s is recorded as 4000, not as 10000.
                timers.advance(step.time);
                break;
            case Step::What::withdrawn:
                // A waiting reading is dropped without being shown. One on the line gives way to
                // the text from before its command began, so the result returns at 6000 and not
                // the "Обработка…" that came just before the reading.
                hold.readingWithdrawn();
                break;
            }
        }
        // Compares whole lists, so a repeated or extra text fails a case as surely as a missing
        // one.
        EXPECT_EQ(shown, test.shown) << test.name;
    }
}

TEST(StatusHold, WithoutAHoldEveryTextIsShownAtOnce)
{
    StoreState state;
    ManualTimerSource timers;
    // A zero hold turns waiting off. The clock is never advanced in this test, so a text that
    // depended on a timer would not appear at all.
    StatusHold hold(state, timers, 0ms);
    hold.commandStarted();
    hold.show(summary, Kind::result, false);
    // With a real hold this progress would wait behind the result of its own command.
    hold.show(u"Ищу лица: 0 из 1"_s, Kind::progress, false);
    EXPECT_EQ(state.status(), u"Ищу лица: 0 из 1"_s);
    hold.commandEnded(false);
    hold.show(reading, Kind::reading, true);
    EXPECT_EQ(state.status(), reading);
    // Even right after a reading, which is held when the duration is not zero.
    EXPECT_FALSE(hold.holding());
}
