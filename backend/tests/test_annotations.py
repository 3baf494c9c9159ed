"""The hidden annotation files beside the photos: written from the catalog, only where it
changed, atomically, and read back into another catalog without overriding its decisions."""

import json
import os
import shutil
import sqlite3

import pytest

from conftest import Backend, by_rel, folders_as_they_are, wait_until_held, write_jpeg
from kestrela_backend.files import annotation_files
from kestrela_backend.files.annotation_files import parse, render

ANNOTATIONS = ".kestrela.ini"
TRICKY_NAME = " Борис; \\ [тест] "


class Archive:
    """A photo archive of two folders with a third photo at its top, catalogued by a backend."""

    def __init__(self, backend, root, photos=None):
        """Writes and catalogues the archive, or takes one already catalogued with its photos."""
        self.backend = backend
        self.root = root
        if photos is None:
            write_jpeg(root / "Лето" / "a.jpg", color=(200, 30, 30))
            write_jpeg(root / "Лето" / "скобка].jpg", color=(30, 200, 30))
            write_jpeg(root / "Зима" / "c.jpg", color=(30, 30, 200))
            write_jpeg(root / "d.jpg", color=(120, 120, 30))
            photos = by_rel(backend.ok("scan-folders", backend.selection([str(root)])).catalog["photos"])
        self.photos = photos

    def add_face(self, rel, box, name=""):
        answer = self.backend.ok("add-face", self.photos[rel]["id"], json.dumps(box), name)
        return answer.value("decision")["savedFaceID"]

    def annotations(self, backend=None):
        """{(rel, box, name or "")} of the catalog's faces in recognition; name only when confirmed."""
        catalog = (backend or self.backend).ok("list").catalog
        rels = {photo["id"]: photo["rel"] for photo in catalog["photos"]}
        names = {person["id"]: person["name"] for person in catalog["people"]}
        return {
            (rels[face["photo"]], tuple(face["box"]), names.get(face["person"], "") if face["confirmed"] else "")
            for face in catalog["faces"] if not face["ignored"] and not face.get("isNotPerson")
        }


def result(answer):
    return answer.value("annotationsResult")


def folder_files(folder):
    return sorted(path.name for path in folder.iterdir())


@pytest.fixture(scope="module")
def marked_archive(tmp_path_factory):
    """The archive catalogued and marked once for the module, and a pristine copy of it. The catalog
    holds absolute paths, so every test gets the copy back at the very place it was made."""
    base = tmp_path_factory.mktemp("annotations")
    live, pristine = base / "live", base / "pristine"
    archive = Archive(Backend(live / "catalog", base), live / "Архив")
    archive.add_face("Лето/a.jpg", [0.1, 0.2, 0.25, 0.3], "Анна")
    archive.add_face("Лето/a.jpg", [0.6, 0.1, 0.2, 0.2])
    archive.add_face("Лето/скобка].jpg", [0.3, 0.3, 0.1, 0.15], "Анна")
    archive.add_face("Зима/c.jpg", [1 / 3, 0.5, 0.2, 0.2], TRICKY_NAME)
    shutil.copytree(live, pristine, symlinks=True)
    return live, pristine, archive.photos


@pytest.fixture
def archive(marked_archive, tmp_path):
    live, pristine, photos = marked_archive
    shutil.rmtree(live)
    shutil.copytree(pristine, live, symlinks=True)
    folders_as_they_are(live / "catalog")
    return Archive(Backend(live / "catalog", tmp_path), live / "Архив", photos)


def fresh_backend(tmp_path, name):
    return Backend(tmp_path / name, tmp_path)


def test_names_and_frames_travel_through_the_files_into_a_fresh_catalog(archive, tmp_path):
    exported = result(archive.backend.ok("annotations-export"))
    assert exported == {"written": 2, "unchanged": 0, "errors": []}
    assert "Анна" in (archive.root / "Лето" / ANNOTATIONS).read_text(encoding="utf-8")
    assert not (archive.root / ANNOTATIONS).exists()  # d.jpg has no faces

    other = fresh_backend(tmp_path, "другой каталог")
    Archive(other, archive.root)
    answer = other.ok("annotations-restore", str(archive.root))
    assert result(answer) == {"restored": 3, "conflicts": 0, "errors": []}
    assert archive.annotations(other) == archive.annotations()
    assert all(os.path.isfile(face["thumb"]) for face in answer.catalog["faces"])
    assert answer.value("annotationsPending") is True and answer.value("undoTitle") == "восстановление разметки"

    # The same annotations give the same bytes: the other catalog finds every file up to date.
    assert result(other.ok("annotations-export")) == {"written": 0, "unchanged": 2, "errors": []}
    assert result(other.ok("annotations-restore", str(archive.root))) == {"restored": 0, "conflicts": 0, "errors": []}

    other.ok("undo")  # the second restore changed nothing, so the first one is undone
    assert archive.annotations(other) == set()


