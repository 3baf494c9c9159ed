#include "store/BackendCommand.h"

#include "model/CanonicalText.h"

std::optional<QString> BackendCommand::decisionKey() const
{
    if (m_arguments.size() < 2)
        return std::nullopt;
    const QString &command = m_arguments[0];
    const QString subject = CanonicalText::key(m_arguments[1]);
    if (command == u"review" || command == u"reject-group-pending")
        return QStringLiteral("group:") + subject;
    if (command == u"merge-people")
        return QStringLiteral("merge:") + subject;
    if (command == u"accept-suggestion" || command == u"reject-suggestion" || command == u"ignore" ||
        command == u"ignore-unknown-photo")
        return subject;
    return std::nullopt;
}

bool BackendCommand::isBackground() const
{
    return is(u"sync-files") || is(u"refresh-suggestions") || is(u"annotations-flush");
}

bool BackendCommand::isFollowUp() const
{
    const bool automatic = m_arguments.size() > 1 && m_arguments[1] == u"auto";
    return is(u"metadata") || is(u"metadata-preview") || is(u"annotations-flush") ||
           ((is(u"sync-files") || is(u"refresh-suggestions")) && automatic);
}

bool BackendCommand::runsAtUtilityPriority() const
{
    return is(u"refresh-suggestions") || is(u"annotations-flush");
}

QString BackendCommand::backgroundFailurePrefix() const
{
    return is(u"refresh-suggestions") ? QStringLiteral("Подбор совпадений отложен: ")
                                      : QStringLiteral("Синхронизация отложена: ");
}

std::optional<QString> BackendCommand::startStatus() const
{
    if (is(u"refresh-suggestions"))
        return QStringLiteral("Подбираю совпадения в фоне…");
    if (isBackground())
        return std::nullopt;
    if (is(u"list"))
        return QStringLiteral("Загружаю сохранённую библиотеку…");
    if (is(u"scan-folders"))
        return QStringLiteral("Подготовка добавления папок…");
    if (is(u"save-backup"))
        return QStringLiteral("Подготовка резервной копии базы…");
    if (is(u"restore"))
        return QStringLiteral("Проверяю резервную копию перед восстановлением…");
    return QStringLiteral("Обработка…");
}
