#pragma once

#include <QString>
#include <functional>

class Store;

// "Дополнить поисковый индекс?": after the user agrees, "index-photo-text" for every photo of the
// catalog in catalog order (the backend decides which need reading). Nothing while the store is busy
// or moving files.
namespace PhotoTextIndexing {

QString informativeText(qsizetype photoCount);
// `confirm` shows the question (message, informative text) and answers whether to start.
void run(Store &store,
         const std::function<bool(const QString &message, const QString &informative)> &confirm);

} // namespace PhotoTextIndexing
