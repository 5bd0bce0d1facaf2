#!/usr/bin/env node
// A small static file server for the web build, bound to 127.0.0.1 only. It serves FILE.br in
// place of FILE to a browser that takes brotli, lets files whose names carry their content's hash
// (data/NAME-HASH.pack) be cached for a year, and answers revalidations of the others from an ETag.
//   node scripts/web/serve.js DIR [PORT]      serves DIR until stopped (PORT 0: any free port)
// As a module: serveFolder(dir, {port, overrides}) -> {url, port, requests, close()}, where
// `overrides` maps a URL path ("/kobi.conf") to the text served instead of the file, or to a
// function of the server's address that gives it.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.pack': 'application/octet-stream',
  '.webp': 'image/webp',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.mp3': 'audio/mpeg',
  '.ttf': 'font/ttf',
  '.conf': 'text/plain; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
};

// NAME-0123456789ab.pack: the name changes whenever the contents do.
const HASHED = /-[0-9a-f]{12}\.[a-z]+$/;

function serveFolder(dir, { port = 0, overrides = {} } = {}) {
  const root = path.resolve(dir);
  const requests = [];
  const server = http.createServer((req, res) => {
    let urlPath;
    try {
      urlPath = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch (_) {
      res.writeHead(400).end();
      return;
    }
    requests.push(urlPath);
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405).end();
      return;
    }
    const headers = { 'Cache-Control': 'no-cache' };
    if (Object.prototype.hasOwnProperty.call(overrides, urlPath)) {
      const o = overrides[urlPath];
      const body = Buffer.from(String(typeof o === 'function' ? o(`http://127.0.0.1:${server.address().port}/`) : o));
      res.writeHead(200, { ...headers, 'Content-Type': TYPES[path.extname(urlPath)] || 'text/plain', 'Content-Length': body.length });
      res.end(req.method === 'HEAD' ? undefined : body);
      return;
    }
    let file = path.join(root, urlPath);
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.stat(file, (err, st) => {
      if (!err && st.isDirectory()) {
        file = path.join(file, 'index.html');
        try {
          st = fs.statSync(file);
        } catch (e) {
          err = e;
        }
      }
      // A site without kobi.conf says so with no content rather than a 404, which the browser's
      // console would report as an error on every visit.
      if ((err || !st.isFile()) && urlPath === '/kobi.conf') {
        res.writeHead(204, headers).end();
        return;
      }
      if (err || !st.isFile()) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
        return;
      }
      const type = TYPES[path.extname(file)] || 'application/octet-stream';
      const tag = `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}"`;
      const cache = HASHED.test(file) ? { 'Cache-Control': 'public, max-age=31536000, immutable' } : headers;
      if (req.headers['if-none-match'] === tag) {
        res.writeHead(304, { ...cache, ETag: tag }).end();
        return;
      }
      let body = file;
      let size = st.size;
      const extra = { Vary: 'Accept-Encoding' };
      if (/\bbr\b/.test(req.headers['accept-encoding'] || '')) {
        try {
          size = fs.statSync(`${file}.br`).size;
          body = `${file}.br`;
          extra['Content-Encoding'] = 'br';
        } catch (_) {
          // no compressed copy: the file as it is
        }
      }
      res.writeHead(200, { ...cache, ...extra, ETag: tag, 'Content-Type': type, 'Content-Length': size });
      if (req.method === 'HEAD') res.end();
      else fs.createReadStream(body).pipe(res);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const actual = server.address().port;
      resolve({
        url: `http://127.0.0.1:${actual}/`,
        port: actual,
        requests,
        close: () =>
          new Promise((done) => {
            server.close(() => done());
            server.closeAllConnections?.();
          }),
      });
    });
  });
}

module.exports = { serveFolder };

if (require.main === module) {
  const dir = process.argv[2];
  if (!dir) {
    process.stderr.write('usage: serve.js DIR [PORT]\n');
    process.exit(2);
  }
  serveFolder(dir, { port: Number(process.argv[3] || 0) }).then(
    (s) => process.stdout.write(`serving ${path.resolve(dir)} at ${s.url}\n`),
    (e) => {
      process.stderr.write(`serve.js: ${e.message}\n`);
      process.exit(1);
    },
  );
}
