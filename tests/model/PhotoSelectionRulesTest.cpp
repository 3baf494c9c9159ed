/*
 * Checks how a set of selected photo ids changes under a click, a click with modifier keys and a
 * rubber band. The range between an anchor and a target is tested alone first, since a click with
 * extend builds on it. The rules are plain functions of their arguments: each gets the current
 * selection or a base set and returns the new set, so the tests need no view and no state between
 * rows.
 */
#include "model/PhotoSelectionRules.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using Ids = QSet<QString>;

QString id(const char *text)
{
    return QString::fromLatin1(text);
}

const QList<QString> abcd{id("a"), id("b"), id("c"), id("d")};

} // namespace

TEST(PhotoSelectionRules, Range)
{
    // Anchor and target may come in either order. A missing anchor leaves the target alone, a
    // missing target leaves nothing. In the last row the first b is at 1, so the range runs from 1
    // to 4 and includes c; counted from the second b, at 3, it would be only b and d.
    const struct
    {
        QList<QString> ordered;
        std::optional<QString> anchor;
        QString target;
        Ids expected;
    } cases[] = {
        {abcd, id("d"), id("b"), {id("b"), id("c"), id("d")}},
        {abcd, id("a"), id("c"), {id("a"), id("b"), id("c")}},
        {abcd, std::nullopt, id("b"), {id("b")}},
        {abcd, id("x"), id("b"), {id("b")}},
        {abcd, id("a"), id("x"), {}},
        {{}, id("a"), id("a"), {}},
        // The first occurrence of a repeated id counts for anchor and target alike.
        {{id("a"), id("b"), id("c"), id("a"), id("d")}, id("a"), id("c"), {id("a"), id("b"), id("c")}},
        {{id("a"), id("b"), id("c"), id("b"), id("d")}, id("d"), id("b"), {id("b"), id("c"), id("d")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PhotoSelectionRules::range(c.ordered, c.anchor, c.target), c.expected);
}

TEST(PhotoSelectionRules, Click)
{
    // The id x is not in the ordered list. It shows which clicks keep selected photos that are out
    // of view: those with toggle do, a plain click and a click with extend alone drop them. The
    // anchor is b in every row.
    const Ids selected{id("a"), id("x")};
    const struct
    {
        const char *what;
        QString target;
        bool extend, toggle;
        Ids expected;
    } cases[] = {
        {"shift: range from the anchor, rest dropped", id("c"), true, false, {id("b"), id("c")}},
        {"command-shift: range joined", id("c"), true, true, {id("a"), id("x"), id("b"), id("c")}},
        {"shift on a hidden target", id("z"), true, false, {}},
        {"command-shift on a hidden target", id("z"), true, true, selected},
        {"command on a selected photo", id("a"), false, true, {id("x")}},
        {"command on an unselected photo", id("d"), false, true, {id("a"), id("x"), id("d")}},
        {"plain click outside the list", id("z"), false, false, {id("z")}},
        {"plain click", id("b"), false, false, {id("b")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PhotoSelectionRules::click(abcd, selected, id("b"), c.target, c.extend, c.toggle),
                  c.expected)
            << c.what;
}

TEST(PhotoSelectionRules, Rectangle)
{
    const QHash<QString, ViewRect> frames{
        {id("a"), {0, 0, 100, 100}},
        {id("b"), {110, 0, 100, 100}},
        {id("c"), {0, 110, 100, 100}},
    };
    const Ids base{id("a"), id("x")};
    // Spans x 50 to 150 and y 50 to 70, so it crosses a (0 to 100) and b (110 to 210) but stays
    // above c, which starts at y 110. With toggle, a is in the base and drops out, b joins, and x
    // stays as it was.
    const ViewRect overAB{50, 50, 100, 20};
    const ViewRect overNothing{300, 300, 10, 10};
    // Touching a card's edge is not a hit.
    const ViewRect touchingC{0, 210, 50, 50};
    const struct
    {
        const char *what;
        ViewRect band;
        bool extend, toggle;
        Ids expected;
    } cases[] = {
        {"plain", overAB, false, false, {id("a"), id("b")}},
        {"shift joins", overAB, true, false, {id("a"), id("b"), id("x")}},
        {"command flips", overAB, false, true, {id("b"), id("x")}},
        {"command wins over shift", overAB, true, true, {id("b"), id("x")}},
        {"nothing touched", overNothing, false, false, {}},
        {"nothing touched, shift", overNothing, true, false, base},
        {"nothing touched, command", overNothing, false, true, base},
        {"edge only", touchingC, false, false, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PhotoSelectionRules::rectangle(c.band, frames, base, c.extend, c.toggle), c.expected)
            << c.what;
}
