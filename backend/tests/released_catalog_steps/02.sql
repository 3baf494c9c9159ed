CREATE TABLE photo_hashes (
        photo INTEGER PRIMARY KEY REFERENCES photos(id) ON DELETE CASCADE,
        stamp TEXT NOT NULL,
        sha256 TEXT NOT NULL,
        picture INTEGER,
        colour INTEGER
    );
    CREATE TABLE stored_answers (
        name TEXT PRIMARY KEY,
        value TEXT NOT NULL
    );
    ALTER TABLE photos ADD COLUMN search_text TEXT;
    CREATE TABLE photo_places (
        photo INTEGER PRIMARY KEY REFERENCES photos(id) ON DELETE CASCADE,
        country TEXT NOT NULL,
        city TEXT NOT NULL,
        region TEXT NOT NULL,
        place TEXT NOT NULL,
        latitude REAL,
        longitude REAL
    );
