/*
 * Makes the scripted backend fail its catalog listing and checks which of two records picks the
 * error up: the store's current error or the window's lasting load failure. A failure before the
 * first catalog lands in both, one after a loaded catalog only in the store.
 */
#include "support/MainWindowFixture.h"

namespace {

class CatalogLoadFailureTest : public MainWindowFixture
{
protected:
    static inline const QString damaged =
        QStringLiteral("Каталог повреждён. Его можно восстановить из резервной копии.");
    void loadFails()
    {
        // The error is printed as a JSON line before the process exits with 1.
        backend.script(QStringLiteral("list"),
                       {QStringLiteral(R"(print {"error":"%1"})").arg(damaged), QStringLiteral("exit 1")});
        store().run({QStringLiteral("list")});
        // A failed assertion here leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(waitIdle());
    }
};

// A catalog that cannot be read is told apart from one without folders, and stays so after the
// alert is closed, until a catalog arrives.
TEST_F(CatalogLoadFailureTest, ErrorBeforeAnyCatalogIsKeptUntilACatalogArrives)
{
    const CatalogLoadFailure &failure = window().catalogFailure();
    EXPECT_FALSE(failure.message()) << "no folders yet is no failure";
    loadFails();
    ASSERT_EQ(failure.message(), damaged);
    EXPECT_EQ(store().error(), damaged);
    window().dialogs().dismissErrorAlert();
    EXPECT_FALSE(store().error());
    EXPECT_EQ(failure.message(), damaged);

    backend.script(QStringLiteral("list"), {catalogLine(QStringLiteral("Готово"), true)});
    store().run({QStringLiteral("list")});
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(failure.message());
}

TEST_F(CatalogLoadFailureTest, ErrorsAfterALoadedCatalogAreOrdinaryErrors)
{
    loadCatalog();
    const CatalogLoadFailure &failure = window().catalogFailure();
    loadFails();
    EXPECT_EQ(store().error(), damaged);
    EXPECT_FALSE(failure.message());
}

} // namespace
