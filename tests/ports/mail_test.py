#!/usr/bin/env python3
"""Mail: the SMTP port and send against a real SMTP server (aiosmtpd: AUTH PLAIN and LOGIN,
with and without STARTTLS), read of pop and imap urls against a real dovecot (a mailbox of a
few messages and a second folder, in the clear and with STARTTLS/STLS under the test CA), a
message sent with send and read back from dovecot, and scripted peers for the dialogues no
real server gives (HELO only, a 550 for one recipient, a failed greeting, a reply that never
ends, bytes injected after STARTTLS, a literal that lies about its size).

Usage: mail_test.py ZAVIK-EXECUTABLE. Prints one line per failure and "N passed, N failed".
"""
import base64
import email
import os
import re
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from tally import Tally  # noqa: E402
from servers import Dovecot, SmtpServer, make_certificates, hermetic_env as clean_env  # noqa: E402

EXE = None
FOLDER = None
TALLY = Tally()
check = TALLY.check

INBOX = [b"Subject: one\n\nfirst\n.dot at the start\nlast line\n",
         b"Subject: two\n\nsecond\n",
         b"Subject: three\n\n..two dots\n.\nend\n"]
ARCHIVE = [b"Subject: old\n\narchived\n"]


def run(code, env=None):
    """Runs a script; its output after the banner and its standard error."""
    path = os.path.join(FOLDER, "case.zv")
    with open(path, "w") as f:
        f.write("ZAVIK []\n" + code + "\n")
    p = subprocess.run([EXE, path], capture_output=True, timeout=60, env=env or clean_env())
    return p.stdout.decode("latin-1").split("\n", 1)[-1], p.stderr.decode("latin-1")


# ---- scripted peers ---------------------------------------------------------------------------

class Peer:
    """A scripted line server on loopback. It greets each client, records every line it gets
    as (connection number, line), and answers a line by the first rule whose prefix it starts
    with: a text (its lines sent with CR LF) or a routine given the connection and the line; otherwise
    "250 ok". After a "354" answer to DATA it takes lines up to "." and answers "250 queued".
    It serves up to `connections` clients in turn and stops by itself after 20 s."""

    def __init__(self, rules=(), greeting="220 peer ready", connections=1):
        self.rules, self.greeting = list(rules), greeting
        self.lines = []
        self.done = threading.Event()
        self.accepted = 0
        self.server = socket.socket()
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(4)
        self.server.settimeout(0.2)
        self.port = self.server.getsockname()[1]
        self.thread = threading.Thread(target=self.serve, args=(connections,), daemon=True)
        self.thread.start()

    def serve(self, connections):
        end = time.monotonic() + 20
        while self.accepted < connections and time.monotonic() < end and not self.done.is_set():
            try:
                conn = self.server.accept()[0]
            except socket.timeout:
                continue
            number = self.accepted
            self.accepted += 1
            conn.settimeout(15)
            try:
                self.talk(conn, number)
            except OSError:
                pass
            conn.close()
        self.server.close()

    def talk(self, conn, number):
        conn.sendall(self.greeting.encode() + b"\r\n")
        reader = conn.makefile("rb")
        for raw in reader:
            line = raw.decode("latin-1").rstrip("\r\n")
            self.lines.append((number, line))
            answer = next((a for prefix, a in self.rules if line.startswith(prefix)), "354 go" if line == "DATA" else "250 ok")
            if callable(answer):
                answer(conn, line)
                continue
            conn.sendall(answer.replace("\n", "\r\n").encode() + b"\r\n")
            if line == "DATA" and answer.startswith("354"):
                for data in reader:
                    data = data.decode("latin-1").rstrip("\r\n")
                    self.lines.append((number, "data: " + data))
                    if data == ".":
                        break
                conn.sendall(b"250 queued\r\n")

    def said(self, number=None):
        """The lines received (of one connection), once the clients have gone."""
        self.done.set()
        self.thread.join(25)
        return [line for n, line in self.lines if number is None or n == number]


