/*
 * Appends timed event lines to a file named by the environment. record() takes the path, looked up
 * once per process, and hands it to append(), which stamps the line and writes it under a lock
 * shared by all threads.
 */
#include "store/PerformanceTrace.h"

#include <QByteArray>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <unistd.h>

std::optional<QByteArray> PerformanceTrace::pathFromEnvironment()
{
    // The first variable that is set wins, even when its value is empty.
    for (const char *name : {"KESTRELA_TRACE", "OMBRISK_TRACE"}) {
        if (const char *value = std::getenv(name))
            return QByteArray(value);
    }
    return std::nullopt;
}

namespace {

// Seconds since the machine started, not counting suspended time.
double uptimeSeconds()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

QByteArray PerformanceTrace::formatUptime(double seconds)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds);
    QByteArray text(buffer, result.ptr - buffer);
    // A whole number gets a fraction: 12 becomes "12.0", while 12.5 and 1e+20 stay as they are.
    if (!text.contains('.') && !text.contains('e') && !text.contains("inf") && !text.contains("nan"))
        text += ".0";
    return text;
}

namespace {

const std::optional<QByteArray> &tracePath()
{
    // Read on first use, so a later change of the environment has no effect.
    static const std::optional<QByteArray> path = PerformanceTrace::pathFromEnvironment();
    return path;
}

} // namespace

bool PerformanceTrace::enabled()
{
    return tracePath().has_value();
}

void PerformanceTrace::record(const QString &event)
{
    if (const std::optional<QByteArray> &path = tracePath())
        append(*path, event);
}

void PerformanceTrace::append(const QByteArray &path, const QString &event)
{
    // Stamped before the lock is taken, so lines of competing threads may stand slightly out of
    // time order.
    const QByteArray line = formatUptime(uptimeSeconds()) + ' ' + event.toUtf8() + '\n';

    static std::mutex lock;
    const std::lock_guard guard(lock);
    const int file = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (file < 0)
        return;
    const ssize_t written = ::write(file, line.constData(), size_t(line.size()));
    Q_UNUSED(written);
    ::close(file);
}
