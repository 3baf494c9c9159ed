/*
 * Lets the user pick a point on a map and name it, working on a draft that reaches the caller's
 * callback only through the choose button. The map draws one pin and reports a click or a dropped
 * pin through picked(), without changing its own marker. The dialog answers in pick(), which
 * updates the draft and then has refresh() bring the marker, the coordinate line, the fields and
 * the button into step with it. Typed names go straight into the draft, yet they can be handed
 * over only after a point has been picked.
 */
#include "map/MapLocationPicker.h"

#include "kit/PlainLabel.h"
#include "kit/SegmentedChoice.h"
#include "model/ShootingPlaceEdits.h"
#include "platform/SettingsSuite.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Without a starting point the picker shows a wide area around Europe, Africa and Asia.
const GeoCoordinate wideCentre{35, 40};
// In screen pixels; the pin's other measures follow from it. The outline tops out 2 * 14 + 4 = 32
// above the tip, and the white dot and the grab area are centred 14 + 6 = 20 above it.
constexpr double markerRadius = 14;

} // namespace

PickingLocationMap::PickingLocationMap(std::optional<GeoCoordinate> start, QWidget *parent)
    : MapCanvas(parent), m_start(start), m_marker(start)
{
    setAccessibleName(QStringLiteral("Карта выбора места"));
}

void PickingLocationMap::resizeEvent(QResizeEvent *event)
{
    MapCanvas::resizeEvent(event);
    // Fitting a region needs a real size, so it waits for the first resize that gives the map an
    // area. Later resizes leave the view alone, or they would undo the user's panning and zooming.
    if (m_regionSet || width() <= 0 || height() <= 0)
        return;
    m_regionSet = true;
    MapViewport view = viewport();
    view.size = size();
    // A point is shown with its country around it, so that the user sees where it is and zooms in
    // to the settlement they want.
    if (m_start)
        view.showCountryAround(*m_start);
    else
        view.showRegion(wideCentre, 100, 150);
    setViewport(view);
}

void PickingLocationMap::setMarker(std::optional<GeoCoordinate> marker)
{
    m_marker = marker;
    update();
}

void PickingLocationMap::paintMarks(QPainter &painter)
{
    if (!m_marker)
        return;
    // During a drag the pin follows the pointer in screen pixels, while m_marker keeps the old
    // coordinate until the drop has been handled.
    const QPointF at = m_dragAt ? *m_dragAt : viewport().toScreen(*m_marker);
    // An orange pin whose point stands on the place.
    QPainterPath pin;
    // Two curves, up one side from the tip and down the other, so the path closes at the tip.
    pin.moveTo(at);
    pin.cubicTo(at + QPointF(-4, -10), at + QPointF(-markerRadius, -16),
                at + QPointF(0, -2 * markerRadius - 4));
    pin.cubicTo(at + QPointF(markerRadius, -16), at + QPointF(4, -10), at);
    painter.setPen(QPen(QColor(0, 0, 0, 80), 1));
    painter.setBrush(QColor(255, 149, 0));
    painter.drawPath(pin);
    painter.setBrush(Qt::white);
    painter.drawEllipse(at + QPointF(0, -markerRadius - 6), 4, 4);
}

QList<QRectF> PickingLocationMap::markAreas() const
{
    if (!m_marker)
        return {};
    // With the tip at (100, 100) the head's area spans x 86 to 114 and y 68 to 84, and the tip's x
    // 96 to 104 and y 84 to 100, so the two meet without a gap.
    const QPointF at = m_dragAt ? *m_dragAt : viewport().toScreen(*m_marker);
    // The marker's head and its narrow tip, so a place at the tip is still named beside it.
    return {QRectF(at.x() - markerRadius, at.y() - 2 * markerRadius - 4, 2 * markerRadius, markerRadius + 2),
            QRectF(at.x() - 4, at.y() - markerRadius - 2, 8, markerRadius + 2)};
}

void PickingLocationMap::clickedAt(QPointF point)
{
    Q_EMIT picked(viewport().toCoordinate(point));
}

bool PickingLocationMap::pressMark(QPointF point)
{
    if (!m_marker)
        return false;
    // Only the round head can be caught. A press on the tip itself is 20 pixels from the head's
    // centre, beyond the radius of 14, so it pans the map or counts as a click there.
    const QPointF head = viewport().toScreen(*m_marker) + QPointF(0, -markerRadius - 6);
    return QLineF(head, point).length() <= markerRadius;
}

void PickingLocationMap::dragMark(QPointF point)
{
    // The tip jumps to the pointer, with no offset kept from where the head was caught, so the
    // drop point is exactly where the tip is drawn. The canvas asks for the repaint after this
    // call.
    m_dragAt = point;
}

void PickingLocationMap::releaseMark(QPointF point)
{
    // Drawing must go back to the marker's coordinate; with m_dragAt left set, the pin would stay
    // at one spot on the screen while the map moved under it.
    m_dragAt.reset();
    Q_EMIT picked(viewport().toCoordinate(point));
}

