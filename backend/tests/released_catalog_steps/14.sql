ALTER TABLE photo_places ADD COLUMN settlement_latitude REAL;
    ALTER TABLE photo_places ADD COLUMN settlement_longitude REAL;
    UPDATE photos SET places_read = 0 WHERE id IN (SELECT photo FROM photo_places WHERE named_from_coordinates = 1);
