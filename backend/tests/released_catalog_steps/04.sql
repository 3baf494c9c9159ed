CREATE TABLE annotation_files (
        root INTEGER NOT NULL REFERENCES roots(id) ON DELETE CASCADE,
        folder TEXT NOT NULL,
        digest TEXT NOT NULL,
        PRIMARY KEY (root, folder)
    );
