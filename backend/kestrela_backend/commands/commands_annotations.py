"""The hidden annotation files: writing the catalog's names and face frames into them
("annotations-flush" for the folders changed since the last write, "annotations-export" for
all) and reading them back ("annotations-restore").

A folder's file holds every face of its present photos that takes part in recognition: the
frame, and the name once the user confirmed one. Which content each folder's file was last
given is kept as a digest, so a flush looks at the disk only where the catalog changed."""

import hashlib
import os
import posixpath

from PIL import Image

from ..core.protocol import Answer
from ..files import annotation_files
from ..files.annotation_files import AnnotationFileError, failure_text
from ..files.folder_absence import absence_advice
from ..core.decode_budget import DecodeGuard, ImageTooLarge
from ..core.errors import CommandError, listed
from ..faces.face_detection import FOUND, PENDING, StopRequest, face_thumbnail, unreadable_reason, upright_image
from ..catalog.face_records import FaceChanges, drop_unused_groups, give_orphans_groups, named_person
from ..core.root_paths import normalized_folder
from ..core.test_hold import hold_after_first_file

# A frame in the file and a face of the catalog are one face when they overlap this much.
SAME_FACE_OVERLAP = 0.5
# Frames taken from one file, for one photo and in all: a file in a shared folder must not fill the
# catalog with faces and unnamed people. Real photos stay far below.
FRAMES_PER_PHOTO = 1000
FRAMES_PER_FILE = 10000


class FrameCap:
    """Hands out the frames of one file's photos up to the caps and counts the rest."""

    def __init__(self):
        self.taken = 0
        self.refused = 0

    def take(self, marks):
        allowed = max(0, min(FRAMES_PER_PHOTO, FRAMES_PER_FILE - self.taken))
        kept = marks[:allowed]
        self.taken += len(kept)
        self.refused += len(marks) - len(kept)
        return kept

    def note(self):
        return listed(f"рамок сверх предела: {self.refused} (не больше {FRAMES_PER_PHOTO} на фотографию и "
                      f"{FRAMES_PER_FILE} на файл)", "они не восстановлены")


class Folder:
    """One photo folder inside an added folder, and what its file should hold."""

    __slots__ = ("root", "root_path", "rel", "photos", "content")

    def __init__(self, root, root_path, rel):
        self.root, self.root_path, self.rel = root, root_path, rel
        self.photos = {}
        # The file's bytes once rendered; None when the folder has nothing to keep, so no file.
        self.content = None

    @property
    def path(self):
        return os.path.join(self.root_path, self.rel) if self.rel else self.root_path


def _digest(content):
    return hashlib.sha256(content or b"").hexdigest()


# What a list of the annotation files written says of a folder whose file was not.
NOT_WRITTEN = "разметка не записана"


def _online_roots(context):
    return {
        root_id: path
        for root_id, path, volume, mount in context.database.execute(
            "SELECT id, path, volume, mount FROM roots WHERE archived = 0"
        )
        if context.volumes.is_online(path, volume, mount)
    }


def _catalog_folders(context, roots):
    """Every folder of an online root with annotations or with a file written before."""
    folders = {}

    def folder(root_id, rel):
        key = (root_id, rel)
        if key not in folders:
            folders[key] = Folder(root_id, roots[root_id], rel)
        return folders[key]

    rows = context.database.execute(
        "SELECT p.root, p.rel, f.x, f.y, f.w, f.h, CASE WHEN f.confirmed = 1 THEN coalesce(h.name, '') ELSE '' END "
        "FROM faces f JOIN photos p ON p.id = f.photo JOIN roots r ON r.id = p.root "
        "LEFT JOIN people h ON h.id = f.person "
        "WHERE p.missing = 0 AND r.archived = 0 AND f.ignored = 0 AND f.not_person = 0"
    )
    for root_id, rel, x, y, width, height, name in rows:
        if root_id in roots:
            place, file_name = posixpath.split(rel)
            folder(root_id, place).photos.setdefault(file_name, []).append(((x, y, width, height), name))
    for root_id, rel in context.database.execute("SELECT root, folder FROM annotation_files"):
        if root_id in roots:
            folder(root_id, rel)
    for each in folders.values():
        if each.photos:
            each.content = annotation_files.render(each.photos)
    return [folders[key] for key in sorted(folders)]


