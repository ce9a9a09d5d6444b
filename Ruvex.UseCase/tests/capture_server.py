#!/usr/bin/env python3
"""Local HTTP server for tests: binds 127.0.0.1 on a free port, prints the port,
then prints one JSON line per request it receives. Mode "hang" accepts a request
and never answers it; when the client drops the connection it prints
{"closed": true, "marked": M}, M telling whether the file named by the second
argument existed by then. Ends when its standard input closes."""
import json
import os
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

MODE = sys.argv[1] if len(sys.argv) > 1 else "answer"
MARK = sys.argv[2] if len(sys.argv) > 2 else ""
OUT = threading.Lock()


def emit(record):
    with OUT:
        sys.stdout.write(json.dumps(record) + "\n")
        sys.stdout.flush()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_POST(self):
        self.capture()

    def do_GET(self):
        self.capture()

    def capture(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        emit({"method": self.command, "path": self.path,
              "headers": {k.lower(): v for k, v in self.headers.items()},
              "body": body.decode("utf-8", "replace")})
        if MODE == "hang":
            # Nothing more comes from the client: the read ends when it closes.
            self.rfile.read(1)
            emit({"closed": True, "marked": bool(MARK) and os.path.exists(MARK)})
            self.close_connection = True
            return
        reply = b'{"latest":"2.1.0"}' if self.command == "GET" else b"ok"
        self.send_response(200)
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass


def exit_with_parent():
    sys.stdin.read()
    os._exit(0)


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
threading.Thread(target=exit_with_parent, daemon=True).start()
print(server.server_address[1], flush=True)
server.serve_forever()
