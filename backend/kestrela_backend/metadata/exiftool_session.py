"""One long-lived exiftool process (-stay_open) that a command sends all its reads and writes to."""

import os
import select
import shutil
import subprocess
import time

from ..core import bounded_json
from ..core.byte_counts import byte_count_text
from ..core.child_processes import end_with_parent
from ..core.errors import CommandError

READY = b"{ready}"
READY_ERRORS = b"{ready-err}"
TIMEOUT_SECONDS = 120
# One file's tags; more is no answer this backend reads.
ANSWER_LIMIT = 16 * 1024 * 1024
# How long one request may take: some seconds for any file, and time to read or rewrite a large one
# whole on a slow disk. A file exiftool takes longer on (a hostile structure the guards before it did
# not foresee) is refused alone; the batch goes on.
REQUEST_SECONDS = 30
REQUEST_BYTES_PER_SECOND = 10 * 1024 * 1024
# The user reads of metadata, never of the program that reads them.
ENDED_EARLY = "Чтение метаданных оборвалось раньше времени; метаданные не прочитаны."


def exiftool_path():
    return shutil.which("exiftool")


class ExifToolLimit(CommandError):
    """A request that ran past its time or size: exiftool was stopped and starts anew for the next.
    `reason` says what happened in Russian; the message names the file."""

    def __init__(self, subject, reason):
        super().__init__(f"«{os.path.basename(subject)}»: {reason}; файл пропущен.")
        self.reason = reason


def request_seconds(subject):
    try:
        size = os.stat(subject).st_size
    except OSError:
        size = 0
    return REQUEST_SECONDS + size / REQUEST_BYTES_PER_SECOND


class ExifTool:
    """Arguments go one per line on exiftool's standard input, each batch ended by -execute; its
    answer is everything printed before "{ready}", its complaints what it printed on standard
    error before the marker it echoes there once the batch is done. Both are read together, each
    only as far as its limit, and the batch only for as long as its file allows."""

    def __init__(self):
        self.path = exiftool_path()
        if not self.path:
            raise CommandError("Запись метаданных недоступна: не установлен пакет libimage-exiftool-perl.")
        self.process = None

    def _started(self):
        if self.process is None:
            parent = os.getpid()
            self.process = subprocess.Popen(
                [self.path, "-stay_open", "True", "-@", "-"],
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                # A stopped command (SIGTERM, then the kernel's kill) takes exiftool with it.
                preexec_fn=lambda: end_with_parent(parent),
            )
        return self.process

    def execute(self, *arguments, subject=None, iptc_charset="UTF8"):
        """(standard output, standard error) of one batch about the file subject (its last argument
        by default), which bounds how long it may take. IPTC that declares no character set is read
        (and written) in iptc_charset, the set the caller found the file's texts in (iptc_text)."""
        subject = subject if subject is not None else (arguments[-1] if arguments else "")
        for argument in arguments:
            if "\n" in argument or "\r" in argument:
                raise CommandError("Метаданные не прочитаны и не записаны: имя файла или значение содержит перевод строки.")
        lines = ["-charset", "utf8", "-charset", "filename=utf8", "-charset", f"iptc={iptc_charset}", *arguments, "-echo4", "{ready-err}", "-execute"]
        process = self._started()
        try:
            process.stdin.write(("\n".join(lines) + "\n").encode("utf-8"))
            process.stdin.flush()
        except OSError as error:
            self._stop()
            raise CommandError(ENDED_EARLY) from error
        output, errors = self._read_answer(process, subject, request_seconds(subject))
        return output, errors.decode("utf-8", "replace").strip()

    def _read_answer(self, process, subject, seconds):
        """Both streams up to their markers, read as they come (neither fills its pipe while the other
        is waited for) and joined once at the end."""
        deadline = time.monotonic() + seconds
        streams = {process.stdout.fileno(): [READY, [], b""], process.stderr.fileno(): [READY_ERRORS, [], b""]}
        size = 0
        while any(not state[2].rstrip().endswith(state[0]) for state in streams.values()):
            waiting = [descriptor for descriptor, state in streams.items() if not state[2].rstrip().endswith(state[0])]
            remaining = deadline - time.monotonic()
            ready = select.select(waiting, [], [], max(remaining, 0))[0] if remaining > 0 else []
            if not ready:
                self._stop()
                raise ExifToolLimit(subject, f"метаданные файла не прочитаны за {seconds:.0f} с")
            for descriptor in ready:
                chunk = os.read(descriptor, 1 << 16)
                if not chunk:
                    self._stop()
                    raise CommandError(ENDED_EARLY)
                size += len(chunk)
                if size > ANSWER_LIMIT:
                    self._stop()
                    raise ExifToolLimit(subject, f"метаданные файла занимают больше {byte_count_text(ANSWER_LIMIT)}")
                state = streams[descriptor]
                state[1].append(chunk)
                # Only the end is looked at for the marker: the answer is read in linear time.
                state[2] = (state[2] + chunk)[-(len(state[0]) + 64):]
        output, errors = (b"".join(state[1]).rstrip()[: -len(state[0])] for state in streams.values())
        return output, errors

    def read_tags(self, path, *tags, iptc_charset="UTF8"):
        """The file's tags as {"Group:Name": value}, in exiftool's order; {} when its answer cannot
        be read. ExifToolLimit when exiftool ran past its limits."""
        output, _ = self.execute("-json", "-G1", "-a", "-struct", *tags, path, iptc_charset=iptc_charset)
        try:
            values = bounded_json.loads(output or b"[]", ANSWER_LIMIT, numbers_out_of_range_as_text=True)
        except ValueError:
            return {}
        return values[0] if values and isinstance(values[0], dict) else {}

    def _stop(self):
        """Ends a process in an unknown state (past its limits, or gone); the next request starts anew."""
        process, self.process = self.process, None
        if process is None:
            return
        process.kill()
        process.wait()
        for stream in (process.stdin, process.stdout, process.stderr):
            try:
                stream.close()
            except OSError:
                pass

    def close(self):
        process = self.process
        if process is None:
            return
        try:
            process.stdin.write(b"-stay_open\nFalse\n")
            process.stdin.flush()
            process.stdin.close()
            process.wait(timeout=TIMEOUT_SECONDS)
            process.stdout.close()
            process.stderr.close()
            self.process = None
        except (OSError, subprocess.TimeoutExpired):
            self._stop()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()
