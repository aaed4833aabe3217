-- Rows whose lines fail in one file or both, among rows that fit. Price rows
-- are numbered in the order the files are expected to list them.
INSERT INTO MenuItems (Id, Name, Barcode) VALUES
  (1, 'Çay', '0001'),
  (2, 'Ayran', '0002'),
  (3, 'Tost', '12A4'),
  (4, 'Su', '１２３４'),
  (5, 'Kuzu Tandır', '0005'),
  (6, 'Kuzu Tandır Ziyafet', '0006'),
  (7, 'İade', '0007'),
  (8, 'Düğün Menüsü', '0008'),
  (9, 'Büyük İade', '0009'),
  (10, 'Simit', '0010'),
  (11, 'Boyoz', '0011'),
  (12, 'Poğaça', '0012'),
  (13, 'Açma', '0013');

INSERT INTO MenuItemPortions (Id, MenuItemId, Name)
  SELECT 100 + Id, Id, 'Normal' FROM MenuItems;

INSERT INTO MenuItemPrices (Id, MenuItemPortionId, Price) VALUES
  (1, 101, NULL),
  (2, 102, 'abc'),
  (3, 103, 5),
  (4, 104, 5),
  (5, 105, 999999.99),
  (6, 106, 1000000.00),
  (7, 107, -12.50),
  (8, 108, 10000000.00),
  (9, 109, -1234567.89),
  (10, 110, NULL),
  (11, 111, NULL),
  (12, 112, 12.50),
  (13, 113, NULL),
  (14, 112, NULL);
