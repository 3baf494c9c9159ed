/*
 * Builds a made-up photo catalog of a chosen size, repeatable for a given count and seed, and
 * turns it into a JSON message in one of two styles. One Draw is handed through make(),
 * makeRoots() and makePhoto(), so the order of draws is part of the result: adding, dropping or
 * moving one changes what is generated after it. Roots and photos come first, then people, faces,
 * locations and albums, because later records take their ids from earlier ones.
 */
#include "support/SyntheticCatalog.h"

#include "model/RecordJson.h"

#include <QStringList>
#include <random>

namespace {

// Must not exceed the length of folderNames(), which makeRoots() indexes up to this count, nor
// fall below 7, since make() puts root 6 in a folder group.
constexpr int folderCount = 20;

const QStringList &folderNames()
{
    static const QStringList names = {
        QStringLiteral("Отпуск"),  QStringLiteral("Дача"),        QStringLiteral("Holidays"),
        QStringLiteral("Свадьба"), QStringLiteral("Camera"),      QStringLiteral("Новый год"),
        QStringLiteral("Школа"),   QStringLiteral("Trip"),        QStringLiteral("Юбилей бабушки"),
        QStringLiteral("Scans"),   QStringLiteral("Крым"),        QStringLiteral("Family"),
        QStringLiteral("Ёлка"),    QStringLiteral("Phone"),       QStringLiteral("Поход"),
        QStringLiteral("Archive"), QStringLiteral("Выпускной"),   QStringLiteral("Берлин"),
        QStringLiteral("Export"),  QStringLiteral("Детский сад"),
    };
    return names;
}

const QStringList &personNames()
{
    static const QStringList names = {
        QStringLiteral("Анна Петрова"),   QStringLiteral("Иван"),
        QStringLiteral("Мария Ивановна"), QStringLiteral("Алексей Смирнов"),
        QStringLiteral("John Miller"),    QStringLiteral("Ольга"),
        QStringLiteral("Дмитрий"),        QStringLiteral("Елена Сергеевна"),
        QStringLiteral("Sophie"),         QStringLiteral("Пётр Ильич"),
        QStringLiteral("Юлия"),           QStringLiteral("Artem"),
    };
    return names;
}

const QStringList &cities()
{
    static const QStringList names = {QStringLiteral("Москва"), QStringLiteral("Санкт-Петербург"),
                                      QStringLiteral("Казань"), QStringLiteral("Berlin"),
                                      QStringLiteral("Ялта"),   QStringLiteral("Новосибирск")};
    return names;
}

const QStringList &searchWords()
{
    static const QStringList words = {QStringLiteral("море"),          QStringLiteral("закат"),
                                      QStringLiteral("горы"),          QStringLiteral("beach"),
                                      QStringLiteral("день рождения"), QStringLiteral("кот"),
                                      QStringLiteral("снег")};
    return words;
}

// std::mt19937 gives the same sequence everywhere; the standard distributions do not, so the
// helpers below take raw draws.
class Draw
{
public:
    explicit Draw(quint32 seed) : m_engine(seed) {}

