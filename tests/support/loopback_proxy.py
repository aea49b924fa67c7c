#!/usr/bin/env python3
"""A plain HTTP forward proxy on 127.0.0.1 for the tests (no CONNECT: http:// addresses only).

Usage: loopback_proxy.py [--port N]

Prints the port it listens on as its first line on standard output, then serves until it is
terminated; exits with status 4 when it cannot listen on the port.

A request whose target is an absolute address ("GET http://host:port/path"), or a plain path
with a Host naming another port than the proxy's own, is proxied as the current mode says; a
CONNECT is counted and refused (with 407 in the auth mode); one for the proxy itself is for the
tests:
  GET /control/mode?name=forward[&upstream=PORT]
                        forward to the address's host and port, or, with upstream, to
                        127.0.0.1:PORT whatever the address names (a program with a built-in
                        address then reaches the test's server)
  GET /control/mode?name=auth&schemes=Basic,NTLM
                        answer 407 with one Proxy-Authenticate per scheme and forward nothing;
                        an NTLM or Negotiate answer from the client is recorded and met with a
                        challenge, never accepted
  GET /control/count    requests proxied (forwarded or refused) since the last reset
  GET /control/auth     the Proxy-Authorization headers received, their scheme only, one a line
  GET /control/reset    mode forward, counters cleared
  GET /proxy.pac?to=proxy|direct
                        a proxy auto-config script sending every address to this proxy, or
                        every address direct
"""

import argparse
import http.client
import http.server
import socketserver
import sys
import threading
import urllib.parse

STATE_LOCK = threading.Lock()
# A minimal NTLM challenge (type 2): signature, type, an empty target name, flags, a nonce.
NTLM_CHALLENGE = "TlRMTVNTUAACAAAAAAAAADgAAAAFgomiESIzRFVmd4gAAAAAAAAAAAAAAAAAAAAA"


class State:
    def __init__(self):
        self.reset()

    def reset(self):
        self.mode = "forward"
        self.args = {}
        self.count = 0
        self.auth = []


STATE = State()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "LoopbackProxy/1.0"

    def log_message(self, format, *args):  # keep the test output clean
        pass

    def answer(self, status, body, content_type="text/plain", headers=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        target = urllib.parse.urlsplit(self.path)
        # Some clients (Wine's WinHTTP) send a proxy the path alone, with the address's host in
        # Host: a Host other than this proxy's own makes the request one to proxy all the same.
        host = self.headers.get("Host", "")
        if not target.scheme and ":" in host and host.rsplit(":", 1)[1] != str(self.server.server_address[1]):
            target = urllib.parse.urlsplit("http://" + host + self.path)
        try:
            if target.scheme:
                self.proxy(target)
            else:
                self.local(target)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True

    def do_CONNECT(self):
        """A tunnel is never opened: refused with 407 in the auth mode, else with 501."""
        with STATE_LOCK:
            STATE.count += 1
            mode, args = STATE.mode, dict(STATE.args)
        if mode == "auth":
            challenges = [s + ' realm="loopback"' if s == "Basic" else s
                          for s in args.get("schemes", "Basic").split(",") if s]
            self.answer(407, b"", headers=[("Proxy-Authenticate", c) for c in challenges])
        else:
            self.answer(501, b"no tunnels here")

    def local(self, target):
        args = {k: v[-1] for k, v in urllib.parse.parse_qs(target.query).items()}
        if target.path == "/proxy.pac":
            port = self.server.server_address[1]
            route = '"PROXY 127.0.0.1:%d"' % port if args.get("to", "proxy") == "proxy" else '"DIRECT"'
            script = "function FindProxyForURL(url, host) { return %s; }\n" % route
            self.answer(200, script.encode(), "application/x-ns-proxy-autoconfig")
            return
        with STATE_LOCK:
            if target.path == "/control/mode":
                STATE.mode = args.pop("name", "forward")
                STATE.args = args
                value = "ok"
            elif target.path == "/control/count":
                value = str(STATE.count)
            elif target.path == "/control/auth":
                value = "".join(scheme + "\n" for scheme in STATE.auth)
            elif target.path == "/control/reset":
                STATE.reset()
                value = "ok"
            else:
                value = None
        if value is None:
            self.answer(404, b"unknown control")
        else:
            self.answer(200, value.encode())

    def proxy(self, target):
        with STATE_LOCK:
            STATE.count += 1
            mode, args = STATE.mode, dict(STATE.args)
            credentials = self.headers.get("Proxy-Authorization")
            if credentials:
                STATE.auth.append(credentials.split(" ")[0])
        if mode == "auth":
            schemes = [s for s in args.get("schemes", "Basic").split(",") if s]
            offered = credentials.split(" ")[0] if credentials else ""
            if offered in ("NTLM", "Negotiate"):
                challenges = [offered + " " + NTLM_CHALLENGE]
            else:
                challenges = [s + ' realm="loopback"' if s == "Basic" else s for s in schemes]
            self.answer(407, b"<html><body>Proxy Authentication Required</body></html>", "text/html",
                        [("Proxy-Authenticate", c) for c in challenges])
            return
        host, port = target.hostname, target.port or 80
        if "upstream" in args:
            host, port = "127.0.0.1", int(args["upstream"])
        path = target.path or "/"
        if target.query:
            path += "?" + target.query
        headers = {k: v for k, v in self.headers.items()
                   if not k.lower().startswith("proxy-") and k.lower() not in ("connection", "host")}
        headers["Host"] = target.netloc
        connection = http.client.HTTPConnection(host, port, timeout=60)
        try:
            connection.request("GET", path, headers=headers)
            reply = connection.getresponse()
            body = reply.read()
        except OSError as error:
            self.answer(502, ("the proxy could not reach %s:%d: %s" % (host, port, error)).encode())
            return
        finally:
            connection.close()
        self.send_response(reply.status, reply.reason)
        for name, value in reply.getheaders():
            if name.lower() not in ("connection", "content-length", "transfer-encoding", "keep-alive"):
                self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    options = parser.parse_args()
    try:
        server = Server(("127.0.0.1", options.port), Handler)
    except OSError as error:
        print("cannot listen on port %d: %s" % (options.port, error), file=sys.stderr)
        sys.exit(4)
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
