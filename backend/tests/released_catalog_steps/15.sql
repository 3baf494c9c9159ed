ALTER TABLE photo_places ADD COLUMN derived_country TEXT;
    ALTER TABLE photo_places ADD COLUMN derived_city TEXT;
    ALTER TABLE photo_places ADD COLUMN derived_region TEXT;
    UPDATE photo_places SET derived_country = country, derived_city = city, derived_region = region,
        country = '', city = '', region = '' WHERE named_from_coordinates = 1;
    ALTER TABLE photo_places DROP COLUMN named_from_coordinates;
