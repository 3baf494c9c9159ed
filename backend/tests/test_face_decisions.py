"""Face and person decisions, grouping and name proposals on faces with known descriptors."""

import json
import os
import shutil
import sqlite3
import unicodedata

import numpy
import pytest

from conftest import Backend, MadeOnce, write_jpeg

DIMENSIONS = 128


def descriptor(base, seed, spread=0.08):
    """A descriptor near base: the same person in another photo."""
    noise = numpy.random.default_rng(seed).normal(size=DIMENSIONS)
    return (base + noise / numpy.linalg.norm(noise) * spread).astype("<f4")


def person_base(seed):
    vector = numpy.random.default_rng(1000 + seed).normal(size=DIMENSIONS)
    return vector / numpy.linalg.norm(vector)


ANNA, BORIS = person_base(1), person_base(2)


class Faces:
    """A scanned folder of photos whose faces the test puts into the catalog itself."""

    def __init__(self, backend, folder):
        self.backend = backend
        self.folder = folder
        self.database = sqlite3.connect(os.path.join(backend.catalog, "catalog.sqlite"), isolation_level=None)
        self.photo_ids = {row[1]: row[0] for row in self.database.execute("SELECT id, rel FROM photos")}

    def add(self, rel, vector, name=None, box=(0.1, 0.1, 0.2, 0.2), manual=0):
        """A found face (drawn by the user when manual); confirmed as the person called name when a
        name is given."""
        person = None
        if name is not None:
            row = self.database.execute("SELECT id FROM people WHERE name = ?", (name,)).fetchone()
            person = row[0] if row else self.database.execute("INSERT INTO people (name) VALUES (?)", (name,)).lastrowid
        else:
            person = self.database.execute("INSERT INTO people (name) VALUES ('')").lastrowid
        face_id = self.database.execute(
            "INSERT INTO faces (photo, person, confirmed, x, y, w, h, manual, thumb, descriptor) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            (self.photo_ids[rel], person, 1 if name else 0, *box, manual, f"/thumbs/{rel}.jpg",
             None if vector is None else numpy.asarray(vector, "<f4").tobytes()),
        ).lastrowid
        return f"f{face_id}"

    def catalog(self):
        return self.backend.ok("list").catalog

    def refresh(self):
        answer = self.backend.ok("refresh-suggestions", "auto")
        return answer.catalog

    def snapshot(self):
        return [
            self.database.execute(f"SELECT * FROM {table} ORDER BY 1").fetchall()
            for table in ("faces", "people", "refused_proposals", "undo_steps")
        ]


def faces_by_id(catalog):
    return {face["id"]: face for face in catalog["faces"]}


def people_by_id(catalog):
    return {person["id"]: person for person in catalog["people"]}


def decide(backend, *arguments):
    answer = backend.ok(*arguments)
    assert answer.value("decision")["message"]
    return answer


@pytest.fixture(scope="module")
def scanned_photos(tmp_path_factory):
    """Six photos in a catalog, scanned once: each test gets the catalog and the photos back as they
    were (faces)."""
    home = tmp_path_factory.mktemp("faces")
    folder = home / "photos"
    for index in range(6):
        write_jpeg(folder / f"{index}.jpg", color=(40 * index, 90, 200 - 30 * index))
    backend = Backend(home / "catalog", home)
    backend.ok("scan-folders", backend.selection([str(folder)]))
    return MadeOnce(home, tmp_path_factory, ("catalog", "photos"))


@pytest.fixture
def faces(scanned_photos, tmp_path):
    home = scanned_photos.put_back()
    faces = Faces(Backend(home / "catalog", tmp_path), home / "photos")
    yield faces
    faces.database.close()


@pytest.fixture
def anna_and_boris(faces):
    """Anna in photos 0 to 3, Boris in 4 and 5, nobody named yet."""
    ids = {f"anna{index}": faces.add(f"{index}.jpg", descriptor(ANNA, index)) for index in range(4)}
    ids |= {f"boris{index}": faces.add(f"{index + 4}.jpg", descriptor(BORIS, 10 + index)) for index in range(2)}
    return ids


