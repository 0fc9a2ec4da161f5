#!/usr/bin/env python3
"""A small web server on loopback for the table's web panes.

It serves the pages the panes show in the demo and in the display tests:
/banner (the upper banner, a red page; /late the same a second late), /banner.gamead (the seat-change
page, green), /ad/adskelv.php and /ad/adskelv_86.php (the advertisement
strip, blue, the whole page a link to /clicked; a second link asks for a new
window), /clicked, /frames (a page with two frames), and the bad pages:
/missing (404), /slow (never finishes), /redirect/N (redirects for ever),
/binary (a download), /huge (a page of many megabytes), /popups (a page
that opens windows), and the hostile ones: /print (calls window.print()),
/attachment (an HTML page sent as an attachment), /blob-download (saves a
file of its script's through a download link), /grow (allocates without
end), /open-many (one press asks for twenty new windows of the server's,
then a file and a share), /open-file (one press asks for a file and a
share). /link?to=URL is a page that is one link to URL, /script-nav?to=URL a
page whose script goes to URL once it has loaded. It prints "port N" first, then one line per request
("GET /path"), and ends by itself after --lifetime seconds.
"""
import argparse
import html
import http.server
import json
import sys
import threading
import time
import urllib.parse

PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>{title}</title></head>
<body style="margin:0;background:{colour};overflow:hidden">{body}</body></html>"""


def page(title, colour, body=""):
    return PAGE.format(title=title, colour=colour, body=body).encode()


AD_BODY = ('<a id="main" href="/clicked" style="display:block;width:100%;height:100vh"></a>'
           '<a id="outside" href="/outside" target="_blank" style="position:fixed;right:0;top:0;'
           'width:8px;height:8px;background:#ffffff"></a>')

FIXED = {
    "/banner": page("banner", "#c83c28"),
    "/banner.gamead": page("seat change", "#28a040"),
    "/ad/adskelv.php": page("advertisement", "#2850c8", AD_BODY),
    "/ad/adskelv_86.php": page("advertisement", "#2850c8", AD_BODY),
    "/clicked": page("clicked", "#f0f0f0"),
    "/outside": page("outside", "#f0f0f0"),
    "/frames": page("frames", "#808080", '<iframe src="/clicked"></iframe><iframe src="/clicked"></iframe>'),
    "/popups": page("popups", "#808080",
                    "<script>for (let i = 0; i < 50; i++) window.open('/clicked?' + i);</script>"),
    "/print": page("print", "#c83c28", "<script>window.print();</script>"),
    "/blob-download": page("blob download", "#c83c28",
                           "<script>onload = () => { const a = document.createElement('a');"
                           "a.href = URL.createObjectURL(new Blob(['saved by a page'], {type: 'text/plain'}));"
                           "a.download = 'saved.txt'; document.body.appendChild(a); a.click(); };</script>"),
    "/open-many": page("open many", "#2850c8",
                       "<script>onmousedown = () => { for (let i = 0; i < 20; i++) window.open('/outside?' + i);"
                       "window.open('file:///etc/passwd'); window.open('smb://127.0.0.1/share'); };</script>"),
    "/open-file": page("open a file", "#2850c8",
                       "<script>onmousedown = () => { window.open('file:///etc/passwd');"
                       "window.open('smb://127.0.0.1/share'); };</script>"),
    "/grow": page("grow", "#c83c28",
                  "<script>const kept = []; setInterval(() => { for (let i = 0; i < 8; i++) "
                  "kept.push(new Float64Array(1 << 20).fill(Math.random())); }, 20);</script>"),
}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, status, body, kind="text/html; charset=utf-8"):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        # One write a line: the lines of requests served at once stay whole.
        sys.stdout.write("GET " + self.path + "\n")
        sys.stdout.flush()
        path, _, query = self.path.partition("?")
        to = urllib.parse.parse_qs(query).get("to", [""])[0]
        try:
            if path in FIXED:
                self.send(200, FIXED[path])
            elif path == "/late":
                time.sleep(1)
                self.send(200, FIXED["/banner"])
            elif path == "/attachment":
                body = page("attachment", "#c83c28")
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Disposition", 'attachment; filename="page.html"')
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
            elif path == "/link":
                self.send(200, page("link", "#2850c8", '<a href="%s" style="display:block;width:100%%;'
                                    'height:100vh"></a>' % html.escape(to)))
            elif path == "/script-nav":
                self.send(200, page("script navigation", "#2850c8",
                                    "<script>onload = () => setTimeout(() => { location.href = %s; }, 100);"
                                    "</script>" % json.dumps(to)))
            elif path == "/slow":
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", "100000")
                self.end_headers()
                self.wfile.write(b"<html><body>")
                self.wfile.flush()
                time.sleep(120)
            elif path.startswith("/redirect/"):
                n = int(path.rsplit("/", 1)[1] or 0)
                self.send_response(302)
                self.send_header("Location", "/redirect/%d" % (n + 1))
                self.send_header("Content-Length", "0")
                self.end_headers()
            elif path == "/binary":
                self.send(200, bytes(range(256)) * 4096, "application/octet-stream")
            elif path == "/huge":
                chunk = b"<div>" + b"x" * 1000 + b"</div>\n"
                count = 16 * 1024  # about 16 MiB
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(chunk) * count))
                self.end_headers()
                for _ in range(count):
                    self.wfile.write(chunk)
            else:
                self.send(404, page("not found", "#ffffff", "not found"))
        except (BrokenPipeError, ConnectionResetError):
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--lifetime", type=float, default=600)
    args = parser.parse_args()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    print("port %d" % server.server_address[1], flush=True)
    threading.Timer(args.lifetime, server.shutdown).start()
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
