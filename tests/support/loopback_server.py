#!/usr/bin/env python3
"""A small HTTP server on 127.0.0.1 that plays the bank's web server for the tests.

Usage: loopback_server.py [--port N] [--tls DIR] [--today YYYY-MM-DD]

Prints the port it listens on as its first line on standard output, then serves until it is
terminated. With --tls it makes a self-signed certificate for 127.0.0.1 in DIR (cert.pem,
key.pem) with the openssl command and speaks HTTPS; it exits with status 3 when that fails,
and with status 4 when it cannot listen on the port. With --today, D's default and every
"today" below is that day instead of the real one, so that tests with a fixed clock do not turn
at midnight.

Answers, each reachable directly as /mode/<name>[?arguments]:
  doc?date=D          a rates document dated D (default today)
  tendays?date=D      the ten-day document whose newest fixing is D (default today)
  status?code=N       status N with an HTML error page
  html                an HTML page with status 200
  empty               status 200 and no body
  cut                 a document whose Content-Length promises more than is sent
  stall?start=N       sends the first N bytes (default 1) of a document, then nothing until the
                      client gives up
  drip                a whole document, slowly, in small pieces
  trickle?seconds=N   a document two bytes a second, for ever or, with N, for N seconds and then
                      the rest at once
  silent?seconds=N    reads the request and answers nothing for N seconds (default 120)
  headertrickle?seconds=N
                      the status line, then a header one byte every half second for N seconds
                      (default 120), then a document
  headerbomb?count=N&size=S
                      N headers of S bytes each (default 100000 of 1024), then a document
  redirect?to=P       302 to P (a path or an absolute address)
  hops?n=N            N redirects in a row, then a document
  large               a valid document of about 5 MB
  huge                a valid document of 9 MiB without Content-Length
  custom              the body last posted to /control/body
Every answer takes after=N as well: it comes N seconds late (a slow bank).

/nbrfxrates.xml gives the current answer, chosen over HTTP so that tests running anywhere
(also under Wine) can steer the server; /files/xml/years/nbrfxratesYYYY.xml gives the year's
answer when one was set, else 404; /nbrfxrates10days.xml gives the ten-day document (the current
answer's date and the nine weekdays before it, newest first, each Cube as the daily document's)
while the current answer is doc, else the current answer, unless an answer was set for it.

Documents (doc, custom, the years', the ten-day one) come with an ETag (of their bytes) and a
Last-Modified, as the bank's do, and a request whose If-None-Match (or, without one, whose
If-Modified-Since) names them is answered 304 with no body; /control/validators changes that.

  GET  /control/mode?name=<answer>&<its arguments>   choose the answer
  POST /control/body?status=N[&after=S]              serve the posted bytes (mode custom)
  POST /control/year?year=Y&status=N                 serve the posted bytes for year Y
  GET  /control/yearmode?year=Y&name=<answer>&...    serve an answer above for year Y
  GET  /control/paths                                paths requested outside /control, one a line
  GET  /control/count                                requests served outside /control
  GET  /control/bytes                                body bytes sent outside /control
  GET  /control/agent                                User-Agent of the last such request
  GET  /control/reset                                today's document, counters cleared
  GET  /control/blackhole                            a port whose connections never complete
  GET  /control/validators?mode=M                    honour (default), ignore (send them, always
                                                     answer 200) or none (send none)
  GET  /control/conditions                           the If-None-Match and If-Modified-Since lines
                                                     of the last request, one a line
  POST /control/tendays?status=N                     serve the posted bytes as the ten-day document
  GET  /control/tendaysmode?name=<answer>&...        serve an answer above as the ten-day document
"""

import argparse
import datetime
import email.utils
import hashlib
import http.server
import os
import re
import socket
import socketserver
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse

SHUTDOWN = threading.Event()
YEAR_PATH = re.compile(r"/files/xml/years/nbrfxrates(\d{4})\.xml")
TEN_DAYS_PATH = "/nbrfxrates10days.xml"
STATE_LOCK = threading.Lock()


