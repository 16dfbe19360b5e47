"""Real servers for the tests and benchmarks, on loopback: a test certificate authority and
server certificates made with openssl, nginx serving a folder over HTTP and HTTPS, dovecot
serving Maildir folders over POP3 and IMAP, and an SMTP server that records what arrives.
Each server runs in the foreground of its own process and is stopped by its process id.
"""
import json
import os
import socket
import subprocess
import time


def hermetic_env(**extra):
    """The environment for a client under test: no proxy settings (every request stays on this
    machine) and no trust bundle unless the test names one."""
    env = {k: v for k, v in os.environ.items()
           if "proxy" not in k.lower() and k not in ("SSL_CERT_FILE", "CURL_CA_BUNDLE")}
    env.update(extra)
    return env


def free_port(host="127.0.0.1"):
    """A port nothing listens on now (the kernel's choice)."""
    with socket.socket() as s:
        s.bind((host, 0))
        return s.getsockname()[1]


def wait_for_port(port, host="127.0.0.1", seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            with socket.create_connection((host, port), timeout=0.2):
                return True
        except OSError:
            time.sleep(0.02)
    return False


def run_openssl(args, folder):
    subprocess.run(["openssl"] + args, cwd=folder, check=True, capture_output=True)


def make_certificates(folder):
    """ca.pem (a CA valid for three days), server.pem/server.key signed by it for localhost and
    127.0.0.1, and self.pem/self.key, a self-signed certificate no bundle trusts."""
    run_openssl(["req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
                 "-days", "3", "-subj", "/CN=test-ca", "-addext", "basicConstraints=critical,CA:TRUE",
                 "-addext", "keyUsage=critical,keyCertSign,cRLSign"], folder)
    run_openssl(["req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
                 "-subj", "/CN=localhost"], folder)
    with open(os.path.join(folder, "ext.cnf"), "w") as f:
        f.write("subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                "extendedKeyUsage=serverAuth\n")
    run_openssl(["x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                 "-out", "server.pem", "-days", "3", "-extfile", "ext.cnf"], folder)
    run_openssl(["req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "self.key", "-out", "self.pem",
                 "-days", "3", "-subj", "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1"], folder)


NGINX_CONF = """
daemon off;
master_process off;
worker_processes 1;
pid {dir}/nginx.pid;
error_log {dir}/error.log;
events {{ worker_connections 256; }}
http {{
    client_body_temp_path {dir}/tmp-body;
    proxy_temp_path {dir}/tmp-proxy;
    fastcgi_temp_path {dir}/tmp-fastcgi;
    uwsgi_temp_path {dir}/tmp-uwsgi;
    scgi_temp_path {dir}/tmp-scgi;
    log_format seen '$request_method $request_uri $http_user_agent';
    access_log {dir}/access.log seen;
    default_type application/octet-stream;
    keepalive_timeout 5;
    server {{
        listen 127.0.0.1:{http};
        listen 127.0.0.1:{https} ssl;
        listen 127.0.0.2:{https} ssl;
        ssl_certificate {dir}/server.pem;
        ssl_certificate_key {dir}/server.key;
        root {dir}/www;
        error_page 404 /404.html;
        location = /redirect {{ return 302 /hello.txt; }}
        location = /redirect-twice {{ return 301 /redirect; }}
        location = /loop {{ return 302 /loop; }}
        location = /to-file {{ return 302 file:///etc/hostname; }}
{extra}
    }}
    server {{
        listen 127.0.0.1:{self_signed} ssl;
        ssl_certificate {dir}/self.pem;
        ssl_certificate_key {dir}/self.key;
        root {dir}/www;
    }}
}}
"""


class Nginx:
    """nginx on loopback serving folder/www: plain HTTP on .http, HTTPS with the test CA's
    certificate on .https (on 127.0.0.1 and, for a name mismatch, 127.0.0.2) and a
    self-signed one on .self_signed. access.log records method, uri and user agent."""

    def __init__(self, folder, extra=""):
        self.folder = folder
        make_certificates(folder)
        self.http, self.https, self.self_signed = free_port(), free_port(), free_port()
        conf = os.path.join(folder, "nginx.conf")
        with open(conf, "w") as f:
            f.write(NGINX_CONF.format(dir=folder, http=self.http, https=self.https,
                                      self_signed=self.self_signed, extra=extra))
        self.process = subprocess.Popen(["nginx", "-c", conf, "-p", folder + "/", "-e", folder + "/error.log"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for port in (self.http, self.https, self.self_signed):
            if not wait_for_port(port):
                self.stop()
                raise RuntimeError("nginx did not start: " + open(os.path.join(folder, "error.log")).read())

    def log(self):
        with open(os.path.join(self.folder, "access.log")) as f:
            return f.read().splitlines()

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def stop_process_group(process, grace=0.5):
    """SIGTERM to a server started in a session of its own, then SIGKILL to its whole group."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            pass
    try:
        os.killpg(process.pid, 9)
    except ProcessLookupError:
        pass
    process.wait()


DOVECOT_CONF = """
base_dir = {dir}/run
state_dir = {dir}/state
log_path = {dir}/dovecot.log
instance_name = zavik-test-{imap}
protocols = imap pop3
listen = 127.0.0.1
hostname = test.local
ssl = {ssl}
{ssl_files}
disable_plaintext_auth = no
auth_mechanisms = plain login
auth_failure_delay = 0
mail_location = maildir:~/Maildir
first_valid_uid = 1
passdb {{
  driver = passwd-file
  args = {dir}/users
}}
userdb {{
  driver = passwd-file
  args = {dir}/users
}}
service imap-login {{
  chroot =
  inet_listener imap {{
    address = 127.0.0.1, 127.0.0.2
    port = {imap}
  }}
  inet_listener imaps {{
    port = 0
  }}
}}
service pop3-login {{
  chroot =
  inet_listener pop3 {{
    address = 127.0.0.1, 127.0.0.2
    port = {pop3}
  }}
  inet_listener pop3s {{
    port = 0
  }}
}}
service anvil {{
  chroot =
}}
"""


class Dovecot:
    """dovecot serving POP3 on .pop3 and IMAP on .imap (127.0.0.1 and, for a name mismatch,
    127.0.0.2) for users whose Maildir folders the caller fills: mailboxes maps a user to
    {folder: [message bytes ...]} ("INBOX" or another folder name), stored in that order.
    Every password is "secret". With tls (a folder holding server.pem and server.key from
    make_certificates) it offers STARTTLS and STLS and requires TLS before any login."""

    def __init__(self, folder, mailboxes, tls=None):
        self.folder = folder
        os.chmod(folder, 0o755)
        self.imap, self.pop3 = free_port(), free_port()
        with open(os.path.join(folder, "users"), "w") as f:
            for user in mailboxes:
                f.write("%s:{PLAIN}secret:65534:65534::%s/home/%s::\n" % (user, folder, user))
        for user, folders in mailboxes.items():
            for name, messages in folders.items():
                self.store(user, name, messages)
        ssl_files = ""
        if tls:
            ssl_files = "ssl_cert = <%s/server.pem\nssl_key = <%s/server.key" % (tls, tls)
        conf = os.path.join(folder, "dovecot.conf")
        with open(conf, "w") as f:
            f.write(DOVECOT_CONF.format(dir=folder, imap=self.imap, pop3=self.pop3,
                                        ssl="required" if tls else "no", ssl_files=ssl_files))
        self.process = subprocess.Popen(["dovecot", "-F", "-c", conf], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, start_new_session=True)
        if not (wait_for_port(self.imap) and wait_for_port(self.pop3)):
            self.stop()
            raise RuntimeError("dovecot did not start: " + self.log())

    def maildir(self, user, name="INBOX"):
        base = os.path.join(self.folder, "home", user, "Maildir")
        return base if name == "INBOX" else os.path.join(base, "." + name)

    def store(self, user, name, messages):
        path = self.maildir(user, name)
        for sub in ("cur", "new", "tmp"):
            os.makedirs(os.path.join(path, sub), exist_ok=True)
        for i, message in enumerate(messages):
            with open(os.path.join(path, "cur", "%d.M%dP1.test.local:2,S" % (1700000000 + i, i)), "wb") as f:
                f.write(message)
        subprocess.run(["chown", "-R", "65534:65534", os.path.join(self.folder, "home")], check=True)

    def log(self):
        try:
            with open(os.path.join(self.folder, "dovecot.log")) as f:
                return f.read()
        except OSError:
            return ""

    def stop(self):
        stop_process_group(self.process)


class SmtpServer:
    """tests/ports/smtp_server.py on loopback (see there): .port, and what arrived through
    messages() and logins(). With tls (a folder from make_certificates) it requires STARTTLS;
    with deliver (a Maildir folder) it also stores each message there."""

    def __init__(self, folder, tls=None, deliver=None):
        self.port = free_port()
        self.record = os.path.join(folder, "smtp-%d.jsonl" % self.port)
        args = ["/usr/bin/python3", os.path.join(os.path.dirname(os.path.abspath(__file__)), "smtp_server.py"),
                str(self.port), self.record]
        if tls:
            args += [os.path.join(tls, "server.pem"), os.path.join(tls, "server.key")]
        if deliver:
            args += ["--deliver", deliver]
        self.process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
        if self.process.stdout.readline().strip() != b"ready":
            self.stop()
            raise RuntimeError("the SMTP server did not start: " + self.process.stderr.read().decode())

    def read_record(self, suffix):
        try:
            with open(self.record + suffix) as f:
                return [json.loads(line) for line in f]
        except OSError:
            return []

    def messages(self):
        return self.read_record("")

    def logins(self):
        return self.read_record(".auth")

    def stop(self):
        stop_process_group(self.process)
