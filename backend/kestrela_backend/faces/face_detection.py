"""Finding faces on catalogued photos: each thread of the pass decodes photos upright and small,
and asks its own long-lived face helper (Node, beside this package) for boxes and
descriptors. The catalog is written by the main thread, in batches, so a stopped pass
keeps every photo it finished."""

import base64
import concurrent.futures
import contextlib
import json
import os
import shutil
import signal
import subprocess
import threading
import time

from PIL import Image

from ..catalog.catalog_paths import OUTSIDE_FOLDER, photo_file
from ..core.child_processes import ending_with_parent, keep_freed_heap
from ..core.decode_budget import DecodeGuard, ImageTooLarge, available_memory
from ..core.errors import CommandError
from .face_grouping import regroup
from ..catalog.face_records import FaceChanges, give_orphans_groups
from ..photos.face_thumbnails import DETECTION_SIZE, face_thumbnail
from ..photos.image_probe import decoded_thumbnail, looks_like_image
from ..core.os_errors import picture_failure
from ..core import plain_files
from ..core import resources

MIB = 1024 * 1024
# A helper holds about this much (over 200 photos of 12 megapixels: at most 303 MiB): Node and its
# libraries, ONNX Runtime's copy of the networks' weights and the one its convolutions pack them into,
# and the working memory it keeps for the next photo.
HELPER_MEMORY = 310 * MIB
# This process during the pass, with the pictures its threads hold for the helpers (at most 113 MiB
# with four threads).
BACKEND_MEMORY = 120 * MIB
# Buffers of these sizes and more are mapped for their picture and given back once it is done, in
# this process (from the pass on) and in each helper, where glibc's heaps would keep them: some
# 20 MiB for each thread here, 15 MiB in each helper. Here the pictures sent (2.3 MB at 1000 pixels)
# stay below it and are used again, only the decoder's larger buffer is mapped: each page of a
# mapped buffer costs a fault (the backend's CPU 6.0–6.1 s over 60 photos against 6.4–6.8 s at 1 MiB).
BACKEND_BLOCK = 4 * MIB
HELPER_BLOCK = MIB
KEPT_HEAP = 8 * MIB
# What the whole pass may hold, whatever the cores: a laptop of 8 GB must not swap for it.
PASS_MEMORY = 1536 * MIB
MAX_WORKERS = 8
PHOTOS_PER_HELPER = 4
BATCH_SECONDS = 1.0
# photos.faces_found: the pass has not looked at the photo yet, has, or could not read it.
PENDING, FOUND, UNREADABLE = 0, 1, 2

# The side of the square picture the face detector reads (face_networks.js).
DETECTOR_SIZE = 512

HELPER_SCRIPT = os.path.join(resources.FOLDER, "face_helper", "face_helper.js")
# Node's garbage collector in the helper's own thread (its helper threads spent a fifth more CPU than
# they saved it) and with a young generation of 2 MiB, where the default's 16 MiB halves held some
# 40 MiB more of each helper for no less CPU.
HELPER_NODE_OPTIONS = ("--single-threaded-gc", "--max-semi-space-size=2")


def node_program():
    """The Node program: KESTRELA_NODE when set (a path that is not a program turns face
    finding off), else the one on PATH."""
    return os.environ.get("KESTRELA_NODE") or shutil.which("node")


def helper_unavailable():
    """Why faces cannot be found on this machine, or None when they can."""
    node = node_program()
    if not node or not os.access(node, os.X_OK):
        return "Поиск лиц недоступен: не найдена программа Node.js."
    if not os.path.exists(os.path.join(os.path.dirname(HELPER_SCRIPT), "node_modules", "@vladmandic", "face-api")):
        return "Поиск лиц недоступен: модель распознавания лиц не установлена."
    return None


class HelperFailed(Exception):
    pass


