"""The system log, for what only whoever looks closer reads: the window says what happened in the
user's words, and the technical detail behind it (a table, a column, a JSON reader's reason) is kept
here, in lines starting "Kestrela: " as the application's own."""

import syslog


def note(text):
    """Writes one warning line; a machine without a system log loses it quietly."""
    syslog.openlog("kestrela-backend", syslog.LOG_PID, syslog.LOG_USER)
    syslog.syslog(syslog.LOG_WARNING, f"Kestrela: {text}")
