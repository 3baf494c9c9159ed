"""Adding folders: what is catalogued, its records and thumbnails."""

import json
import os
import sys
import zlib

import pytest
from PIL import Image, PngImagePlugin

from conftest import Answer, Backend, by_rel, wait_until_held, write_jpeg, write_png
from heif_writer import AV1, have_heif_encoder, write_avif, write_heic
from kestrela_backend.catalog.interim_catalogs import InterimCatalogs
from kestrela_backend.photos.image_probe import probe_photo
from kestrela_backend.photos.probe_pool import ProbePool


def make_archive(folder):
    write_jpeg(folder / "2019" / "лето" / "Пляж.jpg", size=(1600, 1200), shot="2019:07:14 18:03:22")
    write_jpeg(folder / "2019" / "portrait.jpg", size=(1200, 900), orientation=6)
    write_png(folder / "scans" / "скан 1.png")
    (folder / "notes.txt").write_text("не фотография", encoding="utf-8")
    (folder / "fake.jpg").write_text("text pretending to be a photo", encoding="utf-8")
    (folder / ".hidden.jpg").write_bytes((folder / "2019" / "portrait.jpg").read_bytes())
    # Cut inside its headers: nothing of the picture can be shown.
    broken = write_jpeg(folder / "broken.jpg", size=(800, 600))
    broken.write_bytes(broken.read_bytes()[:200])


def test_scan_catalogues_images_by_content(backend, tmp_path):
    folder = tmp_path / "Архив"
    make_archive(folder)
    answer = backend.ok("scan-folders", backend.selection([str(folder)]))
    catalog = answer.catalog
    assert [root["path"] for root in catalog["roots"]] == [str(folder)]
    assert catalog["roots"][0]["online"] is True
    photos = by_rel(catalog["photos"])
    assert sorted(photos) == ["2019/portrait.jpg", "2019/лето/Пляж.jpg", "scans/скан 1.png"]
    assert "Добавлено фотографий: 3." in catalog["message"]
    # A file named like a photo that is none is unreadable, whatever its bytes, and each says why;
    # notes.txt is no photo.
    assert (f"Не удалось прочитать: 2 файла — «{folder / 'broken.jpg'}» (формат изображения не распознан или файл "
            f"повреждён), «{folder / 'fake.jpg'}» (не изображение).") in catalog["message"]

    beach = photos["2019/лето/Пляж.jpg"]
    assert beach["path"] == str(folder / "2019" / "лето" / "Пляж.jpg")
    assert beach["shotDate"] == "2019-07-14T18:03:22"
    assert (beach["width"], beach["height"]) == (1600, 1200)
    assert beach["root"] == catalog["roots"][0]["id"]
    # Width and height are those of the upright picture.
    assert (photos["2019/portrait.jpg"]["width"], photos["2019/portrait.jpg"]["height"]) == (900, 1200)
    assert "shotDate" not in photos["scans/скан 1.png"]

    for photo in photos.values():
        with Image.open(photo["thumb"]) as thumbnail:
            assert thumbnail.format == "WEBP" and photo["thumb"].endswith(".webp")
            assert max(thumbnail.size) <= 500
            assert (thumbnail.width >= thumbnail.height) == (photo["width"] >= photo["height"])

    progress = [message for message in answer.messages if "progress" in message]
    assert progress[-1]["progressDone"] == progress[-1]["progressTotal"]


def test_ids_and_stamps_stay_across_runs(backend, tmp_path):
    folder = tmp_path / "photos"
    make_archive(folder)
    first = backend.ok("scan-folders", backend.selection([str(folder)])).catalog
    second = backend.ok("list").catalog
    assert first["photos"] == second["photos"] and first["roots"] == second["roots"]
    # Adding the same folder again finds nothing new and keeps everything.
    again = backend.ok("scan-folders", backend.selection([str(folder)])).catalog
    assert again["photos"] == first["photos"]


