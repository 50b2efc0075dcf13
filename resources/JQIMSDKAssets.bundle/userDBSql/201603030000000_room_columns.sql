ALTER TABLE roomTable ADD COLUMN isNeedVerify integer DEFAULT 1;
ALTER TABLE roomTable ADD COLUMN isGag integer DEFAULT 0;
ALTER TABLE roomTable ADD COLUMN roomExt blob;
ALTER TABLE roomTable ADD COLUMN gagTime float;
ALTER TABLE roomTable ADD COLUMN avatarUrl TEXT;