    // The remainder of one raw draw: 1234 with a bound of 100 gives 34. The bound is cut to 32
    // bits and must not be zero, so callers make sure there is something to choose from.
    qint64 below(qint64 bound) { return qint64(m_engine() % quint32(bound)); }
    bool chance(int percent) { return below(100) < percent; }
    // Divides by 2^32, so the result runs from 0 up to, but never reaching, 1.
    double fraction() { return double(m_engine()) / 4294967296.0; }
    // The reference points into `list`, which must outlive it and must not be empty.
    const QString &pick(const QStringList &list) { return list[below(list.size())]; }

private:
    std::mt19937 m_engine;
};

QString number(qint64 n)
{
    return QString::number(n);
}

QString twoDigits(qint64 n)
{
    // Pads with a zero: 7 gives "07", 12 stays "12".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QList<Root> makeRoots(Draw &draw)
{
    QList<Root> roots;
    for (int i = 0; i < folderCount; ++i) {
        const QString &name = folderNames()[i];
        // Folders 0, 3, 6 and so on to 18 lie on external disks, numbered from 1: folder 3 is on
        // disk 2, with a volume ending in 1003. Only these take a draw for being online; the
        // others are online without one.
        const bool external = i % 3 == 0;
        roots.append(Root{
            .id = QStringLiteral("root-") + number(i + 1),
            .path = external
                        ? QStringLiteral("/media/user/Диск ") + number(i / 3 + 1) + QLatin1Char('/') + name
                        : QStringLiteral("/home/user/Pictures/") + name,
            .volume = external ? QStringLiteral("uuid:4f2a9c1e-") + number(1000 + i) : QStringLiteral("/"),
            .online = !external || draw.chance(80),
        });
    }
    return roots;
}

Photo makePhoto(Draw &draw, qint64 n, const QList<Root> &roots)
{
    // Photos go round the folders in turn: photo 23 lands in folder 3.
    const Root &root = roots[n % folderCount];
    const qint64 year = 1998 + draw.below(28);
    const qint64 month = 1 + draw.below(12);
    // Stops at 28 so that the day exists in every month.
    const qint64 day = 1 + draw.below(28);
    const QString date =
        number(year) + QLatin1Char('-') + twoDigits(month) + QLatin1Char('-') + twoDigits(day);
    // Two layouts, such as "2012/Дача" and "Дача 2012". The name is drawn afresh and need not be
    // that of the root folder.
    const QString subfolder = draw.chance(50) ? number(year) + QLatin1Char('/') + draw.pick(folderNames())
                                              : draw.pick(folderNames()) + QLatin1Char(' ') + number(year);
    const QString file = draw.chance(60) ? QStringLiteral("IMG_") + number(n) + QStringLiteral(".JPG")
                                         : QStringLiteral("Фото ") + number(n) + QStringLiteral(".jpg");
    const QString rel = subfolder + QLatin1Char('/') + file;
    const bool landscape = draw.chance(70);
    Photo photo{
        .id = QStringLiteral("ph-") + number(n),
        .root = root.id,
        .rel = rel,
        .stamp = number(1500000000 + draw.below(400000000)) + QLatin1Char(':') +
                 number(200000 + draw.below(9000000)),
        .thumb = QStringLiteral("/home/user/.local/share/Kestrela/Catalogs/Default/thumbs/ph-") + number(n) +
                 QStringLiteral(".jpg"),
        .date = date + QStringLiteral(" 12:") + twoDigits(draw.below(60)) + QStringLiteral(":00"),
        .path = root.path + QLatin1Char('/') + rel,
        .width = landscape ? 4032 : 3024,
        .height = landscape ? 3024 : 4032,
    };
    // One draw decides between three cases: 0 to 84 gives a full shooting date, 85 to 91 the year
    // alone, and 92 to 99 leaves the field unset.
    const qint64 dated = draw.below(100);
    if (dated < 85)
        photo.shotDate = date + QStringLiteral(" 12:00:00");
    else if (dated < 92)
        photo.shotDate = number(year);
    if (draw.chance(1))
        photo.needsReview = true;
    if (draw.chance(20))
        photo.searchText = draw.pick(searchWords()) + QLatin1Char(' ') + draw.pick(searchWords());
    return photo;
}

} // namespace

Catalog SyntheticCatalog::make(qsizetype photoCount, quint32 seed)
{
    Draw draw(seed);
    Catalog catalog;
    catalog.roots = makeRoots(draw);
    catalog.catalog = QStringLiteral("/home/user/.local/share/Kestrela/Catalogs/Default");

    catalog.photos.reserve(photoCount);
    for (qsizetype n = 0; n < photoCount; ++n)
        catalog.photos.append(makePhoto(draw, n, catalog.roots));

    // People: the first half named, the rest unnamed groups with an empty name.
    const qsizetype personCount = std::max<qsizetype>(1, photoCount / 30);
    // Rounded up, so at least one is named and a suggestion can always be drawn: 33 people give 17
    // named.
    const qsizetype namedCount = (personCount + 1) / 2;
    catalog.people.reserve(personCount);
    for (qsizetype n = 0; n < personCount; ++n) {
        // Numbers run on across both kinds, person-16 being followed by group-17 when 17 are
        // named. Once the 12 names are used up the number is added to keep names distinct: person
        // 12 is "Анна Петрова 12".
        const bool named = n < namedCount;
        catalog.people.append(Person{
            .id = (named ? QStringLiteral("person-") : QStringLiteral("group-")) + number(n),
            .name = named ? personNames()[n % personNames().size()] +
                                (n >= personNames().size() ? QLatin1Char(' ') + number(n) : QString())
                          : QString(),
        });
    }

    // Three faces for two photos on average, rounded down. Each face draws its photo
    // independently, so a photo may have several faces or none.
    const qsizetype faceCount = photoCount * 3 / 2;
    catalog.faces.reserve(faceCount);
    for (qsizetype n = 0; n < faceCount; ++n) {
        const qsizetype owner = draw.below(personCount);
        // The corner stays below 0.8 and the sides below 0.2, which keeps the whole box between 0
        // and 1.
        const double x = draw.fraction() * 0.8;
        const double y = draw.fraction() * 0.8;
        Face face{
            .id = QStringLiteral("face-") + number(n),
            .photo = catalog.photos.isEmpty() ? QString() : catalog.photos[draw.below(photoCount)].id,
            .person = catalog.people[owner].id,
            .thumb = QStringLiteral("/home/user/.local/share/Kestrela/Catalogs/Default/faces/face-") +
                     number(n) + QStringLiteral(".jpg"),
            .confirmed = owner < namedCount && draw.chance(70) ? 1 : 0,
            .box = {x, y, 0.05 + draw.fraction() * 0.15, 0.05 + draw.fraction() * 0.15},
            .ignored = draw.chance(3) ? 1 : 0,
        };
        // Only faces in unnamed groups get a suggestion, and it always points to a named person.
        if (owner >= namedCount && draw.chance(30))
            face.suggestedPerson = catalog.people[draw.below(namedCount)].id;
        if (draw.chance(1))
            face.isNotPerson = true;
        // The first of a person's faces to win the draw becomes the portrait and later ones no
        // longer draw, so a person with few faces may end up without one.
        if (!catalog.people[owner].portraitFace && draw.chance(50))
            catalog.people[owner].portraitFace = face.id;
        catalog.faces.append(face);
    }

    QList<PhotoLocation> locations;
    for (const Photo &photo : std::as_const(catalog.photos)) {
        if (!draw.chance(30))
            continue;
        // One draw for both values, so a location has latitude and longitude together or neither.
        const bool withCoordinates = draw.chance(80);
        locations.append(PhotoLocation{
            .photo = photo.id,
            .location =
                {
                    .country = QStringLiteral("Россия"),
                    .city = draw.pick(cities()),
                    .place = draw.chance(20) ? QStringLiteral("набережная") : QString(),
                    .latitude = withCoordinates ? std::optional(40 + draw.fraction() * 20) : std::nullopt,
                    .longitude = withCoordinates ? std::optional(20 + draw.fraction() * 40) : std::nullopt,
                    .approximate = draw.chance(50),
                },
        });
    }
    catalog.locations = locations;

    QList<Album> albums;
    for (qsizetype a = 0; a < 3 + photoCount / 1000; ++a) {
        Album album{.id = QStringLiteral("album-") + number(a),
                    .name = QStringLiteral("Альбом ") + number(a + 1)};
        // Photos are drawn with repeats possible, so an album may list the same id twice. Without
        // photos the size is 0 and nothing is drawn from the empty list.
        for (qsizetype k = 0, size = std::min<qsizetype>(photoCount, 200); k < size; ++k)
            album.photos.append(catalog.photos[draw.below(photoCount)].id);
        albums.append(album);
    }
    catalog.albums = albums;

    catalog.peopleAlbums = QList<PeopleAlbum>{
        {.id = QStringLiteral("people-album-1"),
         .name = QStringLiteral("Семья"),
         .people = {catalog.people.first().id, catalog.people.last().id}},
    };
    // The indexes follow makeRoots(): 0, 3 and 6 are on external disks, 1 is in the home folder.
    catalog.folderGroups = QList<FolderGroup>{
        {.id = QStringLiteral("group-disks"),
         .name = QStringLiteral("Внешние диски"),
         .roots = {catalog.roots[0].id, catalog.roots[3].id, catalog.roots[6].id}},
        {.id = QStringLiteral("group-home"), .name = QStringLiteral("Home"), .roots = {catalog.roots[1].id}},
    };
    catalog.archivedRoots = QList<ArchivedRoot>{
        {.id = QStringLiteral("root-old"), .path = QStringLiteral("/media/user/Старый диск"), .photos = 1234},
    };

    QList<Photo> missing;
    // Numbering goes on from photoCount, so these ids clash with none in catalog.photos: 5000
    // photos give six missing ones, ph-5000 to ph-5005.
    for (qsizetype n = 0; n < photoCount / 1000 + 1; ++n) {
        Photo photo = makePhoto(draw, photoCount + n, catalog.roots);
        photo.reason = QStringLiteral("Файл не найден");
        missing.append(photo);
    }
    catalog.missingPhotos = missing;
    catalog.acknowledgedMissingPhotos = QList<Photo>{};
    return catalog;
}

QByteArray SyntheticCatalog::messageLine(const Catalog &catalog, JsonStyle style)
{
    const QByteArray compact = "{\"catalog\":" + encodedJson(catalog) + "}";
    return style == JsonStyle::Compact ? compact : toPythonDefaultStyle(compact);
}

QByteArray SyntheticCatalog::toPythonDefaultStyle(const QByteArray &compactJson)
{
    static const char hex[] = "0123456789abcdef";
    const auto appendEscape = [](QByteArray &out, char16_t unit) {
        out.append("\\u");
        // Takes four bits at a time from the top, so there are always four digits: 0x0451 gives 0,
        // 4, 5, 1.
        for (int shift = 12; shift >= 0; shift -= 4)
            out.append(hex[(unit >> shift) & 0xf]);
    };
    QByteArray out;
    out.reserve(compactJson.size() * 2);
    bool inString = false;
    for (qsizetype i = 0; i < compactJson.size(); ++i) {
        const char c = compactJson[i];
        if (inString) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x80) {
                out.append(c);
                // The character after a backslash is copied unexamined, so an escaped quote does
                // not end the string.
                if (c == '\\') {
                    out.append(compactJson[++i]);
                } else if (c == '"') {
                    inString = false;
                }
                continue;
            }
            // One UTF-8 sequence becomes one or two \u escapes.
            const int length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : 2;
            const QString text = QString::fromUtf8(compactJson.constData() + i, length);
            for (const QChar unit : text)
                appendEscape(out, unit.unicode());
            // The loop's own ++i steps over the remaining byte.
            i += length - 1;
            continue;
        }
        out.append(c);
        if (c == '"')
            inString = true;
        else if (c == ',' || c == ':')
            out.append(' ');
    }
    return out;
}
