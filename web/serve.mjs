// Serves the web build on a loopback address with the cross-origin isolation headers the game's
// threads need, each file precompressed (brotli or gzip, as the browser accepts) where web/pack.mjs
// made the copies. node web/serve.mjs DIR [PORT] ; prints the address; PORT 0 picks a free one.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json', '.json': 'application/json',
};

// The encodings the browser accepts, best first, from its Accept-Encoding header.
function accepted(header = '') {
  const ok = new Set();
  for (const part of header.split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) ok.add(name);
  }
  return ['br', 'gzip'].filter((e) => ok.has(e));
}

const suffix = { br: '.br', gzip: '.gz' };

// `options.onSent({ path, status, encoding, bytes })` hears of every answer (tests count downloads);
// `options.bytesPerSecond` shares one slow link among all answers (a first visit on a phone's link).
export function serve(dir, port = 0, host = '127.0.0.1', options = {}) {
  const link = { rate: options.bytesPerSecond || 0, freeAt: 0 };
  const told = (what) => { if (options.onSent) options.onSent(what); };
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    let rel;
    try { rel = decodeURIComponent(new URL(req.url, 'http://x').pathname); } catch { rel = '/'; }
    if (rel.endsWith('/')) rel += 'decant.html';
    const file = path.resolve(root, '.' + rel);
    const headers = {
      'Cross-Origin-Opener-Policy': 'same-origin',
      'Cross-Origin-Embedder-Policy': 'require-corp',
      'Cross-Origin-Resource-Policy': 'same-origin',
      'Cache-Control': 'no-cache',
    };
    // Only files inside the build folder are served, and never the compressed copies by their own names.
    if ((file !== root && !file.startsWith(root + path.sep)) || /\.(gz|br)$/.test(file)) {
      res.writeHead(403, headers).end();
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) { told({ path: rel, status: 404 }); res.writeHead(404, headers).end('not found'); return; }
      headers['Content-Type'] = types[path.extname(file)] || 'application/octet-stream';
      headers['Vary'] = 'Accept-Encoding';
      headers['ETag'] = `"${st.size.toString(36)}-${Math.floor(st.mtimeMs).toString(36)}"`;
      if (req.headers['if-none-match'] === headers['ETag']) {
        told({ path: rel, status: 304, bytes: 0 });
        res.writeHead(304, headers).end();
        return;
      }
      // A precompressed copy is sent when the browser takes it and it is as new as the file.
      let body = file;
      for (const enc of accepted(req.headers['accept-encoding'])) {
        const copy = file + suffix[enc];
        try {
          if (fs.statSync(copy).mtimeMs >= st.mtimeMs) { body = copy; headers['Content-Encoding'] = enc; break; }
        } catch { /* no such copy */ }
      }
      fs.readFile(body, (e, data) => {
        if (e) { res.writeHead(500, headers).end(); return; }
        headers['Content-Length'] = data.length;
        told({ path: rel, status: 200, encoding: headers['Content-Encoding'] || 'identity', bytes: data.length });
        res.writeHead(200, headers);
        if (req.method === 'HEAD') res.end();
        else if (link.rate) throttled(res, data, link);
        else res.end(data);
      });
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

// Sends `data` in slices, each waiting for its turn on the shared link.
function throttled(res, data, link) {
  let at = 0;
  const next = () => {
    if (res.destroyed) return;
    if (at >= data.length) { res.end(); return; }
    const slice = data.subarray(at, at + 8192);
    at += slice.length;
    const now = Date.now();
    link.freeAt = Math.max(now, link.freeAt) + (slice.length * 1000) / link.rate;
    setTimeout(() => { if (!res.destroyed) { res.write(slice); next(); } }, link.freeAt - now);
  };
  next();
}

if (process.argv[1] && path.resolve(process.argv[1]) === path.resolve(new URL(import.meta.url).pathname)) {
  const dir = process.argv[2] || 'build-web';
  const port = Number(process.argv[3] || 8080);
  serve(dir, port).then((s) => {
    const a = s.address();
    console.log(`Decant for the web: http://${a.address}:${a.port}/  (Ctrl+C stops)`);
  }).catch((e) => { console.error(`web: could not serve on port ${port}: ${e.message}`); process.exit(1); });
}
