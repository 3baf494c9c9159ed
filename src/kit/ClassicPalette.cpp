#include "kit/ClassicPalette.h"

#include <QWidget>

ClassicPalette::SystemColors ClassicPalette::SystemColors::of(const QPalette &palette)
{
    return {palette.color(QPalette::Active, QPalette::Base),
            palette.color(QPalette::Active, QPalette::Window)};
}

ClassicPalette::ClassicPalette(bool dark) : ClassicPalette(dark, SystemColors{}) {}

ClassicPalette::ClassicPalette(bool dark, SystemColors system) : m_dark(dark), m_system(std::move(system)) {}

ClassicPalette ClassicPalette::of(const QWidget &widget)
{
    const QPalette &palette = widget.palette();
    return ClassicPalette(isDark(palette), SystemColors::of(palette));
}

bool ClassicPalette::isDark(const QPalette &palette)
{
    return palette.color(QPalette::Active, QPalette::Window).lightness() < 128;
}

QColor ClassicPalette::color(const QColor &light, quint32 darkRgb) const
{
    if (!m_dark)
        return light;
    return QColor(int((darkRgb >> 16) & 0xff), int((darkRgb >> 8) & 0xff), int(darkRgb & 0xff));
}

QColor ClassicPalette::content() const
{
    return color(m_system.textBackground, 0x272522);
}

QColor ClassicPalette::inspector() const
{
    return color(m_system.windowBackground, 0x272522);
}

QColor ClassicPalette::sidebar() const
{
    return color(fractions(0.96, 0.95, 0.92), 0x2b2926);
}

QColor ClassicPalette::grid() const
{
    return color(QColor(240, 237, 231), 0x22201e);
}

QColor ClassicPalette::card() const
{
    return color(QColor(255, 255, 255), 0x34312d);
}

QColor ClassicPalette::selection() const
{
    return color(fractions(0.98, 0.86, 0.66), 0x563a23);
}

QColor ClassicPalette::selectionText() const
{
    return color(fractions(0.58, 0.35, 0.10), 0xffdda4);
}

QColor ClassicPalette::accent() const
{
    return color(fractions(0.87, 0.42, 0.17), 0xf1b66d);
}

QColor ClassicPalette::border(double opacity) const
{
    return color(fractions(0, 0, 0, opacity), 0x534e46);
}

QPalette ClassicPalette::applicationPalette(bool dark)
{
    const ClassicPalette classic(dark);
    QPalette p;
    if (!dark) {
        // Fusion's own light colours, with the application's accent for selections and links.
        const QColor window(239, 239, 239), text(0, 0, 0), disabledText(120, 120, 120);
        p.setColor(QPalette::Window, window);
        p.setColor(QPalette::WindowText, text);
        p.setColor(QPalette::Base, QColor(255, 255, 255));
        p.setColor(QPalette::AlternateBase, QColor(247, 247, 247));
        p.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
        p.setColor(QPalette::ToolTipText, text);
        p.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 128));
        p.setColor(QPalette::Text, text);
        p.setColor(QPalette::Button, window);
        p.setColor(QPalette::ButtonText, text);
        p.setColor(QPalette::BrightText, QColor(255, 255, 255));
        p.setColor(QPalette::Light, QColor(255, 255, 255));
        p.setColor(QPalette::Midlight, QColor(202, 202, 202));
        p.setColor(QPalette::Mid, QColor(184, 184, 184));
        p.setColor(QPalette::Dark, QColor(159, 159, 159));
        p.setColor(QPalette::Shadow, QColor(118, 118, 118));
        p.setColor(QPalette::Highlight, classic.accent());
        p.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
        p.setColor(QPalette::Link, classic.accent());
        p.setColor(QPalette::LinkVisited, classic.selectionText());
        p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
        p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
        p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
        p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(145, 145, 145));
        return p;
    }
    const QColor text(232, 228, 222), disabledText(128, 122, 114);
    p.setColor(QPalette::Window, classic.inspector());
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, classic.content());
    p.setColor(QPalette::AlternateBase, classic.sidebar());
    p.setColor(QPalette::ToolTipBase, classic.card());
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(232, 228, 222, 110));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(54, 50, 45));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(255, 255, 255));
    p.setColor(QPalette::Light, QColor(83, 78, 70));
    p.setColor(QPalette::Midlight, QColor(66, 62, 56));
    p.setColor(QPalette::Mid, QColor(52, 49, 45));
    p.setColor(QPalette::Dark, QColor(30, 28, 26));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    p.setColor(QPalette::Highlight, classic.accent());
    p.setColor(QPalette::HighlightedText, classic.content());
    p.setColor(QPalette::Link, classic.accent());
    p.setColor(QPalette::LinkVisited, classic.selectionText());
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(86, 58, 35));
    return p;
}

QColor ClassicPalette::destructive() const
{
    return color(QColor(255, 59, 48), 0xFF453A);
}
