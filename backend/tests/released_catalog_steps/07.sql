ALTER TABLE photo_places ADD COLUMN approximate INTEGER NOT NULL DEFAULT 0;
    ALTER TABLE photo_places ADD COLUMN manual INTEGER;
    ALTER TABLE photos ADD COLUMN places_read INTEGER NOT NULL DEFAULT 0;
    CREATE INDEX photos_places_unread ON photos(id) WHERE places_read = 0;
