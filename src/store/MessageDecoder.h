#pragma once

#include "model/BackendJsonDecoder.h"
#include "store/BackendCommand.h"
#include "store/BackendMessage.h"
#include "store/OutputTail.h"
#include "store/ProgressThrottle.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

// Turns the backend's output lines into messages, one per known key in the fixed key order; of a
// repeated key the last occurrence counts, as in the records. A line that is not a JSON object is
// other output and goes into the bounded output tail, except a catalog answer: a catalog that cannot
// be read is an error the user sees, never an empty archive. Lives on the reader's thread; its
// simdjson parser is reused for every line of the process.
class MessageDecoder
{
public:
    static constexpr qsizetype tailLimit = 3000;

    // `clock` gives a monotonic time in seconds for the progress throttle; `previousIndex` is the
    // index on show when the command started: a new catalog is indexed from it and its stamps are
    // compared with it.
    MessageDecoder(CommandContext command, std::function<double()> clock, CatalogIndex previousIndex = {});

    QList<BackendMessage> handleLine(const QByteArray &line);
    // Has the parser's buffers made for a long answer ahead of it, and lets them go once it is
    // handled (BackendJsonDecoder).
    void prepare() { m_json.prepare(); }
    void release() { m_json.release(); }

    // Everything the process printed that was not a JSON object, its last 3000 user-perceived
    // characters.
    QString outputTail() const { return m_tail.text(); }
    // A result message has been handed over.
    bool answered() const { return m_answered; }
    // An "annotationsResult" has been handed over.
    bool reportedAnnotations() const { return m_reportedAnnotations; }
    // An "error" has been handed over.
    bool reportedError() const { return m_reportedError; }

    // The error for a catalog answer that cannot be read.
    static QString unreadableCatalogText();

private:
    void appendOtherOutput(const QByteArray &line);
    void reportUnreadableCatalog(QList<BackendMessage> &out);
    void decodeCatalog(simdjson::dom::element value, std::optional<simdjson::dom::element> state,
                       QList<BackendMessage> &out);
    template <typename Record, typename Message>
    void decodeRecord(simdjson::dom::object object, QLatin1StringView key, QList<BackendMessage> &out);

    CommandContext m_command;
    std::function<double()> m_clock;
    BackendJsonDecoder m_json;
    ProgressThrottle m_throttle;
    CatalogIndex m_previousIndex;
    OutputTail m_tail{tailLimit};
    bool m_answered = false;
    bool m_reportedAnnotations = false;
    bool m_reportedError = false;
};

// The annotation result texts composed from an "annotationsResult" object.
AnnotationsResultMessage composeAnnotationsResult(simdjson::dom::object result);
