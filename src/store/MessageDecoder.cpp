/*
 * Turns one line of backend output into typed messages. handleLine() parses the line, looks up
 * known keys in the root object and appends messages for values of the right shape, in the order
 * of its checks rather than of the JSON. A catalog goes through decodeCatalog(), which compares it
 * with the previous index and then makes it the new base. Other output goes to a tail, unless it
 * starts like a catalog answer, which is reported as unreadable. Across lines the decoder
 * remembers whether the run answered and whether it reported an error.
 */
#include "store/MessageDecoder.h"

#include "model/RecordJson.h"
#include "store/BackendProtocol.h"
#include "store/CatalogChanges.h"
#include "store/PerformanceTrace.h"

#include <cmath>
#include <string_view>

namespace {

std::optional<QString> textOf(simdjson::dom::element value)
{
    std::string_view text;
    if (value.get_string().get(text) != simdjson::SUCCESS)
        return std::nullopt;
    // The view points into the parser's own memory, which the next parse reuses; the QString is a
    // copy and may outlive it.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Takes any JSON number as a double, so integers beyond 2^53 may be rounded. A text such as "5" is
// not converted and gives nothing.
std::optional<double> numberOf(simdjson::dom::element value)
{
    double number = 0;
    switch (value.type()) {
    case simdjson::dom::element_type::INT64:
        return double(value.get_int64().value_unsafe());
    case simdjson::dom::element_type::UINT64:
        return double(value.get_uint64().value_unsafe());
    case simdjson::dom::element_type::DOUBLE:
        number = value.get_double().value_unsafe();
        return number;
    default:
        return std::nullopt;
    }
}

// A number with an integral value, as the annotation counts must be.
std::optional<qint64> integralOf(simdjson::dom::element value)
{
    switch (value.type()) {
    case simdjson::dom::element_type::INT64:
        return qint64(value.get_int64().value_unsafe());
    case simdjson::dom::element_type::DOUBLE: {
        const double number = value.get_double().value_unsafe();
        // 3.0 passes as 3, while 3.5 is refused. The bound lies just under 2^63 (about 9.223e18),
        // because converting a double outside the range of qint64 is undefined.
        if (std::trunc(number) != number || !(std::abs(number) < 9.2e18))
            return std::nullopt;
        return qint64(number);
    }
    // Unsigned values end here as well: simdjson uses that type only for integers too large for a
    // signed 64-bit one.
    default:
        return std::nullopt;
    }
}

// The value of the key's last occurrence, as record decoding takes it.
std::optional<simdjson::dom::element> member(simdjson::dom::object object, QLatin1StringView key)
{
    const std::string_view wanted(key.data(), size_t(key.size()));
    std::optional<simdjson::dom::element> value;
    // The scan does not stop at a match. simdjson keeps repeated keys and its own lookup returns
    // the first, whereas {"a":1,"a":2} has to give 2 here.
    for (const simdjson::dom::key_value_pair field : object) {
        if (field.key == wanted)
            value = field.value;
    }
    return value;
}

// A missing key, a false value and a value of another type, such as 1 or "true", all count as
// false.
bool isTrue(simdjson::dom::object object, QLatin1StringView key)
{
    const auto value = member(object, key);
    bool flag = false;
    return value && value->get_bool().get(flag) == simdjson::SUCCESS && flag;
}

// A list of objects whose values are all texts; anything else gives no list.
std::optional<QList<BackendErrorEntry>> errorListOf(simdjson::dom::element value)
{
    simdjson::dom::array array;
    if (value.get_array().get(array) != simdjson::SUCCESS)
        return std::nullopt;
    QList<BackendErrorEntry> entries;
    for (const simdjson::dom::element item : array) {
        simdjson::dom::object object;
        // One malformed item rejects the whole list, so a caller never gets part of the errors as
        // if they were all. An empty array is still a valid, empty list.
        if (item.get_object().get(object) != simdjson::SUCCESS)
            return std::nullopt;
        BackendErrorEntry entry;
        for (const auto field : object) {
            const auto text = textOf(field.value);
            if (!text)
                return std::nullopt;
            entry.insert(QString::fromUtf8(field.key.data(), qsizetype(field.key.size())), *text);
        }
        entries.append(entry);
    }
    return entries;
}

std::optional<QStringList> textListOf(simdjson::dom::element value)
{
    simdjson::dom::array array;
    if (value.get_array().get(array) != simdjson::SUCCESS)
        return std::nullopt;
    QStringList texts;
    for (const simdjson::dom::element item : array) {
        const auto text = textOf(item);
        if (!text)
            return std::nullopt;
        texts.append(*text);
    }
    return texts;
}

// Reads an object whose values are all booleans. A single value of another type gives no map at
// all, which callers can tell from an empty map.
std::optional<QHash<QString, bool>> flagMapOf(simdjson::dom::element value)
{
    simdjson::dom::object object;
    if (value.get_object().get(object) != simdjson::SUCCESS)
        return std::nullopt;
    QHash<QString, bool> flags;
    for (const auto field : object) {
        bool flag = false;
        if (field.value.get_bool().get(flag) != simdjson::SUCCESS)
            return std::nullopt;
        flags.insert(QString::fromUtf8(field.key.data(), qsizetype(field.key.size())), flag);
    }
    return flags;
}

// Whether a line begins as the backend begins every catalog answer: its key first.
bool beginsCatalogAnswer(QByteArrayView line)
{
    const QByteArrayView text = line.trimmed();
    const QByteArrayView key(AnswerKey::catalog.data(), AnswerKey::catalog.size());
    // Each slice is taken only after the text before it has matched, so it stays within the line.
    // The match is by exact bytes: white space around the line is ignored, but a space between the
    // brace and the key is not.
    return text.startsWith("{\"") && text.sliced(2).startsWith(key) &&
           text.sliced(2 + key.size()).startsWith("\":");
}

// A cheap test of the outer shape before record decoding; a null, text, number or boolean under a
// record's key is turned away here.
bool isRecordShaped(simdjson::dom::element value)
{
    return value.is_object() || value.is_array();
}

} // namespace

// Builds two texts from one result: the summary with the counts alone, and the full text, which
// adds the stop notice, the number of errors and the first of them. Counts that are absent or not
// integral read as 0.
AnnotationsResultMessage composeAnnotationsResult(simdjson::dom::object result)
{
    const auto count = [&](QLatin1StringView key) -> qint64 {
        const auto value = member(result, key);
        return value ? integralOf(*value).value_or(0) : 0;
    };

    AnnotationsResultMessage message;
    if (const auto errors = member(result, AnswerKey::errors))
        message.errors = errorListOf(*errors).value_or(QList<BackendErrorEntry>());

    const auto restoredValue = member(result, AnswerKey::restored);
    const std::optional<qint64> restored = restoredValue ? integralOf(*restoredValue) : std::nullopt;
    // The presence of the count picks the wording, not its size: a restore of 0 photos is still
    // described as a restore, with its conflicts. Without an integral count the result is
    // described as a writing of folders.
    if (restored) {
        message.summary = QStringLiteral("Восстановлено фото: ") + QString::number(*restored) +
                          QStringLiteral(". Сохранена локальная разметка: ") +
                          QString::number(count(AnswerKey::conflicts)) + QStringLiteral(".");
    } else {
        message.summary = QStringLiteral("Записано папок: ") + QString::number(count(AnswerKey::written)) +
                          QStringLiteral(". Без изменений: ") + QString::number(count(AnswerKey::unchanged)) +
                          QStringLiteral(".");
    }

    QString text = message.summary;
    if (isTrue(result, AnswerKey::cancelled))
        text += QStringLiteral(" Остановлено.");
    text += QStringLiteral(" Ошибок: ") + QString::number(message.errors.size()) + QStringLiteral(".");
    constexpr qsizetype shownErrors = 8;
    // Only the lines are capped, not the count before them or the list in the message: with 11
    // errors the text says 11 and lists 8, and message.errors keeps all 11.
    for (qsizetype i = 0; i < std::min(shownErrors, message.errors.size()); ++i) {
        const BackendErrorEntry &entry = message.errors[i];
        text += QLatin1Char('\n') + entry.value(AnswerKey::path) + QStringLiteral(": ") +
                entry.value(AnswerKey::error);
    }
    message.text = text;
    return message;
}

MessageDecoder::MessageDecoder(CommandContext command, std::function<double()> clock,
                               CatalogIndex previousIndex)
    : m_command(std::move(command)), m_clock(std::move(clock)), m_previousIndex(std::move(previousIndex))
{
}

QString MessageDecoder::unreadableCatalogText()
{
    // Short enough for one line of an alert.
    return QStringLiteral("Каталог не удалось прочитать: его данные повреждены. Фотографии не тронуты. "
                          "Восстанови каталог: «Файл» → «Восстановить из резервной копии базы…».");
}

void MessageDecoder::appendOtherOutput(const QByteArray &line)
{
    // A line that is not valid UTF-8 is dropped whole, so the tail never holds replacement
    // characters.
    if (!simdjson::validate_utf8(line.constData(), size_t(line.size())))
        return;
    m_tail.append(QString::fromUtf8(line));
}

// Shared path of the plain records. A missing key, a wrong shape or a failed decoding adds no
// message and leaves m_answered as it was; only a decoded record counts as an answer.
template <typename Record, typename Message>
void MessageDecoder::decodeRecord(simdjson::dom::object object, QLatin1StringView key,
                                  QList<BackendMessage> &out)
{
    const auto value = member(object, key);
    if (!value || !isRecordShaped(*value))
        return;
    std::optional<Record> record = decodedJson<Record>(*value);
    if (!record)
        return;
    out.append(Message{std::move(*record)});
    m_answered = true;
}

// Counts as a reported error, not as an answer. decodeCatalog() returns right after it, so the
// previous index stays the base for a later catalog.
void MessageDecoder::reportUnreadableCatalog(QList<BackendMessage> &out)
{
    out.append(ErrorMessage{unreadableCatalogText()});
    m_reportedError = true;
}

void MessageDecoder::decodeCatalog(simdjson::dom::element value, std::optional<simdjson::dom::element> state,
                                   QList<BackendMessage> &out)
{
    if (!isRecordShaped(value)) {
        reportUnreadableCatalog(out);
        return;
    }
    PerformanceTrace::record(QStringLiteral("catalog-parsed"));
    // Decoded against the catalog on show: what did not change shares its records.
    Catalog earlier;
    earlier.photos = m_previousIndex.sourcePhotos();
    earlier.faces = m_previousIndex.faceTables().source();
    earlier.locations = m_previousIndex.sourceLocations();
    std::optional<Catalog> catalog = decodedJson(value, earlier);
    if (!catalog) {
        reportUnreadableCatalog(out);
        return;
    }
    PerformanceTrace::record(QStringLiteral("catalog-decoded"));
    CatalogMessage message;
    const bool rotated = BackendCommand(m_command.arguments).row().rotatesImages;
    // Has to run before m_previousIndex is replaced below, since it compares the photos of the old
    // index with the new ones.
    message.changedImagePaths =
        CatalogChanges::changedImagePaths(m_previousIndex.photos, catalog->photos, rotated);
    // The index is built from the catalog before the catalog is moved into the message; the other
    // way round it would read a moved-from object.
    message.index = CatalogIndex(*catalog, &m_previousIndex);
    PerformanceTrace::record(QStringLiteral("catalog-indexed"));
    // A later catalog of the same run is compared with this one, not with the one the decoder was
    // made with.
    m_previousIndex = message.index;
    message.catalog = std::move(*catalog);
    if (state)
        message.state = textOf(*state).value_or(QString());
    out.append(std::move(message));
    m_answered = true;
}

// One line may carry several keys and so give several messages. Those that answer the command set
// m_answered; progress, notices, errors and other side information leave it alone, so a run that
// sent nothing else remains unanswered.
QList<BackendMessage> MessageDecoder::handleLine(const QByteArray &line)
{
    QList<BackendMessage> out;
    const std::optional<simdjson::dom::element> root = m_json.parse(line);
    simdjson::dom::object object;
    // Valid JSON that is no object is other output as well: a line holding just 42 parses, yet
    // goes to the tail.
    if (!root || root->get_object().get(object) != simdjson::SUCCESS) {
        // The backend begins every catalog answer so; one that is no JSON (a record cut short or
        // holding a number JSON has not) would otherwise pass for other output, and the window would
        // go on as if the catalog were empty.
        if (beginsCatalogAnswer(line))
            reportUnreadableCatalog(out);
        else
            appendOtherOutput(line);
        return out;
    }

    if (isTrue(object, AnswerKey::annotationsPending))
        out.append(AnnotationsPendingMessage{});
    if (const auto value = member(object, AnswerKey::annotationsResult)) {
        simdjson::dom::object result;
        if (value->get_object().get(result) == simdjson::SUCCESS) {
            out.append(composeAnnotationsResult(result));
            m_answered = true;
            m_reportedAnnotations = true;
        }
    }
    if (const auto value = member(object, AnswerKey::progress)) {
        // Without a text there is no progress message, whatever the numbers say. A count that is
        // missing or no number stays unset instead of becoming 0.
        if (const auto text = textOf(*value)) {
            ProgressMessage progress{*text, std::nullopt, std::nullopt};
            if (const auto done = member(object, AnswerKey::progressDone))
                progress.done = numberOf(*done);
            if (const auto total = member(object, AnswerKey::progressTotal))
                progress.total = numberOf(*total);
            const bool throttled = BackendCommand(m_command.arguments).row().throttledProgress;
            // The throttle is asked only about progress that could be sent, with the current time
            // and both counts; what it refuses is dropped, not held for later.
            if (m_throttle.admit(m_clock(), throttled, progress.done, progress.total))
                out.append(std::move(progress));
        }
    }
    if (const auto value = member(object, AnswerKey::restoreCanCancel)) {
        bool flag = false;
        if (value->get_bool().get(flag) == simdjson::SUCCESS)
            out.append(RestoreCanCancelMessage{flag});
    }
    if (const auto value = member(object, AnswerKey::rootAvailability)) {
        if (auto flags = flagMapOf(*value))
            out.append(RootAvailabilityMessage{std::move(*flags)});
    }
    if (isTrue(object, AnswerKey::syncYielded)) {
        out.append(SyncYieldedMessage{});
        m_answered = true;
    }
    if (isTrue(object, AnswerKey::needsSuggestions))
        out.append(NeedsSuggestionsMessage{});
    if (const auto value = member(object, AnswerKey::folderImportNotice)) {
        if (auto text = textOf(*value))
            out.append(FolderImportNoticeMessage{std::move(*text)});
    }
    if (const auto value = member(object, AnswerKey::error)) {
        if (auto text = textOf(*value)) {
            out.append(ErrorMessage{std::move(*text)});
            m_reportedError = true;
        }
    }
    decodeRecord<FileMetadata, MetadataMessage>(object, AnswerKey::metadata, out);
    if (const auto value = member(object, AnswerKey::metadataPreviewUnavailable)) {
        if (auto id = textOf(*value)) {
            out.append(MetadataPreviewUnavailableMessage{std::move(*id)});
            m_answered = true;
        }
    }
    decodeRecord<PhotoTrashPlan, PhotoTrashReadyMessage>(object, AnswerKey::photoTrashReady, out);
    if (const auto value = member(object, AnswerKey::batchResult)) {
        simdjson::dom::object result;
        if (value->get_object().get(result) == simdjson::SUCCESS) {
            const auto errors = member(result, AnswerKey::errors);
            auto list = errors ? errorListOf(*errors) : std::nullopt;
            // An empty or malformed error list gives no message, so a batch without errors passes
            // silently here.
            if (list && !list->isEmpty())
                out.append(BatchResultMessage{std::move(*list)});
        }
    }
    decodeRecord<DecisionUpdate, DecisionMessage>(object, AnswerKey::decision, out);
    decodeRecord<DuplicateReport, DuplicateReportMessage>(object, AnswerKey::duplicateReport, out);
    decodeRecord<StorageInfo, StorageInfoMessage>(object, AnswerKey::storageInfo, out);
    if (const auto value = member(object, AnswerKey::undoTitle)) {
        if (auto text = textOf(*value))
            out.append(UndoTitleMessage{std::move(*text)});
    }
    decodeRecord<StoragePolicy, BackupPolicyMessage>(object, AnswerKey::backupPolicy, out);
    if (const auto value = member(object, AnswerKey::storageTrashReady)) {
        if (auto paths = textListOf(*value)) {
            out.append(StorageTrashReadyMessage{std::move(*paths)});
            m_answered = true;
        }
    }
    decodeRecord<PhotoUpdate, PhotoUpdateMessage>(object, AnswerKey::photoUpdate, out);
    // Near the end of the checks, so messages for the other keys of the line, such as an error or
    // an undo title, precede the catalog in the list.
    if (const auto value = member(object, AnswerKey::catalog))
        decodeCatalog(*value, member(object, AnswerKey::catalogState), out);
    if (const auto value = member(object, AnswerKey::catalogUnchanged)) {
        simdjson::dom::object unchanged;
        if (value->get_object().get(unchanged) == simdjson::SUCCESS) {
            const auto text = member(unchanged, AnswerKey::message);
            // The text is optional: without one the message still goes out, with an empty text,
            // and the run counts as answered.
            out.append(CatalogUnchangedMessage{text ? textOf(*text).value_or(QString()) : QString()});
            m_answered = true;
        }
    }
    return out;
}
