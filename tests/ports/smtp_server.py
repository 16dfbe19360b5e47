"""An SMTP server for the mail tests, on aiosmtpd; run it with Debian's own interpreter:

    /usr/bin/python3 smtp_server.py PORT RECORD [CERT KEY] [--deliver MAILDIR]

It listens on 127.0.0.1:PORT as "test.local" (it looks up no name). AUTH PLAIN and LOGIN take
alice/secret; lena/secret is taken through LOGIN only. Each message that arrives is appended
to RECORD as a JSON line (envelope sender, recipients, content, whether the session was under
TLS); each login attempt to RECORD.auth (mechanism, user, success, TLS). With CERT and KEY it
offers STARTTLS and refuses every mail command before it. With --deliver each message is also
written into MAILDIR/new, where a mail server can serve it. It runs until SIGTERM.
"""
import json
import os
import signal
import ssl
import sys
import threading
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

USERS = {"alice": ("secret", {"PLAIN", "LOGIN"}), "lena": ("secret", {"LOGIN"})}


def append(path, entry):
    with open(path, "a") as f:
        f.write(json.dumps(entry) + "\n")


class Recorder:
    def __init__(self, record, maildir):
        self.record = record
        self.maildir = maildir
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        content = envelope.original_content
        append(self.record, {"from": envelope.mail_from, "to": envelope.rcpt_tos,
                             "content": content.decode("latin-1"), "tls": session.ssl is not None})
        if self.maildir:
            self.count += 1
            name = "%d.M%dP%d.test.local" % (time.time(), self.count, os.getpid())
            with open(os.path.join(self.maildir, "tmp", name), "wb") as f:
                f.write(content.replace(b"\r\n", b"\n"))
            os.chmod(os.path.join(self.maildir, "tmp", name), 0o644)
            os.rename(os.path.join(self.maildir, "tmp", name), os.path.join(self.maildir, "new", name))
        return "250 OK queued"


def main():
    args = sys.argv[1:]
    maildir = None
    if "--deliver" in args:
        at = args.index("--deliver")
        maildir = args[at + 1]
        del args[at:at + 2]
    port, record = int(args[0]), args[1]

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = False
        user = None
        if isinstance(auth_data, LoginPassword):
            user = auth_data.login.decode("latin-1")
            password, mechanisms = USERS.get(user, (None, set()))
            ok = password is not None and auth_data.password.decode("latin-1") == password and mechanism in mechanisms
        append(record + ".auth", {"mechanism": mechanism, "user": user, "ok": ok, "tls": session.ssl is not None})
        return AuthResult(success=ok, handled=False)  # handled=False: the server sends the 535 itself

    options = {}
    if len(args) >= 4:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args[2], args[3])
        options = {"tls_context": context, "require_starttls": True}
    controller = Controller(Recorder(record, maildir), hostname="127.0.0.1", port=port, server_hostname="test.local",
                            authenticator=authenticator, auth_require_tls=False, **options)
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    controller.start()
    print("ready", flush=True)
    stop.wait()
    controller.stop()


main()