MapLocationPicker::MapLocationPicker(const ShootingLocation &value, int count, SettingsSuite *settings,
                                     std::function<void(const ShootingLocation &)> apply, QWidget *parent)
    : QDialog(parent), m_draft(value), m_settings(settings), m_apply(std::move(apply))
{
    setWindowTitle(QStringLiteral("Указать место съёмки"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(850, 650);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto *titleRow = new QHBoxLayout;
    QLabel *title = plainLabel(QStringLiteral("Указать место съёмки"), this, 20);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    // The title takes the row's spare width: a word-wrapped label beside a stretch is given only its
    // narrowest width and breaks into two lines.
    titleRow->addWidget(title, 1);
    m_style = SegmentedChoice::mapStyle(this);
    m_style->setFixedWidth(240);
    // settings may be null: the picker then opens with the standard map and a style chosen here is
    // not stored.
    const QString stored = settings ? settings->textValue(styleKey) : QString();
    m_style->setValue(stored.isEmpty() ? QStringLiteral("map") : stored);
    titleRow->addWidget(m_style);
    column->addLayout(titleRow);
    column->addWidget(
        plainLabel(QStringLiteral("Нажми на нужное место. Метку можно перетащить. Населённый пункт указывать "
                                  "необязательно."),
                   this, 12));

    // A location that already has a coordinate gives both the region to open on and the first
    // marker.
    m_map = new PickingLocationMap(value.coordinate(), this);
    m_map->setStyle(m_style->value());
    column->addWidget(m_map, 1);
    m_coordinates = plainLabel(QString(), this, 11);
    m_coordinates->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_coordinates->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_coordinates);

    auto *names = new QHBoxLayout;
    auto field = [this](const QString &placeholder) {
        auto *edit = new QLineEdit(this);
        // The fields have no labels of their own, so the placeholder also serves as the name for
        // assistive tools.
        edit->setPlaceholderText(placeholder);
        edit->setAccessibleName(placeholder);
        return edit;
    };
    m_country = field(QStringLiteral("Страна — необязательно"));
    m_region = field(QStringLiteral("Регион — необязательно"));
    names->addWidget(m_country);
    names->addWidget(m_region);
    column->addLayout(names);
    m_spot = field(QStringLiteral("Название места, например «Берег озера»"));
    column->addWidget(m_spot);
    m_warning = plainLabel(
        QStringLiteral("После сохранения эта точка заменит прежние координаты выбранных фотографий."), this,
        11);
    QPalette orange = m_warning->palette();
    orange.setColor(QPalette::WindowText, QColor(255, 149, 0));
    m_warning->setPalette(orange);
    column->addWidget(m_warning);
    m_count = plainLabel(
        QStringLiteral("Место подготовлено для фотографий: ") + QString::number(count) +
            QStringLiteral(". Запись в файлы произойдёт после нажатия «Сохранить» в редакторе метаданных."),
        this, 11, QFont::Normal, true);
    column->addWidget(m_count);

    auto *buttons = new QHBoxLayout;
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_choose = new QPushButton(QStringLiteral("Выбрать это место"), this);
    m_choose->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_choose);
    column->addLayout(buttons);

    connect(m_style, &SegmentedChoice::chosen, this, [this](const QString &style) {
        if (m_settings)
            m_settings->setValue(styleKey, style);
        m_map->setStyle(style);
    });
    connect(m_map, &PickingLocationMap::picked, this, &MapLocationPicker::pick);
    // textEdited comes from the user's typing and not from setText(), so refresh() can fill the
    // fields without writing back into the draft.
    connect(m_country, &QLineEdit::textEdited, this, [this](const QString &text) { m_draft.country = text; });
    connect(m_region, &QLineEdit::textEdited, this, [this](const QString &text) { m_draft.region = text; });
    connect(m_spot, &QLineEdit::textEdited, this, [this](const QString &text) { m_draft.place = text; });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_choose, &QPushButton::clicked, this, [this] {
        if (!m_picked)
            return;
        // The draft is handed over before the dialog closes, so whoever waits for accept() finds
        // it already applied. The callback must not be empty, since calling an empty std::function
        // throws.
        m_apply(m_draft);
        accept();
    });
    // Sets the opening state: the warning hidden and the choose button disabled, even when the
    // location came with a coordinate.
    refresh();
}

void MapLocationPicker::pick(GeoCoordinate point)
{
    // The last argument is true for the first pick only, so m_picked must be set after this call.
    m_draft = ShootingPlaceEdits::withPickedPoint(m_draft, point, !m_picked);
    m_picked = true;
    refresh();
}

void MapLocationPicker::refresh()
{
    const std::optional<GeoCoordinate> point = m_draft.coordinate();
    m_map->setMarker(point);
    m_coordinates->setVisible(point.has_value());
    if (point)
        m_coordinates->setText(QString::number(point->latitude, 'f', 6) + QStringLiteral(", ") +
                               QString::number(point->longitude, 'f', 6));
    // Text is set only where it differs, because setText() moves the cursor to the end and clears
    // the undo history.
    if (m_country->text() != m_draft.country)
        m_country->setText(m_draft.country);
    if (m_region->text() != m_draft.region)
        m_region->setText(m_draft.region);
    if (m_spot->text() != m_draft.place)
        m_spot->setText(m_draft.place);
    // These follow the pick, not the presence of a coordinate: an existing point is shown on
    // opening, but there is nothing to confirm or to warn about yet.
    m_warning->setVisible(m_picked);
    m_choose->setEnabled(m_picked);
}
