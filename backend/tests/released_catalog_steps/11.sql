CREATE TABLE kept_originals (
        photo INTEGER PRIMARY KEY,
        folder TEXT NOT NULL,
        source TEXT NOT NULL,
        born_ns INTEGER
    );
