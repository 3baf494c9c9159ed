#pragma once

#include <QString>
#include <optional>

// The informative text of the About alert: the version line, and the copyright below it when the
// build names one. Missing version parts show as empty text.
QString aboutInformativeText(const std::optional<QString> &shortVersion, const std::optional<QString> &build,
                             const std::optional<QString> &copyright);