def _offline_roots_with_faces(context, online):
    """(path, what to do about it) of each added folder with faces that is offline."""
    return [
        (path, absence_advice(context.volumes, path, volume, mount)) for root_id, path, volume, mount in context.database.execute(
            "SELECT r.id, r.path, r.volume, r.mount FROM roots r WHERE r.archived = 0 AND EXISTS (SELECT 1 FROM photos p "
            "JOIN faces f ON f.photo = p.id WHERE p.root = r.id AND p.missing = 0 AND f.ignored = 0 AND f.not_person = 0) "
            "ORDER BY r.path"
        )
        if root_id not in online
    ]


def _written_digests(context):
    return {(root, folder): digest for root, folder, digest in context.database.execute(
        "SELECT root, folder, digest FROM annotation_files"
    )}


def _bring_up_to_date(folder, content):
    """Makes the folder's file hold content (None: no file); True when the disk changed."""
    try:
        with annotation_files.opened_folder(folder.root_path, folder.rel) as descriptor:
            if content is None:
                return annotation_files.remove(descriptor)
            try:
                if annotation_files.read(descriptor) == content:
                    return False
            except annotation_files.LinkedFile:
                pass  # replaced below, never written through
            annotation_files.write(descriptor, content)
            return True
    except FileNotFoundError:
        if content is None:
            return False  # the folder is gone, and its file with it
        raise


def _write_folders(context, everything):
    """Writes the files of the folders whose content changed since it was last written (every
    folder's with everything), and answers with what was written."""
    stop = StopRequest()
    roots = _online_roots(context)
    folders = _catalog_folders(context, roots)
    written_before = {} if everything else _written_digests(context)
    due = [folder for folder in folders if written_before.get((folder.root, folder.rel)) != _digest(folder.content)]
    result = {Answer.WRITTEN: 0, Answer.UNCHANGED: len(folders) - len(due), Answer.ERRORS: []}
    if everything:
        # A flush leaves them for later quietly; a full copy says what it could not reach.
        for path, advice in _offline_roots_with_faces(context, roots):
            result[Answer.ERRORS].append({Answer.PATH: path, Answer.ERROR: f"{listed('папка недоступна', NOT_WRITTEN)} {advice}"})
    settled = []
    with stop.watching():
        for done, folder in enumerate(due):
            if stop():
                result[Answer.CANCELLED] = True
                break
            context.output.progress(f"Записываю разметку: {done} из {len(due)}", done, len(due))
            content = folder.content
            try:
                changed = _bring_up_to_date(folder, content)
            except (OSError, AnnotationFileError) as error:
                result[Answer.ERRORS].append({Answer.PATH: folder.path, Answer.ERROR: listed(failure_text(error), NOT_WRITTEN)})
                continue
            result[Answer.WRITTEN if changed else Answer.UNCHANGED] += 1
            settled.append((folder, content))
    with context.database.transaction() as connection:
        for folder, content in settled:
            if content is None:
                connection.execute("DELETE FROM annotation_files WHERE root = ? AND folder = ?", (folder.root, folder.rel))
            else:
                connection.execute(
                    "INSERT INTO annotation_files (root, folder, digest) VALUES (?, ?, ?) "
                    "ON CONFLICT (root, folder) DO UPDATE SET digest = excluded.digest",
                    (folder.root, folder.rel, _digest(content)),
                )
    if result.get(Answer.CANCELLED):
        context.output.emit({Answer.ANNOTATIONS_PENDING: True})
    context.output.emit({Answer.ANNOTATIONS_RESULT: result})


def annotations_flush(context):
    _write_folders(context, everything=False)


def annotations_export(context):
    _write_folders(context, everything=True)


