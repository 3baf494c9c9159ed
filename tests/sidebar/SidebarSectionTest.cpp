/*
 * Clicks through one collapsible section whose expanded flag belongs to the test. The section
 * reads the flag through the first callback and reports a header click through the second, and the
 * test then looks at the header, the scroll area and the size hint for the result.
 */
#include "sidebar/SidebarSection.h"

#include "support/WidgetTestApplication.h"

#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(SidebarSection, FlipsItsOwnersFlag)
{
    widgetTestApplication();
    bool expanded = true;
    SidebarSection section(
        QStringLiteral("Папки"), [&] { return expanded; }, [&](bool value) { expanded = value; });
    section.rows()->addWidget(new QLabel(QStringLiteral("Фото 2024")));
    section.resize(240, 400);
    section.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(section.scrollArea()->isVisible());
    EXPECT_EQ(section.header()->accessibleDescription(), QStringLiteral("Развёрнуто"));
    const int expandedHeight = section.sizeHint().height();

    QTest::mouseClick(section.header(), Qt::LeftButton);
    EXPECT_FALSE(expanded);
    EXPECT_FALSE(section.header()->isExpanded());
    EXPECT_FALSE(section.scrollArea()->isVisible());
    EXPECT_EQ(section.header()->accessibleDescription(), QStringLiteral("Свёрнуто"));
    EXPECT_LT(section.sizeHint().height(), expandedHeight);

    // The owner changes the flag itself (another window, a stored setting): the section follows.
    expanded = true;
    // Nothing tells the section that the variable changed, so without this call it would stay
    // collapsed.
    section.refresh();
    EXPECT_TRUE(section.scrollArea()->isVisible());
}
