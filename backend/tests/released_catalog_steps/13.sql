ALTER TABLE photo_places ADD COLUMN named_from_coordinates INTEGER NOT NULL DEFAULT 0;
