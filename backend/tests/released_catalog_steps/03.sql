CREATE TABLE people (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        name TEXT NOT NULL,
        portrait INTEGER REFERENCES faces(id) ON DELETE SET NULL
    );
    CREATE TABLE faces (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        photo INTEGER NOT NULL REFERENCES photos(id) ON DELETE CASCADE,
        person INTEGER REFERENCES people(id),
        confirmed INTEGER NOT NULL DEFAULT 0,
        ignored INTEGER NOT NULL DEFAULT 0,
        not_person INTEGER NOT NULL DEFAULT 0,
        suggested INTEGER REFERENCES people(id) ON DELETE SET NULL,
        x REAL NOT NULL, y REAL NOT NULL, w REAL NOT NULL, h REAL NOT NULL,
        score REAL NOT NULL DEFAULT 0,
        manual INTEGER NOT NULL DEFAULT 0,
        thumb TEXT NOT NULL,
        descriptor BLOB
    );
    CREATE INDEX faces_photo ON faces(photo);
    CREATE INDEX faces_person ON faces(person);
    CREATE INDEX faces_suggested ON faces(suggested);
    CREATE TABLE refused_proposals (
        face INTEGER NOT NULL REFERENCES faces(id) ON DELETE CASCADE,
        person INTEGER NOT NULL REFERENCES people(id) ON DELETE CASCADE,
        PRIMARY KEY (face, person)
    );
    ALTER TABLE photos ADD COLUMN faces_found INTEGER NOT NULL DEFAULT 0;
