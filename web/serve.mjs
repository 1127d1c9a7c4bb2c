// Serves the web build on a loopback address with the cross-origin isolation headers the game's
// threads need. node web/serve.mjs DIR [PORT] ; prints the address; PORT 0 picks a free one.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json', '.json': 'application/json',
};

export function serve(dir, port = 0, host = '127.0.0.1') {
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    let rel;
    try { rel = decodeURIComponent(new URL(req.url, 'http://x').pathname); } catch { rel = '/'; }
    if (rel.endsWith('/')) rel += 'decant.html';
    const file = path.resolve(root, '.' + rel);
    // Only files inside the build folder are served.
    if (file !== root && !file.startsWith(root + path.sep)) { res.writeHead(403).end(); return; }
    fs.readFile(file, (err, body) => {
      const headers = {
        'Cross-Origin-Opener-Policy': 'same-origin',
        'Cross-Origin-Embedder-Policy': 'require-corp',
        'Cross-Origin-Resource-Policy': 'same-origin',
        'Cache-Control': 'no-cache',
      };
      if (err) { res.writeHead(404, headers).end('not found'); return; }
      headers['Content-Type'] = types[path.extname(file)] || 'application/octet-stream';
      res.writeHead(200, headers).end(body);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === path.resolve(new URL(import.meta.url).pathname)) {
  const dir = process.argv[2] || 'build-web';
  const port = Number(process.argv[3] || 8080);
  serve(dir, port).then((s) => {
    const a = s.address();
    console.log(`Decant for the web: http://${a.address}:${a.port}/  (Ctrl+C stops)`);
  }).catch((e) => { console.error(`web: could not serve on port ${port}: ${e.message}`); process.exit(1); });
}
