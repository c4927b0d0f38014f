#!/usr/bin/env python3
"""A score service for the tests: fixed replies on 127.0.0.1 at a free port.

Prints the port on its first line, then serves until killed. Every request is appended to the log
file named by the first argument ("GET path" or "POST path" and the body on the next line)."""
import http.server
import sys
import time

SCORE = ("NAME(%E6%B0%91%E6%AD%8C)=JIEPAI(31)=DIAO(0)=SPEED(96)=COPYRIGHT(Folk)=PICW(11907)="
         "PICH(16839.9)=SIGN()=VER(6.2;)=NEXTONLYID(1)=X(1000)=Y(2000)=W(3000)=H(2300)=T(0)=P(0)="
         "FN(Arial)=FS(11)=FC(0)=FB(0)=FI(0)=BAK()=EXP(0,)=NOTE(False)=ANGLE(0)=ONLYID(0)="
         "DATAP(Web Song)=").encode()
TEMPLATE_RECORD = b"X(500)=Y(16000)=P(1)=DATAP(TEMPLATE)="
BIG = 200 * 1024
LOG = sys.argv[1]


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def reply(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        if body is not None:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if body:
            self.wfile.write(body)

    def note(self, line):
        with open(LOG, "ab") as f:
            f.write(line)

    def do_GET(self):
        self.note(b"GET " + self.path.encode() + b"\n")
        path = self.path.split("?")[0].lower()
        port = self.server.server_address[1]
        if path == "/lfshow.asp":
            self.reply(200, SCORE, [("Content-Type", "text/plain")])
        elif path == "/template/lfshow.asp":
            self.reply(200, SCORE + TEMPLATE_RECORD)
        elif path == "/big/lfshow.asp":
            self.reply(200, b"X" * BIG)
        elif path == "/flood/lfshow.asp":
            # No length: the client has to count (HTTP/1.0, the end is the closed connection).
            self.send_response(200)
            self.end_headers()
            for _ in range(BIG // 4096):
                self.wfile.write(SCORE[:4096].ljust(4096, b"Y"))
        elif path == "/page/lfshow.asp":
            self.reply(200, b"<html><body>Please log in</body></html>", [("Content-Type", "text/html")])
        elif path == "/away/lfshow.asp":
            self.reply(302, b"", [("Location", "http://localhost:%d/LFshow.asp" % port)])
        elif path == "/moved/lfshow.asp":
            self.reply(302, b"", [("Location", "/LFshow.asp?id=2")])
        elif path == "/slow/lfshow.asp":
            time.sleep(5)
            self.reply(200, SCORE)
        else:
            self.reply(404, b"not here")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        self.note(b"POST " + self.path.encode() + b"\n" + body + b"\n")
        if self.path.lower().startswith("/broken/"):
            self.reply(500, b"broken")
        else:
            self.reply(200, b"OK")


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
