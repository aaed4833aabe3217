#!/usr/bin/env python3
"""A small Microsoft SQL Server look-alike that speaks TDS 7.x, for tests only.

It answers just enough of the protocol for FreeTDS's ODBC driver to log in
and run one SQL batch: PRELOGIN (encryption not supported), LOGIN7 (LOGINACK,
ENVCHANGE, INFO and DONE, or the ERROR tokens of a refused login), SQL batch
(COLMETADATA, ROW and DONE, or an ERROR token with SQL Server's own message
number; SET TEXTSIZE cuts later nvarchar(max) values as SQL Server does),
ATTENTION. It records what each client sent: the login's fields
(the password decoded), every batch's text and its exact UTF-16LE bytes.

What it answers is decided by a scenario (a dict, or a JSON file on the
command line):

  users        {"name": "password"}; any other pair is refused (18456).
               Absent: every login is accepted.
  databases    the database names that exist; a login naming another one is
               refused (4060 and 18456). Absent: every name exists.
  login        "answer" (default), "silent": the TCP connection is accepted
               and nothing is ever sent back.
  login_errors [[number, text], ...]: every login is refused with these
               errors, in this order (as SQL Server's 5120 and 1832 for a
               file it cannot attach, then 18456).
  query_error  [number, text]: the product query (any batch of "queries")
               gets this error instead of its rows (1205, a deadlock
               victim).
  batch        "answer" (default), "silent": the login is answered but no
               batch ever is; "drop": the result set is cut after
               drop_after_rows rows, inside a packet that is not the last of
               its message, and the connection is closed; "stall": no batch
               is answered, but an ATTENTION is (a query blocked by a lock);
               "hold": the first batch answered with a result gets its
               COLMETADATA and hold_after_rows rows, in a packet that is not
               the last of its message, and the rest (in packets numbered on)
               only once the test calls TdsServer.release() (or the server
               run from the command line gets SIGUSR1): its client sits in
               its fetch for as long as the test wants. Every other batch
               is answered at once, as with "answer"; "stop": the query's
               reply stops after COLMETADATA and stop_after_rows rows, in a
               packet that is not the last of its message, and from then on
               nothing more is answered, not even an ATTENTION (a server
               that stopped mid-rows, or a link that went silent): each
               packet that still comes is recorded as "ignored".
  drop_after_rows  see "batch" (default 1).
  hold_after_rows  see "batch" (default 1).
  stop_after_rows  see "batch" (default 1).
  queries      a list of {"text": batch text, "result": name of a result}.
               Any other batch that is a SET statement gets DONE; any other
               text gets error 208 (an object it names as dbo.X) or 102.
  results      {"name": {"columns": [...], "rows": [[...], ...]}}. A column
               is {"name", "type"} with type "int", "nvarchar" (optional
               "length" in characters, or "max" for nvarchar(max), whose
               values go in PLP chunks), "decimal" ("precision", "scale") or
               "money". Values: int, str, a decimal as a string, or null.

Besides what the clients sent, the record holds "held" (the rows sent
before the hold) and "released" events.

Command line: tds_server.py [--scenario FILE] [--record FILE]
[--product-db DB]. Prints "PORT <n>" on its first line once it listens on
127.0.0.1 and records to FILE (rewritten after every event) until it gets
SIGTERM or SIGINT; SIGUSR1 lets a held reply go on. With --product-db it answers the product query with the
rows of the SQLite POS database DB (bench/make_pos_db.py), encoded once before
it listens and kept in DB.tds for later runs, as the benchmark's server.
"""

import argparse
import decimal
import json
import os
import re
import signal
import socket
import struct
import sys
import threading

# Packet types.
PKT_SQL_BATCH = 0x01
PKT_REPLY = 0x04
PKT_ATTENTION = 0x06
PKT_LOGIN7 = 0x10
PKT_PRELOGIN = 0x12

STATUS_EOM = 0x01

# Tokens.
TOK_COLMETADATA = 0x81
TOK_ERROR = 0xAA
TOK_INFO = 0xAB
TOK_LOGINACK = 0xAD
TOK_ROW = 0xD1
TOK_ENVCHANGE = 0xE3
TOK_DONE = 0xFD

