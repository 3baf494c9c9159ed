"""Trash plans: what the backend lets the application move, and which records it then drops."""

import hashlib
import json
import os
import shutil
import signal

import pytest

from conftest import by_rel, wait_until_held, write_jpeg


@pytest.fixture
def photos(backend, tmp_path):
    folder = tmp_path / "photos"
    for index, name in enumerate(["a.jpg", "b.jpg", "c.jpg", "sub/d.jpg"]):
        write_jpeg(folder / name, color=(40 * index, 100, 200))
    catalog = backend.ok("scan-folders", backend.selection([str(folder)])).catalog
    return folder, by_rel(catalog["photos"])


def sha256(path):
    return hashlib.sha256(open(path, "rb").read()).hexdigest()


def move_to_trash(plan, trash, ids, write_receipt=True):
    """What the application does with a plan: moves the files asked and appends their receipts."""
    trash.mkdir(exist_ok=True)
    for item in plan["items"]:
        if item["id"] not in ids:
            continue
        target = trash / os.path.basename(item["path"])
        shutil.move(item["path"], target)
        if write_receipt:
            with open(plan["receipts"], "ab") as handle:
                handle.write(b"\n" + json.dumps({"id": item["id"], "trash": str(target)}).encode() + b"\n")


def test_plan_names_each_file_with_its_current_hash_and_nothing_the_application_does_not_read(backend, photos):
    folder, by_name = photos
    ids = [by_name["sub/d.jpg"]["id"], by_name["a.jpg"]["id"], by_name["a.jpg"]["id"]]
    plan = backend.ok("photo-trash-prepare", backend.selection(ids)).value("photoTrashReady")
    assert [item["id"] for item in plan["items"]] == ids[:2]
    for item, name in zip(plan["items"], ["sub/d.jpg", "a.jpg"]):
        assert item["path"] == str(folder / name)
        assert item["hash"] == sha256(folder / name)
        assert sorted(item) == ["hash", "id", "path"]
    assert plan["completed"] == []
    assert os.path.dirname(plan["receipts"]) == os.path.dirname(plan["journal"])
    assert os.path.basename(plan["receipts"]) == f"photo-trash-{plan['token']}.receipts"
    assert os.path.getsize(plan["receipts"]) == 0
    # The journal keeps besides each file's drive, by which a move that waits for it is finished.
    journal = json.load(open(plan["journal"]))
    assert all(isinstance(item["drive"], str) for item in journal["items"])
    assert {**journal, "items": [{key: value for key, value in item.items() if key != "drive"}
                                 for item in journal["items"]]} == plan


def test_finish_drops_only_photos_really_in_the_trash(backend, photos, tmp_path):
    folder, by_name = photos
    ids = [by_name[name]["id"] for name in ("a.jpg", "b.jpg", "c.jpg", "sub/d.jpg")]
    plan = backend.ok("photo-trash-prepare", backend.selection(ids)).value("photoTrashReady")
    trash = tmp_path / "Trash"
    # a: moved with a receipt; b: moved, no receipt; c: a receipt but the file stayed;
    # d: moved, then changed in the Trash.
    move_to_trash(plan, trash, {ids[0], ids[3]})
    move_to_trash(plan, trash, {ids[1]}, write_receipt=False)
    with open(plan["receipts"], "ab") as handle:
        handle.write(b"\n" + json.dumps({"id": ids[2], "trash": str(trash / "c.jpg")}).encode() + b"\nnot json\n")
    (trash / "d.jpg").write_bytes(b"changed")

    answer = backend.ok("photo-trash-finish", plan["token"])
    assert set(by_rel(answer.catalog["photos"])) == {"b.jpg", "c.jpg", "sub/d.jpg"}
    assert not os.path.exists(plan["journal"]) and not os.path.exists(plan["receipts"])
    assert not os.path.exists(by_name["a.jpg"]["thumb"])
    again = backend.run("photo-trash-finish", plan["token"])
    assert again.returncode == 1 and "не найден" in again.error


