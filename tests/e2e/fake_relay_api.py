"""Stand-ins on 127.0.0.1 for a RustDesk relay server (hbbr) and for web
servers that are or are not a RustDesk API server.

FakeRelay modes:
  any_key         pairs two RequestRelay of one uuid and passes bytes between them
  requires_key    the same, but ends a connection at once whose key is not RELAY_KEY
  never_forwards  pairs them, but passes nothing on
  silent          takes connections and reads nothing

FakeApi modes (any request is answered the same way):
  login_options   200 and a JSON array
  not_found       404
  web_page        200 and an HTML page

Used as `with FakeRelay("any_key") as relay: ... relay.port`.
"""

import socket
import ssl
import subprocess
import threading

from fake_id_server import LoopbackServer, varint

RELAY_KEY = "OeVuKk5nlHiXp+APNn0Y3pC1Iwpwn44JGqrQCsWqmBw="
REQUEST_RELAY = 18


def relay_request(buffer):
    """(uuid, key, size of the frame) of the RequestRelay at the start of
    buffer, or None while it is incomplete."""
    if not buffer:
        return None
    size = (buffer[0] & 3) + 1
    if len(buffer) < size:
        return None
    length = int.from_bytes(buffer[:size], "little") >> 2
    if len(buffer) < size + length:
        return None
    payload = buffer[size:size + length]
    tag, pos = varint(payload, 0)
    if tag >> 3 != REQUEST_RELAY:
        raise ValueError("not a RequestRelay")
    n, pos = varint(payload, pos)
    inner, fields, i = payload[pos:pos + n], {}, 0
    while i < len(inner):
        t, i = varint(inner, i)
        n, i = varint(inner, i)
        fields[t >> 3] = inner[i:i + n].decode()
        i += n
    return fields.get(2, ""), fields.get(6, ""), size + length


class _Server(LoopbackServer):
    def _receive(self, client):
        """The next bytes, or b"" once the client is gone or the server stops."""
        client.settimeout(0.1)
        while not self.stopping.is_set():
            try:
                return client.recv(4096)
            except socket.timeout:
                continue
            except OSError:
                return b""
        return b""


class FakeRelay(_Server):
    def __init__(self, mode):
        self.mode = mode
        self.lock = threading.Lock()
        self.waiting = {}  # uuid -> (socket, its bytes behind the request)
        super().__init__()

    def _accepted(self, client):
        if self.mode != "silent":
            super()._accepted(client)

    def _talk(self, client):
        buffer = b""
        while True:
            data = self._receive(client)
            if not data:
                return
            buffer += data
            try:
                request = relay_request(buffer)
            except ValueError:
                client.close()
                return
            if request:
                break
        uuid, key, size = request
        if self.mode == "requires_key" and key != RELAY_KEY:
            client.close()
            return
        rest = buffer[size:]
        with self.lock:
            held = self.waiting.pop(uuid, None)
            if held is None:
                self.waiting[uuid] = (client, rest)
                return  # the one that comes second does the passing on
        peer, peer_rest = held
        self._pass(peer, client, peer_rest, rest)

    def _pass(self, a, b, a_rest, b_rest):
        if self.mode == "never_forwards":
            return
        if a_rest:
            b.sendall(a_rest)
        if b_rest:
            a.sendall(b_rest)
        threading.Thread(target=self._copy, args=(a, b), daemon=True).start()
        self._copy(b, a)

    def _copy(self, source, target):
        while True:
            data = self._receive(source)
            if not data:
                return
            try:
                target.sendall(data)
            except OSError:
                return


LOGIN_OPTIONS = b'["oidc/Example","common-oidc/[{\\"name\\":\\"Example\\"}]"]'
PAGE = b"<!DOCTYPE html>\n<html><head><title>Welcome</title></head><body>It works!</body></html>\n"
REPLIES = {
    "login_options": b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: %d\r\n\r\n%s"
                     % (len(LOGIN_OPTIONS), LOGIN_OPTIONS),
    "not_found": b"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found",
    "web_page": b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: %d\r\n\r\n%s" % (len(PAGE), PAGE),
}


class FakeApi(_Server):
    def __init__(self, mode):
        self.reply = REPLIES[mode]
        self.requests = []
        super().__init__()

    def _talk(self, client):
        request = b""
        while b"\r\n\r\n" not in request:
            data = self._receive(client)
            if not data:
                return
            request += data
        self.requests.append(request.split(b"\r\n\r\n")[0].decode())
        client.sendall(self.reply)
        client.close()


class FakeTlsApi(FakeApi):
    """A RustDesk API server over HTTPS whose certificate nobody trusts: one it
    made for itself (with openssl, in `folder`) for the name localhost."""

    def __init__(self, mode, folder):
        cert, key = f"{folder}/cert.pem", f"{folder}/key.pem"
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                        "-days", "2", "-subj", "/CN=localhost"], check=True, capture_output=True)
        self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.context.load_cert_chain(cert, key)
        super().__init__(mode)

    def _talk(self, client):
        try:
            client = self.context.wrap_socket(client, server_side=True)
        except (ssl.SSLError, OSError):
            return  # the client refused the certificate
        super()._talk(client)
