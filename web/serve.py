#!/usr/bin/python3
"""Serves the browser build for a phone on the same network, or for the browser tests.

    web/serve.py --site build/web/site [--host 127.0.0.1] [--port 8080] [--backend http://127.0.0.1:9003]

The game's files are sent gzip-compressed to a browser that accepts it. With --backend, requests under /api/
go to the development backend, so the page reaches it on its own origin, and /backend.json tells the page to
use it; without it the page plays offline.
"""

import argparse
import email.utils
import functools
import gzip
import http.client
import http.server
import json
import os
import sys
import urllib.parse

TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".svg": "image/svg+xml",
    ".html": "text/html; charset=utf-8",
}
PASSED_HEADERS = ("Authorization", "Content-Type")
MAX_BODY = 64 * 1024


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}
    backend = None
    compressed = {}

    def log_message(self, format, *args):
        sys.stderr.write("web: %s %s\n" % (self.address_string(), format % args))

    def end_headers(self):
        # A new build must reach the page: the worker decides what is kept offline, not the HTTP cache.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def do_GET(self):
        path = urllib.parse.urlsplit(self.path).path
        if path.startswith("/api/"):
            return self.pass_to_backend()
        if path == "/backend.json":
            return self.answer(200, json.dumps({"serverUrl": "same-origin" if self.backend else ""}).encode(),
                               "application/json")
        if "gzip" in self.headers.get("Accept-Encoding", ""):
            file = self.translate_path(path)
            # A folder's page, "/" first of all, is sent compressed too.
            if path.endswith("/"):
                file = os.path.join(file, "index.html")
            try:
                state = os.stat(file)
                tag = '"%x-%x"' % (state.st_mtime_ns, state.st_size)
                body = self.compressed.get((file, tag))
                if body is None:
                    with open(file, "rb") as source:
                        body = gzip.compress(source.read(), 9)
                    self.compressed[(file, tag)] = body
            except OSError:
                return super().do_GET()
            # The offline worker asks for the files the page has just loaded: they need not come twice.
            modified = email.utils.formatdate(int(state.st_mtime), usegmt=True)
            if self.headers.get("If-None-Match") == tag or self.headers.get("If-Modified-Since") == modified:
                self.send_response(304)
                self.send_header("ETag", tag)
                self.end_headers()
                return None
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(file))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(body)))
            self.send_header("ETag", tag)
            self.send_header("Last-Modified", modified)
            self.end_headers()
            self.wfile.write(body)
            return None
        return super().do_GET()

    def do_PUT(self):
        self.pass_to_backend()

    def do_POST(self):
        self.pass_to_backend()

    def answer(self, status, body, content_type):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def pass_to_backend(self):
        if not self.backend or not urllib.parse.urlsplit(self.path).path.startswith("/api/"):
            return self.answer(404, b'{"message":"Not found"}', "application/json")
        length = int(self.headers.get("Content-Length") or 0)
        if length > MAX_BODY:
            return self.answer(413, b'{"message":"Request body is too large"}', "application/json")
        body = self.rfile.read(length) if length else None
        headers = {name: self.headers[name] for name in PASSED_HEADERS if self.headers.get(name)}
        target = urllib.parse.urlsplit(self.backend)
        connection = http.client.HTTPConnection(target.hostname, target.port or 80, timeout=30)
        try:
            connection.request(self.command, self.path, body=body, headers=headers)
            reply = connection.getresponse()
            data = reply.read()
            self.answer(reply.status, data, reply.getheader("Content-Type", "application/json"))
        except OSError as error:
            self.answer(502, json.dumps({"message": "The backend cannot be reached: %s" % error}).encode(),
                        "application/json")
        finally:
            connection.close()


def main():
    parser = argparse.ArgumentParser(description="Serve the browser build.")
    parser.add_argument("--site", required=True, help="the folder ./dev web built")
    parser.add_argument("--host", default="127.0.0.1", help="address to listen on (0.0.0.0 for a phone)")
    parser.add_argument("--port", type=int, default=8080, help="0 picks a free one")
    parser.add_argument("--backend", help="the development backend's URL, such as http://127.0.0.1:9003")
    options = parser.parse_args()
    if not os.path.isfile(os.path.join(options.site, "index.html")):
        parser.error("--site %s holds no browser build (run ./dev web)" % options.site)
    if options.backend and urllib.parse.urlsplit(options.backend).scheme != "http":
        parser.error("--backend must be an http:// URL")
    if not 0 <= options.port < 65536:
        parser.error("--port must be between 0 (any free port) and 65535")
    Handler.backend = options.backend
    server = http.server.ThreadingHTTPServer((options.host, options.port),
                                             functools.partial(Handler, directory=options.site))
    print("web: serving %s on http://%s:%d/%s" % (options.site, options.host, server.server_address[1],
                                                   " with the backend at " + options.backend
                                                   if options.backend else ""), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
