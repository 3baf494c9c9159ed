#pragma once

#include "model/Catalog.h"

#include <QByteArray>

// Deterministic synthetic catalogs for tests, benchmarks and fuzz seeds: N photos across 20 folders
// with Cyrillic and Latin names and shooting dates, 1.5×N faces, N/30 people (named ones and unnamed
// groups), albums, people albums, folder groups, places and a few missing photos. The same count and
// seed always give the same catalog.
class SyntheticCatalog
{
public:
    // How the JSON text is spelled. Compact is what our own writer produces; PythonDefault is what
    // Python's json.dumps writes by default: ", " and ": " separators and every non-ASCII character
    // as a \u escape, which is the costlier form to decode.
    enum class JsonStyle
    {
        Compact,
        PythonDefault
    };

    static Catalog make(qsizetype photoCount, quint32 seed = 1);

    // One backend message line carrying the catalog: {"catalog": {...}}, without the line feed.
    static QByteArray messageLine(const Catalog &catalog, JsonStyle style = JsonStyle::Compact);

    // Rewrites compact JSON text in the PythonDefault style.
    static QByteArray toPythonDefaultStyle(const QByteArray &compactJson);
};
