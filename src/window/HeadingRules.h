#pragma once

#include <QString>
#include <optional>

class ContentView;
class PeopleSection;
class PhotosSection;
class Store;

// Everything the heading panel shows, decided from the window state and the store: which rows are
// present, their texts and counts, and which controls are enabled. The panel widget only draws it.
struct HeadingContent
{
    bool photosSection = true;
    QString title;
    QString hint;

    // "Объединить группы…" in the title row (People section, no person opened, mode not "ignored").
    bool showsTitleMerge = false;
    bool mergeEnabled = false;

    // The naming row of an opened person.
    bool showsNamingRow = false;
    bool confirmEnabled = false;
    QString tickedText; // "Отмечено: 2 из 5"

    // Photos section rows.
    QString jointPeopleTitle; // "Совместные фото", with " · n"
    QString yearsTitle;       // "Скрыть годы" or "По годам"
    std::optional<QString> placeTitle;
    std::optional<QString> jointPeopleNames; // "На фото все: …"
    bool showsYearStrip = false;
    bool showsResetYear = false;
    QString selectionTitle; // "Отмечено: n"
    bool selectAllEnabled = false;
    bool showsCheckedActions = false; // "Снять выделение", "В альбом…"
    bool toAlbumEnabled = false;
    bool showsRemoveFromAlbum = false;
    // A photo album is open, so ticking photos brings "Убрать из альбома".
    bool inAlbum = false;
    bool removeFromAlbumEnabled = false;

    // The sort row of an opened, named person.
    bool showsPersonSortRow = false;
    std::optional<QString> pendingJumpTitle; // "К подтверждению: n ↓"

    std::optional<QString> suggestionsBanner; // "Есть предложения имён: n"

    // The status panel of folder checking.
    bool showsStatusPanel = false;
    bool showsSpinner = false;
    QString statusText;
    bool checkChangesEnabled = false;
    std::optional<QString> checkLinksTitle; // "Проверить связи: n"
};

class HeadingRules
{
public:
    static HeadingContent make(const ContentView &view, const Store &store, const PhotosSection &photos,
                               const PeopleSection &people);

    // Missing photos plus photos marked for review.
    static qint64 itemsToCheck(const Store &store);

    static inline const QString photosHintSuffix = QStringLiteral(" · оригиналы остаются в своих папках");
};
