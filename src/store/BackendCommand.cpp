/*
 * Answers what the store needs to know about a backend command from one table of facts, keyed by
 * the command's name. Constructing a BackendCommand looks its row up once; the methods then
 * combine that row with the arguments, since some answers, such as the decision key, depend on the
 * second argument too. A name with no row gets a row of defaults, so a command always has facts to
 * read.
 */
#include "store/BackendCommand.h"

#include "model/CanonicalText.h"
#include "store/BackendProtocol.h"

#include <algorithm>
#include <array>

namespace {

using Row = BackendCommandRow;
using FollowUp = Row::FollowUp;
using Merge = Row::Merge;
using StoreFlag = Row::StoreFlag;

// Shared by syncFiles and annotationsFlush, so a failure of either is reported with the same
// opening words.
constexpr QStringView syncPostponed = u"Синхронизация отложена: ";

// A row names only the facts that differ from the defaults in BackendCommandRow. The initializers
// must follow the order in which the fields are declared there, or the table does not compile.
// Each name should appear once, because the lookup stops at the first match and a second row would
// never be read. The array's length is deduced, so a new row needs no count changed.
constexpr std::array commandRows{
    Row{.name = Command::list,
        .startText = u"Загружаю сохранённую библиотеку…",
        .checksThumbnails = true,
        .listedAgainWhenStopped = false},
    Row{.name = Command::scanFolders,
        .startText = u"Подготовка добавления папок…",
        .interruptedText = u"Добавление прервано. Сохранённые снимки оставлены; состояние очереди проверено.",
        .quietCatalogAnswer = true},
    Row{.name = Command::saveBackup,
        .raises = StoreFlag::savingCopy,
        .startText = u"Подготовка резервной копии базы…"},
    Row{.name = Command::restore,
        .raises = StoreFlag::restoringCopy,
        .startText = u"Проверяю резервную копию перед восстановлением…",
        .checksThumbnails = true},
    Row{.name = Command::syncFiles,
        .background = true,
        .followUp = FollowUp::whenAutomatic,
        .raises = StoreFlag::fileSync,
        .failurePrefix = syncPostponed},
    Row{.name = Command::refreshSuggestions,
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
    Row{.name = Command::annotationsFlush,
        .background = true,
        .followUp = FollowUp::always,
        .utilityPriority = true,
        .flushesAnnotations = true,
        .failurePrefix = syncPostponed},
    Row{.name = Command::metadata, .followUp = FollowUp::always, .merge = Merge::newestOfItsKind},
    Row{.name = Command::metadataPreview,
        .followUp = FollowUp::always,
        .merge = Merge::newestOfItsKind,
        .holdsNoPhotoItemBack = true},
    Row{.name = Command::photoBatchMetadata, .raises = StoreFlag::countedProgress},
    Row{.name = Command::photoRotate, .rotatesImages = true},
    Row{.name = Command::photoTrashFinish, .runsWhileRecycling = true, .finishedBeforeQuit = true},
    Row{.name = Command::storageTrash, .cleanupToken = true},
    Row{.name = Command::review, .merge = Merge::decision, .decisionPrefix = u"group:"},
    Row{.name = Command::rejectGroupPending, .merge = Merge::decision, .decisionPrefix = u"group:"},
    Row{.name = Command::mergePeople, .merge = Merge::decision, .decisionPrefix = u"merge:"},
    Row{.name = Command::acceptSuggestion, .merge = Merge::decision},
    Row{.name = Command::rejectSuggestion, .merge = Merge::decision},
    Row{.name = Command::ignore, .merge = Merge::decision},
    Row{.name = Command::ignoreUnknownPhoto, .merge = Merge::decision},

    // The commands with no fact of their own, named so that the table holds every command sent.
    Row{.name = Command::scanNew},
    Row{.name = Command::archiveRoot},
    Row{.name = Command::restoreRoot},
    Row{.name = Command::purgeRoot},
    Row{.name = Command::purgeMissing},
    Row{.name = Command::relink},
    Row{.name = Command::saveRootGroup},
    Row{.name = Command::addRootToGroup},
    Row{.name = Command::deleteRootGroup},
    Row{.name = Command::linkPhoto},
    Row{.name = Command::renamePhoto},
    Row{.name = Command::acknowledgeMissing},
    Row{.name = Command::unacknowledgeMissing},
    Row{.name = Command::acknowledgeMissingMany},
    Row{.name = Command::saveAlbum},
    Row{.name = Command::deleteAlbum},
    Row{.name = Command::removeAlbumPhotos},
    Row{.name = Command::savePeopleAlbum},
    Row{.name = Command::replacePeopleAlbum},
    Row{.name = Command::deletePeopleAlbum},
    Row{.name = Command::removePeopleAlbumMembers},
    Row{.name = Command::writeMetadata},
    Row{.name = Command::photoTrashPrepare},
    Row{.name = Command::duplicatesLoad},
    Row{.name = Command::duplicatesScan},
    Row{.name = Command::duplicatesValidate},
    Row{.name = Command::storageInfo},
    Row{.name = Command::storagePolicy},
    Row{.name = Command::backupPolicy},
    Row{.name = Command::storageOptimize},
    Row{.name = Command::registerBackup},
    Row{.name = Command::forgetManualBackups},
    Row{.name = Command::indexPhotoText},
    Row{.name = Command::indexPlaces},
    Row{.name = Command::assign},
    Row{.name = Command::assignSingle},
    Row{.name = Command::addFace},
    Row{.name = Command::unignore},
    Row{.name = Command::ignoreGroup},
    Row{.name = Command::notPerson},
    Row{.name = Command::detach},
    Row{.name = Command::setPortrait},
    Row{.name = Command::renamePerson},
    Row{.name = Command::removePerson},
    Row{.name = Command::annotationsExport},
    Row{.name = Command::annotationsRestore},
    Row{.name = Command::undo},
    Row{.name = Command::clearUndo},
};

// A name without a row (none the application sends), the empty one included.
constexpr Row everyOtherCommand{};

// The returned reference is to a constant that lives as long as the program, which lets
// BackendCommand keep a plain pointer to it.
const Row &rowOf(const QStringList &arguments)
{
    // first() may not be called on an empty list, so a command without arguments is answered
    // before the search.
    if (arguments.isEmpty())
        return everyOtherCommand;
    const QString &name = arguments.first();
    // Names are compared exactly, including case, and the table is walked from the top; its order
    // matters to nothing else here.
    const auto found = std::find_if(commandRows.cbegin(), commandRows.cend(),
                                    [&](const Row &row) { return row.name == name; });
    return found != commandRows.cend() ? *found : everyOtherCommand;
}

} // namespace

// The row is looked up from the member, since the parameter has already been moved from. This
// needs m_arguments to be declared before m_row in the class, as members are initialized in
// declaration order.
BackendCommand::BackendCommand(QStringList arguments)
    : m_arguments(std::move(arguments)), m_row(&rowOf(m_arguments))
{
}

std::span<const BackendCommandRow> BackendCommand::namedRows()
{
    // The span views the static table itself, so it stays valid for the whole run. The row of
    // defaults is not part of it.
    return commandRows;
}

const BackendCommandRow &BackendCommand::otherRow()
{
    return everyOtherCommand;
}

// Names what a decision is about, so that two commands deciding on the same thing can be
// recognised by equal keys.
std::optional<QString> BackendCommand::decisionKey() const
{
    // Without a second argument there is nothing to decide on, so even a decision command gives no
    // key.
    if (m_row->merge != Merge::decision || m_arguments.size() < 2)
        return std::nullopt;
    // The prefix keeps kinds of subject apart. For the same argument, review and
    // rejectGroupPending both give "group:" plus its canonical form and so match each other, while
    // mergePeople gives "merge:" plus the same text and matches neither. acceptSuggestion and
    // rejectSuggestion set no prefix of their own, so they match each other as well.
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
        // Only the argument right after the name is looked at. syncFiles followed by
        // Argument::automatic is a follow-up; syncFiles alone, or with that word further along, is
        // not.
        return m_arguments.size() > 1 && m_arguments[1] == Argument::automatic;
    }
    return false;
}

// The order of the checks matters: a background command may still announce itself if its row has a
// text.
std::optional<QString> BackendCommand::startStatus() const
{
    // refreshSuggestions shows this: it is marked background, yet its own start text is returned
    // because the text is checked first.
    if (!m_row->startText.isEmpty())
        return m_row->startText.toString();
    // No value means there is no status to show, which differs from an empty text. Background work
    // without a text of its own starts silently.
    if (m_row->background)
        return std::nullopt;
    // What remains is a foreground command without a text of its own, which also covers a name
    // missing from the table as long as the defaults leave it in the foreground.
    return QStringLiteral("Обработка…");
}
