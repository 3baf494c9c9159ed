#pragma once

#include "model/IdSet.h"
#include "model/Photo.h"
#include "model/PhotoLocation.h"
#include "store/CatalogWork.h"
#include "window/PlacePhotoFilter.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class SegmentedChoice;
class SettingsSuite;
class ShootingMap;
class Store;

// The sheet "Место съёмки": the places of the photos the window lists on a map; a click on a pin or
// a cluster, or "Место не указано", hands the window a place filter and closes the sheet. The map
// follows the catalog's place records only when they change, and works the new pins out on a pool
// thread: a synchronisation's status lines and catalogs pass while the sheet is open, and 100 000
// places take the better part of a second to pin.
class ShootingPlacesView : public QWidget
{
    Q_OBJECT

public:
    static inline const QString styleKey = QStringLiteral("places.style");

    ShootingPlacesView(Store &store, QList<Photo> photos, SettingsSuite &settings,
                       std::function<void(const PlacePhotoFilter &)> choose, QDialog &sheet,
                       QWidget *parent = nullptr);

    // The catalog's place records of the sheet's photos, as they are now.
    QList<PhotoLocation> locations() const;
    void choosePlaces(const QList<PhotoLocation> &places);
    void chooseWithoutPlace();

    ShootingMap *map() const { return m_map; }
    QPushButton *readButton() const { return m_read; }
    QPushButton *withoutPlaceButton() const { return m_withoutPlace; }
    QPushButton *doneButton() const { return m_done; }
    SegmentedChoice *stylePicker() const { return m_style; }
    QLabel *emptyNote() const { return m_empty; }

private:
    void refreshPlaces();
    void refreshControls();
    void finish(const PlacePhotoFilter &filter);

    Store &m_store;
    QList<Photo> m_photos;
    IdSet m_photoIds;
    // The catalog's place records the map was last worked out from.
    std::optional<QList<PhotoLocation>> m_placesShown;
    CatalogWork m_placesWork;
    SettingsSuite &m_settings;
    std::function<void(const PlacePhotoFilter &)> m_choose;
    QPointer<QDialog> m_sheet;
    SegmentedChoice *m_style;
    ShootingMap *m_map;
    QLabel *m_empty;
    QPushButton *m_read;
    QPushButton *m_withoutPlace;
    QPushButton *m_done;
    QProgressBar *m_progress;
    QLabel *m_status;
    // Once the sheet has read the places, the store's status stays in it: the sheet covers the main
    // window's status line, where what the reading found is said.
    bool m_readPlaces = false;
};