def test_restore_keeps_the_catalogs_own_decisions_and_names_its_unnamed_faces(archive, tmp_path):
    archive.backend.ok("annotations-export")
    other = fresh_backend(tmp_path, "другой каталог")
    copy = Archive(other, archive.root)
    copy.add_face("Лето/a.jpg", [0.1, 0.2, 0.25, 0.3], "Вера")  # named otherwise here
    copy.add_face("Лето/скобка].jpg", [0.31, 0.3, 0.1, 0.15])  # the same face, unnamed here
    winter = copy.add_face("Зима/c.jpg", [1 / 3, 0.5, 0.2, 0.2], TRICKY_NAME)

    answer = other.ok("annotations-restore", str(archive.root / "Лето"))
    assert result(answer) == {"restored": 2, "conflicts": 1, "errors": []}
    restored = archive.annotations(other)
    assert {mark for mark in restored if mark[0].startswith("Лето/")} == {
        ("Лето/a.jpg", (0.1, 0.2, 0.25, 0.3), "Вера"),
        ("Лето/a.jpg", (0.6, 0.1, 0.2, 0.2), ""),
        ("Лето/скобка].jpg", (0.31, 0.3, 0.1, 0.15), "Анна"),
    }

    # Зима lay outside the folder chosen first. Once the user said here that its face is not
    # that person, or no person at all, the file does not name it again.
    for decision in ("detach", "not-person"):
        other.ok(decision, winter)
        answer = other.ok("annotations-restore", str(archive.root / "Зима"))
        assert result(answer) == {"restored": 0, "conflicts": 1, "errors": []}, decision
        assert TRICKY_NAME not in {name for _, _, name in archive.annotations(other)}, decision
        other.ok("undo")


def test_flush_writes_only_the_folders_changed_since_the_last_one(archive):
    backend, root = archive.backend, archive.root
    assert result(backend.ok("annotations-flush")) == {"written": 2, "unchanged": 0, "errors": []}
    assert result(backend.ok("annotations-flush")) == {"written": 0, "unchanged": 2, "errors": []}

    winter = root / "Зима" / ANNOTATIONS
    before = winter.stat()
    people = {person["name"]: person["id"] for person in backend.ok("list").catalog["people"]}
    backend.ok("rename-person", people["Анна"], "Анна Петрова")
    assert result(backend.ok("annotations-flush")) == {"written": 1, "unchanged": 1, "errors": []}
    assert "Анна Петрова" in (root / "Лето" / ANNOTATIONS).read_text(encoding="utf-8")
    assert (winter.stat().st_ino, winter.stat().st_mtime_ns) == (before.st_ino, before.st_mtime_ns)

    # Renaming a photo renames its section.
    renamed = backend.ok("rename-photo", archive.photos["Лето/скобка].jpg"]["id"], "новое.jpg")
    assert renamed.value("annotationsPending") is True
    assert result(backend.ok("annotations-flush")) == {"written": 1, "unchanged": 1, "errors": []}
    assert "\n[новое.jpg]\n" in (root / "Лето" / ANNOTATIONS).read_text(encoding="utf-8")

    # A file removed by hand comes back with the next full copy, not with a flush.
    winter.unlink()
    assert result(backend.ok("annotations-flush")) == {"written": 0, "unchanged": 2, "errors": []}
    assert result(backend.ok("annotations-export")) == {"written": 1, "unchanged": 1, "errors": []}
    assert winter.exists()

    # A folder left without annotations loses its file.
    face = next(face for face in backend.ok("list").catalog["faces"] if face["photo"] == archive.photos["Зима/c.jpg"]["id"])
    backend.ok("not-person", face["id"])
    assert result(backend.ok("annotations-flush")) == {"written": 1, "unchanged": 1, "errors": []}
    assert not winter.exists()


@pytest.mark.parametrize("name", [
    "line\nbreak", "cr\r", "tab\there", "back\\slash", "\\x41", " edges ", "semi;colon = [x]", "\x7f", "Ёлка 🎄",
])
def test_every_name_and_file_name_keeps_to_its_own_line(name):
    photos = {f"{name}.jpg": [((0.0, 0.0, 1.0, 1.0), name)], f"[{name}]": [((0.5, 0.25, 0.125, 0.5), "")]}
    data = render(photos)
    assert parse(data) == photos
    assert data.count(b"\n") == render({"a": [((0.0, 0.0, 1.0, 1.0), "x")], "b": [((0.5, 0.25, 0.125, 0.5), "")]}).count(b"\n")