class FaceHelper:
    """One Node process that answers face requests, one at a time."""

    def __init__(self):
        # Started by a thread of the pass: through setpriv, with no Python between fork and exec.
        command, preexec_fn = ending_with_parent([node_program(), *HELPER_NODE_OPTIONS, HELPER_SCRIPT])
        self.process = subprocess.Popen(
            command,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            cwd=os.path.dirname(HELPER_SCRIPT),
            env={**os.environ, "MALLOC_MMAP_THRESHOLD_": str(HELPER_BLOCK), "MALLOC_TRIM_THRESHOLD_": str(KEPT_HEAP)},
            preexec_fn=preexec_fn,
        )
        try:
            ready = self._answer()
            if not ready.get("ready"):
                raise HelperFailed(ready.get("error") or "помощник не запустился")
        except HelperFailed:
            self.close()
            raise

    def _answer(self):
        line = self.process.stdout.readline()
        if not line:
            raise HelperFailed("помощник поиска лиц завершился")
        try:
            return json.loads(line)
        except ValueError as error:
            raise HelperFailed("непонятный ответ помощника поиска лиц") from error

    def faces(self, image):
        """[(box, score, descriptor blob)] of an RGB image."""
        small = detector_image(image)
        header = json.dumps({"width": image.width, "height": image.height, "detector": [small.width, small.height]})
        try:
            # Each part written as it is: joined, the pictures would be held twice more.
            self.process.stdin.write(header.encode() + b"\n")
            self.process.stdin.write(image.tobytes())
            self.process.stdin.write(small.tobytes())
            self.process.stdin.flush()
        except OSError as error:
            raise HelperFailed("помощник поиска лиц не принимает изображения") from error
        answer = self._answer()
        if "error" in answer:
            raise HelperFailed(answer["error"])
        return [
            (face["box"], face["score"], base64.b64decode(face["descriptor"]))
            for face in answer.get("faces", [])
        ]

    def close(self):
        with contextlib.suppress(OSError):
            self.process.stdin.close()
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def detector_image(image):
    """The image as small as the face detector reads it. The helper keeps the largest working memory
    any picture ever asked of it: the full picture is cut for the faces' crops only."""
    scale = DETECTOR_SIZE / max(image.width, image.height)
    if scale >= 1:
        return image
    size = (max(1, round(image.width * scale)), max(1, round(image.height * scale)))
    return image.resize(size, Image.Resampling.BILINEAR)


def upright_image(path, guard, size=DETECTION_SIZE):
    """The photo upright after its EXIF orientation, at most size pixels on its long side."""
    with plain_files.opened(path) as plain:
        if not looks_like_image(plain.head):
            raise ValueError("не изображение")
        image = decoded_thumbnail(plain, guard, size)[0]
    return image if image.mode == "RGB" else image.convert("RGB")


class HelperPerThread:
    """A face helper for each thread of the pass, started at the thread's first photo; all are
    closed with the pass."""

    def __init__(self):
        self._local = threading.local()
        self._lock = threading.Lock()
        self._started = []

    def helper(self):
        helper = getattr(self._local, "helper", None)
        if helper is None:
            helper = FaceHelper()
            self._local.helper = helper
            with self._lock:
                self._started.append(helper)
        return helper

    def drop(self):
        """Closes this thread's helper (one that failed): its next photo starts another."""
        helper = getattr(self._local, "helper", None)
        self._local.helper = None
        if helper is not None:
            helper.close()

    def close(self):
        with self._lock:
            started, self._started = self._started, []
        for helper in started:
            helper.close()


def find_in_photo(photo_id, path, thumbnail_folder, helpers, guard=None):
    """(photo id, {"faces": [(box, score, descriptor, thumb)]} or {"error": text})."""
    try:
        image = upright_image(path, guard)
    except OSError as error:
        # The system's errors (a drive unplugged, a file moved away) pass; what the decoder
        # cannot read stays unreadable.
        return photo_id, {"error": str(error) or type(error).__name__, "again": error.errno is not None}
    except (ImageTooLarge, Image.DecompressionBombError, ValueError, SyntaxError, MemoryError) as error:
        return photo_id, {"error": str(error) or type(error).__name__}
    for attempt in range(2):
        try:
            found = helpers.helper().faces(image)
            break
        except HelperFailed as error:
            helpers.drop()
            if attempt == 1:
                return photo_id, {"error": str(error), "again": True}
    faces = []
    try:
        for box, score, descriptor in found:
            faces.append((box, score, descriptor, face_thumbnail(image, box, thumbnail_folder)))
    except OSError as error:
        return photo_id, {"error": str(error), "thumbnails": [face[3] for face in faces], "again": True}
    return photo_id, {"faces": faces}


