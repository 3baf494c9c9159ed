"""Finding faces on real photographs and copies made from them, through the face helper."""

import os
import shutil
import signal
import sqlite3

import pytest
from PIL import Image, ImageEnhance, ImageOps

from conftest import SOURCE_DIR, Answer, Backend, resources_folder

SAMPLES = "/usr/lib/python3/dist-packages/skimage/data"
# Centres of the faces in the sample photos, as fractions of the image.
ASTRONAUT_FACE = (0.435, 0.24)
CAMERA_FACE = (0.447, 0.31)


def _save(image, path, **options):
    image.convert("RGB").save(path, "JPEG", quality=92, **options)


def make_copies(folder):
    """{file name: (person, expected face centre)} of the photos written into folder."""
    astronaut = Image.open(os.path.join(SAMPLES, "astronaut.png")).convert("RGB")
    camera = Image.open(os.path.join(SAMPLES, "camera.png")).convert("RGB")
    folder.mkdir(parents=True, exist_ok=True)
    shutil.copy(os.path.join(SAMPLES, "astronaut.png"), folder / "astronaut.png")
    shutil.copy(os.path.join(SAMPLES, "camera.png"), folder / "camera.png")
    width, height = astronaut.size
    left, top, right, bottom = 100, 0, 400, 300
    _save(astronaut.crop((left, top, right, bottom)), folder / "astronaut-crop.jpg")
    _save(astronaut.resize((width * 3 // 5, height * 3 // 5)), folder / "astronaut-small.jpg")
    _save(ImageOps.mirror(astronaut), folder / "astronaut-mirror.jpg")
    _save(ImageEnhance.Brightness(astronaut).enhance(1.35), folder / "astronaut-bright.jpg")
    # Stored lying on its side; the EXIF orientation turns it upright.
    exif = Image.Exif()
    exif[0x0112] = 6
    _save(astronaut.transpose(Image.Transpose.ROTATE_90), folder / "astronaut-rotated.jpg", exif=exif.tobytes())
    _save(ImageOps.mirror(camera), folder / "camera-mirror.jpg")
    _save(camera, folder / "broken.jpg")
    x, y = ASTRONAUT_FACE
    return {
        "astronaut.png": ("astronaut", ASTRONAUT_FACE),
        "astronaut-crop.jpg": ("astronaut", ((x * width - left) / (right - left), (y * height - top) / (bottom - top))),
        "astronaut-small.jpg": ("astronaut", ASTRONAUT_FACE),
        "astronaut-mirror.jpg": ("astronaut", (1 - x, y)),
        "astronaut-bright.jpg": ("astronaut", ASTRONAUT_FACE),
        "astronaut-rotated.jpg": ("astronaut", ASTRONAUT_FACE),
        "camera.png": ("camera", CAMERA_FACE),
        "camera-mirror.jpg": ("camera", (1 - CAMERA_FACE[0], CAMERA_FACE[1])),
    }


def spoil_keeping_size_and_time(path):
    """The file still looks unchanged to the file check, but no decoder reads it."""
    status = os.stat(path)
    with open(path, "r+b") as handle:
        handle.seek(3)
        handle.write(b"\0" * (status.st_size - 3))
    os.utime(path, ns=(status.st_atime_ns, status.st_mtime_ns))


@pytest.fixture(scope="module")
def found(tmp_path_factory):
    """A folder catalogued without faces, whose faces a later file check finds."""
    root = tmp_path_factory.mktemp("faces")
    expected = make_copies(root / "photos")
    backend = Backend(root / "catalog", root)
    backend.ok("scan-folders", backend.selection([str(root / "photos")]))
    spoil_keeping_size_and_time(root / "photos" / "broken.jpg")
    backend.find_faces()
    answer = backend.ok("sync-files", "--recognize-new")
    return backend, expected, answer


def rels(catalog):
    return {photo["id"]: photo["rel"] for photo in catalog["photos"]}


def faces_by_rel(catalog):
    names = rels(catalog)
    result = {}
    for face in catalog["faces"]:
        result.setdefault(names[face["photo"]], []).append(face)
    return result


def test_a_face_is_found_on_every_copy_with_its_box_on_the_face(found):
    _, expected, answer = found
    catalog = answer.values("catalog")[-1]
    by_rel = faces_by_rel(catalog)
    assert set(by_rel) == set(expected)
    for rel, (_, (centre_x, centre_y)) in expected.items():
        assert len(by_rel[rel]) == 1, rel
        x, y, width, height = by_rel[rel][0]["box"]
        assert x < centre_x < x + width and y < centre_y < y + height, rel
        assert os.path.isfile(by_rel[rel][0]["thumb"])
    assert catalog["message"] == (
        "Проверка файлов завершена. Изменений нет. "
        "Найдено лиц: 8 на фотографиях: 8. Не удалось прочитать для поиска лиц: 1."
    )
    # New faces may be of people already named: the proposals are to be refreshed.
    assert answer.values("needsSuggestions") == [True]
    assert any("Ищу лица: 9 из 9" == text for text in answer.values("progress"))


def test_copies_of_one_person_are_grouped_and_the_other_person_apart(found):
    backend, expected, answer = found
    catalog = answer.values("catalog")[-1]
    groups = {}
    for rel, faces in faces_by_rel(catalog).items():
        groups.setdefault(expected[rel][0], set()).add(faces[0]["person"])
    assert len(groups["astronaut"]) == 1 and len(groups["camera"]) == 1
    assert groups["astronaut"] != groups["camera"]
    assert all(person["name"] == "" for person in catalog["people"])
    stored = sqlite3.connect(os.path.join(backend.catalog, "catalog.sqlite"))
    assert stored.execute("SELECT COUNT(*), MIN(LENGTH(descriptor)) FROM faces").fetchone() == (8, 512)


@pytest.fixture
def copy_of_found(found, tmp_path):
    backend, expected, answer = found
    shutil.copytree(backend.catalog, tmp_path / "catalog")
    copy = Backend(tmp_path / "catalog", tmp_path)
    copy.find_faces()
    return copy, expected, answer.values("catalog")[-1]


def test_naming_one_face_proposes_the_name_for_the_copies_and_not_for_the_other_person(copy_of_found):
    backend, expected, catalog = copy_of_found
    by_rel = faces_by_rel(catalog)
    decision = backend.ok("assign", by_rel["astronaut.png"][0]["id"], "Астронавт").value("decision")
    person = next(person["id"] for person in decision["people"] if person["name"] == "Астронавт")
    refreshed = faces_by_rel(backend.ok("refresh-suggestions", "auto").catalog)
    proposals = {rel: faces[0].get("suggestedPerson") for rel, faces in refreshed.items() if rel != "astronaut.png"}
    assert proposals == {rel: person if who == "astronaut" else None for rel, (who, _) in expected.items() if rel != "astronaut.png"}


def test_a_check_proposes_a_named_person_for_her_new_photo_and_names_what_it_could_not_read_last(
    copy_of_found, tmp_path
):
    backend, _, catalog = copy_of_found
    decision = backend.ok("assign", faces_by_rel(catalog)["astronaut.png"][0]["id"], "Астронавт").value("decision")
    person = next(person["id"] for person in decision["people"] if person["name"] == "Астронавт")
    backend.ok("refresh-suggestions", "auto")
    later = tmp_path / "Позже"
    later.mkdir()
    backend.ok("scan-folders", backend.selection([str(later)]))
    _save(ImageOps.mirror(Image.open(os.path.join(SAMPLES, "astronaut.png"))), later / "новая.jpg")
    (later / "битый.jpg").write_bytes(b"\xff\xd8\xff" + b"\0" * 4000)

    answer = backend.ok("sync-files", "--recognize-new")
    summary, after_faces = (catalog["message"] for catalog in answer.values("catalog"))
    checked = "Проверка файлов завершена. Новых: 1."
    unreadable = f"Не удалось прочитать: 1 файл — «{later / 'битый.jpg'}» (формат изображения не распознан или файл повреждён)."
    assert summary == f"{checked} {unreadable}"
    # The pass adds its sentence; the file it could not read is still named, at the end, which a cut
    # status line keeps.
    assert after_faces == f"{checked} Найдено лиц: 1 на фотографиях: 1. {unreadable}"
    assert answer.values("needsSuggestions") == [True]

    refreshed = faces_by_rel(backend.ok("refresh-suggestions", "auto").catalog)
    assert refreshed["новая.jpg"][0].get("suggestedPerson") == person


def test_a_drawn_box_is_saved_with_its_thumbnail_and_no_descriptor(copy_of_found):
    backend, _, catalog = copy_of_found
    photo = next(photo["id"] for photo in catalog["photos"] if photo["rel"] == "camera.png")
    answer = backend.ok("add-face", photo, "[0.36, 0.2, 0.17, 0.22]", "Оператор")
    decision = answer.value("decision")
    assert decision["photoID"] == photo
    saved = next(face for face in decision["faces"] if face["id"] == decision["savedFaceID"])
    assert saved["box"] == [0.36, 0.2, 0.17, 0.22] and saved["confirmed"] == 1
    assert os.path.isfile(saved["thumb"])
    assert len(decision["faces"]) == 2  # the photo's whole face list
    stored = sqlite3.connect(os.path.join(backend.catalog, "catalog.sqlite"))
    assert stored.execute("SELECT LENGTH(descriptor), manual FROM faces WHERE id = ?", (int(saved["id"][1:]),)).fetchone() == (None, 1)
    assert backend.ok("undo").catalog["message"] == "Отменено: добавление лица."
    assert not os.path.exists(saved["thumb"])


def test_stopping_the_pass_keeps_the_faces_found_so_far(tmp_path):
    backend = Backend(tmp_path / "catalog", tmp_path)
    folder = tmp_path / "photos"
    folder.mkdir()
    astronaut = Image.open(os.path.join(SAMPLES, "astronaut.png")).convert("RGB")
    for index in range(12):
        _save(ImageEnhance.Brightness(astronaut).enhance(0.8 + index / 30), folder / f"{index:02}.jpg")
    backend.find_faces()
    process = backend.start("scan-folders", backend.selection([str(folder)]))
    lines = []
    for line in process.stdout:
        lines.append(line)
        if line.startswith('{"progress":"Ищу лица: 1 из'.encode()):
            process.send_signal(signal.SIGTERM)
            break
    rest, _ = process.communicate(timeout=300)
    stopped = Answer(process.returncode, b"".join(lines) + rest)
    assert process.returncode == 0
    last = stopped.values("catalog")[-1]
    assert 1 <= len(last["faces"]) < 12
    assert last["message"].endswith("Поиск лиц остановлен; продолжится при следующей проверке.")

    finished = backend.ok("sync-files", "--recognize-new").values("catalog")[-1]
    assert sorted(len(faces) for faces in faces_by_rel(finished).values()) == [1] * 12
    assert {face["id"] for face in last["faces"]} <= {face["id"] for face in finished["faces"]}


def test_a_photo_that_is_away_is_looked_at_again_and_an_undecodable_one_is_not(tmp_path):
    from kestrela_backend.faces.face_detection import find_in_photo

    spoiled = tmp_path / "spoiled.jpg"
    spoiled.write_bytes(b"\xff\xd8\xff" + b"\0" * 4000)
    # Neither reaches a helper.
    assert find_in_photo(1, str(tmp_path / "gone.jpg"), str(tmp_path), helpers=None)[1]["again"] is True
    assert find_in_photo(2, str(spoiled), str(tmp_path), helpers=None)[1]["again"] is False


def _small_photos_for(monkeypatch, tmp_path, helper, workers, count):
    """(photo id, path) of `count` small photos, for a pass of `workers` threads whose helpers are
    `helper`."""
    from kestrela_backend.faces import face_detection

    monkeypatch.setattr(face_detection, "FaceHelper", helper)
    monkeypatch.setattr(face_detection, "worker_count", lambda tasks: workers)
    tasks = []
    for index in range(count):
        path = tmp_path / f"{index:02}.jpg"
        Image.new("RGB", (64, 48), (index * 20, 90, 120)).save(path, "JPEG")
        tasks.append((index, str(path)))
    return tasks


def test_each_thread_of_the_pass_has_a_helper_of_its_own_and_every_helper_ends_with_the_pass(tmp_path, monkeypatch):
    """A helper answers one request at a time: the pass's threads work at once, each with a helper no
    other thread uses; one that fails is ended and the photo is tried again on a new one; once the pass
    is over no helper is left running."""
    import threading

    from kestrela_backend.faces import face_detection

    workers = 3
    together = threading.Barrier(workers, timeout=120)
    lock = threading.Lock()
    requests = []
    started = []

    class Helper:
        def __init__(self):
            self.threads = set()
            self.closed = False
            self.failed = False
            with lock:
                # A failed helper ends before another starts in its place, not with the pass.
                self.failed_and_running = [helper for helper in started if helper.failed and not helper.closed]
                started.append(self)

        def faces(self, image):
            assert not self.closed
            self.threads.add(threading.get_ident())
            with lock:
                requests.append(self)
                number = len(requests)
            if number <= workers:
                together.wait()  # the first photos are all in their helpers at once
            if number == workers + 2:
                self.failed = True
                raise face_detection.HelperFailed("помощник поиска лиц завершился")
            return []

        def close(self):
            self.closed = True

    tasks = _small_photos_for(monkeypatch, tmp_path, Helper, workers, 12)

    results = dict(face_detection.find_in_photos(tasks, str(tmp_path / "thumbnails"), lambda: False))

    assert results == {index: {"faces": []} for index in range(12)}
    assert all(len(helper.threads) == 1 for helper in started)
    assert len({thread for helper in started for thread in helper.threads}) == workers
    assert len(started) == workers + 1  # the one that failed, and the one started in its place
    assert [helper.failed_and_running for helper in started] == [[]] * len(started)
    assert all(helper.closed for helper in started)


COMPARE_DETECTORS = r"""
const fs = require('fs');
const path = require('path');
const { createRequire } = require('module');
const [helperFolder, pictureFolder] = process.argv.slice(1);
const helperRequire = createRequire(path.join(helperFolder, 'face_helper.js'));
const { quietly } = helperRequire('./quiet.js');
const faceapi = quietly(() => helperRequire('@vladmandic/face-api/dist/face-api.node-wasm.js'));
const { install } = helperRequire('./face_networks.js');
const { findFaces } = helperRequire('./face_finder.js');
const tf = faceapi.tf;
const folder = (name) => path.dirname(helperRequire.resolve(`${name}/package.json`));
const files = fs.readdirSync(pictureFolder).sort();
const names = files.filter((name) => !name.includes('.detector.'));
const picture = (name) => {
  const [width, height] = name.split('.').slice(-2)[0].split('x').map(Number);
  return { width, height, pixels: new Uint8Array(fs.readFileSync(path.join(pictureFolder, name))) };
};
const record = (face) => [face.detection.score, face.detection.box, Array.from(face.descriptor)];
quietly(async () => {
  tf.setWasmPaths(path.join(folder('@tensorflow/tfjs-backend-wasm'), 'dist') + path.sep);
  await tf.setBackend('wasm');
  await tf.ready();
  const models = path.join(folder('@vladmandic/face-api'), 'model');
  await faceapi.nets.ssdMobilenetv1.loadFromDisk(models);
  await faceapi.nets.faceLandmark68Net.loadFromDisk(models);
  await faceapi.nets.faceRecognitionNet.loadFromDisk(models);
  const options = new faceapi.SsdMobilenetv1Options({ minConfidence: 0.6, maxResults: 5118 });
  const library = [];
  for (const name of names) {
    const { width, height, pixels } = picture(name);
    const image = tf.tensor3d(pixels, [height, width, 3], 'int32');
    library.push((await faceapi.detectAllFaces(image, options).withFaceLandmarks().withFaceDescriptors()).map(record));
    image.dispose();
  }
  const networks = await install(faceapi);
  const tensors = tf.memory().numTensors;
  const ours = [];
  for (const name of names) {
    const small = files.find((other) => other.startsWith(`${name.split('.')[0]}.detector.`));
    ours.push((await findFaces(faceapi, networks, picture(name), picture(small))).map(record));
  }
  process.stdout.write(JSON.stringify({ names, library, ours, left: tf.memory().numTensors - tensors }));
});
"""


def _centre(box, width, height):
    return ((box["_x"] + box["_width"] / 2) / width, (box["_y"] + box["_height"] / 2) / height)


def test_a_stopped_pass_ends_the_photos_in_its_helpers_and_begins_none_of_those_queued(tmp_path, monkeypatch):
    """A quit during the pass waits for the photos the helpers hold, not for those queued behind them:
    those are left for the next pass."""
    import threading

    from kestrela_backend.faces import face_detection

    workers = 2
    lock = threading.Lock()
    requested = []
    stopped = threading.Event()
    held = threading.Event()

    class Helper:
        def faces(self, image):
            with lock:
                requested.append(threading.get_ident())
                number = len(requested)
            if number == 2:
                stopped.set()  # the user quits while the first photo is still in its helper
                return []
            assert held.wait(120)
            return []

        def close(self):
            pass

    tasks = _small_photos_for(monkeypatch, tmp_path, Helper, workers, 8)

    results = {}
    for photo_id, found in face_detection.find_in_photos(tasks, str(tmp_path / "thumbnails"), stopped.is_set):
        results[photo_id] = found
        held.set()

    assert stopped.is_set()
    # The photo done when the quit came, the one in the other helper, and at most the one the thread
    # that was done took up meanwhile: every photo begun is answered, none queued behind them begun.
    assert len(results) == len(requested) <= workers + 1
    assert all(found == {"faces": []} for found in results.values())


def test_the_helper_finds_the_librarys_faces_with_descriptors_that_keep_their_person(tmp_path):
    """The helper gives the detector the picture in the detector's own size and runs the library's
    networks in ONNX Runtime: every face the library finds on the full picture is found at the same
    place with a descriptor that stays with its person, each face found beyond those is a real one of
    that person, and no tensor is left behind; on pictures of one face, of none and of one face at four
    sizes. Where the detector reads the picture as it is, the face is the library's to the rounding of
    its last bits."""
    import json
    import subprocess

    import numpy

    from kestrela_backend.faces.face_detection import HELPER_SCRIPT, detector_image, helper_unavailable, node_program
    from kestrela_backend.faces.face_grouping import THRESHOLD

    if helper_unavailable():
        pytest.skip(helper_unavailable())
    astronaut = Image.open(os.path.join(SAMPLES, "astronaut.png")).convert("RGB")
    sizes = (360, 200, 120, 70)
    group = Image.new("RGB", (1024, 700), (90, 110, 130))
    for index, size in enumerate(sizes):
        group.paste(astronaut.resize((size, size)), (20 + sum(sizes[:index]) + 20 * index, 40 + index * 60))
    pictures = {
        "astronaut": astronaut.resize((1024, 1024)),
        "camera": Image.open(os.path.join(SAMPLES, "camera.png")).convert("RGB"),
        "group": group,
        "nothing": Image.effect_noise((1024, 768), 60).convert("RGB"),
    }
    folder = tmp_path / "pictures"
    folder.mkdir()
    for name, image in pictures.items():
        small = detector_image(image)
        (folder / f"{name}.{image.width}x{image.height}.rgb").write_bytes(image.tobytes())
        (folder / f"{name}.detector.{small.width}x{small.height}.rgb").write_bytes(small.tobytes())

    run = subprocess.run([node_program(), "-e", COMPARE_DETECTORS, os.path.dirname(HELPER_SCRIPT), str(folder)],
                         capture_output=True, timeout=600)
    assert run.returncode == 0, run.stderr.decode()[-2000:]
    result = json.loads(run.stdout)
    found = {name.split(".")[0]: pair for name, *pair in zip(result["names"], result["library"], result["ours"])}
    assert [len(found[name][0]) for name in ("astronaut", "camera", "group", "nothing")] == [1, 1, 2, 0]
    assert found["nothing"][1] == []
    people = {"astronaut": found["astronaut"][0][0][2], "camera": found["camera"][0][0][2]}
    for name, (library, ours) in found.items():
        width, height = pictures[name].size
        for score, box, descriptor in library:
            centre = _centre(box, width, height)
            same = [face for face in ours if numpy.hypot(*numpy.subtract(_centre(face[1], width, height), centre)) < 0.02]
            assert len(same) == 1, (name, centre, ours)
            assert abs(same[0][0] - score) < 0.05, name
            assert numpy.linalg.norm(numpy.subtract(same[0][2], descriptor)) < THRESHOLD / 3, name
        for _score, box, descriptor in ours:
            nearest = min(people, key=lambda person: numpy.linalg.norm(numpy.subtract(descriptor, people[person])))
            assert nearest == ("camera" if name == "camera" else "astronaut"), name
    # A face found beyond the library's is one of the astronauts pasted on the group picture.
    squares = [(20 + sum(sizes[:index]) + 20 * index, 40 + index * 60, size) for index, size in enumerate(sizes)]
    for _score, box, _descriptor in found["group"][1]:
        x, y = _centre(box, 1, 1)
        assert any(left <= x <= left + size and top <= y <= top + size for left, top, size in squares), (x, y)
    assert result["left"] == 0
    # The camera picture is the detector's size: the same input to both runtimes.
    (score, box, descriptor), = found["camera"][0]
    (our_score, our_box, our_descriptor), = found["camera"][1]
    assert abs(our_score - score) < 1e-5
    assert max(abs(our_box[key] - box[key]) for key in box) < 0.01
    assert numpy.linalg.norm(numpy.subtract(our_descriptor, descriptor)) < 1e-4


def test_the_application_folder_holds_onnx_runtime_for_this_machine_once():
    """The helper's packages in the application folder hold the runtime's library for this system and
    processor alone, one copy of it under the name its binding loads (the helper's tests run the
    helper from there)."""
    if os.path.realpath(resources_folder()) == os.path.realpath(SOURCE_DIR):
        pytest.skip("run from the sources, not from an application folder")
    native = os.path.join(resources_folder(), "face_helper", "node_modules", "onnxruntime-node", "bin", "napi-v3")
    if not os.path.isdir(native):
        pytest.skip("the face helper's packages are not installed")
    arch = {"x86_64": "x64", "aarch64": "arm64"}.get(os.uname().machine, os.uname().machine)
    held = [os.path.relpath(os.path.join(folder, name), native) for folder, _, names in os.walk(native) for name in names]
    assert {os.path.dirname(path) for path in held} == {f"linux/{arch}"}
    libraries = sorted(os.path.basename(path) for path in held if os.path.basename(path).startswith("libonnxruntime.so"))
    assert libraries == ["libonnxruntime.so.1"] and f"linux/{arch}/onnxruntime_binding.node" in held