def endless(result):
    """An answer of "250-" lines that goes on until the client hangs up (or 50 MB)."""
    def send(conn, line):
        sent = 0
        try:
            while sent < 50 << 20:
                conn.sendall(b"250-" + b"x" * 996 + b"\r\n")
                sent += 1000
            result["client hung up"] = False
        except OSError:
            result["client hung up"] = True
    return send


def smtp_port(port, extra=""):
    return "p: open [scheme: 'esmtp host: \"127.0.0.1\" port-id: %d %s]\n" % (port, extra)


def scripted_smtp():
    host = socket.gethostname()
    message = '"Subject: s^/^/.dot^/..two^/x^M^/^/"'

    # EHLO refused: HELO; the session is kept for a second insert; close sends QUIT
    peer = Peer([("EHLO", "502 unknown"), ("HELO", "250 peer")])
    out, err = run(smtp_port(peer.port) + "probe insert p reduce [a@x.test [b@y.test %%c@z.test] %s]\n"
                   "insert p [\"a@x.test\" \"d@y.test\" \"again\"] probe close p" % message)
    want = ["EHLO " + host, "HELO " + host, "MAIL FROM:<a@x.test>", "RCPT TO:<b@y.test>", "RCPT TO:<c@z.test>",
            "DATA", "data: Subject: s", "data: ", "data: ..dot", "data: ...two", "data: x", "data: ", "data: .",
            "MAIL FROM:<a@x.test>", "RCPT TO:<d@y.test>", "DATA", "data: again", "data: .", "QUIT"]
    check("HELO only, one session for two inserts", peer.said() == want and peer.accepted == 1 and
          out.endswith("none\n") and not err, "%r %r %r" % (peer.said(), out, err))

    # a 550 for one recipient ends the session with QUIT; the next insert connects again
    peer = Peer([("RCPT TO:<bad@", "550 no such user")], connections=2)
    out, err = run(smtp_port(peer.port) + "probe error? try [insert p [a@x.test [b@y.test bad@y.test] \"m\"]]\n"
                   "probe p/__sock insert p [a@x.test [b@y.test] \"m\"] close p")
    first, second = peer.said(0), peer.said(1)
    check("550 for a recipient", out == "true\n-1\n" and first[-2:] == ["RCPT TO:<bad@y.test>", "QUIT"] and
          "DATA" not in first and second[-3:] == ["data: m", "data: .", "QUIT"] and "MAIL FROM:<a@x.test>" in second,
          "%r %r %r %r" % (out, err, first, second))

    # a failed greeting, a reply that never ends, and bytes sent after "220" to STARTTLS
    # (which a third party could have put there) fail the session start
    hung = {}
    for name, peer in [
        ("greeting refused", Peer(greeting="554 no service")),
        ("endless reply", Peer([("EHLO", endless(hung))])),
        ("bytes injected after STARTTLS", Peer([("EHLO", "250-peer\n250 STARTTLS"), ("STARTTLS", "220 go\n250 injected")])),
    ]:
        out, err = run(smtp_port(peer.port) + "e: disarm try [insert p [a@x.test [b@y.test] \"m\"]] probe reduce [e/id e/arg1]")
        said = peer.said()
        check(name, out == '[cannot-open "127.0.0.1"]\n' and not any(l.startswith("MAIL") for l in said),
              "%r %r %r" % (out, err, said))
    check("endless reply: the client hangs up", hung.get("client hung up") is True, hung)

    # a CR, LF or NUL in the sender, a recipient, the user or the password refuses the insert
    # before anything is sent
    peer = Peer(connections=4)
    for extra, value in [("", '[rejoin ["a@x.test" crlf "RSET"] [b@y.test] "m"]'),
                         ("", '[a@x.test ["b@y.test^/RSET"] "m"]'),
                         ('user: "alice^@x" pass: "p"', '[a@x.test [b@y.test] "m"]'),
                         ('user: "alice" pass: "p^Mw"', '[a@x.test [b@y.test] "m"]')]:
        out, err = run(smtp_port(peer.port, extra) + "e: disarm try [insert p reduce %s] probe e/id" % value)
        check("refused before sending: %s %s" % (extra, value), out == "cannot-open\n", "%r %r" % (out, err))
    check("nothing reached the peer", peer.accepted == 0, peer.said())

    # insert wants a block of three values
    out, err = run(smtp_port(1) + "e: disarm try [insert p [a@x.test b@y.test]] probe reduce [e/id form e/arg1]")
    check("insert of two values", out == '[invalid-arg "smtp message"]\n', "%r %r" % (out, err))


