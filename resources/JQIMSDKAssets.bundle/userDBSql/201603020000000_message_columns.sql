ALTER TABLE userMsgTable ADD COLUMN isDelete integer DEFAULT 0;
ALTER TABLE userMsgTable ADD COLUMN refId TEXT;
ALTER TABLE userMsgTable ADD COLUMN targetId TEXT;
ALTER TABLE userMsgTable ADD COLUMN channel integer;
ALTER TABLE userMsgTable ADD COLUMN fileID TEXT;
ALTER TABLE userMsgTable ADD COLUMN suffix TEXT;
