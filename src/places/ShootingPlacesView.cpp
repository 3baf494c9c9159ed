/*
 * Lays out the places sheet and connects its map, style picker and buttons to the store. Changes
 * of the catalog go through refreshPlaces, which computes a new pin layout in m_placesWork and
 * then shows it; changes of the store's state go through refreshControls, which touches only the
 * controls under the map. A choice of pins or of photos without a place ends in finish, which
 * passes the filter to the callback and then closes the sheet.
 */
#include "places/ShootingPlacesView.h"

#include "kit/PlainLabel.h"
#include "kit/SegmentedChoice.h"
#include "map/ShootingMap.h"
#include "places/PlaceChoice.h"
#include "platform/SettingsSuite.h"
#include "store/BackendProtocol.h"
#include "store/Store.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ShootingPlacesView::ShootingPlacesView(Store &store, QList<Photo> photos, SettingsSuite &settings,
                                       std::function<void(const PlacePhotoFilter &)> choose, QDialog &sheet,
                                       QWidget *parent)
    : QWidget(parent), m_store(store), m_photos(std::move(photos)), m_placesWork(store), m_settings(settings),
      m_choose(std::move(choose)), m_sheet(&sheet)
{
    // The photo list is fixed for the life of the sheet. The id set made from it decides which of
    // the catalog's records belong here, at the opening and at each later refresh.
    for (const Photo &photo : m_photos)
        m_photoIds.insert(photo.id);
    sheet.setMinimumSize(800, 600);
    sheet.resize(980, 720);
    sheet.setWindowTitle(QStringLiteral("Место съёмки"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(plainLabel(QStringLiteral("Место съёмки"), this, 20, QFont::DemiBold));
    titleRow->addStretch(1);
    m_done = new QPushButton(QStringLiteral("Готово"), this);
    titleRow->addWidget(m_done);
    column->addLayout(titleRow);
    column->addWidget(
        plainLabel(QStringLiteral("Нажми на точку, чтобы открыть фотографии этого места. При увеличении "
                                  "карты близкие точки разделяются."),
                   this, 12, QFont::Normal, true));
    m_style = SegmentedChoice::mapStyle(this);
    m_style->setFixedWidth(260);
    // An empty stored style falls back to "map". The value is set before the chosen signal is
    // connected below, so this start value is not written back to the settings.
    m_style->setValue(m_settings.textValue(styleKey).isEmpty() ? QStringLiteral("map")
                                                               : m_settings.textValue(styleKey));
    column->addWidget(m_style);

    auto *mapArea = new QWidget(this);
    auto *stack = new QGridLayout(mapArea);
    stack->setContentsMargins(0, 0, 0, 0);
    m_map = new ShootingMap(false, mapArea);
    m_map->setStyle(m_style->value());
    stack->addWidget(m_map, 0, 0);
    m_empty = plainLabel(
        QStringLiteral("Места съёмки ещё не прочитаны или в этих фотографиях нет координат."), mapArea, 12);
    m_empty->setWordWrap(false);
    m_empty->setAutoFillBackground(true);
    m_empty->setContentsMargins(20, 20, 20, 20);
    // Clicks pass through the note to the map.
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The note shares the grid cell with the map and so lies over its centre; showing or hiding it
    // takes no room from the map.
    stack->addWidget(m_empty, 0, 0, Qt::AlignCenter);
    column->addWidget(mapArea, 1);

    auto *buttons = new QHBoxLayout;
    m_read = new QPushButton(QStringLiteral("Прочитать места из файлов"), this);
    m_withoutPlace = new QPushButton(QStringLiteral("Место не указано"), this);
    buttons->addWidget(m_read);
    buttons->addWidget(m_withoutPlace);
    buttons->addStretch(1);
    m_progress = busyIndicator(this);
    buttons->addWidget(m_progress);
    m_status = plainLabel(QString(), this, 10);
    m_status->setMaximumWidth(360);
    // Two lines at most, and always their height: a status line that wraps differently from the last
    // must not resize the map.
    m_status->setFixedHeight(2 * m_status->fontMetrics().lineSpacing());
    buttons->addWidget(m_status);
    // The row keeps the indicator's and the status's room while they are hidden, so that the busy
    // flag never resizes the map, which clusters its pins anew for every size (100 000 pins: some
    // 50 ms).
    for (QWidget *busyOnly : {static_cast<QWidget *>(m_progress), static_cast<QWidget *>(m_status)}) {
        QSizePolicy policy = busyOnly->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        busyOnly->setSizePolicy(policy);
    }
    column->addLayout(buttons);
    column->addWidget(
        plainLabel(QStringLiteral("Карта и поиск населённых пунктов работают без интернета, по данным на "
                                  "этом компьютере. При ручном выборе города точка обозначает его центр; "
                                  "точные GPS-координаты сохраняются."),
                   this, 10, QFont::Normal, true));

    // Leaving through this button rejects the dialog without calling m_choose, so the window
    // receives no filter.
    connect(m_done, &QPushButton::clicked, &sheet, &QDialog::reject);
    connect(m_style, &SegmentedChoice::chosen, this, [this](const QString &style) {
        m_settings.setValue(styleKey, style);
        m_map->setStyle(style);
    });
    connect(m_map, &ShootingMap::chosen, this, &ShootingPlacesView::choosePlaces);
    connect(m_withoutPlace, &QPushButton::clicked, this, &ShootingPlacesView::chooseWithoutPlace);
    connect(m_read, &QPushButton::clicked, this, [this] {
        QStringList ids;
        for (const Photo &photo : m_photos)
            ids.append(photo.id);
        // The call stands on the left of || so that the command is sent on every click. The other
        // way round, a flag already true would skip the call. A later run that does not start
        // leaves the flag set.
        m_readPlaces = m_store.runIDs(Command::indexPlaces, ids) || m_readPlaces;
        refreshControls();
    });
    connect(&store, &Store::dataChanged, this, &ShootingPlacesView::refreshPlaces);
    // The three signals can share one loop because their member pointers have the same type.
    for (auto signal : {&Store::busyChanged, &Store::syncingChanged, &Store::statusChanged})
        connect(&store, signal, this, &ShootingPlacesView::refreshControls);
    // The sheet opens with its map; only later changes are worked out on the pool.
    m_placesShown = m_store.data().locations;
    const QList<PhotoLocation> shown = locations();
    m_map->setPlaces(shown);
    m_empty->setVisible(!PlaceChoice::anyCoordinate(shown));
    refreshControls();
}

QList<PhotoLocation> ShootingPlacesView::locations() const
{
    return PlaceChoice::shownLocations(m_store.data().locations, m_photoIds);
}

void ShootingPlacesView::refreshPlaces()
{
    // A catalog decoded against the one before shares the records of places that did not change, so
    // an unchanged list is the same list; anything else is worked out again.
    const std::optional<QList<PhotoLocation>> &now = m_store.data().locations;
    // isSharedWith compares the storage, not the records. A copy passes as the same list, while an
    // equal list built separately counts as changed and costs one more layout. Two catalogs
    // without any list also count as the same.
    const bool same =
        now.has_value() == m_placesShown.has_value() && (!now || now->isSharedWith(*m_placesShown));
    // An unchanged list ends the matter only when no layout is being computed.
    if (same && !m_placesWork.running())
        return;
    // Set when the work starts rather than when it ends, so that the next signal is compared with
    // the list being worked on.
    m_placesShown = now;
    // The ids, the current pins and the view are taken here, before the work starts, so that the
    // first function need not touch the widgets. It receives the catalog as an argument; only the
    // second function updates the map and the note.
    m_placesWork.run(
        [ids = m_photoIds, shown = m_map->pinned(), view = m_map->fitView()](const Catalog &catalog,
                                                                             const CatalogIndex &) {
            QList<PhotoLocation> places = PlaceChoice::shownLocations(catalog.locations, ids);
            // Must be worked out before the next line moves the list away.
            const bool anyCoordinate = PlaceChoice::anyCoordinate(places);
            return std::pair{ShootingMap::layout(std::move(places), shown, view, false), anyCoordinate};
        },
        [this](std::pair<ShootingMap::Layout, bool> result) {
            // The layout and the flag arrive as a pair, so the pins and the note describe the same
            // records.
            m_map->showLayout(std::move(result.first));
            m_empty->setVisible(!result.second);
        });
}

void ShootingPlacesView::refreshControls()
{
    m_read->setEnabled(!m_store.busy() && !m_store.syncing());
    m_progress->setVisible(m_store.busy());
    // Before any reading the status shows only while the store is busy. Once a reading has started
    // here it stays visible after the store falls idle, while the progress indicator still goes
    // away.
    m_status->setVisible(m_store.busy() || m_readPlaces);
    m_status->setText(m_store.status());
}

void ShootingPlacesView::choosePlaces(const QList<PhotoLocation> &places)
{
    // An empty choice is ignored; otherwise it would hand over a filter with no photos and close
    // the sheet.
    if (places.isEmpty())
        return;
    // The whole catalog's records are passed, not just those of this sheet, because a city chosen
    // by hand extends to photos outside it. A catalog without records counts as an empty list.
    finish(PlaceChoice::chosen(places, m_store.data().locations.value_or(QList<PhotoLocation>())));
}

void ShootingPlacesView::chooseWithoutPlace()
{
    // The records are read anew from the store, so the filter follows the current catalog even if
    // the map is still waiting for its layout.
    finish(PlaceChoice::withoutPlace(locations()));
}

void ShootingPlacesView::finish(const PlacePhotoFilter &filter)
{
    // The callback is free to destroy the sheet, and this widget with it. The local guarded
    // pointer lives on the stack and becomes null in that case, so nothing after the call reads a
    // member.
    QPointer<QDialog> sheet = m_sheet;
    m_choose(filter);
    if (sheet)
        sheet->accept();
}
