#!/usr/bin/env python3
"""Serves the game's web page on 127.0.0.1 and passes /content/ on to a content service.

    scripts/serve-web.py [--page DIR] [--port N] [--content-server PROGRAM] [--content-data DIR]

The page's files (build/web/ by default) are served gzip-compressed to browsers that accept it,
with the types a browser needs (application/wasm for the .wasm). The page talks to the content
service at /content/ of its own origin (a browser refuses calls to another origin that does not
allow them): with --content-server, this script starts that program on a free loopback port with
its SQLite database in --content-data and passes every /content/ request on to it. Prints one
line with the page's address once it serves; Ctrl+C (or SIGTERM) stops it and the content service.
Python 3 standard library only.
"""

import argparse
import gzip
import http.client
import http.server
import os
import signal
import socket
import subprocess
import sys
import threading

TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.json': 'application/json',
    '.png': 'image/png',
    '.ico': 'image/x-icon',
}
# Headers of one connection that a proxy does not pass on.
HOP_HEADERS = {'connection', 'keep-alive', 'proxy-authenticate', 'proxy-authorization', 'te',
               'trailers', 'transfer-encoding', 'upgrade', 'host', 'content-length',
               'accept-encoding'}
MAX_BODY = 64 * 1024 * 1024


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(('127.0.0.1', 0))
        return probe.getsockname()[1]


def start_content_service(program, data_dir):
    os.makedirs(data_dir, exist_ok=True)
    port = free_port()
    child = subprocess.Popen(
        [program, '--listen', '127.0.0.1:%d' % port,
         '--database', 'sqlite:' + os.path.join(data_dir, 'content.sqlite')],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = child.stdout.readline()
    if 'listening on' not in line:
        child.kill()
        raise SystemExit('serve-web: the content service did not start (%s)' % program)
    # Its later output is not read: send it nowhere so it never blocks.
    threading.Thread(target=lambda: [None for _ in child.stdout], daemon=True).start()
    return child, port


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    page_dir = ''
    content_port = None
    compressed = {}  # path -> (mtime, gzip bytes)
    lock = threading.Lock()

    def log_message(self, format, *args):  # quiet: the one address line is the output
        pass

    # ------------------------------------------------------------------ the page's files
    def do_GET(self):
        if self.path.startswith('/content/') or self.path == '/content':
            return self.proxy()
        self.serve_file(send_body=True)

    def do_HEAD(self):
        self.serve_file(send_body=False)

    def do_POST(self):
        self.proxy()

    do_PUT = do_POST
    do_DELETE = do_POST

    def serve_file(self, send_body):
        path = self.path.split('?', 1)[0].split('#', 1)[0]
        if path.endswith('/'):
            path += 'index.html'
        root = os.path.realpath(self.page_dir)
        full = os.path.realpath(os.path.join(root, path.lstrip('/')))
        if not full.startswith(root + os.sep) or not os.path.isfile(full):
            return self.answer(404, b'not found\n', 'text/plain; charset=utf-8', send_body)
        mime = TYPES.get(os.path.splitext(full)[1], 'application/octet-stream')
        with open(full, 'rb') as file:
            body = file.read()
        encoding = None
        if 'gzip' in self.headers.get('Accept-Encoding', ''):
            mtime = os.path.getmtime(full)
            with self.lock:
                cached = self.compressed.get(full)
            if not cached or cached[0] != mtime:
                cached = (mtime, gzip.compress(body, compresslevel=9))
                with self.lock:
                    self.compressed[full] = cached
            body, encoding = cached[1], 'gzip'
        self.answer(200, body, mime, send_body, encoding)

    def answer(self, status, body, mime, send_body=True, encoding=None, extra=()):
        self.send_response(status)
        self.send_header('Content-Type', mime)
        self.send_header('Content-Length', str(len(body)))
        self.send_header('Cache-Control', 'no-cache')
        if encoding:
            self.send_header('Content-Encoding', encoding)
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        if send_body:
            self.wfile.write(body)

    # ------------------------------------------------------------------ the content service
    def proxy(self):
        length = int(self.headers.get('Content-Length') or 0)
        if length > MAX_BODY:
            return self.answer(413, b'{"error":"too_large"}', 'application/json')
        body = self.rfile.read(length) if length else None
        if self.content_port is None:
            return self.answer(502, b'{"error":"no_content_service"}', 'application/json')
        target = self.path[len('/content'):] or '/'
        headers = {name: value for name, value in self.headers.items() if name.lower() not in HOP_HEADERS}
        try:
            upstream = http.client.HTTPConnection('127.0.0.1', self.content_port, timeout=60)
            upstream.request(self.command, target, body=body, headers=headers)
            reply = upstream.getresponse()
            data = reply.read()
            passed = [(name, value) for name, value in reply.getheaders()
                      if name.lower() not in HOP_HEADERS and name.lower() not in ('content-type', 'date', 'server')]
            self.answer(reply.status, data, reply.getheader('Content-Type', 'application/octet-stream'),
                        extra=passed)
            upstream.close()
        except OSError as error:
            self.answer(502, ('{"error":"content_service_unreachable","message":"%s"}' % error).encode(),
                        'application/json')


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--page', default=os.path.join(os.path.dirname(__file__), '..', 'build', 'web'))
    parser.add_argument('--port', type=int, default=int(os.environ.get('VANTORRA_WEB_PORT', '8000')))
    parser.add_argument('--content-server')
    parser.add_argument('--content-data')
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.page, 'index.html')):
        raise SystemExit('serve-web: no page in %s (scripts/build-web.sh builds it)' % args.page)

    child = None
    if args.content_server:
        data = args.content_data or os.path.join(args.page, '..', 'web-content-service')
        child, Handler.content_port = start_content_service(args.content_server, data)
    Handler.page_dir = args.page
    try:
        server = http.server.ThreadingHTTPServer(('127.0.0.1', args.port), Handler)
    except OSError:
        if args.port == 0:
            raise
        server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)  # the port was taken
    server.daemon_threads = True

    def stop(*_):
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    print('Vantorra is served at http://127.0.0.1:%d/ (Ctrl+C stops it)' % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    finally:
        server.server_close()
        if child:
            child.terminate()
            try:
                child.wait(timeout=10)
            except subprocess.TimeoutExpired:
                child.kill()


if __name__ == '__main__':
    sys.exit(main())
