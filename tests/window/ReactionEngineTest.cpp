#include "window/ReactionEngine.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

TEST(ReactionEngine, RunsOnlyForChangesAfterStartInDeclaredOrder)
{
    int a = 1;
    QString b = QStringLiteral("x");
    QStringList log;
    ReactionEngine engine;
    engine.watch<int>(
        QStringLiteral("a"), [&] { return a; },
        [&](const int &old, const int &now) { log.append(QStringLiteral("a %1→%2").arg(old).arg(now)); });
    engine.watch<QString>(
        QStringLiteral("b"), [&] { return b; }, [&] { log.append(QStringLiteral("b ") + b); });
    engine.watch<int>(
        QStringLiteral("a again"), [&] { return a; }, [&] { log.append(QStringLiteral("a again")); });

    a = 5; // before start: the initial value
    engine.start();
    engine.settle();
    EXPECT_TRUE(log.isEmpty()) << "no reaction for the initial values";

    b = QStringLiteral("y");
    a = 6;
    engine.settle();
    EXPECT_EQ(log, (QStringList{QStringLiteral("a 5→6"), QStringLiteral("b y"), QStringLiteral("a again")}));

    log.clear();
    a = 7;
    a = 6; // back to the value last seen: nothing changed
    engine.settle();
    EXPECT_TRUE(log.isEmpty());
}

TEST(ReactionEngine, ReactionThatChangesStateLeadsToAnotherRound)
{
    int source = 0;
    int derived = 0;
    QStringList log;
    ReactionEngine engine;
    // `derived` is watched before the reaction that changes it, so only a second round sees it.
    engine.watch<int>(
        QStringLiteral("derived"), [&] { return derived; }, [&] { log.append(QStringLiteral("derived")); });
    engine.watch<int>(
        QStringLiteral("source"), [&] { return source; },
        [&] {
            log.append(QStringLiteral("source"));
            derived = source * 10;
            engine.settle(); // what a mutation inside a reaction does
        });
    engine.start();
    source = 1;
    engine.settle();
    EXPECT_EQ(log, (QStringList{QStringLiteral("source"), QStringLiteral("derived")}));
}

// What the program wrote to its diagnostic channels while the test ran: "category: text".
QStringList warned;
void keepWarning(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg)
        warned.append(QString::fromUtf8(context.category) + QStringLiteral(": ") + text);
}

// The loop is cut short and told on the window's channel.
TEST(ReactionEngine, ReactionLoopEndsAfterTheRoundLimit)
{
    warned.clear();
    const QtMessageHandler earlier = qInstallMessageHandler(keepWarning);
    int counter = 0;
    int runs = 0;
    ReactionEngine engine;
    engine.watch<int>(
        QStringLiteral("counter"), [&] { return counter; },
        [&] {
            ++runs;
            ++counter;
            engine.settle();
        });
    engine.start();
    counter = 1;
    engine.settle();
    qInstallMessageHandler(earlier);
    EXPECT_EQ(runs, ReactionEngine::maximumRounds);
    ASSERT_EQ(warned.size(), 1) << warned.join(u'\n').toStdString();
    EXPECT_TRUE(
        warned.first().startsWith(QStringLiteral("kestrela.window: the window's reactions did not settle")))
        << warned.first().toStdString();
}

} // namespace
