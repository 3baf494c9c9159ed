#include "store/BackendCommand.h"

#include "model/CanonicalText.h"

#include <algorithm>
#include <array>

namespace {

using Row = BackendCommandRow;
using FollowUp = Row::FollowUp;
using Merge = Row::Merge;
using StoreFlag = Row::StoreFlag;

constexpr QStringView syncPostponed = u"Синхронизация отложена: ";

constexpr std::array commandRows{
    Row{.name = u"list",
        .startText = u"Загружаю сохранённую библиотеку…",
        .checksThumbnails = true,
        .listedAgainWhenStopped = false},
    Row{.name = u"scan-folders",
        .startText = u"Подготовка добавления папок…",
        .interruptedText = u"Добавление прервано. Сохранённые снимки оставлены; состояние очереди проверено.",
        .quietCatalogAnswer = true},
    Row{.name = u"save-backup",
        .raises = StoreFlag::savingCopy,
        .startText = u"Подготовка резервной копии базы…"},
    Row{.name = u"restore",
        .raises = StoreFlag::restoringCopy,
        .startText = u"Проверяю резервную копию перед восстановлением…",
        .checksThumbnails = true},
    Row{.name = u"sync-files",
        .background = true,
        .followUp = FollowUp::whenAutomatic,
        .raises = StoreFlag::fileSync,
        .failurePrefix = syncPostponed},
    Row{.name = u"refresh-suggestions",
        .background = true,
        .followUp = FollowUp::whenAutomatic,
        .utilityPriority = true,
        .singleThreadedMath = true,
        .throttledProgress = true,
        .raises = StoreFlag::refreshingSuggestions,
        .startText = u"Подбираю совпадения в фоне…",
        .answeredText = u"Предложения имён обновлены.",
        .stoppedText = u"Подбор совпадений остановлен.",
        .failurePrefix = u"Подбор совпадений отложен: "},
    Row{.name = u"annotations-flush",
        .background = true,
        .followUp = FollowUp::always,
        .utilityPriority = true,
        .flushesAnnotations = true,
        .failurePrefix = syncPostponed},
    Row{.name = u"metadata", .followUp = FollowUp::always, .merge = Merge::newestOfItsKind},
    Row{.name = u"metadata-preview", .followUp = FollowUp::always, .merge = Merge::newestOfItsKind},
    Row{.name = u"photo-batch-metadata", .raises = StoreFlag::countedProgress},
    Row{.name = u"photo-rotate", .rotatesImages = true},
    Row{.name = u"photo-trash-finish", .runsWhileRecycling = true},
    Row{.name = u"storage-trash", .cleanupToken = true},
    Row{.name = u"review", .merge = Merge::decision, .decisionPrefix = u"group:"},
    Row{.name = u"reject-group-pending", .merge = Merge::decision, .decisionPrefix = u"group:"},
    Row{.name = u"merge-people", .merge = Merge::decision, .decisionPrefix = u"merge:"},
    Row{.name = u"accept-suggestion", .merge = Merge::decision},
    Row{.name = u"reject-suggestion", .merge = Merge::decision},
    Row{.name = u"ignore", .merge = Merge::decision},
    Row{.name = u"ignore-unknown-photo", .merge = Merge::decision},
};

// Every command without a row of its own, the empty one included.
constexpr Row everyOtherCommand{};

const Row &rowOf(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return everyOtherCommand;
    const QString &name = arguments.first();
    const auto found = std::find_if(commandRows.cbegin(), commandRows.cend(),
                                    [&](const Row &row) { return row.name == name; });
    return found != commandRows.cend() ? *found : everyOtherCommand;
}

} // namespace

BackendCommand::BackendCommand(QStringList arguments)
    : m_arguments(std::move(arguments)), m_row(&rowOf(m_arguments))
{
}

std::span<const BackendCommandRow> BackendCommand::namedRows()
{
    return commandRows;
}

const BackendCommandRow &BackendCommand::otherRow()
{
    return everyOtherCommand;
}

std::optional<QString> BackendCommand::decisionKey() const
{
    if (m_row->merge != Merge::decision || m_arguments.size() < 2)
        return std::nullopt;
    return m_row->decisionPrefix.toString() + CanonicalText::key(m_arguments[1]);
}

bool BackendCommand::isFollowUp() const
{
    switch (m_row->followUp) {
    case FollowUp::never:
        return false;
    case FollowUp::always:
        return true;
    case FollowUp::whenAutomatic:
        return m_arguments.size() > 1 && m_arguments[1] == u"auto";
    }
    return false;
}

std::optional<QString> BackendCommand::startStatus() const
{
    if (!m_row->startText.isEmpty())
        return m_row->startText.toString();
    if (m_row->background)
        return std::nullopt;
    return QStringLiteral("Обработка…");
}