def test_grouping_puts_each_persons_unnamed_faces_into_one_unnamed_person(faces, anna_and_boris):
    catalog = faces.refresh()
    by_id = faces_by_id(catalog)
    anna = {by_id[anna_and_boris[f"anna{index}"]]["person"] for index in range(4)}
    boris = {by_id[anna_and_boris[f"boris{index}"]]["person"] for index in range(2)}
    assert len(anna) == 1 and len(boris) == 1 and anna != boris
    people = people_by_id(catalog)
    assert {people[person]["name"] for person in anna | boris} == {""}
    # The groups left empty by the grouping are gone.
    assert set(people) == anna | boris


def test_naming_one_face_proposes_the_name_for_that_persons_other_faces_only(faces, anna_and_boris):
    faces.refresh()
    answer = decide(faces.backend, "assign", anna_and_boris["anna0"], "Анна")
    decision = answer.value("decision")
    named = next(person for person in decision["people"] if person["name"] == "Анна")
    assert [face["confirmed"] for face in decision["faces"] if face["id"] == anna_and_boris["anna0"]] == [1]
    assert answer.value("needsSuggestions") is True and answer.value("annotationsPending") is True
    assert answer.value("undoTitle") == "подпись лица «Анна»"

    by_id = faces_by_id(faces.refresh())
    assert {key: by_id[face].get("suggestedPerson") for key, face in anna_and_boris.items()} == {
        "anna0": None, "anna1": named["id"], "anna2": named["id"], "anna3": named["id"],
        "boris0": None, "boris1": None,
    }


def test_a_face_drawn_by_the_user_is_never_a_sample_for_proposals_or_grouping(faces, anna_and_boris):
    # Boxes drawn over Anna, with the descriptors earlier versions gave drawn boxes: one named, one
    # not named yet.
    stranger = faces.add("0.jpg", descriptor(ANNA, 50), name="Незнакомец", box=(0.5, 0.5, 0.2, 0.2), manual=1)
    unnamed = faces.add("1.jpg", descriptor(ANNA, 51), box=(0.5, 0.5, 0.2, 0.2), manual=1)
    catalog = faces.refresh()
    by_id, people = faces_by_id(catalog), people_by_id(catalog)
    named = by_id[stranger]["person"]
    assert people[named]["name"] == "Незнакомец"
    assert [face["id"] for face in catalog["faces"] if face.get("suggestedPerson") == named] == []
    # The unnamed box stays a group of its own, apart from Anna's faces.
    anna_group = by_id[anna_and_boris["anna0"]]["person"]
    assert {by_id[anna_and_boris[f"anna{index}"]]["person"] for index in range(4)} == {anna_group}
    assert by_id[unnamed]["person"] not in (anna_group, named)
    # Naming Anna proposes her for her found faces, not for the drawn box.
    decide(faces.backend, "assign", anna_and_boris["anna0"], "Анна")
    by_id = faces_by_id(faces.refresh())
    assert by_id[anna_and_boris["anna1"]].get("suggestedPerson") and not by_id[unnamed].get("suggestedPerson")


# The one name "Анна" with blanks around it, as a name field may send it.
SAME_NAME = ["Анна ", " Анна", "Анна\n", "\tАнна  "]


@pytest.mark.parametrize("typed", SAME_NAME)
def test_a_name_with_blanks_around_it_is_the_person_of_that_name(faces, anna_and_boris, typed):
    backend = faces.backend
    decide(backend, "assign", anna_and_boris["anna0"], "Анна")
    faces.refresh()
    boris_group = faces_by_id(faces.catalog())[anna_and_boris["boris0"]]["person"]
    decide(backend, "assign", anna_and_boris["anna1"], typed)
    decide(backend, "add-face", f"p{faces.photo_ids['2.jpg']}", "[0.5, 0.5, 0.2, 0.2]", typed)
    decide(backend, "assign-single", faces_by_id(faces.catalog())[anna_and_boris["boris1"]]["person"],
           anna_and_boris["boris1"], typed)
    catalog = faces.catalog()
    assert [person["name"] for person in catalog["people"] if person["name"].strip() == "Анна"] == ["Анна"]
    answer = backend.run("rename-person", boris_group, typed)
    assert "Человек с именем «Анна» уже есть" in answer.error


