"""Grouping unnamed faces into unnamed people and proposing names, by descriptor distance.

Two descriptors of one person lie closer than THRESHOLD (Euclidean distance of the
128-number descriptors); faces of different people lie further apart."""

import os
import random

# The matrix products here are small: BLAS threads that wait for each other cost more than they
# gain, and on a busy machine (where recognition runs in the background) far more. Read by
# OpenBLAS when numpy loads it; a value set by the caller stays.
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

import numpy  # noqa: E402

from ..catalog.face_records import DESCRIPTOR_LENGTH, drop_unused_groups, give_orphans_groups

THRESHOLD = 0.5
# Nearest neighbours kept per face for the grouping graph and for proposals.
NEIGHBOURS = 10
PROPOSAL_VOTERS = 3
WHISPER_ROUNDS = 20
CHUNK = 2048
PAIR_SLICE = 1 << 18
# Beyond this many unnamed faces the grouping is kept and only faces alone are placed.
FULL_GROUPING_LIMIT = 20000

# Faces that take part in recognition: not ignored, not marked as no person, and found by the
# detector. A box the user drew is often part of a face and never a sample (catalogs of earlier
# versions gave drawn boxes descriptors).
_ACTIVE = "f.ignored = 0 AND f.not_person = 0 AND f.manual = 0 AND f.descriptor IS NOT NULL"


def descriptor_matrix(blobs):
    if not blobs:
        return numpy.zeros((0, DESCRIPTOR_LENGTH), dtype=numpy.float32)
    return numpy.frombuffer(b"".join(blobs), dtype="<f4").reshape(len(blobs), DESCRIPTOR_LENGTH).astype(numpy.float32)


def nearest(queries, references, count, skip_same=False, should_stop=lambda: False):
    """Yields (first query row, indices, distances) per chunk of queries: the count nearest
    references of each query, nearest first. skip_same leaves out a query's own row when
    queries and references are one matrix."""
    count = min(count, len(references) - (1 if skip_same else 0))
    if count <= 0 or len(queries) == 0:
        return
    reference_norms = numpy.einsum("ij,ij->i", references, references)
    for start in range(0, len(queries), CHUNK):
        if should_stop():
            return
        block = queries[start:start + CHUNK]
        squared = reference_norms[None, :] - 2.0 * (block @ references.T) + numpy.einsum("ij,ij->i", block, block)[:, None]
        if skip_same:
            rows = numpy.arange(len(block))
            squared[rows, rows + start] = numpy.inf
        picked = numpy.argpartition(squared, count - 1, axis=1)[:, :count]
        picked_squared = numpy.take_along_axis(squared, picked, axis=1)
        order = numpy.argsort(picked_squared, axis=1)
        indices = numpy.take_along_axis(picked, order, axis=1)
        distances = numpy.sqrt(numpy.maximum(numpy.take_along_axis(picked_squared, order, axis=1), 0.0))
        yield start, indices, distances


def chinese_whispers(count, edges, rounds=WHISPER_ROUNDS, seed=1):
    """Labels of count nodes: each node takes the label that weighs most among its
    neighbours, in a shuffled order, until nothing changes. edges: (i, j, weight)."""
    neighbours = [[] for _ in range(count)]
    for first, second, weight in edges:
        neighbours[first].append((second, weight))
        neighbours[second].append((first, weight))
    labels = list(range(count))
    order = list(range(count))
    generator = random.Random(seed)
    for _ in range(rounds):
        generator.shuffle(order)
        changed = False
        for node in order:
            if not neighbours[node]:
                continue
            weights = {}
            for other, weight in neighbours[node]:
                weights[labels[other]] = weights.get(labels[other], 0.0) + weight
            best = max(weights.items(), key=lambda item: (item[1], -item[0]))[0]
            if best != labels[node]:
                labels[node] = best
                changed = True
        if not changed:
            break
    return labels


def group_labels(descriptors):
    """A label per descriptor; equal labels are one person."""
    edges = []
    for start, indices, distances in nearest(descriptors, descriptors, NEIGHBOURS, skip_same=True):
        for row in range(len(indices)):
            for other, distance in zip(indices[row], distances[row]):
                if distance >= THRESHOLD:
                    break
                edges.append((start + row, int(other), 1.0 - distance / THRESHOLD))
    return chinese_whispers(len(descriptors), edges)