def scripted_pop():
    # a count past 2000 fetches 2000; a refused RETR is skipped; lines lose one leading dot
    def retrieve(conn, line):
        conn.sendall(b"-ERR gone\r\n" if line == "RETR 2" else b"+OK\r\n..x\r\n\r\n%s\r\n.\r\n" % line[5:].encode())
    peer = Peer([("CAPA", "-ERR"), ("STAT", "+OK 5000 100000"), ("RETR", retrieve), ("", "+OK")], greeting="+OK ready")
    out, err = run("m: read pop://alice:se%%20cret@127.0.0.1:%d/ print [length? m mold first m mold last m]" % peer.port)
    said = peer.said()
    check("pop: 2000 at most, a refused one skipped", out == '1999 ".x^/^/1" ".x^/^/2000"\n' and
          said[:4] == ["CAPA", "USER alice", "PASS se cret", "STAT"] and said[-2:] == ["RETR 2000", "QUIT"] and
          sum(1 for l in said if l.startswith("RETR")) == 2000, "%r %r %r" % (out, err, said[:6] + said[-3:]))


def scripted_imap():
    # a literal above the limit is skipped, one cut short drops its message
    def fetch(conn, line):
        conn.sendall(b"* 1 FETCH (BODY[] {5}\r\nhello)\r\n* 2 FETCH (BODY[] {99999999}\r\n"
                     b"* 3 FETCH (BODY[] {2}\r\nhi)\r\n* 4 FETCH (BODY[] {4000}\r\nshort")
        conn.shutdown(socket.SHUT_RDWR)
    peer = Peer([("t1 ", "* CAPABILITY IMAP4rev1\nt1 OK"), ("a1 ", "a1 OK"), ("a2 ", "a2 OK"), ("a3 ", fetch)],
                greeting="* OK ready")
    out, err = run("probe read imap://al%%22ice:p%%5Cw@127.0.0.1:%d/" % peer.port)
    said = peer.said()
    check("lying literals", out == '["hello" "hi"]\n', "%r %r" % (out, err))
    check("quoted login, INBOX by default", said[:4] == ["t1 CAPABILITY", 'a1 LOGIN "al\\"ice" "p\\\\w"',
                                                          'a2 SELECT "INBOX"', "a3 FETCH 1:* BODY.PEEK[]"], said)

    # a CR or LF in the user or the mailbox: none, and no connection
    peer = Peer(greeting="* OK ready", connections=2)
    out, err = run("probe read imap://alice:secret@127.0.0.1:%d/INBOX%%0D%%0Aa9%%20DELETE%%20INBOX\n"
                   "probe read pop://alice%%0AUSER%%20x:secret@127.0.0.1:%d/" % (peer.port, peer.port))
    check("line breaks refused", out == "none\nnone\n" and peer.accepted == 0, "%r %r" % (out, err))


# ---- real servers ------------------------------------------------------------------------------

