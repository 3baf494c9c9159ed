"""Reading image files in parallel: decoder processes (or, for a few files, threads) within the
decode budget, ending with the stand-in."""

import concurrent.futures
import functools
import multiprocessing
import os
import signal

from ..core.child_processes import end_with_parent, keep_freed_heap
from ..core.decode_budget import MIB, DecodeGuard, decoder_count
from .image_probe import probe_photo

_guard = None
# A decoder process's buffers for an ordinary photo (its reduced decode, the scaling's pass, the
# thumbnail) stay below the first and come from its heap; the freed heap it keeps stays within the
# 8 MiB that the decode budget counts for a decoder itself. Larger ones are mapped and given back.
PROCESS_HEAP = (4 * MIB, 8 * MIB)
# Decoding in threads, this process keeps what glibc would keep at most by its own rule (32 MiB
# chunks from the heap, 64 MiB of it kept): the catalog answer after the reading reuses it too.
THREAD_HEAP = (32 * MIB, 64 * MIB)


def _load_decoders():
    """Loads what reading a photo and writing its thumbnail takes before the workers start, so that
    forked ones inherit it. Left to them, each would load it anew, and Pillow's every format with it,
    since writing a format it has not loaded yet (WebP) loads them all."""
    from PIL import Image, TiffImagePlugin, WebPImagePlugin  # noqa: F401

    Image.preinit()


def _worker_started(backend_pid, guard):
    global _guard
    _guard = guard
    # A worker must not outlive the backend: it would keep the application's pipe open.
    end_with_parent(backend_pid)
    keep_freed_heap(*PROCESS_HEAP)
    signal.signal(signal.SIGINT, signal.SIG_IGN)


def _read(task, key, path):
    return key, task(path, guard=_guard)


class DecoderPool:
    """Reads image files in parallel processes (or, for a few files, threads: THREAD_LIMIT) with
    task(path, guard=…) and hands the results back one by one in the main process, where the catalog
    is written. The readers share one decode budget, and there are no more of them than the cores and
    that budget allow."""

    INLINE_LIMIT = 2
    # A process costs its start and the pages it copies: a check of a few changed files starts one
    # for every so many of them, not one for every core.
    FILES_PER_WORKER = 25
    # Up to this many files are read by threads of this process instead (0: never), for a task that
    # may run in threads: forking the processes and the pages that they and this process then copy
    # cost more than reading a few files, and the decoders let go of the interpreter while they
    # decode, scale and encode. Past it the interpreter's share would hold the threads back.
    THREAD_LIMIT = 0
    # The interpreter's share of a photo's reading (a fifth) keeps more threads waiting on one
    # another for more CPU and no shorter wait.
    THREADS = 2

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
        _load_decoders()
        workers = min(self.workers, -(-len(items) // self.FILES_PER_WORKER))
        if len(items) <= self.THREAD_LIMIT:
            workers = min(workers, self.THREADS)
            keep_freed_heap(*THREAD_HEAP)
            pool = concurrent.futures.ThreadPoolExecutor(workers, thread_name_prefix="decoder")
            read = self._read_here
        else:
            pool = concurrent.futures.ProcessPoolExecutor(
                workers, multiprocessing.get_context("fork"), initializer=_worker_started,
                initargs=(os.getpid(), self.guard),
            )
            read = functools.partial(_read, self.task)
        window = workers * 3
        with pool:
            pending = set()
            position = 0
            stopping = should_stop()
            while pending or (position < len(items) and not stopping):
                while not stopping and position < len(items) and len(pending) < window:
                    key, path = items[position]
                    pending.add(pool.submit(read, key, path))
                    position += 1
                done, pending = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
                for future in done:
                    yield future.result()
                if not stopping and should_stop():
                    stopping = True

    def _read_here(self, key, path):
        return key, self.task(path, guard=self.guard)


class ProbePool(DecoderPool):
    """Probes photo files for the catalog (probe_photo), thumbnails into thumbnail_folder; a check's
    few changed files in threads."""

    THREAD_LIMIT = 200

    def __init__(self, thumbnail_folder, workers=None):
        super().__init__(functools.partial(probe_photo, thumbnail_folder=thumbnail_folder), workers)
