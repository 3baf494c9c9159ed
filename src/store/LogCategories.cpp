#include "store/LogCategories.h"

// Warnings and above are on, debug and info messages off, until a logging rule switches them on.
Q_LOGGING_CATEGORY(storeLog, "kestrela.store", QtWarningMsg)
Q_LOGGING_CATEGORY(backendLog, "kestrela.backend", QtWarningMsg)
Q_LOGGING_CATEGORY(filesLog, "kestrela.files", QtWarningMsg)
Q_LOGGING_CATEGORY(metadataLog, "kestrela.metadata", QtWarningMsg)
Q_LOGGING_CATEGORY(updatesLog, "kestrela.updates", QtWarningMsg)
Q_LOGGING_CATEGORY(windowLog, "kestrela.window", QtWarningMsg)
