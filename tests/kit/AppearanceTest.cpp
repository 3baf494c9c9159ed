/*
 * Checks the parts an appearance decision is made of, without a controller: the stored text of a
 * choice, the desktop's answer as it arrives over D-Bus, the rule that joins both with the window
 * colour, and the colours that result. A stored string becomes a choice, the portal's value
 * becomes an optional scheme, and resolvesToDark turns the two into one flag. That flag selects
 * the light or dark half of ClassicPalette. Most tests are tables, so a new case is usually a new
 * row.
 */
#include "RgbF.h"
#include "kit/ClassicPalette.h"
#include "kit/KestrelaAppearance.h"
#include "platform/PortalColorScheme.h"

#include <QDBusVariant>
#include <gtest/gtest.h>

TEST(KestrelaAppearance, RawValuesTitlesAndOrder)
{
    const QList<KestrelaAppearance> &all = allKestrelaAppearances();
    // Stops here on a wrong size, since the loop below indexes the list up to 2.
    ASSERT_EQ(all.size(), 3);
    const struct
    {
        KestrelaAppearance appearance;
        QString raw;
        QString title;
    } cases[] = {
        {KestrelaAppearance::system, "system", "Как в системе"},
        {KestrelaAppearance::light, "light", "Светлое"},
        {KestrelaAppearance::dark, "dark", "Тёмное"},
    };
    // One index runs through both lists, so the order of the choices is checked along with their
    // texts.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(all[i], cases[i].appearance);
        EXPECT_EQ(rawValue(cases[i].appearance), cases[i].raw);
        EXPECT_EQ(title(cases[i].appearance), cases[i].title);
        EXPECT_EQ(kestrelaAppearance(cases[i].raw), cases[i].appearance);
    }
    // Choices already saved are found under this key; with another key they would read as missing
    // and mean system.
    EXPECT_EQ(kestrelaAppearancePreferenceKey, u"appearance.mode");
}

TEST(KestrelaAppearance, MissingOrUnknownStoredValuesMeanSystem)
{
    EXPECT_EQ(storedKestrelaAppearance(std::nullopt), KestrelaAppearance::system);
    // Matching is exact: "Dark" and "LIGHT" fail on case, "dark " on its trailing space.
    for (const char *stored : {"Dark", "", "LIGHT", "dark ", "auto"}) {
        // The strict parser reports an unknown text as no value, and only the stored variant turns
        // that into system.
        EXPECT_FALSE(kestrelaAppearance(QString::fromUtf8(stored)).has_value()) << stored;
        EXPECT_EQ(storedKestrelaAppearance(QString::fromUtf8(stored)), KestrelaAppearance::system) << stored;
    }
    EXPECT_EQ(storedKestrelaAppearance(QStringLiteral("dark")), KestrelaAppearance::dark);
}

