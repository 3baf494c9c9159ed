ALTER TABLE roots ADD COLUMN device INTEGER;
    ALTER TABLE roots ADD COLUMN inode INTEGER;
    
    CREATE TRIGGER roots_ids_end AFTER INSERT ON roots WHEN NEW.id > 4611686018427387903 BEGIN
        SELECT RAISE(ABORT, 'номера записей каталога подошли к концу');
    END;
    CREATE TRIGGER photos_ids_end AFTER INSERT ON photos WHEN NEW.id > 4611686018427387903 BEGIN
        SELECT RAISE(ABORT, 'номера записей каталога подошли к концу');
    END;
    CREATE TRIGGER albums_ids_end AFTER INSERT ON albums WHEN NEW.id > 4611686018427387903 BEGIN
        SELECT RAISE(ABORT, 'номера записей каталога подошли к концу');
    END;
    CREATE TRIGGER people_albums_ids_end AFTER INSERT ON people_albums WHEN NEW.id > 4611686018427387903 BEGIN
        SELECT RAISE(ABORT, 'номера записей каталога подошли к концу');
    END;
    CREATE TRIGGER folder_groups_ids_end AFTER INSERT ON folder_groups WHEN NEW.id > 4611686018427387903 BEGIN
        SELECT RAISE(ABORT, 'номера записей каталога подошли к концу');
    END;
    CREATE TRIGGER undo_steps_ids_end AFTER INSERT ON undo_steps WHEN NEW.id > 4611686018427387903 BEGIN
        SELECT RAISE(ABORT, 'номера записей каталога подошли к концу');
    END;
    CREATE TRIGGER people_ids_end AFTER INSERT ON people WHEN NEW.id > 4611686018427387903 BEGIN
        SELECT RAISE(ABORT, 'номера записей каталога подошли к концу');
    END;
    CREATE TRIGGER faces_ids_end AFTER INSERT ON faces WHEN NEW.id > 4611686018427387903 BEGIN
        SELECT RAISE(ABORT, 'номера записей каталога подошли к концу');
    END;