def worker_count(tasks, cores=None, memory=None):
    """As many helpers as the cores, PASS_MEMORY and half the memory available allow. Starting a
    helper costs about as much as a few photos: a handful of photos is not spread over every core.
    `cores` and `memory` (bytes available) are this machine's unless given."""
    cores = cores or len(os.sched_getaffinity(0))
    memory = available_memory() if memory is None else memory
    budget = (PASS_MEMORY if memory is None else min(PASS_MEMORY, memory // 2)) - BACKEND_MEMORY
    return max(1, min(MAX_WORKERS, cores, budget // HELPER_MEMORY, (tasks + PHOTOS_PER_HELPER - 1) // PHOTOS_PER_HELPER))


class StopRequest:
    """SIGTERM (and an optional check of the caller's) asks the running work to end after the
    item at hand; what is finished by then is kept."""

    def __init__(self, should_stop=None):
        self.signalled = False
        self.should_stop = should_stop or (lambda: False)

    def __call__(self):
        return self.signalled or self.should_stop()

    @contextlib.contextmanager
    def watching(self):
        def handle(_signal, _frame):
            self.signalled = True

        previous = signal.signal(signal.SIGTERM, handle)
        try:
            yield self
        finally:
            signal.signal(signal.SIGTERM, previous)


class PassResult:
    def __init__(self):
        self.photos = 0
        self.faces = 0
        self.unreadable = []
        self.postponed = 0
        self.stopped = False
        self.unavailable = None

    def message(self):
        if self.unavailable:
            return self.unavailable
        text = f"Найдено лиц: {self.faces} на фотографиях: {self.photos}."
        if self.unreadable:
            text += f" Не удалось прочитать для поиска лиц: {len(self.unreadable)}."
        if self.postponed:
            text += f" Отложено до следующей проверки: {self.postponed}."
        if self.stopped:
            text += " Поиск лиц остановлен; продолжится при следующей проверке."
        return text


def pending_photos(context):
    rows = context.database.execute(
        "SELECT p.id, r.path, p.rel, r.id, r.volume, r.mount FROM photos p JOIN roots r ON r.id = p.root "
        "WHERE p.faces_found = ? AND p.missing = 0 AND r.archived = 0 ORDER BY p.id",
        (PENDING,),
    ).fetchall()
    online = {}
    tasks = []
    for photo_id, root_path, rel, root_id, volume, mount in rows:
        path = photo_file(root_path, rel)
        if path is None:  # no file of its folder: left as it is, as a photo offline is
            continue
        if root_id not in online:
            online[root_id] = context.volumes.is_online(root_path, volume, mount)
        if online[root_id]:
            tasks.append((photo_id, path))
    return tasks


def find_faces(context, should_stop=None):
    """Looks for faces on every photo not looked at yet, then groups the unnamed faces."""
    result = PassResult()
    tasks = pending_photos(context)
    if not tasks:
        return result
    result.unavailable = helper_unavailable()
    if result.unavailable:
        return result
    database = context.database
    output = context.output
    stop = StopRequest(should_stop)
    writer = _PassWriter(database)
    total = len(tasks)
    output.progress(f"Ищу лица: 0 из {total}", 0, total, force=True)
    with stop.watching():
        for done, (photo_id, found) in enumerate(find_in_photos(tasks, database.thumbnail_folder, stop), start=1):
            writer.add(photo_id, found, result)
            output.progress(f"Ищу лица: {done} из {total}", done, total)
            if time.monotonic() - writer.last_flush > BATCH_SECONDS:
                writer.flush()
        writer.flush()
        result.stopped = result.photos + len(result.unreadable) + result.postponed < total
        with database.transaction() as connection:
            regroup(connection, FaceChanges(connection))
    return result


def find_in_photos(tasks, thumbnail_folder, stop):
    """Yields (photo id, find_in_photo's answer) for each (photo id, path) of tasks as it is done;
    none is started once stop() answers true. Each photo is decoded in a thread of this process,
    which then waits on the thread's own helper: decoders and pipes let go of the interpreter, and a
    thread copies none of the memory a forked worker would."""
    guard = DecodeGuard()
    workers = worker_count(len(tasks))
    keep_freed_heap(BACKEND_BLOCK, KEPT_HEAP)
    helpers = HelperPerThread()
    try:
        with concurrent.futures.ThreadPoolExecutor(workers, thread_name_prefix="faces") as pool:
            pending = set()
            position = 0
            while pending or (position < len(tasks) and not stop()):
                while not stop() and position < len(tasks) and len(pending) < workers * 2:
                    photo_id, path = tasks[position]
                    pending.add(pool.submit(find_in_photo, photo_id, path, thumbnail_folder, helpers, guard))
                    position += 1
                done, pending = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
                if stop():
                    # Photos queued and not yet begun are left for the next pass: a quit waits only
                    # for those in the helpers.
                    pending = {future for future in pending if not future.cancel()}
                for future in done:
                    yield future.result()
            # Every photo is done: the helpers end before the threads that started them do, which
            # the kernel would answer with a kill.
            helpers.close()
    finally:
        helpers.close()


class _PassWriter:
    def __init__(self, database):
        self.database = database
        self.rows = []
        self.last_flush = time.monotonic()

    def add(self, photo_id, found, result):
        if "error" in found:
            for thumb in found.get("thumbnails", []):
                with contextlib.suppress(OSError):
                    os.unlink(thumb)
            if found.get("again"):
                result.postponed += 1  # looked at again by the next pass
                return
            result.unreadable.append(photo_id)
            self.rows.append((photo_id, UNREADABLE, []))
            return
        result.photos += 1
        result.faces += len(found["faces"])
        self.rows.append((photo_id, FOUND, found["faces"]))

    def flush(self):
        if self.rows:
            with self.database.transaction() as connection:
                for photo_id, state, faces in self.rows:
                    if connection.execute("SELECT faces_found FROM photos WHERE id = ?", (photo_id,)).fetchone() != (PENDING,):
                        continue  # gone or already done by another command meanwhile
                    connection.executemany(
                        "INSERT INTO faces (photo, x, y, w, h, score, thumb, descriptor) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                        [(photo_id, *box, score, thumb, descriptor) for box, score, descriptor, thumb in faces],
                    )
                    connection.execute("UPDATE photos SET faces_found = ? WHERE id = ?", (state, photo_id))
                # Until the grouping at the end each new face is a group of its own.
                give_orphans_groups(connection, FaceChanges(connection))
            self.rows = []
        self.last_flush = time.monotonic()


def unreadable_reason(error):
    """Why a photo could not be decoded, in Russian."""
    if isinstance(error, (ImageTooLarge, Image.DecompressionBombError)):
        return "изображение слишком велико"
    return picture_failure(error)


def drawn_face_thumbnail(context, photo_id, box):
    """The thumbnail path of a box the user drew on a photo."""
    root_path, rel = context.database.execute(
        "SELECT r.path, p.rel FROM photos p JOIN roots r ON r.id = p.root WHERE p.id = ?", (photo_id,)
    ).fetchone()
    path = photo_file(root_path, rel)
    if path is None:
        raise CommandError(f"Не удалось прочитать фотографию: {OUTSIDE_FOLDER}.")
    try:
        image = upright_image(path, DecodeGuard())
    except (ImageTooLarge, Image.DecompressionBombError, OSError, ValueError, SyntaxError, MemoryError) as error:
        raise CommandError(f"Не удалось прочитать фотографию: {unreadable_reason(error)}.") from error
    return face_thumbnail(image, box, context.database.thumbnail_folder)