def test_a_decomposed_name_is_the_person_of_the_composed_one(faces, anna_and_boris):
    decomposed = unicodedata.normalize("NFD", "Андрей")
    assert decomposed != "Андрей"
    decide(faces.backend, "assign", anna_and_boris["anna0"], decomposed)
    decide(faces.backend, "assign", anna_and_boris["anna1"], "Андрей")
    assert [person["name"] for person in faces.catalog()["people"] if person["name"]] == ["Андрей"]


def test_a_rejected_proposal_never_returns_and_ignored_or_non_person_faces_are_never_proposed(faces, anna_and_boris):
    decide(faces.backend, "assign", anna_and_boris["anna0"], "Анна")
    catalog = faces.refresh()
    anna = faces_by_id(catalog)[anna_and_boris["anna1"]]["suggestedPerson"]
    decide(faces.backend, "reject-suggestion", anna_and_boris["anna1"], anna)
    decide(faces.backend, "ignore", anna_and_boris["anna2"])
    decide(faces.backend, "not-person", anna_and_boris["anna3"])
    for _ in range(2):
        by_id = faces_by_id(faces.refresh())
        assert "suggestedPerson" not in by_id[anna_and_boris["anna1"]]
        assert "suggestedPerson" not in by_id[anna_and_boris["anna2"]]
        assert "suggestedPerson" not in by_id[anna_and_boris["anna3"]]
    assert by_id[anna_and_boris["anna2"]]["ignored"] == 1 and by_id[anna_and_boris["anna2"]]["person"] == ""
    assert by_id[anna_and_boris["anna3"]]["isNotPerson"] is True
    # A face out of recognition is in no group: the unnamed people hold only Boris's and Anna's
    # rejected face.
    groups = {face["person"] for face in by_id.values() if face["person"] and face["confirmed"] == 0}
    assert len(groups) == 2


def test_accepting_a_proposal_confirms_the_face_as_that_person(faces, anna_and_boris):
    decide(faces.backend, "assign", anna_and_boris["anna0"], "Анна")
    catalog = faces.refresh()
    face = faces_by_id(catalog)[anna_and_boris["anna1"]]
    decision = decide(faces.backend, "accept-suggestion", face["id"], face["suggestedPerson"]).value("decision")
    changed = {item["id"]: item for item in decision["faces"]}[face["id"]]
    assert (changed["person"], changed["confirmed"], "suggestedPerson" in changed) == (face["suggestedPerson"], 1, False)


def test_review_confirms_ticked_faces_and_refuses_the_unticked(faces, anna_and_boris):
    decide(faces.backend, "assign", anna_and_boris["anna0"], "Анна")
    catalog = faces.refresh()
    anna = faces_by_id(catalog)[anna_and_boris["anna1"]]["suggestedPerson"]
    listed = sorted(anna_and_boris[f"anna{index}"] for index in range(4))
    unticked = f'["{anna_and_boris["anna3"]}"]'
    decide(faces.backend, "review", anna, "Анна", unticked, faces.backend.selection(listed))
    by_id = faces_by_id(faces.refresh())
    assert [by_id[anna_and_boris[f"anna{index}"]]["confirmed"] for index in range(4)] == [1, 1, 1, 0]
    assert by_id[anna_and_boris["anna1"]]["person"] == anna
    assert "suggestedPerson" not in by_id[anna_and_boris["anna3"]]


def test_reject_group_pending_returns_proposals_to_the_unnamed_groups(faces, anna_and_boris):
    decide(faces.backend, "assign", anna_and_boris["anna0"], "Анна")
    anna = faces_by_id(faces.refresh())[anna_and_boris["anna1"]]["suggestedPerson"]
    pending = [anna_and_boris[f"anna{index}"] for index in (1, 2, 3)]
    decision = decide(faces.backend, "reject-group-pending", anna, faces.backend.selection(pending)).value("decision")
    assert sorted(face["id"] for face in decision["faces"]) == sorted(pending)
    by_id = faces_by_id(faces.refresh())
    assert all("suggestedPerson" not in by_id[face] and by_id[face]["person"] for face in pending)
    assert by_id[anna_and_boris["anna0"]]["confirmed"] == 1


def owner(face):
    """The person whose faces the application lists this face under."""
    return face.get("suggestedPerson") if face["confirmed"] == 0 and "suggestedPerson" in face else face["person"]


