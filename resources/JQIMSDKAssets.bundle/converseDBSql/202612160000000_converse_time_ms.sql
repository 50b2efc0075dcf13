-- Conversation times as integer milliseconds since 1970, like the messages': the time
-- texts carry the device's local offset, so the list misorders once the zone changes.
-- "yyyy-MM-ddTHH:mm:ss.SSS+hhmm" becomes "yyyy-MM-ddTHH:mm:ss.SSS+hh:mm" for SQLite;
-- rows whose text has another form keep no value and list after the others.
ALTER TABLE converseTable ADD COLUMN timeMs integer;
UPDATE converseTable SET timeMs =
  CAST(strftime('%s', substr(time, 1, 19) || substr(time, 24, 3) || ':' || substr(time, 27, 2)) AS INTEGER) * 1000
  + CAST(substr(time, 21, 3) AS INTEGER)
  WHERE length(time) = 28 AND substr(time, 20, 1) = '.';