DAMAGES = [
    ("обрезана", "version = 1\n[a.jpg]\nface = 0.1, 0.2\n", "строка 3: рамка лица должна быть четырьмя числами"),
    ("не UTF-8", b"version = 1\n[a.jpg]\nface = 0.1, 0.2, 0.1, 0.1; \xff\xfe\n", "не в кодировке UTF-8"),
    ("чужой ключ", "version = 1\n[a.jpg]\nname = Анна\n", "строка 3: неизвестный ключ «name»"),
    ("новая версия", "version = 7\n[a.jpg]\nface = 0.1, 0.2, 0.1, 0.1; Анна\n", "более новой версией"),
    ("без версии", "[a.jpg]\nface = 0.1, 0.2, 0.1, 0.1; Анна\n", "нет строки «version»"),
    ("за краем", "version = 1\n[a.jpg]\nface = 0.9, 0.2, 0.5, 0.1; Анна\n", "строка 3: рамка лица выходит"),
    ("не число", "version = 1\n[a.jpg]\nface = nan, 0.2, 0.1, 0.1; Анна\n", "строка 3: рамка лица должна быть четырьмя числами"),
    ("бесконечность", "version = 1\n[a.jpg]\nface = 1e400, 0.2, 0.1, 0.1; Анна\n", "строка 3: рамка лица выходит"),
    ("длинное число", f"version = 1\n[a.jpg]\nface = 0.{'1' * 5000}, 0.2, 0.1, 0.1\n", "строка 3: рамка лица должна быть четырьмя числами"),
    ("длинная версия", f"version = {'9' * 5000}\n[a.jpg]\nface = 0.1, 0.2, 0.1, 0.1\n", "более новой версией"),
    ("чужой путь", "version = 1\n[../a.jpg]\nface = 0.1, 0.2, 0.1, 0.1; Анна\n", "строка 2: раздел должен называть файл"),
    ("дважды", "version = 1\n[a.jpg]\n[a.jpg]\n", "строка 3: фотография «a.jpg» указана дважды"),
    ("escape", "version = 1\n[a.jpg]\nface = 0.1, 0.2, 0.1, 0.1; \\q\n", "строка 3: неверная последовательность"),
    ("раздел", "version = 1\n[a.jpg\n", "строка 2: заголовок раздела не закрыт"),
]


def test_damaged_files_are_reported_and_the_sound_ones_still_restored(backend, tmp_path):
    root = tmp_path / "Архив"
    for folder, content, _ in DAMAGES:
        write_jpeg(root / folder / "a.jpg")
        path = root / folder / ANNOTATIONS
        path.write_bytes(content if isinstance(content, bytes) else content.encode("utf-8"))
    write_jpeg(root / "целая" / "a.jpg")
    (root / "целая" / ANNOTATIONS).write_text("version = 1\n\n[a.jpg]\nface = 0.1, 0.2, 0.1, 0.1; Анна\n", encoding="utf-8")
    (root / "канал").mkdir()
    write_jpeg(root / "канал" / "a.jpg")
    os.mkfifo(root / "канал" / ANNOTATIONS)  # would stall a plain read
    write_jpeg(root / "ссылка" / "a.jpg")
    (root / "ссылка" / ANNOTATIONS).symlink_to("/etc/passwd")
    write_jpeg(root / "подмена" / "a.jpg")
    backend.ok("scan-folders", backend.selection([str(root)]))
    # A catalogued folder replaced by a link to one outside with a sound file of its own.
    os.rename(root / "подмена", tmp_path / "снаружи")
    (tmp_path / "снаружи" / ANNOTATIONS).write_text("version = 1\n[a.jpg]\nface = 0.5, 0.5, 0.1, 0.1; Ева\n", encoding="utf-8")
    (root / "подмена").symlink_to(tmp_path / "снаружи")

    answer = backend.ok("annotations-restore", str(root))
    report = result(answer)
    assert report["restored"] == 1 and report["conflicts"] == 0
    errors = {error["path"]: error["error"] for error in report["errors"]}
    expected = {str(root / folder / ANNOTATIONS): fragment for folder, _, fragment in DAMAGES}
    expected[str(root / "канал" / ANNOTATIONS)] = "это не обычный файл"
    expected[str(root / "ссылка" / ANNOTATIONS)] = "символическая ссылка; он не читается"
    expected[str(root / "подмена" / ANNOTATIONS)] = "папка — символическая ссылка"
    assert errors.keys() == expected.keys()
    for path, fragment in expected.items():
        assert fragment in errors[path], (path, errors[path])
    faces = backend.ok("list").catalog["faces"]
    assert [face["box"] for face in faces] == [[0.1, 0.2, 0.1, 0.1]]


