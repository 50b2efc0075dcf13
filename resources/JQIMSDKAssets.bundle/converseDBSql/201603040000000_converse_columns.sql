ALTER TABLE converseTable ADD COLUMN channel integer;
ALTER TABLE converseTable ADD COLUMN folder text DEFAULT '';
