/*
 * Replays short scripts of requests against a fresh ImageRequestQueue and checks which load gets
 * its turn when. A script is a list of steps made by small helper functions; run() turns a step
 * into one queue call and checks at once what take and finish hand back. After the last step, the
 * keys still waiting and their count are compared with the case. The queue is the only state the
 * steps share, so their order within a case is the whole scenario.
 */
#include "store/ImageRequestQueue.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Requesters are named by letters; a key written "~k" is wished for ahead, "k" for showing now.
const char requesterNames[] = "ABC";

// The address of a letter in the array is the identity, so one letter yields the same pointer each
// time: 'B' gives &requesterNames[1]. The name must be A, B or C.
ImageRequestQueue::Requester requester(char name)
{
    return &requesterNames[name - 'A'];
}

// Reverses requester(), so it may only be given pointers made there.
char nameOf(ImageRequestQueue::Requester requester)
{
    return *static_cast<const char *>(requester);
}

// Path and size follow from the key alone ("a1" gives "/photos/a1.jpg"), which lets a take step
// rebuild the whole expected load from its key.
ImageRequestQueue::Load loadOf(const QString &key)
{
    return {key, QStringLiteral("/photos/") + key + QStringLiteral(".jpg"), 500};
}

struct Step
{
    enum class Op
    {
        show,
        add,
        withdraw,
        take,
        finish,
        clear
    } op;
    // Stays 0 for take, finish and clear, which name no requester.
    char requester = 0;
    // A show step uses the whole list, where empty means an empty screen; add and finish read the
    // first entry, so they need one.
    QStringList keys;
    // take: the key taken ("" for none); finish: the names of the requesters answered.
    QString expect;
};

Step show(char name, QStringList keys)
{
    return {Step::Op::show, name, std::move(keys), {}};
}
Step add(char name, const QString &key)
{
    return {Step::Op::add, name, {key}, {}};
}
Step withdraw(char name)
{
    return {Step::Op::withdraw, name, {}, {}};
}
Step take(const QString &expected)
{
    return {Step::Op::take, 0, {}, expected};
}
Step finish(const QString &key, const QString &answered)
{
    return {Step::Op::finish, 0, {key}, answered};
}
Step clear()
{
    return {Step::Op::clear, 0, {}, {}};
}

struct QueueCase
{
    const char *name;
    QList<Step> steps;
    // In the order the loads would be taken once the last step has run.
    QStringList waiting;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const QueueCase &queueCase, std::ostream *out)
{
    *out << queueCase.name;
}

void run(ImageRequestQueue &queue, const Step &step)
{
    switch (step.op) {
    case Step::Op::show: {
        QList<ImageRequestQueue::Wish> wishes;
        for (const QString &key : step.keys) {
            // "~b" becomes key "b" with urgency ahead; the mark itself is cut off before the queue
            // sees the key.
            const bool ahead = key.startsWith(u'~');
            wishes.append({loadOf(ahead ? key.mid(1) : key),
                           ahead ? ImageRequestQueue::Urgency::ahead : ImageRequestQueue::Urgency::shown});
        }
        queue.show(requester(step.requester), wishes);
        break;
    }
    case Step::Op::add:
        queue.add(requester(step.requester), loadOf(step.keys.first()));
        break;
    case Step::Op::withdraw:
        queue.withdraw(requester(step.requester));
        break;
    case Step::Op::take: {
        const std::optional<ImageRequestQueue::Load> load = queue.take();
        // A null QString equals an empty one, so take("") matches a queue with nothing left to
        // hand out.
        EXPECT_EQ(load ? load->key : QString(), step.expect) << "taken";
        if (load) {
            EXPECT_EQ(*load, loadOf(load->key));
            EXPECT_TRUE(queue.isRunning(load->key));
        }
        break;
    }
    case Step::Op::finish: {
        QString answered;
        for (ImageRequestQueue::Requester requester : queue.finish(step.keys.first()))
            answered.append(QChar::fromLatin1(nameOf(requester)));
        // Sorted because the order of the requesters answered is not part of the expectation; "AB"
        // means both, in either order.
        std::sort(answered.begin(), answered.end());
        EXPECT_EQ(answered, step.expect) << "answered for " << step.keys.first().toStdString();
        // The key counts as running from take to finish, not beyond.
        EXPECT_FALSE(queue.isRunning(step.keys.first()));
        break;
    }
    case Step::Op::clear:
        queue.clear();
        break;
    }
}