def test_folders_that_cannot_be_added_are_noticed(backend, tmp_path):
    good = tmp_path / "good"
    write_jpeg(good / "inner" / "a.jpg")
    other = tmp_path / "other"
    write_jpeg(other / "b.jpg")
    selection = backend.selection([
        str(good), str(tmp_path / "absent"), str(good / "inner"), str(tmp_path), backend.catalog, str(other),
    ])
    answer = backend.ok("scan-folders", selection)
    notice = answer.value("folderImportNotice")
    for refused in (tmp_path / "absent", good / "inner", tmp_path):
        assert str(refused) + ":" in notice
    assert [root["path"] for root in answer.catalog["roots"]] == [str(good), str(other)]


def test_scan_new_adds_only_new_files(backend, tmp_path):
    folder = tmp_path / "photos"
    write_jpeg(folder / "a.jpg")
    first = backend.ok("scan-folders", backend.selection([str(folder)])).catalog
    write_jpeg(folder / "b.jpg", color=(0, 0, 200))
    catalog = backend.ok("scan-new", str(folder)).catalog
    assert sorted(by_rel(catalog["photos"])) == ["a.jpg", "b.jpg"]
    assert by_rel(catalog["photos"])["a.jpg"] == first["photos"][0]
    assert catalog["message"] == "Новых фотографий: 1."
    assert backend.run("scan-new", str(tmp_path)).returncode == 1


def test_catalog_folder_inside_a_photo_folder_is_not_scanned(backend, tmp_path):
    write_jpeg(tmp_path / "a.jpg")
    backend.catalog = str(tmp_path / "catalog")
    backend.environment["KESTRELA_CATALOG"] = backend.catalog
    answer = backend.ok("scan-folders", backend.selection([str(tmp_path)]))
    assert "папка каталога" in answer.value("folderImportNotice")
    assert os.path.isdir(backend.catalog)


def test_names_that_are_not_utf8_are_skipped_and_counted(backend, tmp_path):
    folder = tmp_path / "photos"
    good = write_jpeg(folder / "a.jpg")
    with open(os.path.join(os.fsencode(folder), b"bad\xff.jpg"), "wb") as handle:
        handle.write(good.read_bytes())
    catalog = backend.ok("scan-folders", backend.selection([str(folder)])).catalog
    assert [photo["rel"] for photo in catalog["photos"]] == ["a.jpg"]
    assert "именами не в UTF-8: 1." in catalog["message"]


def xmp_packet(date_created, as_attribute=False):
    photoshop = "xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/'"
    if as_attribute:
        description = f"<rdf:Description rdf:about='' {photoshop} photoshop:DateCreated='{date_created}'/>"
    else:
        description = f"<rdf:Description rdf:about='' {photoshop}><photoshop:DateCreated>{date_created}</photoshop:DateCreated></rdf:Description>"
    return (
        "<?xpacket begin='\ufeff' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
        f"<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>{description}</rdf:RDF></x:xmpmeta>"
        "<?xpacket end='w'?>"
    ).encode("utf-8")


def with_xmp(path, packet):
    """Puts an XMP packet into a JPEG's APP1 segment or a PNG's iTXt chunk."""
    if path.suffix == ".png":
        with Image.open(path) as image:
            image.load()
            info = PngImagePlugin.PngInfo()
            info.add_itxt("XML:com.adobe.xmp", packet.decode("utf-8"))
            image.save(path, "PNG", pnginfo=info)
        return
    marker = b"http://ns.adobe.com/xap/1.0/\0" + packet
    data = path.read_bytes()
    path.write_bytes(data[:2] + b"\xff\xe1" + (len(marker) + 2).to_bytes(2, "big") + marker + data[2:])


