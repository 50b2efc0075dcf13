-- The conversation list's order (pinned rows first, then the newest) kept in an index: the
-- list is read in that order instead of sorting every row and its extension on each read.
CREATE INDEX IF NOT EXISTS converseListOrderIndex ON converseTable ((isToTop IS 1) DESC, timeMs DESC, time DESC);
