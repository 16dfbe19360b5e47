"""Real servers for the tests and benchmarks, on loopback: a test certificate authority and
server certificates made with openssl, and nginx serving a folder over HTTP and HTTPS. Each
server runs in the foreground of its own process and is stopped by its process id.
"""
import os
import socket
import subprocess
import time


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
