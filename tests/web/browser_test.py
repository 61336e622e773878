#!/usr/bin/env python3
"""The web page in headless Chromium, driven by the DevTools protocol as a phone would be.

    tests/web/browser_test.py [--page DIR] [--content-server PROGRAM] [--out DIR] [--chromium PATH]

Serves the built page (scripts/serve-web.py), opens it in Debian's chromium (headless, software
GL, a fresh profile) as a 412 x 915 touch screen in portrait, and checks what a player sees:
  1. the start scene draws: a first frame is reported, the screenshot is not blank;
  2. touch taps start a level (on the main menu: its play button; on a level: the taps play),
     and the level runs: its scene is reported, frames go on, the picture moves;
  3. a preference written by the game is in IndexedDB after a reload (the data folder persists);
  4. the page logged no error, no uncaught exception and no failed request.
Measures the first frame's time, the level's frame rate and the page's compressed download size,
and prints them. Screenshots land in --out (build/web-test/). Python 3 standard library only;
Chromium is spoken to over --remote-debugging-pipe (no sockets, no downloads).
Prints "N passed, N failed" and exits 1 when a check failed.
"""

import argparse
import base64
import fcntl
import gzip
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

ROOT = os.path.realpath(os.path.join(os.path.dirname(__file__), '..', '..'))
WIDTH, HEIGHT = 412, 915  # a phone's CSS pixels, portrait
# Where a tap starts a level, per start scene, in CSS pixels. A level's own scene needs only taps
# anywhere (the player follows the finger). On the main menu it is the INFINITE button: the
# built-in level rows of its level panel start nothing until the level lists are in; then this
# becomes PLAY and a level's row.
TAPS = {
    'MainMenu': [(WIDTH // 2, int(HEIGHT * 0.493))],
}
# Where a tap starts the run once its scene shows (the infinite mode's START button).
RUN_TAPS = {
    'VantorraInfinity': [(WIDTH // 2, int(HEIGHT * 0.424))],
}
DEFAULT_TAPS = [(WIDTH // 2, int(HEIGHT * 0.6)), (WIDTH // 3, int(HEIGHT * 0.6)), (2 * WIDTH // 3, int(HEIGHT * 0.6))]


class Browser:
    """Chromium with its DevTools protocol on two pipes (fd 3: commands in, fd 4: messages out)."""

    def __init__(self, chromium, url_profile):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        # The child's fds 3 and 4 must be exactly these two ends: out of the way first.
        high_r = fcntl.fcntl(to_browser_r, fcntl.F_DUPFD, 10)
        high_w = fcntl.fcntl(from_browser_w, fcntl.F_DUPFD, 10)

        flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                 '--disable-background-networking', '--disable-component-update', '--disable-sync',
                 '--user-data-dir=' + url_profile, '--remote-debugging-pipe',
                 # WebGL on the CPU: SwiftShader, the software GL Chromium carries.
                 '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
                 '--autoplay-policy=no-user-gesture-required',
                 '--window-size=%d,%d' % (WIDTH, HEIGHT), 'about:blank']
        if os.geteuid() == 0:
            flags.insert(0, '--no-sandbox')  # Chromium's sandbox refuses to run as root
        # A shell puts the two ends at fds 3 and 4 (Popen would close them after a preexec_fn).
        remap = 'exec 3<&%d 4>&%d %d<&- %d>&-; exec "$@"' % (high_r, high_w, high_r, high_w)
        self.process = subprocess.Popen(['/bin/bash', '-c', remap, 'bash', chromium] + flags, pass_fds=(high_r, high_w),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for fd in {to_browser_r, from_browser_w, high_r, high_w}:
            os.close(fd)
        self.next_id = 0
        self.replies = {}
        self.events = []
        self.cond = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        buffer = b''
        while True:
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                with self.cond:
                    self.cond.notify_all()
                return
            buffer += chunk
            while b'\0' in buffer:
                raw, buffer = buffer.split(b'\0', 1)
                message = json.loads(raw)
                with self.cond:
                    if 'id' in message:
                        self.replies[message['id']] = message
                    else:
                        self.events.append(message)
                    self.cond.notify_all()

    def send(self, method, params=None, session=None, timeout=60):
        with self.cond:
            self.next_id += 1
            ident = self.next_id
        message = {'id': ident, 'method': method, 'params': params or {}}
        if session:
            message['sessionId'] = session
        os.write(self.to_browser, json.dumps(message).encode() + b'\0')
        deadline = time.monotonic() + timeout
        with self.cond:
            while ident not in self.replies:
                left = deadline - time.monotonic()
                if left <= 0 or self.process.poll() is not None:
                    raise RuntimeError('no answer to %s' % method)
                self.cond.wait(left)
            reply = self.replies.pop(ident)
        if 'error' in reply:
            raise RuntimeError('%s: %s' % (method, reply['error']))
        return reply.get('result', {})

    def close(self):
        try:
            self.send('Browser.close', timeout=10)
        except (RuntimeError, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class Page:
    def __init__(self, browser):
        self.browser = browser
        target = browser.send('Target.createTarget', {'url': 'about:blank'})['targetId']
        self.session = browser.send('Target.attachToTarget', {'targetId': target, 'flatten': True})['sessionId']
        for method in ('Runtime.enable', 'Page.enable', 'Log.enable', 'Network.enable'):
            self.send(method)
        self.send('Emulation.setDeviceMetricsOverride',
                  {'width': WIDTH, 'height': HEIGHT, 'deviceScaleFactor': 1, 'mobile': True,
                   'screenOrientation': {'type': 'portraitPrimary', 'angle': 0}})
        self.send('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})

    def send(self, method, params=None, timeout=60):
        return self.browser.send(method, params, self.session, timeout)

    def evaluate(self, expression):
        result = self.send('Runtime.evaluate', {'expression': expression, 'returnByValue': True})
        return result.get('result', {}).get('value')

    def wait_for(self, expression, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = self.evaluate(expression)
            if value:
                return value
            time.sleep(0.1)
        return None

    def tap(self, x, y):
        point = [{'x': x, 'y': y, 'id': 1}]
        self.send('Input.dispatchTouchEvent', {'type': 'touchStart', 'touchPoints': point})
        time.sleep(0.08)
        self.send('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})

    def screenshot(self, path):
        data = base64.b64decode(self.send('Page.captureScreenshot', {'format': 'png'})['data'])
        with open(path, 'wb') as file:
            file.write(data)
        return decode_png(data)

    def messages(self):
        """(level, text) of every console call, log entry and exception so far."""
        out = []
        with self.browser.cond:
            events = list(self.browser.events)
        for event in events:
            params = event.get('params', {})
            if event['method'] == 'Runtime.consoleAPICalled':
                text = ' '.join(str(arg.get('value', arg.get('description', ''))) for arg in params.get('args', []))
                out.append((params.get('type'), text))
            elif event['method'] == 'Runtime.exceptionThrown':
                details = params.get('exceptionDetails', {})
                out.append(('exception', details.get('exception', {}).get('description', details.get('text'))))
            elif event['method'] == 'Log.entryAdded':
                entry = params.get('entry', {})
                out.append((entry.get('level'), entry.get('text', '') + ' ' + entry.get('url', '')))
            elif event['method'] == 'Network.loadingFailed':
                out.append(('error', 'request failed: ' + params.get('errorText', '')))
        return out


def decode_png(data):
    """(width, height, rows of RGB(A) bytes) of an 8-bit RGB or RGBA PNG."""
    pos, chunks = 8, b''
    width = height = channels = 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, color = struct.unpack('>IIBB', body[:10])
            channels = {2: 3, 6: 4}[color]
        elif kind == b'IDAT':
            chunks += body
        pos += 12 + length
    raw = zlib.decompress(chunks)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, channels, rows


def lit_share(image):
    """The share of pixels that are not (nearly) black, and the number of distinct colours."""
    width, height, channels, rows = image
    lit, colours, total = 0, set(), 0
    for y in range(0, height, 3):
        row = rows[y]
        for x in range(0, width, 3):
            r, g, b = row[x * channels], row[x * channels + 1], row[x * channels + 2]
            total += 1
            if r + g + b > 40:
                lit += 1
            colours.add((r >> 3, g >> 3, b >> 3))
    return lit / max(total, 1), len(colours)


def difference(a, b):
    """The share of sampled pixels that differ clearly between two pictures of one size."""
    _, height, channels, rows_a = a
    rows_b = b[3]
    changed = total = 0
    for y in range(0, height, 4):
        ra, rb = rows_a[y], rows_b[y]
        for i in range(0, len(ra) - channels, channels * 4):
            total += 1
            if abs(ra[i] - rb[i]) + abs(ra[i + 1] - rb[i + 1]) + abs(ra[i + 2] - rb[i + 2]) > 30:
                changed += 1
    return changed / max(total, 1)


def compressed_size(page_dir):
    sizes = {}
    for name in sorted(os.listdir(page_dir)):
        if name.startswith('vantorra.') or name == 'index.html':
            with open(os.path.join(page_dir, name), 'rb') as file:
                data = file.read()
            sizes[name] = (len(data), len(gzip.compress(data, 9)))
    return sizes


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--page', default=os.path.join(ROOT, 'build', 'web'))
    parser.add_argument('--content-server', default=os.path.join(ROOT, 'build', 'release', 'app',
                                                                 'vantorra-content-server'))
    parser.add_argument('--out', default=os.path.join(ROOT, 'build', 'web-test'))
    parser.add_argument('--chromium', default=shutil.which('chromium') or 'chromium')
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    results = []

    def check(name, ok, detail=''):
        results.append(ok)
        print('%s %s%s' % ('PASS' if ok else 'FAIL', name, (': ' + detail) if detail else ''), flush=True)
        return ok

    work = tempfile.mkdtemp(prefix='vantorra-web-test-')
    server_cmd = [sys.executable, os.path.join(ROOT, 'scripts', 'serve-web.py'), '--page', args.page, '--port', '0',
                  '--content-data', os.path.join(work, 'content')]
    if os.path.exists(args.content_server):
        server_cmd += ['--content-server', args.content_server]
    server = subprocess.Popen(server_cmd, stdout=subprocess.PIPE, text=True)
    line = server.stdout.readline()
    url = line.split('served at ', 1)[1].split()[0] if 'served at ' in line else None
    browser = None
    try:
        if not check('the page is served', url is not None, line.strip()):
            return 1
        browser = Browser(args.chromium, os.path.join(work, 'profile'))
        page = Page(browser)
        started = time.monotonic()
        page.send('Page.navigate', {'url': url})

        # 1. The start scene draws.
        first = page.wait_for('Module.vantorraFirstFrameMs', 60)
        start_scene = page.evaluate('Module.vantorraScene') or ''
        check('the start scene draws its first frame', bool(first),
              'scene %r, %.0f ms after the page began' % (start_scene, first or 0))
        page.wait_for('Module.vantorraFrames > 30', 30)
        start_picture = page.screenshot(os.path.join(args.out, 'start.png'))
        lit, colours = lit_share(start_picture)
        check('the start scene shows a picture', lit > 0.02 and colours > 8,
              '%.1f%% of the screen lit, %d colours' % (lit * 100, colours))

        # 2. Taps start a level, and it runs.
        for x, y in TAPS.get(start_scene, DEFAULT_TAPS):
            page.tap(x, y)
            time.sleep(0.3)
        level_scene = page.wait_for(
            "Module.vantorraScene && Module.vantorraScene !== 'MainMenu' ? Module.vantorraScene : ''", 30)
        check('a level starts after the taps', bool(level_scene), 'scene %r' % level_scene)
        time.sleep(1.0)
        for x, y in RUN_TAPS.get(level_scene, []):
            page.tap(x, y)
            time.sleep(0.3)
        time.sleep(1.0)
        level_picture = page.screenshot(os.path.join(args.out, 'level-1.png'))
        frames0 = page.evaluate('[Module.vantorraFrames, performance.now(), Module.vantorraStepMs]')
        time.sleep(5.0)
        frames1 = page.evaluate('[Module.vantorraFrames, performance.now(), Module.vantorraStepMs]')
        page.screenshot(os.path.join(args.out, 'level-2.png'))
        fps = (frames1[0] - frames0[0]) * 1000.0 / (frames1[1] - frames0[1])
        step_ms = frames1[2]
        moved = difference(start_picture, level_picture)
        check('the level runs: frames go on and the picture moves', fps > 1 and moved > 0.01,
              '%.1f frames/s, %.1f%% of the picture changed since the start' % (fps, moved * 100))

        # 3. The data folder survives a reload: the preferences the game stored (its keys) are
        # read back from IndexedDB.
        keys_js = ("(function(){try{var t=FS.readFile('/data/preferences.txt',{encoding:'utf8'});"
                   "return t.split('\\n').filter(l=>/^[if] /.test(l)).map(l=>l.split(' ').slice(2).join(' '))"
                   ".sort().join('|')}catch(e){return ''}})()")
        stored = page.wait_for(keys_js, 15) or ''
        syncs = page.evaluate('Module.vantorraStorage.syncs')
        page.wait_for('Module.vantorraStorage.syncs > %d && !Module.vantorraStorage.syncing' % syncs, 15)
        stored = page.evaluate(keys_js) or stored
        page.evaluate('window.vantorraBeforeReload = true')
        page.send('Page.reload')
        page.wait_for('!window.vantorraBeforeReload && window.Module && Module.vantorraFirstFrameMs', 60)
        reloaded = page.evaluate(keys_js) or ''
        check('the data folder is kept in IndexedDB across a reload',
              bool(stored) and set(stored.split('|')) <= set(reloaded.split('|')),
              '%d stored preferences before the reload, %d after' % (
                  len(stored.split('|')) if stored else 0, len(reloaded.split('|')) if reloaded else 0))

        # 4. Nothing went wrong on the way.
        problems = [(level, text) for level, text in page.messages()
                    if level in ('error', 'exception') or (text and '[Error]' in text)]
        check('the page logged no error', not problems, '; '.join(t for _, t in problems[:5]))

        total = time.monotonic() - started
        sizes = compressed_size(args.page)
        print('measured: first frame %.0f ms after the page began; level %.1f frames/s (headless Chromium, '
              'SwiftShader), the game\'s own work %.1f ms a frame; download %.1f MB compressed (%s); '
              'browser checks %.0f s' % (
                  first or 0, fps, step_ms, sum(z for _, z in sizes.values()) / 1e6,
                  ', '.join('%s %.2f MB' % (name, z / 1e6) for name, (_, z) in sizes.items()), total))
        with open(os.path.join(args.out, 'console.txt'), 'w') as file:
            for level, text in page.messages():
                file.write('%s %s\n' % (level, text))
    except Exception as error:  # the check failed on the way: it is a failure, not a crash
        check('the browser run completes', False, str(error))
    finally:
        if browser:
            browser.close()
        server.terminate()
        server.wait(timeout=15)
        shutil.rmtree(work, ignore_errors=True)
    failed = results.count(False)
    print('%d passed, %d failed' % (results.count(True), failed))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
