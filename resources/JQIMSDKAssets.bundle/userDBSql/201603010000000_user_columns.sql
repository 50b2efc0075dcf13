ALTER TABLE userTable ADD COLUMN isShield integer DEFAULT 0;
ALTER TABLE userTable ADD COLUMN userExt blob;
ALTER TABLE userTable ADD COLUMN userTypeID TEXT;
