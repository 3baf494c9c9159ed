CREATE TABLE thumbnail_failures (
        photo INTEGER PRIMARY KEY REFERENCES photos(id) ON DELETE CASCADE,
        size INTEGER NOT NULL,
        mtime_ns INTEGER NOT NULL
    );