def awaiting(catalog, person):
    """The faces listed under the person as awaiting an answer."""
    return sorted(face["id"] for face in catalog["faces"] if face["ignored"] == 0 and face["confirmed"] == 0 and owner(face) == person)


def named(answer, name):
    return next(person["id"] for person in answer.value("decision")["people"] if person["name"] == name)


def anna_named_with_proposals(faces, anna_and_boris):
    """Anna's first face named; the next refresh proposes her for her three other faces."""
    anna = named(decide(faces.backend, "assign", anna_and_boris["anna0"], "Анна"), "Анна")
    faces.refresh()
    return anna


def anna_group(faces, anna_and_boris):
    """Anna's four faces as one unnamed group, nobody named."""
    return faces_by_id(faces.refresh())[anna_and_boris["anna0"]]["person"]


@pytest.mark.parametrize("setting", [anna_group, anna_named_with_proposals], ids=["naming a group", "a person's proposals"])
def test_faces_unticked_in_a_review_leave_the_person_and_are_never_proposed_for_them(faces, anna_and_boris, setting):
    backend = faces.backend
    reviewed = setting(faces, anna_and_boris)
    listed = sorted(anna_and_boris[f"anna{index}"] for index in range(4))
    unticked = [anna_and_boris["anna2"], anna_and_boris["anna3"]]
    decide(backend, "review", reviewed, "Анна", json.dumps(unticked), backend.selection(listed))
    anna = next(person["id"] for person in faces.catalog()["people"] if person["name"] == "Анна")

    for _ in range(2):
        catalog = faces.refresh()
        by_id = faces_by_id(catalog)
        assert awaiting(catalog, anna) == []
        assert [by_id[anna_and_boris[f"anna{index}"]]["confirmed"] for index in range(4)] == [1, 1, 0, 0]
        for face in unticked:
            assert owner(by_id[face]) != anna and "suggestedPerson" not in by_id[face]
            # Back among the groups without a name, where the grouping put the two together.
            assert people_by_id(catalog)[by_id[face]["person"]]["name"] == ""
        assert by_id[unticked[0]]["person"] == by_id[unticked[1]]["person"]


def anna_merged_with_boris_group(faces, anna_and_boris):
    """Anna named on one face and proposed for three, Boris's unnamed group merged into her:
    his two faces are hers, unconfirmed and proposed for nobody."""
    anna = anna_named_with_proposals(faces, anna_and_boris)
    boris_group = faces_by_id(faces.catalog())[anna_and_boris["boris0"]]["person"]
    decide(faces.backend, "merge-people", json.dumps([anna, boris_group]), "Анна")
    return anna


@pytest.mark.parametrize("face", ["anna1", "boris0"], ids=["proposed", "merged in unconfirmed"])
@pytest.mark.parametrize("answer", [["reject-suggestion", "{face}", "{anna}"], ["detach", "{face}"]], ids=["no", "detach"])
def test_no_to_a_proposal_takes_the_face_off_the_persons_list_at_once(faces, anna_and_boris, face, answer):
    anna = anna_merged_with_boris_group(faces, anna_and_boris)
    face = anna_and_boris[face]
    assert face in awaiting(faces.catalog(), anna)

    decision = decide(faces.backend, *[part.format(face=face, anna=anna) for part in answer]).value("decision")
    changed = {item["id"]: item for item in decision["faces"]}[face]
    assert owner(changed) != anna and changed["confirmed"] == 0
    assert face not in awaiting(faces.catalog(), anna)
    by_id = faces_by_id(faces.refresh())
    assert owner(by_id[face]) != anna and "suggestedPerson" not in by_id[face]


def test_reject_group_pending_returns_proposed_and_merely_unconfirmed_faces(faces, anna_and_boris):
    backend = faces.backend
    anna = anna_merged_with_boris_group(faces, anna_and_boris)
    pending = awaiting(faces.catalog(), anna)
    assert pending == sorted(anna_and_boris[key] for key in ("anna1", "anna2", "anna3", "boris0", "boris1"))

    answer = decide(backend, "reject-group-pending", anna, backend.selection(pending))
    assert answer.value("decision")["message"] == "Отклонено предложений: 5."
    for _ in range(2):
        catalog = faces.refresh()
        by_id = faces_by_id(catalog)
        assert awaiting(catalog, anna) == []
        assert by_id[anna_and_boris["anna0"]] | {"confirmed": 1, "person": anna} == by_id[anna_and_boris["anna0"]]
        groups = {key: by_id[face]["person"] for key, face in anna_and_boris.items() if key != "anna0"}
        # Back without a name, each person's faces grouped together again.
        assert {people_by_id(catalog)[group]["name"] for group in groups.values()} == {""}
        assert groups["anna1"] == groups["anna2"] == groups["anna3"] != groups["boris0"] == groups["boris1"]