def read_cases(plain, tls, trusted):
    def pop(d, host="127.0.0.1", who="alice:secret"):
        return "pop://%s@%s:%d/" % (who, host, d.pop3)

    def imap(d, path="", host="127.0.0.1", who="alice:secret"):
        return "imap://%s@%s:%d/%s" % (who, host, d.imap, path)

    pop_form = [m.rstrip(b"\n") for m in INBOX]
    imap_form = [m.replace(b"\n", b"\r\n") for m in INBOX]
    got = "foreach m read %s [print enbase m]"
    cases = [
        # POP: three messages in server order, dot-unstuffed, lines joined by LF
        ("pop", got % pop(plain), None, pop_form),
        # IMAP: INBOX without a path, the other folder by its name
        ("imap", got % imap(plain), None, imap_form),
        ("imap folder", got % imap(plain, "Archive"), None, [m.replace(b"\n", b"\r\n") for m in ARCHIVE]),
        # STLS and STARTTLS before the login: the TLS server refuses logins in the clear
        ("pop with STLS", got % pop(tls), trusted, pop_form),
        ("imap with STARTTLS, by name", got % imap(tls, host="localhost"), trusted, imap_form),
    ]
    for name, code, env, want in cases:
        out, err = run(code, env)
        expected = "".join(base64.b64encode(m).decode() + "\n" for m in want)
        check(name, out == expected and not err, "got %r %r, expected %r" % (out, err, expected))
    for name, code, env in [
        ("pop without a user", "probe read pop://127.0.0.1:%d/" % plain.pop3, None),
        ("imap, no such folder", "probe read " + imap(plain, "Nowhere"), None),
        ("pop, the server's certificate untrusted", "probe read " + pop(tls), clean_env()),
        ("imap, the server's certificate untrusted", "probe read " + imap(tls), clean_env()),
        ("imap, name mismatch", "probe read " + imap(tls, host="127.0.0.2"), trusted),
        ("pop, name mismatch", "probe read " + pop(tls, host="127.0.0.2"), trusted),
    ]:
        out, err = run(code, env)
        check(name, out == "none\n", "got %r %r" % (out, err))
    check("TLS logins", tls.log().count("Login: user=<alice>") == 2 and "TLS, session" in tls.log(), tls.log()[-2000:])


def wrong_passwords(plain, tls, trusted):
    """Last: dovecot delays the logins from an address after it refused one (one refusal per
    server costs half a second)."""
    for name, code, env in [
        ("pop, wrong password", "probe read pop://alice:wrong@127.0.0.1:%d/" % plain.pop3, None),
        ("imap, wrong password", "probe read imap://alice:wrong@127.0.0.1:%d/" % tls.imap, trusted),
    ]:
        out, err = run(code, env)
        check(name, out == "none\n", "got %r %r" % (out, err))


def smtp_cases(smtp, smtp_tls, trusted):
    base = smtp_port(smtp.port, 'user: "alice" pass: "secret"')
    out, err = run(base + 'insert p [a@x.test [b@y.test c@z.test] "Subject: hi^/^/.dot line^/end"]\n'
                   "insert p [a@x.test b@y.test \"second\"] close p\n" +
                   smtp_port(smtp.port, 'user: "lena" pass: "secret"') + 'insert p [a@x.test b@y.test "third"] close p\n' +
                   smtp_port(smtp.port, 'user: "lena" pass: "wrong"') +
                   'e: disarm try [insert p [a@x.test b@y.test "fourth"]] probe reduce [e/id e/arg1]')
    arrived = smtp.messages()
    check("smtp: AUTH refused", out == '[cannot-open "127.0.0.1"]\n', "%r %r" % (out, err))
    check("smtp: what arrived", [(m["from"], m["to"], m["content"]) for m in arrived] == [
        ("a@x.test", ["b@y.test", "c@z.test"], "Subject: hi\r\n\r\n.dot line\r\nend\r\n"),
        ("a@x.test", ["b@y.test"], "second\r\n"), ("a@x.test", ["b@y.test"], "third\r\n")], arrived)
    logins = [(a["mechanism"], a["user"], a["ok"]) for a in smtp.logins()]
    check("smtp: AUTH PLAIN, else AUTH LOGIN", logins == [
        ("PLAIN", "alice", True), ("PLAIN", "lena", False), ("LOGIN", "lena", True),
        ("PLAIN", "lena", False), ("LOGIN", "lena", False)], logins)

    # STARTTLS before AUTH; without trust in the certificate nothing is sent
    tls_port = smtp_port(smtp_tls.port, 'user: "alice" pass: "secret"')
    out, err = run(tls_port + 'insert p [a@x.test [b@y.test] "secured"] close p', trusted)
    out2, err2 = run(tls_port.replace('"127.0.0.1"', '"localhost"') +
                     'e: disarm try [insert p [a@x.test [b@y.test] "in the clear?"]] probe e/id', clean_env())
    arrived, logins = smtp_tls.messages(), smtp_tls.logins()
    check("smtp with STARTTLS", out == "" and not err and [(m["content"], m["tls"]) for m in arrived] == [
        ("secured\r\n", True)] and [(a["user"], a["ok"], a["tls"]) for a in logins] == [("alice", True, True)],
        "%r %r %r %r" % (out, err, arrived, logins))
    check("smtp with STARTTLS, untrusted", out2 == "cannot-open\n" and len(smtp_tls.logins()) == 1, "%r %r" % (out2, err2))


