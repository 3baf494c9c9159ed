"""One long-lived exiftool process (-stay_open) that a command sends all its reads and writes to."""

import os
import shutil
import subprocess

from . import bounded_json
from .errors import CommandError

READY = b"{ready}"
TIMEOUT_SECONDS = 120
# One file's tags; more is no answer this backend reads.
ANSWER_LIMIT = 16 * 1024 * 1024


def exiftool_path():
    return shutil.which("exiftool")


class ExifTool:
    """Arguments go one per line on exiftool's standard input, each batch ended by -execute; its
    answer is everything printed before "{ready}", its complaints what it printed on standard
    error before the marker it echoes there once the batch is done."""

    def __init__(self):
        path = exiftool_path()
        if not path:
            raise CommandError("Не найден exiftool: запись метаданных недоступна. Установи пакет libimage-exiftool-perl.")
        self.process = subprocess.Popen(
            [path, "-stay_open", "True", "-@", "-"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
        )

    def execute(self, *arguments, iptc_charset="UTF8"):
        """(standard output, standard error) of one batch. IPTC that declares no character set is
        read (and written) in iptc_charset, the set the caller found the file's texts in
        (iptc_text)."""
        for argument in arguments:
            if "\n" in argument or "\r" in argument:
                raise CommandError("Аргумент exiftool не может содержать перевод строки.")
        lines = ["-charset", "utf8", "-charset", "filename=utf8", "-charset", f"iptc={iptc_charset}", *arguments, "-echo4", "{ready-err}", "-execute"]
        self.process.stdin.write(("\n".join(lines) + "\n").encode("utf-8"))
        self.process.stdin.flush()
        output = self._read_until(self.process.stdout, READY)
        errors = self._read_until(self.process.stderr, b"{ready-err}")
        return output, errors.decode("utf-8", "replace").strip()

    @staticmethod
    def _read_until(stream, marker):
        data = b""
        while not data.rstrip().endswith(marker):
            chunk = os.read(stream.fileno(), 65536)
            if not chunk:
                raise CommandError("exiftool завершился раньше времени; метаданные не прочитаны.")
            data += chunk
        return data.rstrip()[: -len(marker)]

    def read_tags(self, path, *tags, iptc_charset="UTF8"):
        """The file's tags as {"Group:Name": value}, in exiftool's order."""
        output, _ = self.execute("-json", "-G1", "-a", "-struct", *tags, path, iptc_charset=iptc_charset)
        try:
            values = bounded_json.loads(output or b"[]", ANSWER_LIMIT, numbers_out_of_range_as_text=True)
        except ValueError:
            return {}
        return values[0] if values and isinstance(values[0], dict) else {}

    def close(self):
        try:
            self.process.stdin.write(b"-stay_open\nFalse\n")
            self.process.stdin.flush()
            self.process.stdin.close()
            self.process.wait(timeout=TIMEOUT_SECONDS)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()
