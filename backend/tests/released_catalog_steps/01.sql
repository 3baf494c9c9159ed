CREATE TABLE roots (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        path TEXT NOT NULL UNIQUE,
        volume TEXT NOT NULL DEFAULT '',
        archived INTEGER NOT NULL DEFAULT 0
    );
    CREATE TABLE photos (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        root INTEGER NOT NULL REFERENCES roots(id) ON DELETE CASCADE,
        rel TEXT NOT NULL,
        size INTEGER NOT NULL,
        mtime_ns INTEGER NOT NULL,
        signature TEXT NOT NULL,
        stamp TEXT NOT NULL,
        thumb TEXT NOT NULL,
        date TEXT NOT NULL,
        shot_date TEXT,
        width INTEGER NOT NULL,
        height INTEGER NOT NULL,
        missing INTEGER NOT NULL DEFAULT 0,
        acknowledged INTEGER NOT NULL DEFAULT 0,
        reason TEXT,
        UNIQUE (root, rel)
    );
    CREATE INDEX photos_signature ON photos(signature);
    CREATE TABLE albums (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        name TEXT NOT NULL
    );
    CREATE TABLE album_photos (
        album INTEGER NOT NULL REFERENCES albums(id) ON DELETE CASCADE,
        photo INTEGER NOT NULL REFERENCES photos(id) ON DELETE CASCADE,
        position INTEGER NOT NULL,
        PRIMARY KEY (album, photo)
    );
    CREATE TABLE people_albums (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        name TEXT NOT NULL
    );
    CREATE TABLE people_album_members (
        album INTEGER NOT NULL REFERENCES people_albums(id) ON DELETE CASCADE,
        person TEXT NOT NULL,
        position INTEGER NOT NULL,
        PRIMARY KEY (album, person)
    );
    CREATE TABLE folder_groups (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        name TEXT NOT NULL
    );
    CREATE TABLE folder_group_roots (
        grp INTEGER NOT NULL REFERENCES folder_groups(id) ON DELETE CASCADE,
        root INTEGER NOT NULL UNIQUE REFERENCES roots(id) ON DELETE CASCADE,
        position INTEGER NOT NULL,
        PRIMARY KEY (grp, root)
    );
    CREATE TABLE undo_steps (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        title TEXT NOT NULL,
        payload TEXT NOT NULL
    );