def rates_document(date, count=3):
    """The bank's layout: DataSet > Body > Cube with a "date" attribute, count rates."""
    codes = ["EUR", "USD", "HUF", "GBP", "CHF", "JPY", "CAD", "SEK"]
    rates = "".join(
        '      <Rate currency="%s%s">%d.%04d</Rate>\n'
        % (codes[i % len(codes)], "" if i < len(codes) else str(i), 1 + i % 9, i % 10000)
        for i in range(count))
    return ('<?xml version="1.0" encoding="utf-8"?>\n'
            '<DataSet xmlns="http://www.bnr.ro/xsd">\n'
            '  <Header><Publisher>National Bank of Romania</Publisher>'
            '<PublishingDate>%s</PublishingDate><MessageType>DR</MessageType></Header>\n'
            '  <Body>\n'
            '    <Subject>Reference rates</Subject>\n'
            '    <OrigCurrency>RON</OrigCurrency>\n'
            '    <Cube date="%s">\n%s    </Cube>\n'
            '  </Body>\n'
            '</DataSet>\n' % (date, date, rates)).encode()


def ten_days_document(date):
    """date, then the nine weekdays before it, newest first, each Cube as rates_document writes
    it: its newest fixing is the daily document's, whatever day that is."""
    day = datetime.date.fromisoformat(date)
    cubes = []
    while len(cubes) < 10:
        if day.weekday() < 5 or not cubes:
            one = rates_document(day.isoformat()).decode()
            cubes.append(one[one.index("    <Cube"):one.index("  </Body>")])
        day -= datetime.timedelta(days=1)
    daily = rates_document(date).decode()
    return (daily[:daily.index("    <Cube")] + "".join(cubes) + daily[daily.index("  </Body>"):]).encode()