def _region(chosen, root_path):
    """The part of an added folder that lies in the chosen folder: "" for all of it, the
    subfolder's relative path, or None when they do not meet."""
    for outer, inner in ((chosen, root_path), (os.path.realpath(chosen), os.path.realpath(root_path))):
        if inner == outer or inner.startswith(outer.rstrip("/") + "/"):
            return ""
        if outer.startswith(inner.rstrip("/") + "/"):
            return os.path.relpath(outer, inner)
    return None


def _restorable_folders(context, chosen):
    """{(root id, root path, folder rel): {file name: photo id}} of the present photos of online
    added folders inside the chosen folder."""
    regions = {}
    for root_id, root_path in _online_roots(context).items():
        region = _region(chosen, root_path)
        if region is not None:
            regions[root_id] = (root_path, region)
    if not regions:
        raise CommandError(
            f"В папке «{chosen}» нет фотографий каталога, доступных сейчас. "
            "Добавь папку в программу или подключи её диск и попробуй снова."
        )
    folders = {}
    for photo_id, root_id, rel in context.database.execute("SELECT id, root, rel FROM photos WHERE missing = 0"):
        if root_id not in regions:
            continue
        root_path, region = regions[root_id]
        place, file_name = posixpath.split(rel)
        if region and place != region and not place.startswith(region + "/"):
            continue
        folders.setdefault((root_id, root_path, place), {})[file_name] = photo_id
    return folders


def _overlap(first, second):
    left, top = max(first[0], second[0]), max(first[1], second[1])
    right = min(first[0] + first[2], second[0] + second[2])
    bottom = min(first[1] + first[3], second[1] + second[3])
    if right <= left or bottom <= top:
        return 0.0
    shared = (right - left) * (bottom - top)
    return shared / (first[2] * first[3] + second[2] * second[3] - shared)


class _PhotoMerge:
    """Lays the frames of one photo's file over its faces in the catalog. The catalog's own
    decisions win: a frame whose face is named otherwise, out of recognition, marked as no
    person or refused for that name is a conflict and stays as it is."""

    def __init__(self, context, connection, changes, photo_id, path):
        self.context, self.connection, self.changes = context, connection, changes
        self.photo_id, self.path = photo_id, path
        self.faces = connection.execute(
            "SELECT f.id, f.x, f.y, f.w, f.h, f.confirmed, f.ignored, f.not_person, coalesce(h.name, '') "
            "FROM faces f LEFT JOIN people h ON h.id = f.person WHERE f.photo = ? ORDER BY f.id",
            (photo_id,),
        ).fetchall()
        self.image = None
        self.restored = False
        self.conflict = False

    def apply(self, marks):
        taken = set()
        for box, name in marks:
            name = name if name.strip() else ""
            face = self._same_face(box, taken)
            if face is None:
                self._create(box, name)
                continue
            taken.add(face[0])
            face_id, confirmed, ignored, not_person, face_name = face[0], face[5], face[6], face[7], face[8]
            if not name or (confirmed and face_name == name):
                continue
            if confirmed or ignored or not_person or self._refused(face_id, name):
                self.conflict = True
                continue
            self.changes.set_face(
                face_id, person=named_person(self.connection, self.changes, name), confirmed=1, suggested=None
            )
            self.restored = True

    def _refused(self, face_id, name):
        """Whether the user said this face is not the person called name."""
        return self.connection.execute(
            "SELECT 1 FROM refused_proposals r JOIN people h ON h.id = r.person WHERE r.face = ? AND h.name = ?",
            (face_id, name),
        ).fetchone() is not None

    def _same_face(self, box, taken):
        best, best_overlap = None, SAME_FACE_OVERLAP
        for face in self.faces:
            if face[0] in taken:
                continue
            overlap = _overlap(box, face[1:5])
            if overlap >= best_overlap:
                best, best_overlap = face, overlap
        return best

    def _create(self, box, name):
        if self.image is None:
            try:
                self.image = upright_image(self.path, DecodeGuard())
            except (ImageTooLarge, Image.DecompressionBombError, OSError, ValueError, SyntaxError, MemoryError) as error:
                raise _PhotoUnreadable(listed(unreadable_reason(error), "разметка фотографии не восстановлена")) from error
        thumb = face_thumbnail(self.image, box, self.context.database.thumbnail_folder)
        self.context.database.on_rollback(lambda: _remove_file(thumb))
        person = named_person(self.connection, self.changes, name) if name else self.changes.create_person("")
        face_id = self.connection.execute(
            "INSERT INTO faces (photo, person, confirmed, x, y, w, h, thumb) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            (self.photo_id, person, 1 if name else 0, *box, thumb),
        ).lastrowid
        self.changes.created_face(face_id)
        self.restored = True