DONE_FINAL = 0x0000
DONE_ERROR = 0x0002
DONE_COUNT = 0x0010
DONE_ATTN = 0x0020

# Data types.
TYPE_INTN = 0x26
TYPE_DECIMALN = 0x6A
TYPE_MONEYN = 0x6E
TYPE_NVARCHAR = 0xE7

TDS73B = 0x730B0003
SERVER_NAME = "TESTSQL"
SPID = 57
PACKET_SIZE = 4096
# Turkish_CI_AS: LCID 0x041F, compare flags, sort id 0.
COLLATION = bytes([0x1F, 0x04, 0xD0, 0x00, 0x00])

SELECT_CMD = 0xC1


def _bvarchar(text):
    data = text.encode("utf-16-le")
    return bytes([len(data) // 2]) + data


def _usvarchar(text):
    data = text.encode("utf-16-le")
    return struct.pack("<H", len(data) // 2) + data


def done_token(status=DONE_FINAL, cmd=0, count=0):
    return struct.pack("<BHHQ", TOK_DONE, status, cmd, count)


def _message_token(token, number, state, severity, text, line=1):
    body = (struct.pack("<iBB", number, state, severity) + _usvarchar(text) +
            _bvarchar(SERVER_NAME) + _bvarchar("") + struct.pack("<i", line))
    return struct.pack("<BH", token, len(body)) + body


def error_token(number, state, severity, text, line=1):
    return _message_token(TOK_ERROR, number, state, severity, text, line)


def info_token(number, state, text):
    return _message_token(TOK_INFO, number, state, 0, text, 0)


def envchange_token(kind, new, old):
    if isinstance(new, bytes):
        body = bytes([kind, len(new)]) + new + bytes([len(old)]) + old
    else:
        body = bytes([kind]) + _bvarchar(new) + _bvarchar(old)
    return struct.pack("<BH", TOK_ENVCHANGE, len(body)) + body


def loginack_token():
    body = (bytes([1]) + struct.pack(">I", TDS73B) +
            _bvarchar("Microsoft SQL Server") + bytes([10, 50, 0x10, 0x00]))
    return struct.pack("<BH", TOK_LOGINACK, len(body)) + body


def decode_password(data):
    """LOGIN7 hides the password: each byte nibble-swapped, then XOR 0xA5."""
    out = bytearray()
    for b in data:
        b ^= 0xA5
        out.append(((b & 0x0F) << 4) | (b >> 4))
    return out.decode("utf-16-le", errors="surrogatepass")


def parse_login7(data):
    """The client's LOGIN7 fields, as a dict of plain values."""
    (length, version, packet_size, _prog_ver, _pid, _conn_id, flags1, flags2,
     type_flags, flags3, _tz,
     lcid) = struct.unpack_from("<IIIIIIBBBBiI", data, 0)
    names = [
        "hostname", "username", "password", "appname", "servername",
        "extension", "library", "language", "database"
    ]
    fields = {}
    pos = 36
    for name in names:
        off, count = struct.unpack_from("<HH", data, pos)
        pos += 4
        raw = data[off:off + 2 * count]
        if name == "password":
            fields[name] = decode_password(raw)
        elif name == "extension":
            fields[name] = raw.hex()
        else:
            fields[name] = raw.decode("utf-16-le", errors="surrogatepass")
    fields["client_id"] = data[pos:pos + 6].hex()
    pos += 6
    for name in ["sspi", "attach_db_file", "change_password"]:
        off, count = struct.unpack_from("<HH", data, pos)
        pos += 4
        if name == "sspi":
            fields[name] = data[off:off + count].hex()  # bytes, not characters
        elif name == "change_password":
            fields[name] = decode_password(data[off:off + 2 * count])
        else:
            fields[name] = data[off:off + 2 * count].decode(
                "utf-16-le", errors="surrogatepass")
    fields.update(length=length,
                  tds_version="%08x" % version,
                  packet_size=packet_size,
                  option_flags1=flags1,
                  option_flags2=flags2,
                  type_flags=type_flags,
                  option_flags3=flags3,
                  lcid=lcid)
    return fields


# A PLP value (partially length-prefixed, the max types): its total length
# in 8 bytes, then chunks of a 4-byte length and their bytes, then a 4-byte
# 0. SQL Server sends a long value in chunks of at most PLP_CHUNK bytes.
PLP_NULL = b"\xff" * 8
PLP_CHUNK = 8000


def plp_value(data):
    out = [struct.pack("<Q", len(data))]
    for i in range(0, len(data), PLP_CHUNK):
        chunk = data[i:i + PLP_CHUNK]
        out.append(struct.pack("<I", len(chunk)))
        out.append(chunk)
    out.append(struct.pack("<I", 0))
    return b"".join(out)


class _Column:
    """One result column: its COLMETADATA entry and its ROW encoding."""

    def __init__(self, spec):
        self.name = spec["name"]
        self.type = spec["type"]
        if self.type == "decimal":
            self.precision = spec.get("precision", 18)
            self.scale = spec.get("scale", 2)
            self.size = (4 if self.precision <= 9 else 8 if self.precision <= 19
                         else 12 if self.precision <= 28 else 16)
        elif self.type == "nvarchar":
            # "max": nvarchar(max), sent as SQL Server sends it, in PLP
            # chunks.
            self.length = spec.get("length", 100)
        elif self.type not in ("int", "money"):
            raise ValueError("unknown column type %r" % self.type)

    def metadata(self):
        user_type, flags = 0, 0x0001 | 0x0008  # nullable, updatable
        head = struct.pack("<IH", user_type, flags)
        if self.type == "int":
            info = bytes([TYPE_INTN, 4])
        elif self.type == "money":
            info = bytes([TYPE_MONEYN, 8])
        elif self.type == "decimal":
            info = bytes(
                [TYPE_DECIMALN, 1 + self.size, self.precision, self.scale])
        elif self.length == "max":
            info = struct.pack("<BH", TYPE_NVARCHAR, 0xFFFF) + COLLATION
        else:
            info = struct.pack("<BH", TYPE_NVARCHAR,
                               2 * self.length) + COLLATION
        return head + info + _bvarchar(self.name)

    def value(self, v, textsize=None):
        if self.type == "nvarchar" and self.length == "max":
            if v is None:
                return PLP_NULL
            data = v.encode("utf-16-le", errors="surrogatepass")
            # SET TEXTSIZE cuts a value of the max types to so many bytes,
            # without a word.
            return plp_value(data if textsize is None else data[:textsize])
        if self.type == "nvarchar":
            if v is None:
                return b"\xff\xff"
            data = v.encode("utf-16-le", errors="surrogatepass")
            if len(data) > 2 * self.length:
                raise ValueError("%r is longer than nvarchar(%d)" %
                                 (v, self.length))
            return struct.pack("<H", len(data)) + data
        if v is None:
            return b"\x00"
        if self.type == "int":
            return struct.pack("<Bi", 4, int(v))
        if self.type == "money":
            units = decimal.Decimal(str(v)).scaleb(4)
            if units != units.to_integral_value():
                raise ValueError("money holds 4 decimal places, not %r" % v)
            n = int(units)
            return struct.pack("<BiI", 8, n >> 32, n & 0xFFFFFFFF)
        units = decimal.Decimal(str(v)).scaleb(self.scale)
        if units != units.to_integral_value():
            raise ValueError("decimal(%d,%d) cannot hold %r" %
                             (self.precision, self.scale, v))
        n = int(units)
        if abs(n) >= 10**self.precision:
            raise ValueError("%r overflows decimal(%d,%d)" %
                             (v, self.precision, self.scale))
        return (bytes([1 + self.size, 1 if n >= 0 else 0]) +
                abs(n).to_bytes(self.size, "little"))


def result_tokens(result, textsize=None):
    """COLMETADATA, then one ROW token per row, nvarchar(max) values cut to
    `textsize` bytes when it is set; a list of byte strings."""
    columns = [_Column(c) for c in result["columns"]]
    tokens = [
        struct.pack("<BH", TOK_COLMETADATA, len(columns)) +
        b"".join(c.metadata() for c in columns)
    ]
    for row in result["rows"]:
        if len(row) != len(columns):
            raise ValueError("row %r does not have %d values" %
                             (row, len(columns)))
        tokens.append(
            bytes([TOK_ROW]) +
            b"".join(c.value(v, textsize) for c, v in zip(columns, row)))
    return tokens


def packets(payload, last=True, kind=PKT_REPLY, first_number=1):
    """The message `payload` as packets of the agreed size, a list of byte
    strings, numbered from `first_number`; the final packet carries
    end-of-message only when `last`."""
    body = PACKET_SIZE - 8
    chunks = [payload[i:i + body] for i in range(0, len(payload), body)
             ] or [b""]
    out = []
    for i, chunk in enumerate(chunks):
        status = STATUS_EOM if last and i == len(chunks) - 1 else 0
        out.append(
            struct.pack(">BBHHBB", kind, status,
                        len(chunk) + 8, SPID, (first_number + i) & 0xFF, 0) +
            chunk)
    return out


def result_reply(result):
    """The whole reply to a batch answered with `result`: its packets as one
    byte string, ready to send."""
    tokens = result_tokens(result)
    tokens.append(done_token(DONE_COUNT, SELECT_CMD, len(tokens) - 1))
    return b"".join(packets(b"".join(tokens)))


# The product query's text and result columns, as the POS database answers
# it (prices DECIMAL(18,2)).
PRODUCT_QUERY = (
    "SELECT dbo.MenuItemPrices.MenuItemPortionId, dbo.MenuItemPrices.Price, "
    "dbo.MenuItems.Name, dbo.MenuItems.Barcode, "
    "dbo.MenuItemPortions.MenuItemId FROM     dbo.MenuItemPrices "
    "INNER JOIN   dbo.MenuItemPortions ON "
    "dbo.MenuItemPrices.MenuItemPortionId = dbo.MenuItemPortions.Id "
    "INNER JOIN                   dbo.MenuItems ON "
    "dbo.MenuItemPortions.MenuItemId = dbo.MenuItems.Id "
    "where MenuItems.Barcode  is not null")
# One line of 407 characters whose runs of blanks are part of it, as the
# program sends it (kProductQuery).
assert len(PRODUCT_QUERY) == 407
PRODUCT_COLUMNS = [
    dict(name="MenuItemPortionId", type="int"),
    dict(name="Price", type="decimal", precision=18, scale=2),
    dict(name="Name", type="nvarchar", length=100),
    dict(name="Barcode", type="nvarchar", length=50),
    dict(name="MenuItemId", type="int"),
]


def product_reply(database):
    """The reply to the product query from the rows of an SQLite POS database
    (its three menu tables), in the database's own order."""
    import sqlite3  # pylint: disable=import-outside-toplevel
    db = sqlite3.connect("file:%s?mode=ro" % database, uri=True)
    try:
        rows = db.execute(
            "SELECT p.MenuItemPortionId, printf('%.2f', p.Price), i.Name, "
            "i.Barcode, o.MenuItemId FROM MenuItemPrices p "
            "JOIN MenuItemPortions o ON p.MenuItemPortionId = o.Id "
            "JOIN MenuItems i ON o.MenuItemId = i.Id "
            "WHERE i.Barcode IS NOT NULL").fetchall()
    finally:
        db.close()
    return result_reply(dict(columns=PRODUCT_COLUMNS, rows=rows))


class _ConnectionClosed(Exception):
    pass


class TdsServer:
    """Listens on 127.0.0.1 (port 0 unless given) and serves each connection
  in its own thread. `events` lists what the clients sent, in order."""

    def __init__(self, scenario=None, record_path=None, port=0, replies=None):
        self.scenario = scenario or {}
        # {batch text: reply bytes} answered before the scenario's queries,
        # sent as they are: encoded once, so serving costs next to nothing.
        self.replies = replies or {}
        for result in self.scenario.get("results", {}).values():
            result_tokens(result)  # a fixture that cannot be sent fails here
        self.record_path = record_path
        self.events = []
        self._lock = threading.Lock()
        self._stop = threading.Event()
        # "hold": whether a reply was held yet, and the test's word to let
        # it go on.
        self._hold_taken = False
        self._released = threading.Event()
        self._conns = []
        self._sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self._sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self._sock.bind(("127.0.0.1", port))
        self._sock.listen(8)
        # close() from another thread does not wake accept(); a short timeout
        # lets the accept loop see the stop flag.
        self._sock.settimeout(0.1)
        self.port = self._sock.getsockname()[1]
        self._thread = threading.Thread(target=self._accept_loop, daemon=True)

    def start(self):
        self._thread.start()
        return self

    def release(self):
        """Lets the held reply (batch "hold") go on; a reply not held yet
        is then not held at all."""
        self._released.set()

    def stop(self):
        self._stop.set()
        self._released.set()
        try:
            self._sock.close()
        except OSError:
            pass
        with self._lock:
            conns = list(self._conns)
        for c in conns:
            try:
                c.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            c.close()
        self._thread.join(5)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    def of_kind(self, kind):
        with self._lock:
            return [e for e in self.events if e["event"] == kind]

    def _record(self, event, **fields):
        fields["event"] = event
        with self._lock:
            self.events.append(fields)
            if self.record_path:
                with open(self.record_path, "w", encoding="utf-8") as f:
                    json.dump(self.events, f, ensure_ascii=False, indent=1)

    def _accept_loop(self):
        while not self._stop.is_set():
            try:
                conn, _ = self._sock.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            conn.settimeout(None)
            with self._lock:
                self._conns.append(conn)
            threading.Thread(target=self._serve, args=(conn,),
                             daemon=True).start()

    # Packets --------------------------------------------------------------

    @staticmethod
    def _recv_exact(conn, n):
        buf = b""
        while len(buf) < n:
            chunk = conn.recv(n - len(buf))
            if not chunk:
                raise _ConnectionClosed()
            buf += chunk
        return buf

    def _read_message(self, conn):
        """One client message (all its packets): (type, payload)."""
        payload = b""
        while True:
            head = self._recv_exact(conn, 8)
            kind, status, length = struct.unpack(">BBH", head[:4])
            payload += self._recv_exact(conn, length - 8)
            if status & STATUS_EOM:
                return kind, payload

    def _send(self, conn, payload, last=True, kind=PKT_REPLY):
        """Sends a message in packets of the agreed size; the final packet
    carries end-of-message only when `last`."""
        for packet in packets(payload, last, kind):
            conn.sendall(packet)

    # Conversation ---------------------------------------------------------

    def _serve(self, conn):
        self._record("connect")
        try:
            if self.scenario.get("login") == "silent":
                self._swallow(conn)
                return
            logged_in = False
            session = {"textsize": None}  # what SET TEXTSIZE set
            while True:
                kind, payload = self._read_message(conn)
                if kind == PKT_PRELOGIN:
                    self._prelogin(conn, payload)
                elif kind == PKT_LOGIN7:
                    logged_in = self._login(conn, payload)
                    if not logged_in:
                        return
                elif kind == PKT_SQL_BATCH and logged_in:
                    if not self._batch(conn, payload, session):
                        return
                elif kind == PKT_ATTENTION:
                    self._record("attention")
                    self._send(conn, done_token(DONE_ATTN))
                else:
                    self._record("unexpected",
                                 packet_type=kind,
                                 payload=payload.hex())
                    self._send(
                        conn,
                        error_token(
                            4002, 1, 16,
                            "The incoming tabular data stream (TDS) protocol "
                            "stream is incorrect.") + done_token(DONE_ERROR))
        except (_ConnectionClosed, ConnectionError, OSError):
            pass
        finally:
            self._record("disconnect")
            conn.close()

    def _swallow(self, conn):
        """Reads and records whatever comes, answers nothing, until the client
    or the test ends the connection."""
        while True:
            data = conn.recv(65536)
            if not data:
                raise _ConnectionClosed()
            self._record("ignored", bytes=len(data), packet_type=data[0])

    def _prelogin(self, conn, payload):
        options = {}
        pos = 0
        while pos < len(payload) and payload[pos] != 0xFF:
            token, off, length = struct.unpack_from(">BHH", payload, pos)
            options[token] = payload[off:off + length]
            pos += 5
        encryption = options.get(1, b"\x02")[:1]
        self._record("prelogin",
                     encryption=encryption[0] if encryption else None,
                     options={str(k): v.hex() for k, v in options.items()})
        fields = [
            (0x00, bytes([10, 50, 0x10, 0x00, 0, 0])),  # version
            (0x01, b"\x02"),  # encryption not supported
            (0x02, b"\x00"),  # instance: matches
            (0x03, b""),  # thread id: none
            (0x04, b"\x00")
        ]  # MARS off
        head_len = 5 * len(fields) + 1
        head, body = b"", b""
        for token, value in fields:
            head += struct.pack(">BHH", token, head_len + len(body), len(value))
            body += value
        self._send(conn, head + b"\xff" + body)

    def _login(self, conn, payload):
        login = parse_login7(payload)
        self._record("login", **login)
        users = self.scenario.get("users")
        databases = self.scenario.get("databases")
        user, database = login["username"], login["database"]
        if self.scenario.get("login_errors"):
            self._send(
                conn,
                b"".join(error_token(number, 1, 16, text)
                         for number, text in self.scenario["login_errors"]) +
                done_token(DONE_ERROR))
            return False
        if users is not None and users.get(user) != login["password"]:
            self._send(
                conn,
                error_token(18456, 1, 14, "Login failed for user '%s'." % user)
                + done_token(DONE_ERROR))
            return False
        if databases is not None and database and database not in databases:
            self._send(
                conn,
                error_token(
                    4060, 1, 11,
                    'Cannot open database "%s" requested by the login. '
                    "The login failed." % database) + error_token(
                        18456, 1, 14, "Login failed for user '%s'." % user) +
                done_token(DONE_ERROR))
            return False
        database = database or "master"
        tokens = envchange_token(1, database, "master")
        if database != "master":
            tokens += info_token(5701, 2,
                                 "Changed database context to '%s'." % database)
        tokens += (
            envchange_token(7, COLLATION, b"") +
            envchange_token(2, "us_english", "") +
            info_token(5703, 1, "Changed language setting to us_english.") +
            loginack_token() +
            envchange_token(4, str(PACKET_SIZE), str(login["packet_size"])) +
            done_token())
        self._send(conn, tokens)
        return True

    def _take_hold(self):
        """True for the first reply to hold, unless released already."""
        with self._lock:
            if self._hold_taken or self._released.is_set():
                return False
            self._hold_taken = True
            return True

    def _batch(self, conn, payload, session):
        """Answers one SQL batch; False once the connection is to end."""
        headers_len = 0
        if len(payload) >= 4:
            headers_len = struct.unpack_from("<I", payload, 0)[0]
            if headers_len > len(payload) or headers_len < 4:
                headers_len = 0  # no ALL_HEADERS (TDS before 7.2)
        raw = payload[headers_len:]
        text = raw.decode("utf-16-le", errors="surrogatepass")
        self._record("batch",
                     text=text,
                     utf16le=raw.hex(),
                     all_headers=payload[:headers_len].hex())
        mode = self.scenario.get("batch", "answer")
        if mode == "silent":
            self._swallow(conn)
            return False
        textsize = re.match(r"\s*set\s+textsize\s+(\d+)\s*$", text,
                            re.IGNORECASE)
        if textsize:
            # Answered even while a lock holds the query: it takes none.
            session["textsize"] = int(textsize.group(1)) or 4096  # 0: default
            self._send(conn, done_token(0, 0xBE))
            return True
        if mode == "stall":
            return True  # as a query blocked by a lock: only ATTENTION ends it
        if text in self.replies:
            conn.sendall(self.replies[text])
            return True
        for query in self.scenario.get("queries", []):
            if query["text"] == text and self.scenario.get("query_error"):
                number, message = self.scenario["query_error"]
                self._send(conn, error_token(number, 1, 13, message) +
                           done_token(DONE_ERROR))
                return True
            if query["text"] == text:
                tokens = result_tokens(
                    self.scenario["results"][query["result"]],
                    session["textsize"])
                rows = len(tokens) - 1
                if mode == "drop":
                    keep = 1 + self.scenario.get("drop_after_rows", 1)
                    cut = b"".join(tokens[:keep])
                    if keep < len(tokens):
                        cut += tokens[keep][:len(tokens[keep]) //
                                            2]  # half a row
                    self._send(conn, cut, last=False)
                    self._record("dropped", rows_sent=keep - 1)
                    conn.shutdown(socket.SHUT_RDWR)
                    return False
                reply = b"".join(tokens) + done_token(DONE_COUNT, SELECT_CMD,
                                                      rows)
                if mode == "stop":
                    keep = 1 + self.scenario.get("stop_after_rows", 1)
                    self._send(conn, b"".join(tokens[:keep]), last=False)
                    self._record("stopped",
                                 rows_sent=min(keep, len(tokens)) - 1)
                    self._swallow(conn)
                    return False
                if mode == "hold" and self._take_hold():
                    keep = 1 + self.scenario.get("hold_after_rows", 1)
                    head = b"".join(tokens[:keep])
                    sent = packets(head, last=False)
                    # Recorded first: a client may act on these rows before
                    # the last of them has left sendall.
                    self._record("held", rows_sent=min(keep, len(tokens)) - 1)
                    for packet in sent:
                        conn.sendall(packet)
                    self._released.wait()
                    if self._stop.is_set():
                        return False
                    for packet in packets(reply[len(head):],
                                          first_number=len(sent) + 1):
                        conn.sendall(packet)
                    self._record("released")
                    return True
                self._send(conn, reply)
                return True
        if re.match(r"\s*set\s", text, re.IGNORECASE):
            self._send(conn, done_token(0, 0xBE))
            return True
        name = re.search(r"\bdbo\.\w+", text)
        if name:
            error = error_token(208, 1, 16,
                                "Invalid object name '%s'." % name.group(0))
        else:
            word = (text.split() or [""])[0]
            error = error_token(102, 1, 15,
                                "Incorrect syntax near '%s'." % word)
        self._send(conn, error + done_token(DONE_ERROR))
        return True


def cached_product_reply(database):
    """product_reply(database), kept in database + ".tds" until the database
    or this program changes."""
    cache = database + ".tds"
    newest = max(os.path.getmtime(database), os.path.getmtime(__file__))
    if os.path.exists(cache) and os.path.getmtime(cache) >= newest:
        with open(cache, "rb") as f:
            return f.read()
    reply = product_reply(database)
    with open(cache + ".new", "wb") as f:
        f.write(reply)
    os.replace(cache + ".new", cache)
    return reply


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--scenario", help="JSON file of the scenario")
    parser.add_argument("--record", help="JSON file of what the clients sent")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--product-db",
                        help="SQLite POS database answering the product query")
    args = parser.parse_args()
    scenario = {}
    if args.scenario:
        with open(args.scenario, encoding="utf-8") as f:
            scenario = json.load(f)
    replies = {}
    if args.product_db:
        replies[PRODUCT_QUERY] = cached_product_reply(args.product_db)
        # FreeTDS's freebcp asks for the columns alone first.
        replies["SET FMTONLY ON " + PRODUCT_QUERY +
                " SET FMTONLY OFF"] = result_reply(
                    dict(columns=PRODUCT_COLUMNS, rows=[]))
    server = TdsServer(scenario, args.record, args.port, replies).start()
    print("PORT %d" % server.port, flush=True)
    done = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: done.set())
    signal.signal(signal.SIGINT, lambda *_: done.set())
    signal.signal(signal.SIGUSR1, lambda *_: server.release())
    while not done.wait(0.5):
        pass
    server.stop()
    if not args.record:
        json.dump(server.events, sys.stdout, ensure_ascii=False, indent=1)
        print()


if __name__ == "__main__":
    main()
