"""A stand-in for a RustDesk ID server (hbbs) on 127.0.0.1, speaking its TCP
framing: each protobuf RendezvousMessage behind a little-endian header whose
low two bits give its length minus one and whose value shifted right by two
is the payload's length. Modes:

  answers              TestNatResponse; the key is accepted (ID_NOT_EXIST)
  rejects_key          TestNatResponse; LICENSE_MISMATCH for the key
  key_exchange_first   a KeyExchange before each answer
  config_update_first  a ConfigUpdate before each answer
  silent               takes the connection and says nothing
  closes               closes the connection at once
  garbage              an HTTP answer

FakeRendezvous (below) stands for the two sides a confirmation after a switch
needs: the UDP registrations and the online query one port below.

Used as `with FakeIdServer("answers") as server: ... server.port`; every
connection it took is ended when the block ends. Run as a script
(`fake_id_server.py MODE`), it prints its port and serves until killed.
"""

import socket
import sys
import threading
import time

TEST_NAT_REQUEST, PUNCH_HOLE_REQUEST = 20, 8


def frame(payload):
    n = len(payload)
    extra = 0 if n <= 0x3F else 1 if n <= 0x3FFF else 2 if n <= 0x3FFFFF else 3
    return ((n << 2) | extra).to_bytes(extra + 1, "little") + payload


def varint(data, pos):
    value, shift = 0, 0
    while True:
        b = data[pos]
        pos += 1
        value |= (b & 0x7F) << shift
        if not b & 0x80:
            return value, pos
        shift += 7


def messages(buffer):
    """The members of the whole messages in buffer, and the bytes left."""
    found = []
    while buffer:
        size = (buffer[0] & 3) + 1
        if len(buffer) < size:
            break
        length = int.from_bytes(buffer[:size], "little") >> 2
        if len(buffer) < size + length:
            break
        payload = buffer[size:size + length]
        buffer = buffer[size + length:]
        tag, _ = varint(payload, 0)
        found.append(tag >> 3)
    return found, buffer


TEST_NAT_RESPONSE = frame(bytes([0xAA, 0x01, 0x04, 0x08, 0xB1, 0xA8, 0x03]))
KEY_EXCHANGE = frame(bytes([0xCA, 0x01, 0x22, 0x0A, 0x20]) + bytes([0x11] * 32))
CONFIG_UPDATE = frame(bytes([0x72, 0x02, 0x08, 0x07]))
ID_NOT_EXIST = frame(bytes([0x5A, 0x00]))
LICENSE_MISMATCH = frame(bytes([0x5A, 0x02, 0x18, 0x03]))
GARBAGE = b"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n"


class LoopbackServer:
    """A listener on a loopback port that hands each client to _accepted, on
    a thread of its own, until closed."""

    def __init__(self, host="127.0.0.1"):
        self.listener = socket.socket(socket.AF_INET6 if ":" in host else socket.AF_INET)
        self.listener.bind((host, 0))
        self.listener.listen(16)
        self.listener.settimeout(0.1)
        self.port = self.listener.getsockname()[1]
        self.stopping = threading.Event()
        self.clients = []
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        self.stopping.set()
        self.thread.join(5)
        for c in list(self.clients):
            c.close()
        self.listener.close()

    def _serve(self):
        while not self.stopping.is_set():
            try:
                client, _ = self.listener.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            self.clients.append(client)
            self._accepted(client)

    def _accepted(self, client):
        threading.Thread(target=self._talk, args=(client,), daemon=True).start()


class FakeIdServer(LoopbackServer):
    def __init__(self, mode, host="127.0.0.1"):
        self.mode = mode
        super().__init__(host)

    def _accepted(self, client):
        if self.mode == "closes":
            client.close()
        elif self.mode != "silent":
            super()._accepted(client)

    def _reply(self, member):
        out = b""
        if self.mode == "key_exchange_first":
            out += KEY_EXCHANGE
        if self.mode == "config_update_first":
            out += CONFIG_UPDATE
        if member == TEST_NAT_REQUEST:
            out += TEST_NAT_RESPONSE
        elif member == PUNCH_HOLE_REQUEST:
            out += LICENSE_MISMATCH if self.mode == "rejects_key" else ID_NOT_EXIST
        return out

    def _talk(self, client):
        client.settimeout(0.1)
        buffer = b""
        while not self.stopping.is_set():
            try:
                data = client.recv(4096)
            except socket.timeout:
                continue
            except OSError:
                return
            if not data:
                return
            if self.mode == "garbage":
                client.sendall(GARBAGE)
                client.close()
                return
            found, buffer = messages(buffer + data)
            for member in found:
                client.sendall(self._reply(member))