def send_cases(smtp, dovecot, deliver):
    setup = ("system/schemes/default/host: \"127.0.0.1\" system/schemes/esmtp/port-id: %d "
             "system/schemes/esmtp/user: \"alice\" system/schemes/esmtp/pass: \"secret\" "
             "system/user/email: me@here.test system/user/name: \"Me Myself\"\n")
    before = len(smtp.messages())
    data = bytes(range(256)) * 3
    with open(os.path.join(FOLDER, "data.bin"), "wb") as f:
        f.write(data)
    out, err = run((setup % smtp.port) +
                   'send [b@y.test c@z.test] "Hello there^/second line"\n'
                   'send/only/show/subject [b@y.test c@z.test] "To both" "Both"\n'
                   'send/attach b@y.test "See the files: the data, the notes and the pictures from our trip.^/Bye" [%%%s [%%notes.txt "some notes"]]\n'
                   'send/header b@y.test "body" make system/standard/email [From: "Boss <boss@x.test>" Subject: "Set"]\n'
                   'system/user/email: none e: disarm try [send b@y.test "x"] probe e/arg1' % os.path.join(FOLDER, "data.bin"))
    arrived = smtp.messages()[before:]
    check("send: no from address", out == '"Email header not set: no from address"\n', "%r %r" % (out, err))
    check("send: five messages", len(arrived) == 5, arrived)
    if len(arrived) != 5:
        return
    heads = [email.message_from_string(m["content"]) for m in arrived]
    date = re.compile(r"^(Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d{1,2} (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                      r"\d{4} \d\d:\d\d:\d\d [+-]\d{4}$")
    check("send: one message per address, the bare address as the envelope sender",
          [(m["from"], m["to"]) for m in arrived[:2]] == [("me@here.test", ["b@y.test"]), ("me@here.test", ["c@z.test"])],
          arrived[:2])
    check("send: the header", [(h["From"], h["To"], h["Subject"]) for h in heads[:2]] == [
        ("Me Myself <me@here.test>", "b@y.test", "Hello there"), ("Me Myself <me@here.test>", "c@z.test", "Hello there")]
        and all(date.match(h["Date"] or "") for h in heads) and (heads[0]["X-ZAVIK"] or "").startswith("ZAVIK ")
        and heads[0].get_payload() == "Hello there\r\nsecond line\r\n", [dict(h) for h in heads[:2]])
    check("send/only/show/subject", arrived[2]["to"] == ["b@y.test", "c@z.test"] and
          (heads[2]["To"], heads[2]["Subject"]) == ("b@y.test, c@z.test", "Both"), (arrived[2], dict(heads[2])))
    check("send/header: its From names the envelope sender", arrived[4]["from"] == "boss@x.test" and
          (heads[4]["From"], heads[4]["To"], heads[4]["Subject"]) == ("Boss <boss@x.test>", "b@y.test", "Set"),
          (arrived[4], dict(heads[4])))
    attached = heads[3]
    parts = attached.get_payload() if attached.is_multipart() else []
    lines = arrived[3]["content"].split("\r\n")
    check("send/attach", attached["MIME-Version"] == "1.0" and attached.get_content_type() == "multipart/mixed" and
          [p.get_filename() for p in parts] == [None, "data.bin", "notes.txt"] and
          attached["Subject"] == "See the files: the data, the notes and the picture" and
          parts[0].get_payload().startswith("See the files: the data, the notes and the pictures from our trip.\r\nBye") and parts[1].get_payload(decode=True) == data and
          parts[2].get_payload(decode=True) == b"some notes" and max(len(l) for l in lines) <= 120 and
          all(len(l) <= 72 for l in parts[1].get_payload().split()), arrived[3]["content"][:800])

    # sent with send, delivered into a mailbox, read back as a user would
    out, err = run((setup % deliver.port) + 'send bob@here.test "Subject line^/^/A body.^/.a dot"\n'
                   'foreach m read imap://bob:secret@127.0.0.1:%d/ [message: import-email m print [message/Subject '
                   'message/From enbase message/Content]]' % dovecot.imap)
    body = base64.b64encode(b"Subject line\r\n\r\nA body.\r\n.a dot\r\n").decode()
    check("sent and read back", out == "Subject line Me Myself <me@here.test> %s\n" % body, "%r %r" % (out, err))

    # the settings the port takes when its spec names none
    out, err = run("p: open [scheme: 'esmtp] probe reduce [p/host p/port-id p/user]\n"
                   "system/schemes/default/host: 'mail.here system/schemes/esmtp/port-id: 2525 "
                   "system/schemes/esmtp/user: \"u\"\n"
                   "p: open [scheme: 'smtp] probe reduce [p/scheme p/host p/port-id p/user p/pass port? p]\n"
                   "p: open [scheme: 'esmtp host: \"h\" port-id: 26 user: 'w pass: \"\"] probe reduce [p/host p/port-id p/user p/pass]")
    check("open settings", out == '[none 25 none]\n[smtp "mail.here" 2525 "u" none true]\n["h" 26 "w" none]\n',
          "%r %r" % (out, err))


def main():
    global EXE, FOLDER
    EXE = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="zavik-mail-") as folder:
        FOLDER = folder
        os.chmod(folder, 0o755)
        make_certificates(folder)
        trusted = clean_env(SSL_CERT_FILE=os.path.join(folder, "ca.pem"))
        servers = []
        try:
            for sub in ("plain", "tls"):
                os.makedirs(os.path.join(folder, sub))
            mailboxes = {"alice": {"INBOX": INBOX, "Archive": ARCHIVE}, "bob": {"INBOX": []}}
            plain = Dovecot(os.path.join(folder, "plain"), mailboxes)
            servers.append(plain)
            tls = Dovecot(os.path.join(folder, "tls"), mailboxes, tls=folder)
            servers.append(tls)
            smtp = SmtpServer(folder)
            servers.append(smtp)
            smtp_tls = SmtpServer(folder, tls=folder)
            servers.append(smtp_tls)
            deliver = SmtpServer(folder, deliver=plain.maildir("bob"))
            servers.append(deliver)
            scripted_smtp()
            scripted_pop()
            scripted_imap()
            read_cases(plain, tls, trusted)
            smtp_cases(smtp, smtp_tls, trusted)
            send_cases(smtp, plain, deliver)
            wrong_passwords(plain, tls, trusted)
        finally:
            for s in servers:
                s.stop()
    return TALLY.report()


if __name__ == "__main__":
    sys.exit(main())
