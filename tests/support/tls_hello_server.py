#!/usr/bin/env python3
"""A TLS server on 127.0.0.1 for one connection, that records the client's hello.

Usage: tls_hello_server.py FOLDER serve|reset

Prints the port it listens on as its first line on standard output. Writes FOLDER/groups.txt
once the ClientHello has come: the key-exchange groups it offers (its supported_groups
extension), as four hex digits each, one a line.
  serve  openssl s_server -msg with a certificate for 127.0.0.1 it makes in FOLDER (cert.pem)
         with openssl req; serves the files of FOLDER (-WWW), then ends
  reset  reads the ClientHello and resets the connection (a firewall that refuses the hello)
Exits with status 3 when there is no openssl command or it cannot make the certificate.
"""
import os
import socket
import struct
import subprocess
import sys


def groups_of(hello):
    """The supported_groups of a ClientHello handshake message (type, length, body)."""
    at = 4 + 2 + 32  # message header, version, random
    at += 1 + hello[at]  # session id
    at += 2 + struct.unpack(">H", hello[at:at + 2])[0]  # cipher suites
    at += 1 + hello[at]  # compression methods
    end = at + 2 + struct.unpack(">H", hello[at:at + 2])[0]
    at += 2
    while at + 4 <= end:
        kind, length = struct.unpack(">HH", hello[at:at + 4])
        if kind == 10:
            data = hello[at + 6:at + 4 + length]
            return ["%04x" % struct.unpack(">H", data[i:i + 2])[0] for i in range(0, len(data), 2)]
        at += 4 + length
    return []


def write_groups(folder, hello):
    with open(os.path.join(folder, "groups.txt.part"), "w") as f:
        f.write("".join(group + "\n" for group in groups_of(hello)))
    os.replace(os.path.join(folder, "groups.txt.part"), os.path.join(folder, "groups.txt"))


def serve(folder):
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    try:
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                        "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                        "-keyout", key, "-out", cert],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except (OSError, subprocess.CalledProcessError):
        sys.exit(3)
    server = subprocess.Popen(["openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", cert, "-key", key,
                               "-WWW", "-msg", "-naccept", "1"],
                              cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    hello, reading = [], False
    for line in server.stdout:
        if line.startswith("ACCEPT "):
            print(line.rsplit(":", 1)[1].strip(), flush=True)
        elif line.startswith("<<<") or line.startswith(">>>"):
            if reading:
                write_groups(folder, bytes.fromhex("".join(hello)))
            reading = line.startswith("<<<") and line.rstrip().endswith("ClientHello")
            hello = []
        elif reading:
            hello.append(line.strip().replace(" ", ""))
    server.wait()


def reset(folder):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    print(listener.getsockname()[1], flush=True)
    connection, _ = listener.accept()
    record = b""
    while len(record) < 5 or len(record) < 5 + struct.unpack(">H", record[3:5])[0]:
        more = connection.recv(65536)
        if not more:
            break
        record += more
    write_groups(folder, record[5:])
    connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    connection.close()  # with no lingering: a reset, not an orderly close


if __name__ == "__main__":
    (serve if sys.argv[2] == "serve" else reset)(sys.argv[1])