@pytest.mark.parametrize("journal", [b"{not json", b'{"items": 5}', b"[]"])
def test_a_damaged_plan_is_refused_and_the_catalog_kept(backend, photos, journal):
    _, by_name = photos
    plan = backend.ok("photo-trash-prepare", backend.selection([by_name["a.jpg"]["id"]])).value("photoTrashReady")
    open(plan["journal"], "wb").write(journal)
    answer = backend.run("photo-trash-finish", plan["token"])
    assert answer.returncode == 1 and answer.error == "План перемещения в Корзину повреждён. Каталог не изменён."
    assert set(by_rel(backend.ok("list").catalog["photos"])) == set(by_name)


def test_plan_in_journal_mode_is_read_from_its_completed_list(backend, photos, tmp_path):
    folder, by_name = photos
    plan = backend.ok("photo-trash-prepare", backend.selection([by_name["a.jpg"]["id"]])).value("photoTrashReady")
    trash = tmp_path / "Trash"
    trash.mkdir()
    shutil.move(plan["items"][0]["path"], trash / "a.jpg")
    plan["completed"].append({"id": plan["items"][0]["id"], "trash": str(trash / "a.jpg")})
    open(plan["journal"], "w").write(json.dumps(plan))
    answer = backend.ok("photo-trash-finish", plan["token"])
    assert "a.jpg" not in by_rel(answer.catalog["photos"])


def outside_through_linked_folder(folder, tmp_path):
    outside = tmp_path / "outside"
    write_jpeg(outside / "d.jpg", color=(1, 2, 3))
    shutil.rmtree(folder / "sub")
    os.symlink(outside, folder / "sub")


def file_replaced_by_link(folder, tmp_path):
    target = write_jpeg(tmp_path / "elsewhere.jpg")
    os.unlink(folder / "sub/d.jpg")
    os.symlink(target, folder / "sub/d.jpg")


def file_removed(folder, tmp_path):
    os.unlink(folder / "sub/d.jpg")


@pytest.mark.parametrize(
    "change, words",
    [
        (outside_through_linked_folder, "за пределы"),
        (file_replaced_by_link, "ссылка"),
        (file_removed, "не найден"),
    ],
)
def test_plan_refuses_files_outside_the_folder_and_links(backend, photos, tmp_path, change, words):
    folder, by_name = photos
    change(folder, tmp_path)
    answer = backend.run("photo-trash-prepare", backend.selection([by_name["a.jpg"]["id"], by_name["sub/d.jpg"]["id"]]))
    assert answer.returncode == 1 and words in answer.error and "d.jpg" in answer.error
    assert not answer.values("photoTrashReady")
    plans = tmp_path / "catalog" / "trash-plans"
    assert not plans.exists() or not list(plans.iterdir())


@pytest.mark.parametrize("ids", [["p999"], ["r1"], ["x"]])
def test_plan_refuses_photos_not_in_the_catalog(backend, photos, ids):
    answer = backend.run("photo-trash-prepare", backend.selection(ids))
    assert answer.returncode == 1 and "нет в каталоге" in answer.error


@pytest.mark.parametrize("token", ["../../etc/passwd", "0" * 31, "A" * 32])
def test_finish_refuses_tokens_that_name_no_plan(backend, photos, token):
    answer = backend.run("photo-trash-finish", token)
    assert answer.returncode == 1 and "не найден" in answer.error


# The hashings that read a photo's whole file, whose size the user does not see: a Trash plan, an exact
# duplicate search.
WHOLE_FILE_HASHES = {
    "trash plan": lambda backend, photo: ["photo-trash-prepare", backend.selection([photo])],
    "duplicate search": lambda backend, photo: ["duplicates-scan", "exact"],
}