def test_xmp_creation_date_counts_where_exif_has_no_shooting_date(backend, tmp_path):
    folder = tmp_path / "xmp"
    cases = {
        "year.jpg": (None, xmp_packet("2019"), "2019"),
        "year.png": (None, xmp_packet("2017", as_attribute=True), "2017"),
        "full.png": (None, xmp_packet("2018-05-06T07:08:09+02:00"), "2018-05-06T07:08:09"),
        "exif first.jpg": ("2020:01:02 03:04:05", xmp_packet("2019"), "2020-01-02T03:04:05"),
        "month.jpg": (None, xmp_packet("2019-07"), None),
        "words.png": (None, xmp_packet("лето 2019", as_attribute=True), None),
        "not xml.jpg": (None, b"<x:xmpmeta photoshop:DateCreated='2019'", None),
    }
    for name, (shot, packet, _) in cases.items():
        path = folder / name
        with_xmp(write_png(path) if path.suffix == ".png" else write_jpeg(path, shot=shot), packet)
    photos = by_rel(backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"])
    assert {name: photo.get("shotDate") for name, photo in photos.items()} == {name: case[2] for name, case in cases.items()}
    for name in ("full.png", "month.jpg"):
        preview = backend.ok("metadata-preview", photos[name]["id"]).value("metadata")
        assert preview.get("shotDate") == cases[name][2], name


@pytest.mark.skipif(not have_heif_encoder(), reason="libheif has no HEVC encoder here")
def test_heic_photos_get_size_date_thumbnail_and_metadata(backend, tmp_path):
    path = write_heic(tmp_path / "iphone" / "IMG_0001.HEIC", size=(640, 480), shot="2023:08:01 12:00:00")
    catalog = backend.ok("scan-folders", backend.selection([str(tmp_path / "iphone")])).catalog
    photo = catalog["photos"][0]
    assert (photo["rel"], photo["width"], photo["height"]) == ("IMG_0001.HEIC", 640, 480)
    assert photo["shotDate"] == "2023-08-01T12:00:00"
    with Image.open(photo["thumb"]) as thumbnail:
        assert thumbnail.size == (500, 375)
        red, green, blue = thumbnail.getpixel((250, 180))
        assert blue > red and blue > green
    metadata = backend.ok("metadata", photo["id"]).value("metadata")
    assert metadata["format"] == "HEIF" and metadata["shotDate"] == "2023-08-01T12:00:00"
    assert {"key": "IFD0:Make", "value": "Phone"} in metadata["allTags"]
    assert metadata["fileSize"] == os.path.getsize(path)


@pytest.mark.skipif(not have_heif_encoder(AV1), reason="libheif has no AV1 encoder here")
def test_avif_photos_are_catalogued_with_a_thumbnail_and_read_only_metadata(backend, tmp_path):
    path = write_avif(tmp_path / "web" / "picture.avif", size=(640, 480), color=(200, 40, 30), shot="2024:02:03 04:05:06")
    catalog = backend.ok("scan-folders", backend.selection([str(tmp_path / "web")])).catalog
    assert "Не удалось прочитать" not in catalog["message"]
    photo = catalog["photos"][0]
    assert (photo["rel"], photo["width"], photo["height"]) == ("picture.avif", 640, 480)
    assert photo["shotDate"] == "2024-02-03T04:05:06"
    with Image.open(photo["thumb"]) as thumbnail:
        assert thumbnail.size == (500, 375)
        red, green, blue = thumbnail.convert("RGB").getpixel((250, 180))
        assert red > 150 and green < 100 and blue < 100
    for command in ("metadata-preview", "metadata"):
        metadata = backend.ok(command, photo["id"]).value("metadata")
        assert metadata["format"] == "AVIF", command
        assert metadata["shotDate"] == "2024-02-03T04:05:06", command
        assert metadata["canEdit"] is False, command
    assert metadata["fileSize"] == os.path.getsize(path)


def test_truncated_jpeg_is_catalogued_and_unreadable_files_are_named(backend, tmp_path):
    folder = tmp_path / "card"
    cut = write_jpeg(folder / "cut.jpg", size=(800, 600), color=(30, 60, 200))
    data = cut.read_bytes()
    cut.write_bytes(data[:len(data) * 2 // 3])  # the copy stopped before the end
    for index in range(5):
        (folder / f"junk{index}.jpg").write_bytes(b"\xff\xd8\xff\xe0" + b"\x5a" * 4000)
    catalog = backend.ok("scan-folders", backend.selection([str(folder)])).catalog
    photo = by_rel(catalog["photos"])["cut.jpg"]
    assert (photo["width"], photo["height"]) == (800, 600)
    with Image.open(photo["thumb"]) as thumbnail:
        red, green, blue = thumbnail.convert("RGB").getpixel((10, 10))
        assert blue > 150 and red < 80  # the part that arrived is shown
    shown = ", ".join(f"«{folder / f'junk{index}.jpg'}» (формат изображения не распознан или файл повреждён)"
                      for index in range(3))
    assert f"Не удалось прочитать: 5 файлов — {shown} и ещё 2." in catalog["message"]
    # Both readings say the file was cut short, so the window can say why its picture is grey.
    for command in ("metadata-preview", "metadata"):
        assert backend.ok(command, photo["id"]).value("metadata").get("cutShort") is True, command


def test_only_a_jpeg_that_ends_before_its_picture_is_called_cut_short(backend, tmp_path):
    folder = tmp_path / "whole"
    folder.mkdir()
    Image.effect_noise((640, 480), 60).convert("RGB").save(folder / "progressive.jpg", progressive=True, quality=92)
    whole = (folder / "progressive.jpg").read_bytes()
    # A camera's trailer after the end of the picture, with a stray start marker in it.
    (folder / "trailer.jpg").write_bytes(whole + b"\0" * 64 + b"TRAILER\xff\xd8\xff\xe1")
    (folder / "cut progressive.jpg").write_bytes(whole[:len(whole) * 3 // 4])
    write_jpeg(folder / "baseline.jpg", size=(320, 240), shot="2021:01:02 03:04:05")
    photos = by_rel(backend.ok("scan-folders", backend.selection([str(folder)])).catalog["photos"])
    said = {name: backend.ok("metadata-preview", photo["id"]).value("metadata").get("cutShort")
            for name, photo in photos.items()}
    assert said == {"progressive.jpg": None, "trailer.jpg": None, "cut progressive.jpg": True, "baseline.jpg": None}


def write_png_bomb(path, width, height, colour_type=2):
    """A valid PNG of zeros, built row by row: a few hundred kilobytes that decode to
    width × height pixels."""
    def chunk(kind, data):
        return len(data).to_bytes(4, "big") + kind + data + zlib.crc32(kind + data).to_bytes(4, "big")

    channels = {0: 1, 2: 3, 6: 4}[colour_type]
    compressor = zlib.compressobj(1)
    row = b"\0" * (1 + width * channels)
    body = b"".join(compressor.compress(row) for _ in range(height)) + compressor.flush()
    header = width.to_bytes(4, "big") + height.to_bytes(4, "big") + bytes([8, colour_type, 0, 0, 0])
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", body) + chunk(b"IEND", b""))
    return path


# Runs a command and prints the largest resident size any process of it reached, in KiB.
PEAK_MEMORY = (
    "import resource, subprocess, sys\n"
    "status = subprocess.run(sys.argv[1:]).returncode\n"
    "print('peak', resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, flush=True)\n"
    "sys.exit(status)\n"
)


def test_images_larger_than_a_photo_or_the_budget_are_refused_undecoded(backend, tmp_path):
    folder = tmp_path / "bombs"
    write_png_bomb(folder / "huge.png", 16000, 16000, colour_type=0)  # 256 MP: beyond any photo
    write_png_bomb(folder / "heavy.png", 12000, 12000)  # 144 MP of RGB: 576 MB decoded
    write_jpeg(folder / "photo.jpg")
    backend.wrapper = [sys.executable, "-c", PEAK_MEMORY]
    answer = backend.ok("scan-folders", backend.selection([str(folder)]))
    assert [photo["rel"] for photo in answer.catalog["photos"]] == ["photo.jpg"]
    # Each named with its size, as unreadable files are named with why.
    assert (f"Пропущено слишком больших изображений: 2 — «{folder / 'heavy.png'}» (12000×12000, "
            in answer.catalog["message"])
    assert f"«{folder / 'huge.png'}» (16000×16000)." in answer.catalog["message"]
    assert "Не удалось прочитать" not in answer.catalog["message"]
    peak_kib = int(answer.other[-1].split()[1])
    assert peak_kib < 200 * 1024, "no process may have decoded a bomb"


def test_same_folder_through_a_link_is_one_folder(backend, tmp_path):
    """A folder chosen through a link is added as the folder it is: chosen so again, it is the added
    folder looked at for new photos."""
    real = tmp_path / "Фото"
    write_jpeg(real / "2020" / "a.jpg")
    os.symlink(real, tmp_path / "ссылка")
    os.symlink(real / "2020", tmp_path / "ссылка на 2020")
    backend.ok("scan-folders", backend.selection([str(tmp_path / "ссылка")]))
    write_jpeg(real / "b.jpg", color=(0, 0, 200))
    answer = backend.ok("scan-folders", backend.selection([
        str(tmp_path / "ссылка"), str(tmp_path / "ссылка на 2020"), str(tmp_path / "ссылка") + "/",
    ]))
    assert answer.value("folderImportNotice") == (
        f"Не удалось добавить папки:\n{tmp_path / 'ссылка на 2020'}: папка уже входит в добавленную папку «Фото»")
    assert [root["path"] for root in answer.catalog["roots"]] == [str(real)]
    assert sorted(photo["rel"] for photo in answer.catalog["photos"]) == ["2020/a.jpg", "b.jpg"]


# Folders shown again elsewhere by a bind mount, then added: the added folder (under tmp_path/"диск")
# itself, a folder inside it and the folder around it.
BIND_MOUNTS = {
    "the added folder": (lambda disk: disk / "Фото", "это та же папка, что и добавленная «{real}»"),
    "a folder inside it": (lambda disk: disk / "Фото" / "2020", "папка уже входит в добавленную папку «Фото»"),
    "the folder around it": (lambda disk: disk, "внутри неё уже есть добавленная папка «Фото»"),
}


@pytest.mark.parametrize("shown, words", BIND_MOUNTS.values(), ids=BIND_MOUNTS.keys())
def test_a_folder_shown_elsewhere_by_a_bind_mount_is_the_folder_it_shows(backend, private_mounts, tmp_path, shown, words):
    real = tmp_path / "диск" / "Фото"
    write_jpeg(real / "2020" / "a.jpg")
    backend.wrapper = private_mounts.enter()
    backend.ok("scan-folders", backend.selection([str(real)]))
    private_mounts.bind(shown(tmp_path / "диск"), tmp_path / "привязка")
    answer = backend.ok("scan-folders", backend.selection([str(tmp_path / "привязка")]))
    assert answer.value("folderImportNotice") == f"Не удалось добавить папки:\n{tmp_path / 'привязка'}: {words.format(real=real)}"
    assert [root["path"] for root in answer.catalog["roots"]] == [str(real)]
    assert len(answer.catalog["photos"]) == 1


def _comparable(catalog, catalog_folder):
    """A catalog with its own folder's name taken out and its photos named by file: two adds of one
    folder number the photos in the order their readings finished."""
    value = json.loads(json.dumps(catalog, ensure_ascii=False).replace(str(catalog_folder), "CATALOG"))
    names = {photo["id"]: photo["rel"] for photo in value["photos"]}
    value["photos"] = sorted(({**photo, "id": names[photo["id"]]} for photo in value["photos"]), key=lambda photo: photo["id"])
    value["locations"] = sorted(({**place, "photo": names[place["photo"]]} for place in value.get("locations", [])), key=lambda place: place["photo"])
    return value


def test_a_long_add_shows_its_photos_before_it_ends_and_ends_with_the_catalog_of_one_answer(backend, tmp_path):
    folder = tmp_path / "Архив"
    count = InterimCatalogs.LONG_ADD
    for index in range(count):
        write_jpeg(folder / f"{index // 50}" / f"{index:03}.jpg", size=(32, 24), color=(index, 90, 200),
                   shot=f"2020:01:{index % 28 + 1:02} 10:00:00",
                   gps={1: "N", 2: (55.0, 45.0, 20.0), 3: "E", 4: (37.0, 37.0, 2.0)} if index == 3 else None)
    process = backend.start("scan-folders", backend.selection([str(folder)]))
    stdout, _ = process.communicate(timeout=300)
    answer = Answer(process.returncode, stdout)
    assert answer.returncode == 0 and not answer.values("error"), answer.messages
    catalogs = answer.values("catalog")
    # Counted and compared before asserting: the catalogs are too large for the test runner to show.
    sent = len(catalogs)
    assert sent >= 2
    # The first photo read is shown at once, not after a batch of them.
    early = catalogs[0]
    shown = len(early["photos"])
    assert shown == 1
    # No message: the status line goes on showing the add's progress.
    assert early["message"] == ""
    assert [root["path"] for root in early["roots"]] == [str(folder)]
    for photo in early["photos"]:
        assert os.path.isfile(photo["thumb"])
    last_early = max(index for index, message in enumerate(answer.messages) if message.get("catalog") is early)
    assert any("progress" in message for message in answer.messages[last_early + 1:])
    assert catalogs[-1]["message"].startswith(f"Добавлено фотографий: {count}.")

    # The same folder added by another backend into a catalog of its own ends with the same catalog,
    # which is the one "list" gives after it.
    alone = Backend(tmp_path / "alone", tmp_path)
    single = alone.ok("scan-folders", alone.selection([str(folder)])).values("catalog")[-1]
    # The one point, named from its settlement.
    assert len([place for place in single["locations"] if place.get("derivedNames", {}).get("city")]) == 1
    same_as_alone = _comparable(catalogs[-1], backend.catalog) == _comparable(single, alone.catalog)
    assert same_as_alone
    listed = backend.ok("list").catalog
    same_as_listed = _comparable({**catalogs[-1], "message": ""}, backend.catalog) == _comparable(listed, backend.catalog)
    assert same_as_listed


def test_a_photo_shown_before_its_place_was_named_gets_it_from_the_next_check_after_a_kill(backend, tmp_path):
    folder = tmp_path / "Поездка"
    for index in range(InterimCatalogs.LONG_ADD):
        write_jpeg(folder / f"{index:03}.jpg", size=(32, 24), color=(index, 60, 90),
                   gps={1: "N", 2: (55.0, 45.0, 20.0), 3: "E", 4: (37.0, 37.0, 2.0)})
    # Held once the first photo read was sent to the window; the backend is killed there.
    hold = tmp_path / "hold"
    hold.write_bytes(b"")
    process = backend.start("scan-folders", backend.selection([str(folder)]), environment={"KESTRELA_TEST_HOLD": str(hold)})
    wait_until_held(hold, process)
    process.kill()
    process.communicate(timeout=60)
    shown = backend.ok("list").catalog
    assert len(shown["photos"]) == 1
    assert not shown.get("locations")

    checked = backend.ok("sync-files").catalog
    assert len(checked["photos"]) == InterimCatalogs.LONG_ADD
    cities = {place["photo"]: place.get("derivedNames", {}).get("city") for place in checked["locations"]}
    assert all(cities.get(photo["id"]) for photo in checked["photos"]), "a photo left without its place"


@pytest.mark.parametrize("count, thread_limit, stop_after", [
    (2, 200, None),  # one after another in the backend
    (7, 200, None),  # a check's few files: threads of the backend
    (7, 0, None),    # an add's many files: processes
    (7, 200, 1),     # asked to stop: the files begun are finished, no other is begun
    (7, 0, 1),
])
def test_photos_read_alike_in_the_backend_in_threads_and_in_processes(tmp_path, monkeypatch, count, thread_limit, stop_after):
    paths = [str(write_jpeg(tmp_path / "photos" / f"{index}.jpg", size=(900, 600), color=(20 * index, 90, 40),
                            shot=f"2020:01:0{index + 1} 10:00:00"))
             for index in range(count)]
    thumbnails = tmp_path / "thumbnails"
    expected = {index: probe_photo(path, str(thumbnails)) for index, path in enumerate(paths)}
    monkeypatch.setattr(ProbePool, "THREAD_LIMIT", thread_limit)
    results = []
    pool = ProbePool(str(thumbnails), workers=2)
    for key, result in pool.run(enumerate(paths), should_stop=lambda: stop_after is not None and len(results) >= stop_after):
        results.append((key, result))
    keys = [key for key, _result in results]
    assert len(keys) == len(set(keys))
    assert {key: result for key, result in results} == {key: expected[key] for key in keys}
    if stop_after is None:
        assert sorted(keys) == list(range(count))
    else:
        assert stop_after <= len(keys) < count
    for _key, result in results:
        with Image.open(result["thumb"]) as thumbnail:
            assert (thumbnail.format, thumbnail.size) == ("WEBP", (500, 333))