def test_a_folder_that_cannot_be_written_is_reported_and_the_others_are_written(archive, closed):
    backend, root = archive.backend, archive.root
    backend.obey_permissions()
    closed(root / "Зима", 0o555)
    report = result(backend.ok("annotations-flush"))
    assert report["written"] == 1 and report["unchanged"] == 0
    assert report["errors"] == [{"path": str(root / "Зима"), "error": "нет прав доступа, разметка не записана."}]
    assert (root / "Лето" / ANNOTATIONS).exists() and not (root / "Зима" / ANNOTATIONS).exists()

    # The failed folder stays due: the next flush writes it once it can.
    os.chmod(root / "Зима", 0o755)
    assert result(backend.ok("annotations-flush")) == {"written": 1, "unchanged": 1, "errors": []}

    # A folder gone from its place waits quietly for a flush; a full copy names it.
    root.rename(root.with_name("отключён"))
    people = {person["name"]: person["id"] for person in backend.ok("list").catalog["people"]}
    backend.run("rename-person", people["Анна"], "Анна Петрова")
    assert result(backend.ok("annotations-flush")) == {"written": 0, "unchanged": 0, "errors": []}
    assert result(backend.ok("annotations-export"))["errors"] == [
        {"path": str(root), "error": "папка недоступна, разметка не записана. Если её переместили, укажи новое "
                                    "расположение папки."}
    ]
    root.with_name("отключён").rename(root)


def test_a_write_replaces_the_file_whole_and_leaves_nothing_behind(archive, tmp_path):
    backend, summer = archive.backend, archive.root / "Лето"
    outside = tmp_path / "чужой.ini"
    outside.write_text("не трогать", encoding="utf-8")
    (summer / ANNOTATIONS).symlink_to(outside)
    leftover = summer / f"{ANNOTATIONS}.0123456789ab.tmp"
    leftover.write_text("version = 1\n[a.j", encoding="utf-8")
    os.utime(leftover, (1, 1))  # a writer that died long ago

    assert result(backend.ok("annotations-export"))["written"] == 2
    assert folder_files(summer) == [ANNOTATIONS, "a.jpg", "скобка].jpg"]
    assert not (summer / ANNOTATIONS).is_symlink()
    assert outside.read_text(encoding="utf-8") == "не трогать"


def test_export_never_writes_into_a_folder_replaced_by_a_link(archive, tmp_path):
    backend, root = archive.backend, archive.root
    elsewhere = tmp_path / "чужая папка"
    os.rename(root / "Лето", elsewhere)
    (root / "Лето").symlink_to(elsewhere)
    report = result(backend.ok("annotations-export"))
    assert report["written"] == 1
    assert report["errors"] == [{"path": str(root / "Лето"), "error": f"{annotation_files.LINKED_FOLDER}, разметка не записана."}]
    assert folder_files(elsewhere) == ["a.jpg", "скобка].jpg"]


def test_a_full_disk_keeps_the_old_file_whole(backend, tmp_path, private_mounts):
    root = tmp_path / "Архив"
    private_mounts.mount_tmpfs(root, "1m")
    backend.wrapper = private_mounts.enter()
    inside = private_mounts.inside
    write_jpeg(type(root)(inside(root / "Лето" / "a.jpg")), size=(64, 48))
    catalog = backend.ok("scan-folders", backend.selection([str(root)])).catalog
    photo = catalog["photos"][0]["id"]
    backend.ok("add-face", photo, json.dumps([0.1, 0.1, 0.5, 0.5]), "Анна")
    backend.ok("annotations-flush")
    file = type(root)(inside(root / "Лето" / ANNOTATIONS))
    old = file.read_bytes()

    backend.ok("add-face", photo, json.dumps([0.6, 0.6, 0.3, 0.3]), "Борис")
    private_mounts.fill(root)
    report = result(backend.ok("annotations-flush"))
    assert report["written"] == 0 and len(report["errors"]) == 1
    assert "диск заполнен" in report["errors"][0]["error"]
    assert file.read_bytes() == old
    assert sorted(os.listdir(inside(root / "Лето"))) == [ANNOTATIONS, "a.jpg"]


def snapshot(backend):
    database = sqlite3.connect(os.path.join(backend.catalog, "catalog.sqlite"))
    try:
        return [database.execute(f"SELECT * FROM {table} ORDER BY 1").fetchall() for table in ("faces", "people", "undo_steps")]
    finally:
        database.close()


