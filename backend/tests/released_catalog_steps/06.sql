CREATE TABLE record_blocks (
        list INTEGER NOT NULL,
        block INTEGER NOT NULL,
        file TEXT NOT NULL,
        length INTEGER NOT NULL,
        PRIMARY KEY (list, block)
    );
    CREATE TRIGGER photo_block_changed AFTER UPDATE OF id, root, missing, acknowledged, record ON photos
    WHEN OLD.id IS NOT NEW.id OR OLD.root IS NOT NEW.root OR OLD.missing IS NOT NEW.missing
        OR OLD.acknowledged IS NOT NEW.acknowledged OR OLD.record IS NOT NEW.record BEGIN
        DELETE FROM record_blocks WHERE list IN (0, 1, 2) AND block IN (OLD.id >> 10, NEW.id >> 10);
    END;
    CREATE TRIGGER photo_block_removed AFTER DELETE ON photos BEGIN
        DELETE FROM record_blocks WHERE list IN (0, 1, 2) AND block = OLD.id >> 10;
    END;
    CREATE TRIGGER photo_face_blocks_changed AFTER UPDATE OF id, root, missing ON photos
    WHEN OLD.id IS NOT NEW.id OR OLD.root IS NOT NEW.root OR OLD.missing IS NOT NEW.missing BEGIN
        DELETE FROM record_blocks WHERE list = 3 AND block IN (SELECT id >> 10 FROM faces WHERE photo IN (OLD.id, NEW.id));
    END;
    CREATE TRIGGER root_blocks_changed AFTER UPDATE OF id, archived ON roots
    WHEN OLD.id IS NOT NEW.id OR OLD.archived IS NOT NEW.archived BEGIN
        DELETE FROM record_blocks WHERE list IN (0, 1, 2) AND block IN (SELECT id >> 10 FROM photos WHERE root IN (OLD.id, NEW.id));
        DELETE FROM record_blocks WHERE list = 3 AND block IN (
            SELECT f.id >> 10 FROM faces f JOIN photos p ON p.id = f.photo WHERE p.root IN (OLD.id, NEW.id));
    END;
    CREATE TRIGGER face_block_changed AFTER UPDATE OF id, photo, record ON faces
    WHEN OLD.id IS NOT NEW.id OR OLD.photo IS NOT NEW.photo OR OLD.record IS NOT NEW.record BEGIN
        DELETE FROM record_blocks WHERE list = 3 AND block IN (OLD.id >> 10, NEW.id >> 10);
    END;
    CREATE TRIGGER face_block_removed AFTER DELETE ON faces BEGIN
        DELETE FROM record_blocks WHERE list = 3 AND block = OLD.id >> 10;
    END;