def backups(faces):
    folder = os.path.join(faces.backend.catalog, "backups")
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


@pytest.mark.parametrize("enabled", [True, False])
def test_merging_makes_the_automatic_backup_first_while_the_policy_is_on(faces, anna_and_boris, enabled):
    backend = faces.backend
    backend.ok("storage-policy", json.dumps({"enabled": enabled, "maxCopies": 10, "maxBytes": 1 << 30}))
    anna = named(decide(backend, "assign", anna_and_boris["anna0"], "Анна"), "Анна")
    boris = named(decide(backend, "assign", anna_and_boris["boris0"], "Борис"), "Борис")
    before = backups(faces)

    decide(backend, "merge-people", json.dumps([anna, boris]), "Анна")
    made = sorted(set(backups(faces)) - set(before))
    assert len(made) == (1 if enabled else 0)
    if enabled:
        # The copy holds the catalog as it was before the merge: both people.
        copy = sqlite3.connect(os.path.join(backend.catalog, "backups", made[0]))
        assert sorted(row[0] for row in copy.execute("SELECT name FROM people WHERE name != ''")) == ["Анна", "Борис"]
        copy.close()


def test_a_merge_whose_backup_fails_merges_nothing(faces, anna_and_boris):
    backend = faces.backend
    anna = named(decide(backend, "assign", anna_and_boris["anna0"], "Анна"), "Анна")
    boris = named(decide(backend, "assign", anna_and_boris["boris0"], "Борис"), "Борис")
    folder = os.path.join(backend.catalog, "backups")
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    with open(folder, "w", encoding="utf-8") as handle:
        handle.write("not a folder")
    before = faces.snapshot()

    answer = backend.run("merge-people", json.dumps([anna, boris]), "Анна")
    assert answer.returncode == 1
    assert answer.error.startswith("Не удалось создать резервную копию базы перед объединением: ")
    assert answer.error.endswith(". Люди не объединены.")
    assert faces.snapshot() == before


def test_people_commands_rename_portrait_merge_and_remove(faces, anna_and_boris):
    backend = faces.backend
    anna = next(p["id"] for p in decide(backend, "assign", anna_and_boris["anna0"], "Анна").value("decision")["people"] if p["name"] == "Анна")
    boris_face = anna_and_boris["boris0"]
    boris = next(p["id"] for p in decide(backend, "assign", boris_face, "Борис").value("decision")["people"] if p["name"] == "Борис")

    decision = decide(backend, "rename-person", anna, "  Анна Петровна ").value("decision")
    assert decision["people"] == [{"id": anna, "name": "Анна Петровна"}]  # without the blanks around it

    decision = decide(backend, "set-portrait", anna, anna_and_boris["anna0"]).value("decision")
    assert decision["people"][0]["portraitFace"] == anna_and_boris["anna0"]

    answer = decide(backend, "merge-people", f'["{anna}","{boris}"]', "Анна")
    decision = answer.value("decision")
    assert decision["removedPeople"] == [boris]
    assert [person["name"] for person in decision["people"] if person["id"] == anna] == ["Анна"]
    assert {face["person"] for face in decision["faces"]} == {anna}
    assert answer.value("undoTitle") == "объединение людей"

    decision = decide(backend, "remove-person", anna).value("decision")
    assert decision["removedPeople"][0] == anna
    returned = [face for face in decision["faces"] if face["id"] in (anna_and_boris["anna0"], boris_face)]
    assert len(returned) == 2 and all(face["confirmed"] == 0 and face["person"] not in ("", anna) for face in returned)
    assert anna not in people_by_id(faces.catalog())


