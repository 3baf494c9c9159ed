"""Adding folders: what is catalogued, its records and thumbnails."""

import os

import pytest
from PIL import Image

from conftest import by_rel, write_jpeg, write_png
from heif_writer import have_heif_encoder, write_heic


def make_archive(folder):
    write_jpeg(folder / "2019" / "лето" / "Пляж.jpg", size=(1600, 1200), shot="2019:07:14 18:03:22")
    write_jpeg(folder / "2019" / "portrait.jpg", size=(1200, 900), orientation=6)
    write_png(folder / "scans" / "скан 1.png")
    (folder / "notes.txt").write_text("не фотография", encoding="utf-8")
    (folder / "fake.jpg").write_text("text pretending to be a photo", encoding="utf-8")
    (folder / ".hidden.jpg").write_bytes((folder / "2019" / "portrait.jpg").read_bytes())
    truncated = write_jpeg(folder / "broken.jpg", size=(800, 600))
    truncated.write_bytes(truncated.read_bytes()[:700])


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
    assert "Не удалось прочитать файлов: 1." in catalog["message"]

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
            assert thumbnail.format == "JPEG"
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
