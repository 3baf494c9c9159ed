#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// An optional timing log: when "KESTRELA_TRACE" (else "OMBRISK_TRACE") names a file, every record()
// appends "<uptime seconds> <event>\n" to it. Safe from any thread; never reports a failure.
class PerformanceTrace
{
public:
    static void record(const QString &event);
    // Whether records are written: an event whose text costs something to make is made only then.
    static bool enabled();

    // The trace file named by the environment, or none when tracing is off.
    static std::optional<QByteArray> pathFromEnvironment();
    // Appends one line to the file at `path`, creating it; failures lose the line silently.
    static void append(const QByteArray &path, const QString &event);

    // The uptime as written in the trace: the shortest decimal form that reads back as the same
    // double, always with a decimal point.
    static QByteArray formatUptime(double seconds);
};