def test_merging_keeps_every_faces_confirmation_as_it_was(faces, anna_and_boris):
    # The merge sheet promises that confirmed faces keep their marks and proposals stay unconfirmed.
    backend = faces.backend
    faces.refresh()
    anna = next(p["id"] for p in decide(backend, "assign", anna_and_boris["anna0"], "Анна").value("decision")["people"] if p["name"] == "Анна")
    boris_group = faces_by_id(faces.catalog())[anna_and_boris["boris0"]]["person"]
    before = {face["id"]: face["confirmed"] for face in faces.catalog()["faces"]}
    assert before[anna_and_boris["anna0"]] == 1 and before[anna_and_boris["boris0"]] == 0

    decide(backend, "merge-people", f'["{anna}","{boris_group}"]', "Анна")
    after = faces_by_id(faces.catalog())
    assert {face_id: face["confirmed"] for face_id, face in after.items()} == before
    assert after[anna_and_boris["boris0"]]["person"] == anna


def test_single_faces_assign_detach_ignore_and_the_photo_answer(faces, anna_and_boris):
    backend = faces.backend
    faces.refresh()
    boris_group = faces_by_id(faces.catalog())[anna_and_boris["boris0"]]["person"]
    lonely = faces.add("5.jpg", descriptor(person_base(3), 99))
    lonely_group = faces_by_id(faces.catalog())[lonely]["person"]
    decision = decide(backend, "assign-single", lonely_group, lonely, "Вера").value("decision")
    # The one-face group itself becomes Vera.
    assert decision["people"] == [{"id": lonely_group, "name": "Вера"}]

    decision = decide(backend, "detach", lonely).value("decision")
    assert decision["faces"][0]["confirmed"] == 0 and decision["faces"][0]["person"] not in ("", lonely_group)

    decision = decide(backend, "ignore-group", boris_group).value("decision")
    assert sorted(face["id"] for face in decision["faces"]) == sorted([anna_and_boris["boris0"], anna_and_boris["boris1"]])
    assert all(face["ignored"] == 1 for face in decision["faces"])
    decision = decide(backend, "unignore", anna_and_boris["boris0"]).value("decision")
    assert decision["faces"][0]["ignored"] == 0 and decision["faces"][0]["person"]

    decision = decide(backend, "ignore-unknown-photo", f"p{faces.photo_ids['5.jpg']}").value("decision")
    assert decision["photoID"] == f"p{faces.photo_ids['5.jpg']}"
    assert sorted(face["id"] for face in decision["faces"]) == sorted([anna_and_boris["boris1"], lonely])
    assert all(face["ignored"] == 1 for face in decision["faces"])


def test_not_person_of_a_confirmed_face_names_its_person(faces, anna_and_boris):
    backend = faces.backend
    anna = next(p["id"] for p in decide(backend, "assign", anna_and_boris["anna0"], "Анна").value("decision")["people"] if p["name"] == "Анна")
    decision = decide(backend, "not-person", anna_and_boris["anna0"], anna).value("decision")
    assert decision["faces"][0] | {} == decision["faces"][0] | {"isNotPerson": True, "confirmed": 0, "person": ""}


def test_a_decision_is_undone_whole(faces, anna_and_boris):
    backend = faces.backend
    faces.refresh()
    before = faces.snapshot()[:3]
    anna = next(p["id"] for p in decide(backend, "assign", anna_and_boris["anna0"], "Анна").value("decision")["people"] if p["name"] == "Анна")
    boris = next(p["id"] for p in decide(backend, "assign", anna_and_boris["boris0"], "Борис").value("decision")["people"] if p["name"] == "Борис")
    decide(backend, "merge-people", f'["{anna}","{boris}"]', "Анна")
    assert backend.ok("undo").catalog["message"] == "Отменено: объединение людей."
    backend.ok("undo")
    answer = backend.ok("undo")
    assert answer.catalog["message"] == "Отменено: подпись лица «Анна»."
    assert faces.snapshot()[:3] == before


def test_a_rename_is_undone_after_the_photo_of_the_persons_portrait_left_the_catalog(faces, anna_and_boris):
    """The step keeps the portrait the person had; its face went with its photo, so the person comes
    back named as before and without a portrait."""
    backend = faces.backend
    anna = next(p["id"] for p in decide(backend, "assign", anna_and_boris["anna0"], "Анна").value("decision")["people"] if p["name"] == "Анна")
    decide(backend, "assign", anna_and_boris["anna1"], "Анна")
    decide(backend, "set-portrait", anna, anna_and_boris["anna0"])
    decide(backend, "rename-person", anna, "Анна К.")
    os.unlink(faces.folder / "0.jpg")
    backend.ok("sync-files", "auto")
    backend.ok("purge-missing", backend.selection([f"p{faces.photo_ids['0.jpg']}"]))
    assert backend.ok("undo").catalog["message"] == "Отменено: переименование «Анна»."
    assert [(person["name"], person.get("portrait")) for person in people_by_id(faces.catalog()).values()
            if person["id"] == anna] == [("Анна", None)]