def test_restore_refusals_are_russian_and_change_nothing(archive, tmp_path):
    backend = archive.backend
    backend.ok("annotations-export")
    elsewhere = tmp_path / "чужая папка"
    elsewhere.mkdir()
    before = snapshot(backend)
    for arguments, fragment in [
        ((), "не хватает аргументов"),
        (("Архив",), "должен быть полным"),
        ((str(tmp_path / "нет такой"),), "не найдена"),
        ((str(elsewhere),), "нет фотографий каталога"),
    ]:
        answer = backend.run("annotations-restore", *arguments)
        assert answer.returncode == 1 and fragment in answer.error, arguments
        assert not answer.values("annotationsResult")
    assert snapshot(backend) == before


def frames(count):
    """count small frames that overlap no other, as lines of a file's section."""
    return "".join(f"face = {(i % 40) / 41!r}, {(i // 40) / 41!r}, 0.02, 0.02\n" for i in range(count))


def marked_folder(root, photos, frames_each):
    for index in range(photos):
        write_jpeg(root / f"{index:03d}.jpg", size=(64, 48), color=(index % 256, 90, 200))
    sections = "".join(f"\n[{index:03d}.jpg]\n{frames(frames_each)}" for index in range(photos))
    (root / ANNOTATIONS).write_text(f"version = 1\n{sections}", encoding="utf-8")


def face_thumbnails(backend):
    folder = os.path.join(backend.catalog, "thumbnails", "faces")
    return os.listdir(folder) if os.path.isdir(folder) else []


def test_frames_beyond_the_caps_are_refused_with_a_note(backend, tmp_path):
    root = tmp_path / "общая"
    marked_folder(root, 1, 1003)
    backend.ok("scan-folders", backend.selection([str(root)]))
    report = result(backend.ok("annotations-restore", str(root)))
    assert report["restored"] == 1
    assert report["errors"] == [{
        "path": str(root / ANNOTATIONS),
        "error": "рамок сверх предела: 3 (не больше 1000 на фотографию и 10000 на файл), они не восстановлены.",
    }]
    catalog = backend.ok("list").catalog
    assert len(catalog["faces"]) == 1000 and len(catalog["photos"]) == 1
    assert len(face_thumbnails(backend)) == 1000


@pytest.mark.parametrize("given, kept, refused", [
    ([1000, 5], [1000, 5], 0),
    ([1003], [1000], 3),
    ([1000] * 10 + [7], [1000] * 10 + [0], 7),
    ([1000] * 9 + [999, 4], [1000] * 9 + [999, 1], 3),
])
def test_frame_cap_counts_per_photo_and_per_file(given, kept, refused):
    from kestrela_backend.commands.commands_annotations import FrameCap

    frame_cap = FrameCap()
    assert [len(frame_cap.take([None] * count)) for count in given] == kept
    assert frame_cap.refused == refused


@pytest.mark.parametrize("signal_name", ["SIGTERM", "SIGKILL"])
def test_a_stopped_or_killed_restore_leaves_a_whole_catalog(backend, tmp_path, signal_name):
    """SIGTERM keeps the photos finished; a kill keeps nothing, and its face thumbnails are swept
    when the catalog is next opened."""
    import signal

    root = tmp_path / "общая"
    marked_folder(root, 120, 40)
    backend.ok("scan-folders", backend.selection([str(root)]))
    # The restore waits after its first photo while the hold file exists: the signal comes midway.
    hold = tmp_path / "hold"
    hold.write_bytes(b"")
    process = backend.start("annotations-restore", str(root), environment={"KESTRELA_TEST_HOLD": str(hold)})
    wait_until_held(hold, process)
    process.send_signal(getattr(signal, signal_name))
    hold.unlink()
    stdout, _ = process.communicate(timeout=60)
    catalog = backend.ok("list").catalog
    assert len(catalog["photos"]) == 120
    faces_by_photo = {}
    for face in catalog["faces"]:
        faces_by_photo[face["photo"]] = faces_by_photo.get(face["photo"], 0) + 1
    if signal_name == "SIGTERM":
        from conftest import Answer

        report = result(Answer(process.returncode, stdout))
        assert process.returncode == 0 and report["cancelled"] is True
        assert report["restored"] == 1
        # Each photo whole or not begun.
        assert sorted(faces_by_photo.values()) == [40] * report["restored"]
    else:
        assert process.returncode == -signal.SIGKILL and faces_by_photo == {}
    assert len(face_thumbnails(backend)) == len(catalog["faces"])
    assert not [name for name in os.listdir(backend.catalog) if name.startswith(".thumbnails-")]
