#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

// The application's shared colours: one fixed light and one fixed dark value per role. Views make
// one where they paint, from the colour scheme their own palette shows, so a window follows the
// appearance the moment the application palette changes.
class ClassicPalette
{
public:
    // The two light-mode roles that come from the platform rather than from the design.
    struct SystemColors
    {
        QColor textBackground = QColor(255, 255, 255);
        QColor windowBackground = QColor(239, 239, 239);

        static SystemColors of(const QPalette &palette);
    };

    explicit ClassicPalette(bool dark);
    ClassicPalette(bool dark, SystemColors system);
    // The palette for a widget: dark when the widget's window colour is dark.
    static ClassicPalette of(const QWidget &widget);
    static bool isDark(const QPalette &palette);

    bool dark() const { return m_dark; }

    // The light colour in light mode; in dark mode the opaque colour 0xRRGGBB.
    QColor color(const QColor &light, quint32 darkRgb) const;
    // A colour given as fractions of full intensity, as the design states its light colours.
    static QColor fractions(double r, double g, double b, double alpha = 1.0)
    {
        return QColor::fromRgbF(float(r), float(g), float(b), float(alpha));
    }

    QColor content() const;
    QColor inspector() const;
    QColor sidebar() const;
    QColor grid() const;
    QColor card() const;
    QColor selection() const;
    QColor selectionText() const;
    QColor accent() const;
    // The label of a control or menu item that deletes.
    QColor destructive() const;
    // The opacity applies in light mode only; dark borders are opaque.
    QColor border(double opacity) const;

    // The whole application palette used when the Fusion style is forced for one scheme.
    static QPalette applicationPalette(bool dark);

private:
    bool m_dark;
    SystemColors m_system;
};
