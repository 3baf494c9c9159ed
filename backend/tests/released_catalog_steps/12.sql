CREATE TRIGGER place_block_added AFTER INSERT ON photo_places BEGIN
        DELETE FROM record_blocks WHERE list = 4 AND block = NEW.photo >> 10;
    END;
    CREATE TRIGGER place_block_changed AFTER UPDATE ON photo_places BEGIN
        DELETE FROM record_blocks WHERE list = 4 AND block IN (OLD.photo >> 10, NEW.photo >> 10);
    END;
    CREATE TRIGGER place_block_removed AFTER DELETE ON photo_places BEGIN
        DELETE FROM record_blocks WHERE list = 4 AND block = OLD.photo >> 10;
    END;
    CREATE TRIGGER photo_place_block_added AFTER INSERT ON photos WHEN NEW.places_read = 1 BEGIN
        DELETE FROM record_blocks WHERE list = 4 AND block = NEW.id >> 10;
    END;
    CREATE TRIGGER photo_place_block_changed AFTER UPDATE OF id, places_read ON photos
    WHEN OLD.id IS NOT NEW.id OR OLD.places_read IS NOT NEW.places_read BEGIN
        DELETE FROM record_blocks WHERE list = 4 AND block IN (OLD.id >> 10, NEW.id >> 10);
    END;
    CREATE TRIGGER photo_place_block_removed AFTER DELETE ON photos BEGIN
        DELETE FROM record_blocks WHERE list = 4 AND block = OLD.id >> 10;
    END;