TEST(KestrelaAppearance, SchemeResolution)
{
    // The rows pair these with a desktop or a choice that says the opposite, so the result shows
    // which input won.
    const QColor lightWindow(239, 239, 239), darkWindow(40, 40, 40);
    const struct
    {
        KestrelaAppearance appearance;
        std::optional<DesktopColorScheme> desktop;
        QColor window;
        bool dark;
    } cases[] = {
        // A forced choice ignores the desktop completely.
        {KestrelaAppearance::light, DesktopColorScheme::preferDark, darkWindow, false},
        {KestrelaAppearance::dark, DesktopColorScheme::preferLight, lightWindow, true},
        // "system" follows the portal when it states a preference…
        {KestrelaAppearance::system, DesktopColorScheme::preferDark, lightWindow, true},
        {KestrelaAppearance::system, DesktopColorScheme::preferLight, darkWindow, false},
        // …and the platform palette when it does not, or when there is no portal.
        {KestrelaAppearance::system, DesktopColorScheme::noPreference, darkWindow, true},
        {KestrelaAppearance::system, DesktopColorScheme::noPreference, lightWindow, false},
        {KestrelaAppearance::system, std::nullopt, darkWindow, true},
        {KestrelaAppearance::system, std::nullopt, lightWindow, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(resolvesToDark(c.appearance, c.desktop, c.window), c.dark)
            << rawValue(c.appearance).toStdString() << " window " << c.window.name().toStdString();
}

TEST(PortalColorScheme, UnwrapsThePortalsVariants)
{
    // Wraps a value in one D-Bus variant layer. Applied twice it gives the double wrapping that
    // the reader must also see through.
    const auto nested = [](const QVariant &inner) { return QVariant::fromValue(QDBusVariant(inner)); };
    EXPECT_EQ(PortalColorScheme::fromPortalValue(QVariant(uint(1))), DesktopColorScheme::preferDark);
    EXPECT_EQ(PortalColorScheme::fromPortalValue(nested(uint(2))), DesktopColorScheme::preferLight);
    EXPECT_EQ(PortalColorScheme::fromPortalValue(nested(nested(uint(1)))), DesktopColorScheme::preferDark);
    EXPECT_EQ(PortalColorScheme::fromPortalValue(nested(uint(0))), DesktopColorScheme::noPreference);
    // Values a later portal might add mean no known preference.
    EXPECT_EQ(PortalColorScheme::fromPortalValue(nested(uint(7))), DesktopColorScheme::noPreference);
    // A value of the wrong type gives no answer at all, while an unknown number above still counts
    // as an answer without a preference.
    EXPECT_FALSE(PortalColorScheme::fromPortalValue(nested(QStringLiteral("dark"))).has_value());
    EXPECT_FALSE(PortalColorScheme::fromPortalValue(QVariant()).has_value());
}

TEST(ClassicPalette, ColoursOfBothSchemes)
{
    // The two system colours differ, so a mix-up of content and inspector would show in the light
    // column.
    const ClassicPalette::SystemColors system{QColor(250, 250, 250), QColor(230, 230, 230)};
    const ClassicPalette light(false, system), dark(true, system);
    const struct
    {
        const char *role;
        // A pointer to the colour's accessor, so each row calls the same method on the light and
        // the dark palette.
        QColor (ClassicPalette::*member)() const;
        QColor light;
        QColor dark;
    } cases[] = {
        {"content", &ClassicPalette::content, QColor(250, 250, 250), QColor(39, 37, 34)},
        {"inspector", &ClassicPalette::inspector, QColor(230, 230, 230), QColor(39, 37, 34)},
        {"sidebar", &ClassicPalette::sidebar, rgbF(0.96, 0.95, 0.92), QColor(43, 41, 38)},
        {"grid", &ClassicPalette::grid, QColor(240, 237, 231), QColor(34, 32, 30)},
        {"card", &ClassicPalette::card, QColor(255, 255, 255), QColor(52, 49, 45)},
        {"selection", &ClassicPalette::selection, rgbF(0.98, 0.86, 0.66), QColor(86, 58, 35)},
        {"selectionText", &ClassicPalette::selectionText, rgbF(0.58, 0.35, 0.10), QColor(255, 221, 164)},
        {"accent", &ClassicPalette::accent, rgbF(0.87, 0.42, 0.17), QColor(241, 182, 109)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ((light.*c.member)(), c.light) << c.role;
        EXPECT_EQ((dark.*c.member)(), c.dark) << c.role;
    }
    // Content and inspector come from two different system colours in light mode only.
    EXPECT_NE(light.content(), light.inspector());
    EXPECT_EQ(dark.content(), dark.inspector());
}

TEST(ClassicPalette, BorderOpacityAppliesInLightModeOnly)
{
    EXPECT_EQ(ClassicPalette(false).border(0.12), rgbF(0, 0, 0, 0.12));
    // The dark border is a fixed opaque colour: the 0.12 passed in has no effect, and the alpha
    // below stays at 255.
    EXPECT_EQ(ClassicPalette(true).border(0.12), QColor(83, 78, 70));
    EXPECT_EQ(ClassicPalette(true).border(0.12).alpha(), 255);
}

TEST(ClassicPalette, ChooserDecodesTheDarkHexValue)
{
    const QColor light(1, 2, 3);
    EXPECT_EQ(ClassicPalette(false).color(light, 0xabcdef), light);
    // The hex value splits into red 0xab, green 0xcd and blue 0xef. Three different bytes reveal
    // channels taken in the wrong order.
    EXPECT_EQ(ClassicPalette(true).color(light, 0xabcdef), QColor(0xab, 0xcd, 0xef));
    // Zero is a real colour, black, and does not mean that a dark value is absent.
    EXPECT_EQ(ClassicPalette(true).color(light, 0x000000), QColor(0, 0, 0));
}

TEST(ClassicPalette, ApplicationPalettesReadBackAsTheirScheme)
{
    const QPalette dark = ClassicPalette::applicationPalette(true);
    const QPalette light = ClassicPalette::applicationPalette(false);
    // The scheme is read from the palette's colours alone, so each generated palette must land on
    // the right side of that test.
    EXPECT_TRUE(ClassicPalette::isDark(dark));
    EXPECT_FALSE(ClassicPalette::isDark(light));
    // A widget drawn under the dark application palette gets the designed dark roles.
    EXPECT_EQ(dark.color(QPalette::Base), QColor(39, 37, 34));
    // This colour's lightness is about 36 of 255, so the readability check below needs text
    // lighter than about 156.
    EXPECT_EQ(dark.color(QPalette::Window), QColor(39, 37, 34));
    EXPECT_EQ(dark.color(QPalette::Highlight), QColor(241, 182, 109));
    EXPECT_EQ(light.color(QPalette::Highlight), rgbF(0.87, 0.42, 0.17));
    // Text must stay readable on the window colour in both schemes.
    EXPECT_GT(dark.color(QPalette::WindowText).lightness() - dark.color(QPalette::Window).lightness(), 120);
    // The operands swap places here, because in the light scheme the window is the lighter of the
    // two.
    EXPECT_GT(light.color(QPalette::Window).lightness() - light.color(QPalette::WindowText).lightness(), 120);
}
