#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <mutex>
#include <simdjson.h>
#include <string_view>

struct Catalog;

// The ids by which a catalog's records name one another (a photo's folder, a face's photo and person, a
// place record's photo) are the texts of the named records' own ids. While a catalog is decoded with
// these in scope, every record that names an id holds the one text of that id: at 100 000 photos,
// 150 000 faces and a place record per photo some 600 000 texts (about 24 MB) fewer, and as many
// allocations. The ids of the catalog's folders, photos and people are read from the parsed text when
// a decode first looks one up, taking the earlier catalog's photo id where it is the same text.
class SharedIds
{
public:
    SharedIds(simdjson::dom::element catalog, const Catalog *earlier);
    SharedIds(const SharedIds &) = delete;
    SharedIds &operator=(const SharedIds &) = delete;

    // The id whose UTF-8 text is `text`, or none. Safe from several threads at once.
    const QString *find(std::string_view text) const;

    // Makes `ids` the ones this thread's decodes look up while it lives. The parts of a long list,
    // read on other threads, take the reading thread's along (`ListInParts`).
    class Scope
    {
    public:
        explicit Scope(const SharedIds *ids);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        const SharedIds *m_outer;
    };
    static const SharedIds *current();

private:
    void read() const;

    simdjson::dom::element m_catalog;
    const Catalog *m_earlier;
    mutable std::once_flag m_read;
    mutable QHash<QByteArrayView, QString> m_ids;
};