def sized_document(date, size):
    """A valid rates document of at least size bytes."""
    line = len(rates_document(date, 2)) - len(rates_document(date, 1))
    return rates_document(date, size // line + 1)


HTML_PAGE = (b"<!DOCTYPE html>\n<html><head><title>BNR</title></head>"
             b"<body><p>Welcome</p><br></body></html>\n")


TODAY = None  # --today


def today():
    return TODAY or datetime.date.today().isoformat()


class State:
    def __init__(self):
        self.reset()

    def reset(self):
        self.mode = "doc"
        self.args = {}
        self.custom_body = b""
        self.custom_status = 200
        self.count = 0
        self.bytes = 0
        self.agent = ""
        self.years = {}  # year -> ("custom", {"body":..., "status":...}) or (answer, arguments)
        self.paths = []
        self.validators = "honour"
        self.conditions = ""
        self.ten_days = None  # as a year's answer; None: from the current answer


STATE = State()
LARGE_CACHE = {}


def cached(name, date, size):
    key = (name, date)
    if key not in LARGE_CACHE:
        LARGE_CACHE[key] = sized_document(date, size)
    return LARGE_CACHE[key]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    server_version = "LoopbackBank/1.0"

    def log_message(self, format, *args):  # keep the test output clean
        pass

    # -- plumbing ---------------------------------------------------------------------------
    def answer(self, status, body, content_type="text/xml", length=None, headers=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        if length is None:
            length = len(body)
        if length >= 0:
            self.send_header("Content-Length", str(length))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        if body and self.command != "HEAD":
            if not self.path.startswith("/control/"):
                with STATE_LOCK:
                    STATE.bytes += len(body)
            self.wfile.write(body)

    def document(self, status, body):
        """A rates document with the bank's validators, or 304 when the request names them."""
        with STATE_LOCK:
            validators = STATE.validators
        if validators == "none" or status != 200:
            self.answer(status, body)
            return
        etag = '"%s"' % hashlib.sha1(body).hexdigest()[:16]
        stamp = 1600000000 + int(hashlib.sha1(body).hexdigest()[:6], 16)
        modified = email.utils.formatdate(stamp, usegmt=True)
        headers = [("ETag", etag), ("Last-Modified", modified), ("Cache-Control", "no-cache")]
        match = self.headers.get("If-None-Match")
        unchanged = match == etag if match is not None else self.headers.get("If-Modified-Since") == modified
        if validators == "honour" and unchanged:
            self.answer(304, b"", length=-1, headers=headers)
            return
        self.answer(status, body, headers=headers)

    def text(self, value):
        self.answer(200, str(value).encode(), "text/plain")

    def do_GET(self):
        parsed = urllib.parse.urlsplit(self.path)
        args = {k: v[-1] for k, v in urllib.parse.parse_qs(parsed.query).items()}
        try:
            if parsed.path.startswith("/control/"):
                self.control(parsed.path[len("/control/"):], args)
                return
            with STATE_LOCK:
                STATE.count += 1
                STATE.agent = self.headers.get("User-Agent", "")
                STATE.paths.append(parsed.path)
                STATE.conditions = "".join(
                    "%s: %s\n" % (name, self.headers[name]) for name in ("If-None-Match", "If-Modified-Since")
                    if name in self.headers)
                mode, mode_args = STATE.mode, dict(STATE.args)
                year = YEAR_PATH.fullmatch(parsed.path)
                year_answer = STATE.years.get(year.group(1)) if year else None
                ten_days = STATE.ten_days
            if parsed.path == TEN_DAYS_PATH:
                if ten_days is None:
                    # As the bank's servers do: the same trouble for both documents.
                    self.serve("tendays" if mode == "doc" else mode, mode_args)
                elif ten_days[0] == "custom":
                    self.document(ten_days[1]["status"], ten_days[1]["body"])
                else:
                    self.serve(*ten_days)
                return
            if year:
                if year_answer is None:
                    self.answer(404, b"<html><body>Not Found</body></html>", "text/html")
                elif year_answer[0] == "custom":
                    self.document(year_answer[1]["status"], year_answer[1]["body"])
                else:
                    self.serve(*year_answer)
                return
            if parsed.path.startswith("/mode/"):
                mode, mode_args = parsed.path[len("/mode/"):], args
            elif parsed.path != "/nbrfxrates.xml":
                self.answer(404, b"<html><body>Not Found</body></html>", "text/html")
                return
            self.serve(mode, mode_args)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass

    def do_POST(self):
        parsed = urllib.parse.urlsplit(self.path)
        args = {k: v[-1] for k, v in urllib.parse.parse_qs(parsed.query).items()}
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if length else b""
        if parsed.path == "/control/year":
            with STATE_LOCK:
                STATE.years[args["year"]] = ("custom", {"body": body, "status": int(args.get("status", "200"))})
            self.text("ok")
            return
        if parsed.path == "/control/tendays":
            with STATE_LOCK:
                STATE.ten_days = ("custom", {"body": body, "status": int(args.get("status", "200"))})
            self.text("ok")
            return
        if parsed.path != "/control/body":
            self.answer(404, b"", "text/plain")
            return
        with STATE_LOCK:
            STATE.mode = "custom"
            STATE.args = {"after": args["after"]} if "after" in args else {}
            STATE.custom_body = body
            STATE.custom_status = int(args.get("status", "200"))
        self.text("ok")

    def control(self, command, args):
        with STATE_LOCK:
            if command == "mode":
                STATE.mode = args.pop("name", "doc")
                STATE.args = args
                value = "ok"
            elif command == "yearmode":
                year = args.pop("year")
                STATE.years[year] = (args.pop("name", "doc"), args)
                value = "ok"
            elif command == "tendaysmode":
                STATE.ten_days = (args.pop("name", "doc"), args)
                value = "ok"
            elif command == "validators":
                STATE.validators = args.get("mode", "honour")
                value = "ok"
            elif command == "conditions":
                value = STATE.conditions
            elif command == "paths":
                value = "".join(path + "\n" for path in STATE.paths)
            elif command == "count":
                value = STATE.count
            elif command == "bytes":
                value = STATE.bytes
            elif command == "agent":
                value = STATE.agent
            elif command == "blackhole":
                value = BLACKHOLE_PORT
            elif command == "reset":
                STATE.reset()
                value = "ok"
            else:
                self.answer(404, b"unknown control", "text/plain")
                return
        self.text(value)

    # -- the answers ------------------------------------------------------------------------
    def serve(self, mode, args):
        if "after" in args:
            SHUTDOWN.wait(float(args["after"]))
        date = args.get("date", today())
        if mode == "doc":
            self.document(200, rates_document(date))
        elif mode == "tendays":
            self.document(200, ten_days_document(date))
        elif mode == "status":
            code = int(args.get("code", "404"))
            self.answer(code, b"<html><head><title>Error %d</title></head>"
                              b"<body><h1>Error</h1></body></html>\n" % code, "text/html")
        elif mode == "html":
            self.answer(200, HTML_PAGE, "text/html")
        elif mode == "empty":
            self.answer(200, b"")
        elif mode == "cut":
            body = rates_document(date, 40)
            self.answer(200, body[: len(body) // 2], length=len(body))
            self.close_now()
        elif mode == "stall":
            body = rates_document(date, 40)
            self.answer(200, body[:int(args.get("start", "1"))], length=len(body))
            self.wfile.flush()
            # Hold the connection open, sending nothing, until the client hangs up.
            SHUTDOWN.wait(float(args.get("seconds", "120")))
        elif mode == "drip":
            body = rates_document(date, 10)
            self.answer(200, b"", length=len(body))
            for start in range(0, len(body), 64):
                self.wfile.write(body[start:start + 64])
                self.wfile.flush()
                time.sleep(float(args.get("pause", "0.02")))
        elif mode == "trickle":
            body = rates_document(date, 3000)
            self.answer(200, b"", length=len(body))
            until = time.monotonic() + float(args.get("seconds", "inf"))
            sent = 0
            while sent < len(body) and time.monotonic() < until and not SHUTDOWN.is_set():
                self.wfile.write(body[sent:sent + 1])
                self.wfile.flush()
                sent += 1
                time.sleep(0.5)
            self.wfile.write(body[sent:])
        elif mode == "silent":
            self.wfile.flush()
            SHUTDOWN.wait(float(args.get("seconds", "120")))
        elif mode == "headertrickle":
            self.wfile.write(b"HTTP/1.0 200 OK\r\n")
            self.wfile.flush()
            until = time.monotonic() + float(args.get("seconds", "120"))
            while time.monotonic() < until and not SHUTDOWN.is_set():
                self.wfile.write(b"X")
                self.wfile.flush()
                time.sleep(0.5)
            body = rates_document(date)
            self.wfile.write(b"-Slow: yes\r\nContent-Length: %d\r\n\r\n" % len(body) + body)
        elif mode == "headerbomb":
            self.wfile.write(b"HTTP/1.0 200 OK\r\n")
            line = b"X-Filler-%07d: " + b"x" * max(0, int(args.get("size", "1024")) - 21) + b"\r\n"
            for i in range(int(args.get("count", "100000"))):
                if SHUTDOWN.is_set():
                    return
                self.wfile.write(line % i)
            body = rates_document(date)
            self.wfile.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        elif mode == "redirect":
            self.answer(302, b"", "text/html", headers=[("Location", args.get("to", "/mode/doc"))])
        elif mode == "hops":
            left = int(args.get("n", "1"))
            target = "/mode/hops?n=%d&date=%s" % (left - 1, date) if left > 1 else "/mode/doc?date=" + date
            self.answer(302, b"", "text/html", headers=[("Location", target)])
        elif mode == "large":
            self.answer(200, cached("large", date, 5 * 1000 * 1000))
        elif mode == "huge":
            # Close-delimited, so only the reader can tell how much is still coming.
            self.answer(200, cached("huge", date, 9 * 1024 * 1024), length=-1)
        elif mode == "custom":
            with STATE_LOCK:
                status, body = STATE.custom_status, STATE.custom_body
            self.document(status, body)
        else:
            self.answer(400, b"unknown answer " + mode.encode(), "text/plain")

    def close_now(self):
        self.wfile.flush()
        self.close_connection = True
        try:
            self.connection.shutdown(2)
        except OSError:
            pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


BLACKHOLE_PORT = 0
BLACKHOLE_SOCKETS = []


def open_blackhole():
    """A listening socket that never accepts, its one-place queue filled by our own connects:
    the kernel then drops further connection requests, so a client's connect just hangs."""
    global BLACKHOLE_PORT
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(0)
    BLACKHOLE_SOCKETS.append(listener)
    for _ in range(3):
        filler = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        filler.setblocking(False)
        filler.connect_ex(listener.getsockname())
        BLACKHOLE_SOCKETS.append(filler)
    BLACKHOLE_PORT = listener.getsockname()[1]


def make_certificate(folder):
    os.makedirs(folder, exist_ok=True)
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                    "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                    "-keyout", key, "-out", cert],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return cert, key


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--tls", metavar="DIR")
    parser.add_argument("--today", metavar="YYYY-MM-DD")
    options = parser.parse_args()
    global TODAY
    TODAY = options.today

    try:
        server = Server(("127.0.0.1", options.port), Handler)
    except OSError as error:
        print("cannot listen on port %d: %s" % (options.port, error), file=sys.stderr)
        sys.exit(4)
    open_blackhole()
    if options.tls:
        try:
            cert, key = make_certificate(options.tls)
        except (OSError, subprocess.CalledProcessError) as error:
            print("no certificate: %s" % error, file=sys.stderr)
            sys.exit(3)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        SHUTDOWN.set()
        server.server_close()


if __name__ == "__main__":
    main()