@pytest.mark.parametrize("command", WHOLE_FILE_HASHES.values(), ids=WHOLE_FILE_HASHES.keys())
def test_a_huge_file_moves_the_bar_as_it_is_hashed_and_its_hashing_stops_at_once(backend, photos, command):
    """Eight gigabytes of holes after a photo's picture (a sparse file reads as all of them): the bar
    moves while the one file is read, and the window's stop ends the command then, leaving no plan."""
    folder, by_name = photos
    os.truncate(folder / "a.jpg", 8 << 30)
    backend.ok("sync-files", "auto")  # the catalog knows the file's new size
    process = backend.start(*command(backend, by_name["a.jpg"]["id"]))
    inside_the_file = []
    while len(inside_the_file) < 2:
        line = process.stdout.readline()
        assert line, "the file was hashed to its end without the bar moving"
        message = json.loads(line)
        done, total = message.get("progressDone"), message.get("progressTotal")
        if done is not None and 0 < done < total and done != int(done):
            inside_the_file.append(done)
    process.send_signal(signal.SIGTERM)
    process.communicate(timeout=60)
    assert process.returncode == -signal.SIGTERM
    assert inside_the_file == sorted(inside_the_file)
    plans = os.path.join(backend.catalog, "trash-plans")
    assert not os.path.isdir(plans) or os.listdir(plans) == []


def _filled(path):
    with open(path, "ab") as handle:
        handle.write(b"\xff" * 3_000_000)


# What another program does to a photo's file once the plan has opened it and before it is read: the
# plan hashes the bytes the file had when opened, and refuses a file that has others by then.
CHANGED_WHILE_HASHED = {
    "empty when opened, then filled": (lambda path: os.truncate(path, 0), _filled),
    "grown": (None, _filled),
    "emptied": (None, lambda path: os.truncate(path, 0)),
    "cut short": (None, lambda path: os.truncate(path, 100)),
}


@pytest.mark.parametrize("before, meanwhile", CHANGED_WHILE_HASHED.values(), ids=CHANGED_WHILE_HASHED.keys())
def test_a_file_that_changes_while_it_is_hashed_is_refused_and_the_bar_never_passes_its_end(
        backend, photos, tmp_path, before, meanwhile):
    folder, by_name = photos
    if before:
        before(folder / "a.jpg")
    hold = tmp_path / "hold"
    hold.touch()
    process = backend.start("photo-trash-prepare", backend.selection([by_name["a.jpg"]["id"]]),
                            environment={"KESTRELA_TEST_HOLD": str(hold), "KESTRELA_TEST_HOLD_AT": "trash"})
    wait_until_held(hold, process)
    meanwhile(folder / "a.jpg")
    hold.unlink()
    answer = backend.answer_of(process)
    assert answer.returncode == 1
    assert answer.error == "Нельзя переместить в Корзину «a.jpg»: файл изменился, пока его читали; попробуй снова."
    bar = [(message["progressDone"], message["progressTotal"]) for message in answer.messages if "progressDone" in message]
    assert bar and all(0 <= done <= total for done, total in bar), bar
    assert not answer.values("photoTrashReady")
    plans = tmp_path / "catalog" / "trash-plans"
    assert not plans.exists() or not list(plans.iterdir())


def test_a_pipe_planted_as_the_receipts_file_proves_nothing_and_never_holds_the_finish(backend, photos, tmp_path):
    folder, by_name = photos
    plan = backend.ok("photo-trash-prepare", backend.selection([by_name["a.jpg"]["id"]])).value("photoTrashReady")
    move_to_trash(plan, tmp_path / "Trash", {by_name["a.jpg"]["id"]}, write_receipt=False)
    os.unlink(plan["receipts"])
    os.mkfifo(plan["receipts"])
    answer = backend.ok("photo-trash-finish", plan["token"])
    assert "a.jpg" in by_rel(answer.catalog["photos"])
    assert not os.path.lexists(plan["receipts"]) and not os.path.lexists(plan["journal"])
