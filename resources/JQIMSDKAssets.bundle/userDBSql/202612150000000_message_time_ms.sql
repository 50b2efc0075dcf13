-- Message times as integer milliseconds since 1970: the time texts carry the device's
-- local offset, so they neither sort nor compare once the time zone changes.
-- "yyyy-MM-ddTHH:mm:ss.SSS+hhmm" becomes "yyyy-MM-ddTHH:mm:ss.SSS+hh:mm" for SQLite.
ALTER TABLE userMsgTable ADD COLUMN timeMs integer;
UPDATE userMsgTable SET timeMs =
  CAST(strftime('%s', substr(time, 1, 19) || substr(time, 24, 3) || ':' || substr(time, 27, 2)) AS INTEGER) * 1000
  + CAST(substr(time, 21, 3) AS INTEGER)
  WHERE length(time) = 28 AND substr(time, 20, 1) = '.';
CREATE INDEX IF NOT EXISTS targetTimeIndex ON userMsgTable(targetId, timeMs);
