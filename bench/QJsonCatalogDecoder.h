#pragma once

#include "model/Catalog.h"

#include <QByteArray>
#include <optional>

// The catalog decoded through QJsonDocument with the same strict rules: the reference the simdjson
// decoder is measured against.
std::optional<Catalog> decodeCatalogWithQJson(const QByteArray &messageLine);
