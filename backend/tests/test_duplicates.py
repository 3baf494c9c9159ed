"""The duplicate search: which copies each level finds, scope, stored hashes, and the trash
plan of marked copies."""

import os
import shutil
import sqlite3

import pytest

from conftest import by_rel
from photo_scenes import brighter, cropped, save, scene, smaller

# (file, how it was made from scene 1, the levels that find it with the original)
VARIANTS = [
    ("copy.jpg", None, {"exact", "strict", "similar", "wide"}),
    ("smaller.jpg", smaller, {"strict", "similar", "wide"}),
    ("cropped.jpg", cropped, {"similar", "wide"}),
    ("darker.jpg", brighter(0.87), {"similar", "wide"}),
    ("much-brighter.jpg", brighter(1.35), {"wide"}),
]
LEVELS = ["exact", "strict", "similar", "wide"]


@pytest.fixture
def library(backend, tmp_path):
    folder = tmp_path / "photos"
    original = scene(1)
    save(original, folder / "original.jpg")
    (folder / "trip").mkdir()
    shutil.copy(folder / "original.jpg", folder / "trip" / "copy.jpg")
    for name, change, _ in VARIANTS[1:]:
        save(change(original), folder / "trip" / name, quality=80)
    for seed in range(2, 8):
        save(scene(seed), folder / "other" / f"scene-{seed}.jpg")
    # Another picture of the original's very size, padded after its end: only the content tells an
    # exact copy from it.
    same_size = save(scene(8), folder / "other" / "same-size.jpg", quality=60)
    padding = (folder / "original.jpg").stat().st_size - same_size.stat().st_size
    assert padding >= 0
    with open(same_size, "ab") as handle:
        handle.write(b"\0" * padding)
    catalog = backend.ok("scan-folders", backend.selection([str(folder)])).catalog
    return folder, catalog


def grouped_names(report):
    return [sorted(os.path.basename(member["path"]) for member in group["members"]) for group in report["groups"]]


def test_each_level_finds_its_copies_and_no_unrelated_photo(backend, library):
    for level in LEVELS:
        check_level(backend, library, level)


def check_level(backend, library, level):
    folder, catalog = library
    report = backend.ok("duplicates-scan", level).value("duplicateReport")
    expected = sorted(["original.jpg"] + [name for name, _, levels in VARIANTS if level in levels])
    assert grouped_names(report) == [expected]
    assert report["level"] == level and report["checked"] == len(catalog["photos"]) and report["errors"] == 0
    assert "scope" not in report and report["created"]
    group = report["groups"][0]
    assert group["kind"] == ("exact" if level == "exact" else "similar")
    photos = by_rel(catalog["photos"])
    member = next(member for member in group["members"] if member["path"].endswith("original.jpg"))
    assert member["id"] == photos["original.jpg"]["id"] and member["thumb"] == photos["original.jpg"]["thumb"]
    assert member["size"] == (folder / "original.jpg").stat().st_size
    assert (member["width"], member["height"]) == (640, 480) and len(member["hash"]) == 64
    assert backend.ok("duplicates-load").value("duplicateReport") == report


def test_load_before_any_search_answers_an_empty_report(backend, tmp_path):
    report = backend.ok("duplicates-load").value("duplicateReport")
    assert report["groups"] == [] and report["created"] == ""


@pytest.mark.parametrize(
    "folders, subfolders, expected",
    [
        ([""], False, []),
        ([""], True, [["copy.jpg", "original.jpg", "smaller.jpg"]]),
        (["trip"], False, [["copy.jpg", "smaller.jpg"]]),
        (["", "trip"], False, [["copy.jpg", "original.jpg", "smaller.jpg"]]),
    ],
)
def test_scope_limits_the_search_to_chosen_folders(backend, library, folders, subfolders, expected):
    folder, catalog = library
    root = catalog["roots"][0]["id"]
    scope = {"folders": [{"root": root, "relative": relative} for relative in folders], "includeSubfolders": subfolders}
    # Only "trip" keeps its copies; the other edits stay out of this scope's answer.
    for name in ("cropped.jpg", "darker.jpg", "much-brighter.jpg"):
        os.unlink(folder / "trip" / name)
    report = backend.ok("duplicates-scan", "strict", backend.selection(scope)).value("duplicateReport")
    assert grouped_names(report) == expected
    assert report["scope"] == scope