ONLINE_REQUEST, ONLINE_RESPONSE, REGISTER_PEER = 23, 24, 6
REG_TIMEOUT = 30  # seconds a registration keeps a peer online, as hbbs counts


def fields(data):
    """The length-delimited and varint fields of one protobuf message, as
    (number, value) pairs in order."""
    found, pos = [], 0
    while pos < len(data):
        key, pos = varint(data, pos)
        number, kind = key >> 3, key & 7
        if kind == 2:
            n, pos = varint(data, pos)
            found.append((number, data[pos:pos + n]))
            pos += n
        elif kind == 0:
            value, pos = varint(data, pos)
            found.append((number, value))
        else:
            break
    return found


def length_delimited(number, payload):
    key, out = number << 3 | 2, b""
    for value in (key, len(payload)):
        while value > 0x7F:
            out += bytes([value & 0x7F | 0x80])
            value >>= 7
        out += bytes([value])
    return out + payload


class FakeRendezvous:
    """An ID server's two sides the confirmation needs, on `host`: UDP on the ID
    port, where it records each RegisterPeer's ID and time, and TCP one port
    below, where it answers OnlineRequest from the IDs registered within the
    last 30 s. With query_port=False nothing listens below (refused); with
    registers=False the registrations are dropped, as by a firewall that lets
    only the TCP ports through. `registrations` lists (monotonic time, id) as
    they came, `answers` (monotonic time, id, online) as the query told them."""

    def __init__(self, host="127.0.0.1", query_port=True, registers=True):
        family = socket.AF_INET6 if ":" in host else socket.AF_INET
        while True:
            self.udp = socket.socket(family, socket.SOCK_DGRAM)
            self.udp.bind((host, 0))
            self.port = self.udp.getsockname()[1]
            below = socket.socket(family)
            try:
                below.bind((host, self.port - 1))
                break
            except OSError:
                self.udp.close()
                below.close()
        self.registrations = []
        self.answers = []
        self.registers = registers
        self.stopping = threading.Event()
        self.udp.settimeout(0.1)
        self.threads = [threading.Thread(target=self._record, daemon=True)]
        self.query = None
        if query_port:
            below.listen(16)
            below.settimeout(0.1)
            self.query = below
            self.threads.append(threading.Thread(target=self._serve_queries, daemon=True))
        else:
            below.close()
        for t in self.threads:
            t.start()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        self.stopping.set()
        for t in self.threads:
            t.join(5)
        self.udp.close()
        if self.query:
            self.query.close()

    def online(self, peer):
        now = time.monotonic()
        return any(i == peer and now - t < REG_TIMEOUT for t, i in self.registrations)

    def first_registration(self, peer=None):
        return next((t for t, i in self.registrations if peer is None or i == peer), None)

    def _record(self):
        while not self.stopping.is_set():
            try:
                data, _ = self.udp.recvfrom(2048)
            except socket.timeout:
                continue
            except OSError:
                return
            if not self.registers:
                continue
            for number, value in fields(data):
                if number == REGISTER_PEER and isinstance(value, bytes):
                    for n, v in fields(value):
                        if n == 1:
                            self.registrations.append((time.monotonic(), v.decode()))

    def _serve_queries(self):
        while not self.stopping.is_set():
            try:
                client, _ = self.query.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            threading.Thread(target=self._answer, args=(client,), daemon=True).start()

    def _answer(self, client):
        client.settimeout(3)
        buffer = b""
        try:
            while True:
                data = client.recv(4096)
                if not data:
                    return
                buffer += data
                size = (buffer[0] & 3) + 1
                if len(buffer) < size:
                    continue
                length = int.from_bytes(buffer[:size], "little") >> 2
                if len(buffer) < size + length:
                    continue
                for number, value in fields(buffer[size:size + length]):
                    if number == ONLINE_REQUEST:
                        peers = [v.decode() for n, v in fields(value) if n == 2]
                        states = bytearray((len(peers) + 7) // 8)
                        for i, peer in enumerate(peers):
                            online = self.online(peer)
                            if online:
                                states[i // 8] |= 0x80 >> (i % 8)
                            self.answers.append((time.monotonic(), peer, online))
                        client.sendall(frame(length_delimited(ONLINE_RESPONSE,
                                                              length_delimited(1, bytes(states)))))
                return
        except OSError:
            return
        finally:
            client.close()


if __name__ == "__main__":
    server = FakeIdServer(sys.argv[1])
    print(server.port, flush=True)
    try:
        server.stopping.wait()
    except KeyboardInterrupt:
        server.close()
