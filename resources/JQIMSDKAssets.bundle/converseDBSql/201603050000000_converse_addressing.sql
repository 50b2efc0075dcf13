-- The latest message's id and addresses, written by the brokerage's conversation rows.
ALTER TABLE converseTable ADD COLUMN messageId TEXT;
ALTER TABLE converseTable ADD COLUMN fromUser TEXT;
ALTER TABLE converseTable ADD COLUMN fromJid TEXT;
ALTER TABLE converseTable ADD COLUMN toUser TEXT;
ALTER TABLE converseTable ADD COLUMN toJid TEXT;
