#pragma once

#include <QLoggingCategory>

// The program's diagnostic channels, one per part, for whoever looks into a fault: each part says
// at its decisions what it decided. Their debug messages are off unless switched on, e.g.
// QT_LOGGING_RULES="kestrela.store.debug=true;kestrela.backend.debug=true"; warnings always show.
// README.md ("When something goes wrong") names them for users.

// The store: where each command goes (started, queued, merged, dropped, held), how its end was
// judged, and each catalog swapped in.
Q_DECLARE_LOGGING_CATEGORY(storeLog)
// The bridge to the backend: each process started and how it exited.
Q_DECLARE_LOGGING_CATEGORY(backendLog)
// Files the application moves itself: photos to the Trash and copies out, and how each run ended.
Q_DECLARE_LOGGING_CATEGORY(filesLog)
// A file's metadata: each reading the backend answers and why a shown reading is dropped or read again.
Q_DECLARE_LOGGING_CATEGORY(metadataLog)
// The update check: each fetch of the release record and what came of it, and each installation's
// preparation.
Q_DECLARE_LOGGING_CATEGORY(updatesLog)
// The main window's state: its reactions.
Q_DECLARE_LOGGING_CATEGORY(windowLog)