def test_stored_hashes_are_reused_until_the_stamp_changes(backend, library, tmp_path):
    folder, catalog = library
    backend.ok("duplicates-scan", "exact")
    database = sqlite3.connect(tmp_path / "catalog" / "catalog.sqlite")
    database.execute("UPDATE photo_hashes SET sha256 = 'stored' WHERE photo = (SELECT id FROM photos WHERE rel = 'original.jpg')")
    database.execute("UPDATE photo_hashes SET stamp = 'old' WHERE photo = (SELECT id FROM photos WHERE rel = 'trip/copy.jpg')")
    database.commit()
    report = backend.ok("duplicates-scan", "exact").value("duplicateReport")
    # original.jpg keeps its stored (here faked) hash, so it no longer matches its copy.
    assert report["groups"] == []
    hashes = dict(database.execute("SELECT p.rel, h.stamp FROM photo_hashes h JOIN photos p ON p.id = h.photo"))
    assert hashes["trip/copy.jpg"] == by_rel(catalog["photos"])["trip/copy.jpg"]["stamp"]


def test_unreadable_and_undecodable_files_are_counted_as_errors(backend, library):
    folder, catalog = library
    (folder / "other" / "scene-2.jpg").write_bytes(b"\xff\xd8\xff" + b"\0" * 100)
    os.unlink(folder / "other" / "scene-3.jpg")
    exact = backend.ok("duplicates-scan", "exact").value("duplicateReport")
    similar = backend.ok("duplicates-scan", "similar").value("duplicateReport")
    assert (exact["checked"], exact["errors"]) == (len(catalog["photos"]) - 1, 1)
    assert (similar["checked"], similar["errors"]) == (len(catalog["photos"]) - 1, 2)


def test_unknown_level_and_damaged_scope_are_refused(backend, library):
    assert "уровень" in backend.run("duplicates-scan", "loose").error
    damaged = backend.run("duplicates-scan", "exact", backend.selection({"folders": "all"}))
    assert damaged.returncode == 1 and "Область" in damaged.error


def test_validate_plans_marked_copies_while_each_group_keeps_one(backend, library):
    folder, catalog = library
    report = backend.ok("duplicates-scan", "strict").value("duplicateReport")
    members = {os.path.basename(member["path"]): member for member in report["groups"][0]["members"]}
    marked = [members["copy.jpg"]["id"], members["smaller.jpg"]["id"]]
    plan = backend.ok("duplicates-validate", backend.selection(marked)).value("photoTrashReady")
    assert [(item["id"], item["hash"]) for item in plan["items"]] == [(id, members[name]["hash"]) for id, name in zip(marked, ["copy.jpg", "smaller.jpg"])]

    everything = backend.run("duplicates-validate", backend.selection(marked + [members["original.jpg"]["id"]]))
    assert everything.returncode == 1 and "оставь хотя бы один" in everything.error

    other = by_rel(catalog["photos"])["other/scene-4.jpg"]["id"]
    assert "нет в последнем поиске" in backend.run("duplicates-validate", backend.selection([other])).error

    save(scene(9), folder / "trip" / "smaller.jpg")
    changed = backend.run("duplicates-validate", backend.selection(marked))
    assert changed.returncode == 1 and "изменился" in changed.error
    plans = os.listdir(os.path.dirname(plan["journal"]))
    assert sorted(plans) == sorted(os.path.basename(plan[key]) for key in ("journal", "receipts"))


def test_pair_search_finds_exactly_the_pairs_a_full_comparison_finds():
    import random

    from kestrela_backend.photos.duplicates import alike_pairs

    rng = random.Random(7)
    base = [rng.getrandbits(64) for _ in range(40)]
    # Near copies of some pictures: a few bits flipped, the colour moved a little.
    pictures = base + [value ^ (1 << rng.randrange(64)) ^ (1 << rng.randrange(64)) for value in base[:30]] + [None]
    colours = [rng.getrandbits(24) for _ in base]
    colours += [min(colour + rng.randrange(0, 40), 0xFFFFFF) for colour in colours[:30]] + [0]

    def gap(first, second):
        return max(abs(((first >> shift) & 255) - ((second >> shift) & 255)) for shift in (16, 8, 0))

    for distance, colour_distance in [(0, 0), (2, 12), (10, 28), (40, 255)]:
        expected = {
            (i, j)
            for i in range(len(pictures)) for j in range(i + 1, len(pictures))
            if pictures[i] is not None and pictures[j] is not None
            and bin(pictures[i] ^ pictures[j]).count("1") <= distance and gap(colours[i], colours[j]) <= colour_distance
        }
        found = {tuple(sorted(pair)) for pair in alike_pairs(pictures, colours, distance, colour_distance, block=8)}
        assert found == expected, (distance, colour_distance)