def regroup(connection, changes):
    """Puts the unnamed faces that take part in recognition into unnamed people by their
    descriptors. Up to FULL_GROUPING_LIMIT faces the whole grouping is made anew, keeping a
    group's person where most of its faces already were; beyond it, only faces alone in
    their group join the group of their nearest face. Returns whether any face moved."""
    unnamed = f"FROM faces f LEFT JOIN people p ON p.id = f.person WHERE f.confirmed = 0 AND {_ACTIVE} AND (f.person IS NULL OR p.name = '')"
    moved = False
    count = connection.execute(f"SELECT COUNT(*) {unnamed}").fetchone()[0]
    loose = connection.execute(
        f"SELECT 1 {unnamed} AND (f.person IS NULL OR (SELECT COUNT(*) FROM faces o WHERE o.person = f.person) = 1) LIMIT 1"
    ).fetchone()
    if count <= FULL_GROUPING_LIMIT or loose:
        rows = connection.execute(f"SELECT f.id, f.person, f.descriptor {unnamed} ORDER BY f.id").fetchall()
        descriptors = descriptor_matrix([row[2] for row in rows])
        labels = group_labels(descriptors) if count <= FULL_GROUPING_LIMIT else _loose_labels(rows, descriptors)
        moved = _assign_groups(changes, _members(rows, labels))
    give_orphans_groups(connection, changes)
    drop_unused_groups(connection, changes)
    return moved


def _members(rows, labels):
    clusters = {}
    for (face_id, person_id, _), label in zip(rows, labels):
        clusters.setdefault(label, []).append((face_id, person_id))
    return list(clusters.values())


def _assign_groups(changes, clusters):
    taken = set()
    moved = False
    for members in sorted(clusters, key=lambda members: (-len(members), members[0][0])):
        votes = {}
        for _, person_id in members:
            if person_id is not None and person_id not in taken:
                votes[person_id] = votes.get(person_id, 0) + 1
        if votes:
            person_id = max(votes.items(), key=lambda item: (item[1], -item[0]))[0]
        else:
            person_id = changes.create_person("")
        taken.add(person_id)
        for face_id, current in members:
            if current != person_id:
                changes.set_face(face_id, person=person_id)
                moved = True
    return moved


def _loose_labels(rows, descriptors):
    """Labels that keep every group of two or more faces and join each face that is alone
    to the group of its nearest face within THRESHOLD (faces alone that are nearest to each
    other form a new group)."""
    sizes = {}
    for _, person_id, _ in rows:
        sizes[person_id] = sizes.get(person_id, 0) + 1
    labels = [("group", person_id) if person_id is not None and sizes[person_id] > 1 else ("face", index)
              for index, (_, person_id, _) in enumerate(rows)]
    loose = [index for index, label in enumerate(labels) if label[0] == "face"]
    parent = {label: label for label in set(labels)}

    def root(label):
        while parent[label] != label:
            parent[label] = parent[parent[label]]
            label = parent[label]
        return label

    queries = descriptors[loose] if loose else descriptors[:0]
    for start, indices, distances in nearest(queries, descriptors, 2):
        for row in range(len(indices)):
            own = loose[start + row]
            for other, distance in zip(indices[row], distances[row]):
                if other == own:
                    continue
                if distance < THRESHOLD:
                    first, second = root(labels[own]), root(labels[int(other)])
                    if first != second:
                        # Two groups never merge here: a face alone joins, or faces alone pair up.
                        if first[0] == "group" and second[0] == "group":
                            break
                        parent[first if first[0] == "face" else second] = second if first[0] == "face" else first
                break
    return [root(label) for label in labels]


def proposals(connection, progress=lambda done, total: None, should_stop=lambda: False):
    """{face id: proposed person id or None} for every unconfirmed face in recognition:
    the named person whose confirmed faces are the nearest ones within THRESHOLD, when the
    PROPOSAL_VOTERS nearest such faces all belong to that one person. A person refused for
    a face is left out for it. None when stopped."""
    confirmed = connection.execute(
        "SELECT f.person, f.descriptor FROM faces f JOIN people p ON p.id = f.person "
        f"WHERE f.confirmed = 1 AND {_ACTIVE} AND p.name != '' ORDER BY f.person, f.id"
    ).fetchall()
    candidates = connection.execute(
        f"SELECT f.id, f.descriptor FROM faces f WHERE f.confirmed = 0 AND {_ACTIVE} ORDER BY f.id"
    ).fetchall()
    refused = {}
    for face_id, person_id in connection.execute("SELECT face, person FROM refused_proposals"):
        refused.setdefault(face_id, set()).add(person_id)
    result = {row[0]: None for row in candidates}
    total = len(candidates)
    progress(0, total)
    if not confirmed or not candidates:
        progress(total, total)
        return result
    people = _PeopleIndex(confirmed)
    queries = descriptor_matrix([row[1] for row in candidates])
    face_ids = numpy.array([row[0] for row in candidates])
    for start in range(0, total, CHUNK):
        if should_stop():
            return None
        block = queries[start:start + CHUNK]
        for row, person in _proposed(block, face_ids[start:start + CHUNK], people, refused):
            result[int(face_ids[start + row])] = person
        progress(min(total, start + CHUNK), total)
    return result


