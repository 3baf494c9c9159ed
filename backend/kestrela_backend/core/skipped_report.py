"""What a scan or a check could not catalogue, said in one short sentence per kind."""

SHOWN_PATHS = 3
SHOWN_PATH_LENGTH = 120


def counted(number, forms):
    """The number with the Russian noun form it takes: (1, 2–4, 5 and more)."""
    tens, units = number % 100, number % 10
    if units == 1 and tens != 11:
        form = forms[0]
    elif 2 <= units <= 4 and not 12 <= tens <= 14:
        form = forms[1]
    else:
        form = forms[2]
    return f"{number} {form}"


FOLDERS = ("папку", "папки", "папок")
FILES = ("файл", "файла", "файлов")


def _shown(path):
    if len(path) <= SHOWN_PATH_LENGTH:
        return f"«{path}»"
    keep = SHOWN_PATH_LENGTH // 3
    return f"«{path[:keep]}…{path[-(SHOWN_PATH_LENGTH - keep):]}»"


def named(paths, reasons=None):
    """The first few paths in path order, each with its reason where one is known, then how many
    more there are."""
    paths = sorted(paths)
    reasons = reasons or {}
    text = ", ".join(_shown(path) + (f" ({reasons[path]})" if path in reasons else "") for path in paths[:SHOWN_PATHS])
    if len(paths) > SHOWN_PATHS:
        text += f" и ещё {len(paths) - SHOWN_PATHS}"
    return text


class SkippedReport:
    """Collects the folders and files a command could not read or catalogue."""

    def __init__(self):
        self.folders = []
        self.files = []
        # Why a file of files could not be read, where that is known.
        self.file_reasons = {}
        self.long_paths = []
        # Images larger than a photo can be, each with its size.
        self.too_large = []
        self.sizes = {}
        self.undecodable_names = 0
        self.thumbnail_failures = []

    def unreadable_file(self, path, why):
        self.files.append(path)
        self.file_reasons[path] = why

    def too_large_file(self, path, size):
        self.too_large.append(path)
        self.sizes[path] = size

    def merge_walk(self, walk):
        self.folders += walk.unreadable_folders
        self.files += walk.unreadable_files
        self.long_paths += walk.long_paths
        self.undecodable_names += walk.undecodable

    def note(self):
        """The end of a message, each sentence starting with a blank; empty when all went well."""
        sentences = []
        if self.folders:
            sentences.append(f"Не удалось прочитать: {counted(len(self.folders), FOLDERS)} — {named(self.folders)}.")
        if self.files:
            sentences.append(f"Не удалось прочитать: {counted(len(self.files), FILES)} — {named(self.files, self.file_reasons)}.")
        if self.long_paths:
            sentences.append(
                f"Путь длиннее допустимого: {counted(len(self.long_paths), FILES)} — {named(self.long_paths)}."
            )
        if self.too_large:
            sentences.append(f"Пропущено слишком больших изображений: {len(self.too_large)} — "
                             f"{named(self.too_large, self.sizes)}.")
        if self.thumbnail_failures:
            reasons = sorted(set(self.thumbnail_failures))
            sentences.append(
                f"Не удалось записать миниатюры: {len(self.thumbnail_failures)} ({'; '.join(reasons)}); "
                "эти фотографии будут прочитаны снова при следующей проверке."
            )
        if self.undecodable_names:
            sentences.append(f"Пропущено файлов и папок с именами не в UTF-8: {self.undecodable_names}.")
        return "".join(" " + sentence for sentence in sentences)

    @property
    def changed_anything(self):
        return bool(self.folders or self.files or self.long_paths or self.too_large or self.thumbnail_failures)
