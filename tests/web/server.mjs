// A static server for the web build, on 127.0.0.1 only, as a real one would
// serve it: gzip for clients that accept it (compressed once per file),
// validators (ETag, Last-Modified) with "no-cache" so browsers revalidate,
// and a count of every byte it sends (headers included), so a test can tell
// what a visit cost on the wire.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import crypto from 'node:crypto';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml', '.png': 'image/png', '.json': 'application/json',
};
const COMPRESSIBLE = new Set(['.html', '.js', '.wasm', '.data', '.webmanifest', '.svg', '.json']);

export async function serve(site, { gzip = true } = {}) {
  const files = new Map();  // name -> { body, gz, etag, modified }
  function load(name) {
    const file = path.join(site, name);
    if (!name || name.includes('..') || !file.startsWith(site + path.sep) || !fs.existsSync(file) ||
        !fs.statSync(file).isFile()) return null;
    const stat = fs.statSync(file);
    let entry = files.get(name);
    if (!entry || entry.mtime !== stat.mtimeMs) {
      const body = fs.readFileSync(file);
      entry = {
        body, mtime: stat.mtimeMs, modified: stat.mtime.toUTCString(),
        etag: '"' + crypto.createHash('sha1').update(body).digest('hex').slice(0, 16) + '"',
        gz: COMPRESSIBLE.has(path.extname(name)) ? zlib.gzipSync(body, { level: 9 }) : null,
      };
      files.set(name, entry);
    }
    return entry;
  }
  const counted = { bytes: 0, requests: [] };
  const sockets = new Set();
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname).replace(/^\/+/, '');
    const entry = load(name);
    if (!entry) {
      res.writeHead(404).end();
      return;
    }
    const headers = { 'Content-Type': TYPES[path.extname(name)] || 'application/octet-stream',
                      'Cache-Control': 'no-cache', ETag: entry.etag, 'Last-Modified': entry.modified,
                      Vary: 'Accept-Encoding' };
    if (req.headers['if-none-match'] === entry.etag) {
      counted.requests.push({ name, status: 304, bytes: 0 });
      res.writeHead(304, headers).end();
      return;
    }
    let body = entry.body;
    if (gzip && entry.gz && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      body = entry.gz;
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    counted.requests.push({ name, status: 200, bytes: body.length });
    res.writeHead(200, headers);
    res.end(body);
  });
  // Bytes on the wire: what each connection wrote, headers and all.
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => {
      counted.bytes += socket.bytesWritten - (socket.zarnockCounted || 0);
      sockets.delete(socket);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: (file) => `http://127.0.0.1:${server.address().port}/${file}`,
    /// Every byte sent since the last reset (open connections included).
    sent() {
      let open = 0;
      for (const s of sockets) open += s.bytesWritten - (s.zarnockCounted || 0);
      return counted.bytes + open;
    },
    requests: () => counted.requests.slice(),
    reset() {
      counted.bytes = 0;
      counted.requests = [];
      for (const s of sockets) s.zarnockCounted = s.bytesWritten;
    },
    close() {
      for (const s of sockets) s.destroy();
      server.close();
    },
  };
}

// The game asks its own origin whether it is an online scores service too;
// this static server is not, and the browser logs that answer (or, offline,
// the failed request) as an error of the page: true for such a message.
export function scoresProbe(msg) {
  const at = msg.location && msg.location();
  return !!(at && /\/(healthz|v1\/[^?]*)(\?.*)?$/.test(at.url || ''));
}
