/*
 * Checks how a chosen appearance and the desktop's colour scheme together decide the application's
 * style, palette and dark flag. The fixture gives the controller a callback that reads m_desktop,
 * so a test plays the desktop by setting that field before apply, or by passing a new scheme to
 * desktopSchemeChanged. Results are read back from the controller and from QApplication, whose
 * style and palette are shared by the whole process and are therefore set anew before each test.
 * The last test goes further and measures the pixels of rendered check boxes.
 */
#include "kit/AppearanceController.h"

#include "kit/ClassicButtonStyle.h"
#include "kit/ClassicPalette.h"
#include "support/WidgetTestApplication.h"

#include <QCheckBox>
#include <QImage>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <gtest/gtest.h>

class AppearanceControllerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first, because the style and palette calls below act on the application.
        widgetTestApplication();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(ClassicPalette::applicationPalette(false)); // a light desktop
        m_original = QApplication::palette();
        // The callback reads the field when it is called, so a test can still change m_desktop
        // after the controller exists.
        m_controller = std::make_unique<AppearanceController>([this] { return m_desktop; });
    }
    void TearDown() override
    {
        // The controller goes before the palette is restored, so nothing it does can overwrite the
        // restored colours.
        m_controller.reset();
        QApplication::setPalette(m_original);
    }

    // The name of the style inside the installed proxy. It is empty when no proxy is installed, so
    // a comparison with "fusion" fails in that case too.
    static QString baseStyleName()
    {
        auto *proxy = qobject_cast<QProxyStyle *>(QApplication::style());
        return proxy ? proxy->baseStyle()->name().toLower() : QString();
    }

    std::optional<DesktopColorScheme> m_desktop;
    QPalette m_original;
    std::unique_ptr<AppearanceController> m_controller;
};

TEST_F(AppearanceControllerTest, ForcedSchemesUseFusionWithTheDesignedPalette)
{
    m_controller->apply(KestrelaAppearance::dark);
    EXPECT_TRUE(m_controller->isDark());
    EXPECT_NE(qobject_cast<ClassicButtonStyle *>(QApplication::style()), nullptr);
    EXPECT_EQ(baseStyleName(), QStringLiteral("fusion"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(39, 37, 34));

    m_controller->apply(KestrelaAppearance::light);
    EXPECT_FALSE(m_controller->isDark());
    EXPECT_FALSE(m_controller->usesPlatformLook());
    EXPECT_FALSE(ClassicPalette::isDark(QApplication::palette()));
}

TEST_F(AppearanceControllerTest, SystemFollowsTheDesktopAndKeepsThePlatformLookWhenItMatches)
{
    // Connected before the first apply, because that call's signal is one of the three counted
    // below.
    QSignalSpy schemes(m_controller.get(), &AppearanceController::schemeChanged);
    m_desktop = DesktopColorScheme::noPreference;
    m_controller->apply(KestrelaAppearance::system);
    EXPECT_FALSE(m_controller->isDark());
    EXPECT_TRUE(m_controller->usesPlatformLook());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), m_original.color(QPalette::Window));

    // The desktop switches to dark while the platform palette stays light: the designed dark
    // palette takes over, without a restart.
    m_controller->desktopSchemeChanged(DesktopColorScheme::preferDark);
    // m_desktop still says noPreference, so the dark result can only come from the scheme passed
    // in.
    EXPECT_TRUE(m_controller->isDark());
    EXPECT_FALSE(m_controller->usesPlatformLook());
    EXPECT_TRUE(ClassicPalette::isDark(QApplication::palette()));

    m_controller->desktopSchemeChanged(DesktopColorScheme::preferLight);
    EXPECT_FALSE(m_controller->isDark());
    EXPECT_EQ(schemes.count(), 3); // initial, dark, light

    // A forced choice ignores the desktop.
    m_controller->apply(KestrelaAppearance::light);
    m_controller->desktopSchemeChanged(DesktopColorScheme::preferDark);
    EXPECT_FALSE(m_controller->isDark());
}

TEST_F(AppearanceControllerTest, StoredValuesOutsideTheThreeMeanSystem)
{
    // With a dark desktop, falling back to system shows as dark and cannot be mistaken for the
    // forced light set in each round.
    m_desktop = DesktopColorScheme::preferDark;
    for (const char *stored : {"Dark", "", "night"}) {
        m_controller->apply(KestrelaAppearance::light);
        m_controller->applyStored(QString::fromUtf8(stored));
        EXPECT_EQ(m_controller->appearance(), KestrelaAppearance::system) << stored;
        EXPECT_TRUE(m_controller->isDark()) << stored;
    }
    m_controller->applyStored(std::nullopt);
    EXPECT_EQ(m_controller->appearance(), KestrelaAppearance::system);
}

// Fusion draws an unticked check box dark on dark; in both schemes its edge must stand out from the
// window behind it at least as clearly as in Fusion's own light look.
TEST_F(AppearanceControllerTest, AnUntickedCheckBoxStandsOutInBothSchemes)
{
    for (const KestrelaAppearance appearance : {KestrelaAppearance::light, KestrelaAppearance::dark}) {
        m_controller->apply(appearance);
        SCOPED_TRACE(m_controller->isDark() ? "dark" : "light");
        for (const bool enabled : {true, false}) {
            QCheckBox box(QStringLiteral("Включить периодическую проверку"));
            box.setEnabled(enabled);
            box.resize(box.sizeHint());
            const QImage shot = box.grab().toImage();
            QStyleOptionButton option;
            option.initFrom(&box);
            // The rectangle is in widget coordinates and indexes the grabbed image directly, which
            // holds at a device pixel ratio of 1.
            const QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
            const int background = qGray(box.palette().color(QPalette::Window).rgb());
            int strongest = 0;
            // Two rows at the top and two at the bottom are scanned, so the edge is found on
            // either one. The greatest grey difference, on a scale of 0 to 255, counts.
            for (int x = indicator.left(); x <= indicator.right(); ++x) {
                for (const int y :
                     {indicator.top(), indicator.top() + 1, indicator.bottom() - 1, indicator.bottom()})
                    strongest = std::max(strongest, std::abs(qGray(shot.pixel(x, y)) - background));
            }
            EXPECT_GE(strongest, enabled ? 45 : 20) << "enabled: " << enabled << " strongest " << strongest;
        }
    }
}