class _PeopleIndex:
    """The confirmed faces of named people, with each person's centre and the distance of
    their farthest face from it: a face further than THRESHOLD plus that distance from a
    person's centre is not within THRESHOLD of any of their faces, so most pairs of faces
    are never compared."""

    def __init__(self, confirmed):
        self.owners = numpy.array([row[0] for row in confirmed])
        self.faces = descriptor_matrix([row[1] for row in confirmed])
        self.people, self.first, self.count = numpy.unique(self.owners, return_index=True, return_counts=True)
        sums = numpy.add.reduceat(self.faces, self.first, axis=0)
        self.centres = (sums / self.count[:, None]).astype(numpy.float32)
        spread = numpy.linalg.norm(self.faces - numpy.repeat(self.centres, self.count, axis=0), axis=1)
        self.reach = (numpy.maximum.reduceat(spread, self.first) + THRESHOLD).astype(numpy.float32)
        self.centre_norms = numpy.einsum("ij,ij->i", self.centres, self.centres)
        # For the squared distances of a block to every centre in one product and two additions.
        self.minus_twice_centres = numpy.ascontiguousarray(-2.0 * self.centres.T, dtype=numpy.float32)
        self.reach_squared = self.reach * self.reach


def _proposed(block, block_face_ids, people, refused):
    """Yields (row, person) for each row of block whose PROPOSAL_VOTERS nearest confirmed
    faces within THRESHOLD, people refused for that face left out, are all one person's."""
    squared = block @ people.minus_twice_centres
    squared += people.centre_norms[None, :]
    squared += numpy.einsum("ij,ij->i", block, block)[:, None]
    # Few pairs are within reach: the flat search is several times faster than a 2-D nonzero.
    rows, persons = numpy.divmod(numpy.flatnonzero(squared < people.reach_squared[None, :]), squared.shape[1])
    if len(rows) == 0:
        return
    # Every confirmed face of each person in reach, paired with the row.
    counts = people.count[persons]
    pair_rows = numpy.repeat(rows, counts)
    offsets = numpy.arange(counts.sum()) - numpy.repeat(numpy.cumsum(counts) - counts, counts)
    pair_faces = numpy.repeat(people.first[persons], counts) + offsets
    distances = numpy.empty(len(pair_rows), dtype=numpy.float32)
    # In slices, so that a person with very many faces in reach needs no more memory.
    for first in range(0, len(pair_rows), PAIR_SLICE):
        last = first + PAIR_SLICE
        differences = block[pair_rows[first:last]] - people.faces[pair_faces[first:last]]
        distances[first:last] = numpy.sqrt(numpy.einsum("ij,ij->i", differences, differences))
    keep = distances < THRESHOLD
    owners = people.owners[pair_faces]
    if refused:
        for index in numpy.flatnonzero(keep & numpy.isin(block_face_ids[pair_rows], list(refused))):
            if owners[index] in refused[int(block_face_ids[pair_rows[index]])]:
                keep[index] = False
    pair_rows, owners, distances = pair_rows[keep], owners[keep], distances[keep]
    if len(pair_rows) == 0:
        return
    order = numpy.lexsort((distances, pair_rows))
    pair_rows, owners = pair_rows[order], owners[order]
    starts = numpy.flatnonzero(numpy.r_[True, pair_rows[1:] != pair_rows[:-1]])
    rank = numpy.arange(len(pair_rows)) - numpy.repeat(starts, numpy.diff(numpy.r_[starts, len(pair_rows)]))
    first_owner = numpy.repeat(owners[starts], numpy.diff(numpy.r_[starts, len(pair_rows)]))
    disagrees = (rank < PROPOSAL_VOTERS) & (owners != first_owner)
    disagreeing_rows = set(pair_rows[disagrees].tolist())
    for row, person in zip(pair_rows[starts].tolist(), owners[starts].tolist()):
        if row not in disagreeing_rows:
            yield row, person
