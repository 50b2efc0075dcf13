-- A message is the message id within its conversation: servers number their messages
-- again (after a restart, another server, another sender), so an id alone would let one
-- conversation's message replace another's. SQLite cannot change a table's key in place:
-- the table is built again with every row and column it holds.
CREATE TABLE userMsgTable_keyed (messageId TEXT,time TEXT,text TEXT,type integer,audioDuration float,
  chatType integer,state integer,fromUser TEXT,fromJid TEXT,toUser TEXT,toJid TEXT,isSender integer,localUrl TEXT,
  remoteUrl TEXT,fileName TEXT,address TEXT,latitude float,longitude float,addressImage blob,thumbImage blob,
  originImage blob,imageSize TEXT,thumbSecret TEXT,remoteThumbUrl TEXT,senderName TEXT,photoUrl TEXT,secret TEXT,
  fileSize TEXT,srvTmpl blob,ext blob,isDelete integer DEFAULT 0,refId TEXT,targetId TEXT,channel integer,
  fileID TEXT,suffix TEXT,timeMs integer,primary key (messageId, targetId));
INSERT INTO userMsgTable_keyed (rowid,messageId,time,text,type,audioDuration,chatType,state,fromUser,fromJid,toUser,
  toJid,isSender,localUrl,remoteUrl,fileName,address,latitude,longitude,addressImage,thumbImage,originImage,imageSize,
  thumbSecret,remoteThumbUrl,senderName,photoUrl,secret,fileSize,srvTmpl,ext,isDelete,refId,targetId,channel,fileID,
  suffix,timeMs)
  SELECT rowid,messageId,time,text,type,audioDuration,chatType,state,fromUser,fromJid,toUser,toJid,isSender,localUrl,
  remoteUrl,fileName,address,latitude,longitude,addressImage,thumbImage,originImage,imageSize,thumbSecret,
  remoteThumbUrl,senderName,photoUrl,secret,fileSize,srvTmpl,ext,isDelete,refId,targetId,channel,fileID,suffix,timeMs
  FROM userMsgTable;
DROP TABLE userMsgTable;
ALTER TABLE userMsgTable_keyed RENAME TO userMsgTable;
CREATE INDEX IF NOT EXISTS id1 ON userMsgTable(fromUser);
CREATE INDEX IF NOT EXISTS id2 ON userMsgTable(toUser);
CREATE INDEX IF NOT EXISTS id3 ON userMsgTable(fromJid);
CREATE INDEX IF NOT EXISTS id4 ON userMsgTable(toJid);
CREATE INDEX IF NOT EXISTS targetTimeIndex ON userMsgTable(targetId, timeMs);
