#pragma once

#include <QList>
#include <QString>
#include <initializer_list>

// The texts that are not empty, joined with the separator; a text of spaces is not empty.
QString joinedNonEmpty(std::initializer_list<QString> texts, const QString &separator);
QString joinedNonEmpty(const QList<QString> &texts, const QString &separator);
