/*
 * Chooses which settlements a view shows and draws their dots and names. Places are sorted once
 * from the largest population down, and the measured widths and prepared texts are kept under the
 * same indices. For each frame, frame() gathers the places inside the view and lets
 * SettlementLabels decide which are placed, and paint() draws the result. Widths and texts are
 * filled in by const methods without a lock, so calls on one object must not overlap between
 * threads.
 */
#include "map/MapSettlements.h"

#include "kit/DesignFont.h"
#include "map/CitySuggestions.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr double labelPointSize = 8.5;

} // namespace

MapSettlements::MapSettlements(const QList<City> &cities)
{
    m_places.reserve(cities.size());
    for (const City &city : cities)
        m_places.append({MapViewport::worldPoint(city.coordinate), city.population, city.name});
    // Equal populations keep their given order. The order must not change afterwards: frame()
    // stops at the first place that is too small, and placeOf() hands out indices into it.
    std::stable_sort(m_places.begin(), m_places.end(),
                     [](const Place &a, const Place &b) { return a.population > b.population; });
    m_font = DesignFont::points(m_font, labelPointSize);
    // A negative width means not measured yet; labelSize() replaces it on first use.
    m_widths.fill(-1, m_places.size());
    m_texts.resize(m_places.size());
}

const MapSettlements *MapSettlements::shared()
{
    static const MapSettlements *settlements = nullptr;
    if (!settlements) {
        const CityGazetteer &gazetteer = CityGazetteer::shared();
        // Until the gazetteer is ready this returns null and the next call tries again; once made,
        // the object is kept for the life of the program.
        if (gazetteer.ready())
            settlements = new MapSettlements(gazetteer.index()->cities());
    }
    return settlements;
}

QSizeF MapSettlements::labelSize(int place) const
{
    static const double height = QFontMetricsF(m_font).height();
    float &width = m_widths[place];
    if (width < 0)
        width = float(QFontMetricsF(m_font).horizontalAdvance(m_places[place].name));
    return {width, height};
}

int MapSettlements::placeOf(const QString &name, GeoCoordinate centre) const
{
    // Exact comparison works because both points come from the same projection, so the caller must
    // pass the coordinate unchanged; a nearby one gives -1.
    const QPointF world = MapViewport::worldPoint(centre);
    for (int i = 0; i < m_places.size(); ++i)
        if (m_places[i].world == world && m_places[i].name == name)
            return i;
    return -1;
}

MapSettlements::Frame MapSettlements::frame(const MapViewport &view, const QList<QRectF> &marks,
                                            int featured) const
{
    Frame frame;
    const quint32 smallest = SettlementLabels::minimumPopulation(view.zoom);
    const double scale = std::exp2(view.zoom);
    const QPointF middle = MapViewport::worldPoint(view.centre);
    // Half the view in world pixels: a width of 800 at zoom 2 gives 400 / 4 = 100.
    const double halfWidth = view.size.width() / 2 / scale, halfHeight = view.size.height() / 2 / scale;
    const auto consider = [&](int i) {
        double dx = m_places[i].world.x() - middle.x();
        // The nearer copy of a world that wraps around.
        if (dx > MapViewport::tileSize / 2)
            dx -= MapViewport::tileSize;
        else if (dx < -MapViewport::tileSize / 2)
            dx += MapViewport::tileSize;
        const double dy = m_places[i].world.y() - middle.y();
        if (std::abs(dx) > halfWidth || std::abs(dy) > halfHeight)
            return;
        frame.candidates.append(
            {{view.size.width() / 2 + dx * scale, view.size.height() / 2 + dy * scale}, labelSize(i)});
        // Appended together with the candidate, so one index serves both lists; paint() relies on
        // this to get from a placed mark to its name.
        frame.places.append(i);
    };
    // Goes first and skips the population test, but is still left out when it lies outside the
    // view. The default of -1 fails the range check.
    if (featured >= 0 && featured < m_places.size())
        consider(featured);
    // Sorted by population, so the smaller places are never looked at.
    for (int i = 0; i < m_places.size() && m_places[i].population >= smallest; ++i)
        if (i != featured)
            consider(i);
    frame.placed = SettlementLabels::place(frame.candidates, view.size, marks);
    return frame;
}

void MapSettlements::paint(QPainter &painter, const MapViewport &view, bool dark, const QList<QRectF> &marks,
                           int featured) const
{
    const Frame shown = frame(view, marks, featured);
    if (shown.placed.isEmpty())
        return;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(dark ? QColor(255, 255, 255, 230) : QColor(60, 60, 60));
    const double r = SettlementLabels::dotRadius;
    // All dots are drawn before the first name, so no dot covers a name.
    for (const SettlementLabels::Placed &mark : shown.placed)
        painter.drawEllipse(shown.candidates[mark.candidate].dot, r - 0.5, r - 0.5);
    painter.setFont(m_font);
    painter.setPen(dark ? QColor(255, 255, 255) : QColor(40, 40, 40));
    for (const SettlementLabels::Placed &mark : shown.placed) {
        // A place with an empty label gets its dot but no name.
        if (mark.label.isEmpty())
            continue;
        QStaticText &text = m_texts[shown.places[mark.candidate]];
        if (text.text().isEmpty()) {
            text.setText(m_places[shown.places[mark.candidate]].name);
            text.setTextFormat(Qt::PlainText);
            // Prepared with the font the painter has been given, so later frames can reuse the
            // layout.
            text.prepare(QTransform(), m_font);
        }
        painter.drawStaticText(mark.label.topLeft(), text);
    }
    painter.restore();
}
