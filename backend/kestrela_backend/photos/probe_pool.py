import concurrent.futures
import functools
import multiprocessing
import os
import signal

from ..core.child_processes import end_with_parent
from ..core.decode_budget import DecodeGuard, decoder_count
from .image_probe import probe_photo

_guard = None


def _worker_started(backend_pid, guard):
    global _guard
    _guard = guard
    # A worker must not outlive the backend: it would keep the application's pipe open.
    end_with_parent(backend_pid)
    signal.signal(signal.SIGINT, signal.SIG_IGN)


def _read(task, key, path):
    return key, task(path, guard=_guard)


class DecoderPool:
    """Reads image files in parallel processes with task(path, guard=…) and hands the results
    back one by one in the main process, where the catalog is written. The processes share
    one decode budget, and there are no more of them than the cores and that budget allow."""

    INLINE_LIMIT = 2
    # A process costs its start and the pages it copies: a check of a few changed files starts one
    # for every so many of them, not one for every core.
    FILES_PER_WORKER = 25

    def __init__(self, task, workers=None):
        self.task = task
        self.guard = DecodeGuard()
        self.workers = workers or decoder_count(self.guard.budget)

    def run(self, items, should_stop=lambda: False):
        """Yields (key, result) for each (key, path) of items, in the order they finish.

        Once should_stop() answers true no new file is started; the files already being
        read are finished and yielded."""
        items = list(items)
        if len(items) <= self.INLINE_LIMIT or self.workers == 1:
            for key, path in items:
                if should_stop():
                    return
                yield key, self.task(path, guard=self.guard)
            return
        context = multiprocessing.get_context("fork")
        workers = min(self.workers, -(-len(items) // self.FILES_PER_WORKER))
        window = workers * 3
        with concurrent.futures.ProcessPoolExecutor(
            workers, context, initializer=_worker_started, initargs=(os.getpid(), self.guard)
        ) as pool:
            pending = set()
            position = 0
            stopping = should_stop()
            while pending or (position < len(items) and not stopping):
                while not stopping and position < len(items) and len(pending) < window:
                    key, path = items[position]
                    pending.add(pool.submit(_read, self.task, key, path))
                    position += 1
                done, pending = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
                for future in done:
                    yield future.result()
                if not stopping and should_stop():
                    stopping = True


class ProbePool(DecoderPool):
    """Probes photo files for the catalog (probe_photo), thumbnails into thumbnail_folder."""

    def __init__(self, thumbnail_folder, workers=None):
        super().__init__(functools.partial(probe_photo, thumbnail_folder=thumbnail_folder), workers)
