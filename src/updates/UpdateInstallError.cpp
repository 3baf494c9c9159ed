/*
 * Turns each install error into the Russian sentence shown to the user, mostly with advice on what
 * to do next; the hand-over and the helper's log use these texts too.
 */
#include "updates/UpdateInstallError.h"

QString describe(UpdateInstallError error)
{
    switch (error) {
    case UpdateInstallError::location:
        return QStringLiteral(
            "Перемести Kestrela из образа диска в папку, в которую у тебя есть право записи, "
            "и запусти её оттуда.");
    case UpdateInstallError::preparation:
        return QStringLiteral(
            "Не удалось подготовить приложение к установке. Проверь свободное место и попробуй ещё раз.");
    case UpdateInstallError::download:
        return QStringLiteral(
            "Не удалось скачать целый установщик. Проверь подключение к интернету и попробуй ещё раз.");
    case UpdateInstallError::access:
        return QStringLiteral("Сервер не разрешил скачать эту сборку Kestrela. Попробуй позже.");
    case UpdateInstallError::signature:
        return QStringLiteral("Не удалось подтвердить подлинность или версию установщика.");
    case UpdateInstallError::busy:
        return QStringLiteral("Дождись окончания текущей операции Kestrela и попробуй ещё раз.");
    }
    // Reached just for a value outside the enumerators. With no default label, compilers can warn
    // when a new error lacks its text.
    return {};
}