class ImageRequestQueueTest : public ::testing::TestWithParam<QueueCase>
{
};

TEST_P(ImageRequestQueueTest, WaitingLoadsRunInTheirTurnAndOnlyWhileWanted)
{
    ImageRequestQueue queue;
    for (const Step &step : GetParam().steps)
        run(queue, step);
    EXPECT_EQ(queue.waiting(), GetParam().waiting);
    EXPECT_EQ(queue.waitingCount(), GetParam().waiting.size());
}

// Traced for the running load: A shows a and b, B shows a, and a is taken. A's next screen, c,
// drops b and A's wish for a, so finishing a answers B alone and c is left waiting.
const QueueCase queueCases[] = {
    {"AViewsNewScreenReplacesItsPreviousOne",
     {show('A', {"a1", "a2", "a3"}), show('A', {"b1", "b2"}), show('A', {"c1", "c2"})},
     {"c1", "c2"}},
    {"ShownPicturesGoBeforeThoseAhead", {show('A', {"x", "~y", "z"})}, {"x", "z", "y"}},
    {"KeysStillListedTakeTheirNewPlace", {show('A', {"a", "b", "c"}), show('A', {"c", "b"})}, {"c", "b"}},
    {"AKeyListedTwiceCountsAtItsFirstPlace", {show('A', {"a", "b", "a"})}, {"a", "b"}},
    {"TheEarlierRequestGoesFirstAmongShownPictures",
     {add('B', "p"), show('A', {"a"}), add('C', "q")},
     {"p", "a", "q"}},
    {"AViewThatScrollsOnQueuesBehindRequestsMadeMeanwhile",
     {show('A', {"a"}), add('B', "p"), show('A', {"a2"})},
     {"p", "a2"}},
    {"WhatOneViewExpectsNextWaitsBehindWhatAnotherShows",
     {show('A', {"~next"}), show('B', {"now"})},
     {"now", "next"}},
    {"TheMostPressingRequestOfALoadDecidesItsTurn", {show('A', {"~k", "~m"}), show('B', {"m"})}, {"m", "k"}},
    {"ALoadTwoViewsWantStaysUntilBothLetGo", {show('A', {"k", "m"}), show('B', {"k"}), withdraw('A')}, {"k"}},
    {"WithdrawingDropsEveryLoadOnlyThatViewWanted",
     {add('A', "x"), add('A', "y"), add('B', "y"), show('C', {"z"}), withdraw('A'), withdraw('C')},
     {"y"}},
    {"AddingKeepsEarlierRequestsAndCountsAKeyOnce",
     {add('A', "x"), add('A', "y"), add('A', "x")},
     {"x", "y"}},
    {"AnEmptyScreenDropsEverything", {show('A', {"a", "~b"}), show('A', {})}, {}},
    {"LoadsAreTakenMostPressingFirst",
     {show('A', {"a", "~b"}), add('B', "p"), take("a"), take("p"), take("b"), take("")},
     {}},
    {"ARunningLoadIsNotTakenBackButAnswersOnlyThoseStillWaiting",
     {show('A', {"a", "b"}), show('B', {"a"}), take("a"), show('A', {"c"}), finish("a", "B")},
     {"c"}},
    {"AViewAskingForARunningLoadWaitsForItInsteadOfASecondOne",
     {show('A', {"a"}), take("a"), withdraw('A'), show('A', {"b", "a"}), add('B', "a"), finish("a", "AB")},
     {"b"}},
    {"AFinishedLoadIsAskedForAnewOnlyByANewRequest",
     {show('A', {"a"}), take("a"), finish("a", "A"), show('A', {"a"}), take("a"), finish("a", "A")},
     {}},
    {"ClearingDropsWaitingLoadsButRunningOnesStillEnd",
     {show('A', {"a", "b"}), take("a"), clear(), finish("a", "A"), add('A', "b")},
     {"b"}},
};

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, ImageRequestQueueTest, ::testing::ValuesIn(queueCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
