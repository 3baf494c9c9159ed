/*
 * Remembers, under one lock, the names of commands whose latest run answered briefly; ran()
 * updates that set and expected() denies only those names and background commands, so an unknown
 * name counts as long.
 */
#include "store/LongAnswers.h"

#include <QSet>
#include <mutex>

namespace {

std::mutex shortMutex;
// The commands whose last run answered in short lines only.
QSet<QString> answeredShort;

} // namespace

bool LongAnswers::expected(const CommandContext &command)
{
    if (command.background)
        return false;
    const std::lock_guard lock(shortMutex);
    return !answeredShort.contains(command.arguments.value(0));
}

void LongAnswers::ran(const CommandContext &command, bool answeredAtLength)
{
    const QString name = command.arguments.value(0);
    const std::lock_guard lock(shortMutex);
    if (answeredAtLength)
        answeredShort.remove(name);
    else
        answeredShort.insert(name);
}
