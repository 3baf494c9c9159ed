CREATE TABLE catalog_state (token TEXT); INSERT INTO catalog_state VALUES (NULL);
        CREATE TRIGGER roots_insert_state AFTER INSERT ON roots BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER roots_update_state AFTER UPDATE ON roots BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER roots_delete_state AFTER DELETE ON roots BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER photos_insert_state AFTER INSERT ON photos BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER photos_update_state AFTER UPDATE ON photos BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER photos_delete_state AFTER DELETE ON photos BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER faces_insert_state AFTER INSERT ON faces BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER faces_update_state AFTER UPDATE ON faces BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER faces_delete_state AFTER DELETE ON faces BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER people_insert_state AFTER INSERT ON people BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER people_update_state AFTER UPDATE ON people BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER people_delete_state AFTER DELETE ON people BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER photo_places_insert_state AFTER INSERT ON photo_places BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER photo_places_update_state AFTER UPDATE ON photo_places BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER photo_places_delete_state AFTER DELETE ON photo_places BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER albums_insert_state AFTER INSERT ON albums BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER albums_update_state AFTER UPDATE ON albums BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER albums_delete_state AFTER DELETE ON albums BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER album_photos_insert_state AFTER INSERT ON album_photos BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER album_photos_update_state AFTER UPDATE ON album_photos BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER album_photos_delete_state AFTER DELETE ON album_photos BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER people_albums_insert_state AFTER INSERT ON people_albums BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER people_albums_update_state AFTER UPDATE ON people_albums BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER people_albums_delete_state AFTER DELETE ON people_albums BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER people_album_members_insert_state AFTER INSERT ON people_album_members BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER people_album_members_update_state AFTER UPDATE ON people_album_members BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER people_album_members_delete_state AFTER DELETE ON people_album_members BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER folder_groups_insert_state AFTER INSERT ON folder_groups BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER folder_groups_update_state AFTER UPDATE ON folder_groups BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER folder_groups_delete_state AFTER DELETE ON folder_groups BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER folder_group_roots_insert_state AFTER INSERT ON folder_group_roots BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER folder_group_roots_update_state AFTER UPDATE ON folder_group_roots BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
        CREATE TRIGGER folder_group_roots_delete_state AFTER DELETE ON folder_group_roots BEGIN
            UPDATE catalog_state SET token = NULL WHERE token IS NOT NULL;
        END;