REFUSALS = [
    (["assign", "f999", "Анна"], "Лицо не найдено"),
    (["assign", "{anna0}", "   "], "Имя не может быть пустым."),
    (["accept-suggestion", "{anna0}", "h999"], "Этот человек уже удалён"),
    (["accept-suggestion", "{anna1}", "{boris_group}"], "Предложение для этого лица уже изменилось"),
    (["reject-suggestion", "f1x", "{boris_group}"], "Лицо не найдено"),
    (["ignore", "p1"], "Лицо не найдено"),
    (["ignore-unknown-photo", "p999"], "Фотография не найдена"),
    (["rename-person", "h999", "Анна"], "Этот человек уже удалён"),
    (["rename-person", "{boris_group}", "Анна"], "Человек с именем «Анна» уже есть"),
    (["set-portrait", "{boris_group}", "{anna0}"], "Главным фото можно сделать только"),
    (["merge-people", '["{boris_group}"]', "Борис"], "хотя бы двух разных людей"),
    (["merge-people", '["{boris_group}", "h999"]', "Борис"], "Этот человек уже удалён"),
    (["remove-person", "h999"], "Этот человек уже удалён"),
    (["assign-single", "{boris_group}", "{anna1}", "Вера"], "Это лицо уже не в этой группе"),
    (["not-person", "{anna1}", "{boris_group}"], "Это лицо уже отнесено к другому человеку"),
    (["add-face", "p1", "[0.1, 0.1, 0.2]", "Анна"], "Рамка лица задана неверно."),
    (["add-face", "p1", "[1.5, 0.1, 0.2, 0.2]", "Анна"], "Рамка лица лежит вне фотографии."),
]


def test_refusals_are_russian_and_change_nothing(faces, anna_and_boris):
    backend = faces.backend
    decide(backend, "assign", anna_and_boris["anna0"], "Анна")
    faces.refresh()
    values = dict(anna_and_boris, boris_group=faces_by_id(faces.catalog())[anna_and_boris["boris0"]]["person"])
    before = faces.snapshot()
    for command, error in REFUSALS:
        answer = backend.run(*[argument.format(**values) for argument in command])
        assert (answer.returncode, error in answer.error) == (1, True), (command, answer.messages)
        assert faces.snapshot() == before, command


def test_faces_of_an_offline_photo_are_not_changed(faces, anna_and_boris, tmp_path):
    face = anna_and_boris["anna0"]
    os.rename(faces.folder, tmp_path / "elsewhere")
    before = faces.snapshot()
    for command in (["assign", face, "Анна"], ["ignore", face], ["ignore-unknown-photo", f"p{faces.photo_ids['0.jpg']}"]):
        answer = faces.backend.run(*command)
        assert answer.returncode == 1
        # Moved on a disk that is here: no drive to connect.
        assert answer.error == "Папка этой фотографии недоступна. Если её переместили, укажи новое расположение папки."
    assert faces.snapshot() == before


def test_turning_a_photo_turns_its_face_boxes_and_undo_turns_them_back(faces, anna_and_boris):
    backend = faces.backend
    photo = f"p{faces.photo_ids['0.jpg']}"
    backend.ok("photo-rotate", backend.selection([photo]), "clockwise")
    x, y, width, height = faces_by_id(faces.catalog())[anna_and_boris["anna0"]]["box"]
    # (0.1, 0.1, 0.2, 0.2) on the photo before: the face now lies at the top right.
    assert [round(value, 6) for value in (x, y, width, height)] == [0.7, 0.1, 0.2, 0.2]
    backend.ok("undo")
    assert [round(value, 6) for value in faces_by_id(faces.catalog())[anna_and_boris["anna0"]]["box"]] == [0.1, 0.1, 0.2, 0.2]