class _PhotoUnreadable(Exception):
    pass


def _remove_file(path):
    try:
        os.unlink(path)
    except OSError:
        pass


def annotations_restore(context):
    chosen = normalized_folder(context.arguments.text(0))
    if not os.path.isdir(chosen):
        raise CommandError(f"Папка «{chosen}» не найдена.")
    folders = _restorable_folders(context, chosen)
    errors, restored, conflicts = [], 0, 0
    looked_at = []
    stop = StopRequest()
    cancelled = False
    # SIGTERM is heard between photos: the photos finished by then are kept, the one at hand is not begun.
    with stop.watching(), context.database.transaction() as connection:
        changes = FaceChanges(connection)
        for done, ((_, root_path, place), photo_ids) in enumerate(sorted(folders.items())):
            if cancelled:
                break
            context.output.progress(f"Читаю разметку: {done} из {len(folders)}", done, len(folders))
            folder_path = os.path.join(root_path, place) if place else root_path
            file_path = os.path.join(folder_path, annotation_files.FILE_NAME)
            try:
                with annotation_files.opened_folder(root_path, place) as descriptor:
                    data = annotation_files.read(descriptor)
                if data is None:
                    continue
                marked = annotation_files.parse(data)
            except (OSError, AnnotationFileError) as error:
                errors.append({Answer.PATH: file_path, Answer.ERROR: listed(failure_text(error), "разметка папки не восстановлена")})
                continue
            cap = FrameCap()
            for file_name, marks in sorted(marked.items()):
                photo_id = photo_ids.get(file_name)
                if photo_id is None or not marks:
                    continue  # not a catalogued photo (any more)
                if stop():
                    cancelled = True
                    break
                marks = cap.take(marks)
                if not marks:
                    continue
                merge = _PhotoMerge(context, connection, changes, photo_id, os.path.join(folder_path, file_name))
                try:
                    merge.apply(marks)
                except _PhotoUnreadable as error:
                    errors.append({Answer.PATH: merge.path, Answer.ERROR: str(error)})
                    continue
                restored += merge.restored
                conflicts += merge.conflict
                if merge.restored:
                    looked_at.append(photo_id)
                    if len(looked_at) == 1:
                        hold_after_first_file()
            if cap.refused:
                errors.append({Answer.PATH: file_path, Answer.ERROR: cap.note()})
        give_orphans_groups(connection, changes)
        drop_unused_groups(connection, changes)
        if changes.changed():
            # Frames from a file are the photo's faces: the face pass must not add them again.
            pending = [
                photo_id for photo_id in looked_at
                if connection.execute(
                    f"UPDATE photos SET faces_found = {FOUND} WHERE id = ? AND faces_found = {PENDING}", (photo_id,)
                ).rowcount
            ]
            payload = changes.undo_payload()
            payload["lookedAt"] = pending
            context.undo.push(connection, "восстановление разметки", payload)
    if changes.changed():
        context.send_catalog(f"Разметка восстановлена из «{chosen}».")
        context.output.emit({Answer.NEEDS_SUGGESTIONS: True})
        context.output.emit({Answer.ANNOTATIONS_PENDING: True})
    result = {Answer.RESTORED: restored, Answer.CONFLICTS: conflicts, Answer.ERRORS: errors}
    if cancelled:
        result[Answer.CANCELLED] = True
    context.output.emit({Answer.ANNOTATIONS_RESULT: result})
