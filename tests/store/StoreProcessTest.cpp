#include "StoreTestSupport.h"

TEST_F(StoreFixture, RunsListAndPublishesTheCatalog)
{
    backend.script(QStringLiteral("list"), {catalogLine({}, QStringLiteral("Готово"))});
    store().run({QStringLiteral("list")});
    EXPECT_TRUE(store().busy());
    EXPECT_EQ(store().status(), QStringLiteral("Загружаю сохранённую библиотеку…"));
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(store().busy());
    EXPECT_EQ(store().status(), QStringLiteral("Готово"));
    EXPECT_EQ(store().data().catalog, backend.catalogFolder());
    ASSERT_EQ(backend.runs().size(), 1);
}
