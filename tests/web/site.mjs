// Helpers of the browser tests: a static server for the site on 127.0.0.1, Debian's
// Chromium through puppeteer-core, and a look inside PNG screenshots.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { inflateSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
};

/// Serves `root` on 127.0.0.1 at a free port; resolves to { url, close() }.
export async function serveSite(root) {
  const server = createServer(async (request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const relative = decodeURIComponent(url.pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.resolve(root, relative);
    // Only files inside the site folder are served.
    if (file !== root && !file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      if (!(await stat(file)).isFile()) throw new Error('not a file');
      const body = await readFile(file);
      response.writeHead(200, {
        'Content-Type': types[path.extname(file)] ?? 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return { url: `http://127.0.0.1:${port}/`, close: () => new Promise((resolve) => server.close(resolve)) };
}

/// The Chromium to drive: $SALTO_CHROMIUM, else chromium on PATH.
export function chromiumPath() {
  if (process.env.SALTO_CHROMIUM) return process.env.SALTO_CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      if (existsSync(candidate)) return candidate;
    }
  }
  throw new Error('no chromium on PATH (set SALTO_CHROMIUM)');
}

/// Headless Chromium with WebGL 2 on the CPU (SwiftShader) and a fresh profile, which
/// the returned close() removes. Connections outside the machine are switched off.
export async function launchBrowser() {
  const profile = mkdtempSync(path.join(tmpdir(), 'salto-chromium-'));
  const args = [
    '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-quic', '--autoplay-policy=no-user-gesture-required',
  ];
  // Chromium refuses to start as root with its sandbox on; a normal user keeps it.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args, userDataDir: profile });
  return {
    browser,
    close: async () => {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/// A page sized like a portrait phone, with touch; its console is collected.
export async function openPhonePage(browser, { width = 360, height = 640, scale = 1 } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: scale, hasTouch: true, isMobile: true });
  const log = { lines: [], errors: [] };
  page.on('console', (message) => {
    const text = message.text();
    log.lines.push(text);
    if (message.type() === 'error') log.errors.push(text);
  });
  page.on('pageerror', (error) => log.errors.push(String(error)));
  return { page, log };
}

/// Resolves with the first console line that matches `pattern`, or fails after `ms`.
export async function waitForLine(log, pattern, ms) {
  const start = Date.now();
  for (;;) {
    const line = log.lines.find((l) => pattern.test(l));
    if (line) return line;
    if (log.errors.length > 0) throw new Error('the page logged an error: ' + log.errors.join(' | '));
    if (Date.now() - start > ms) throw new Error(`no console line matched ${pattern} within ${ms} ms`);
    await sleep(100);
  }
}

/// Polls the game's state (Module.saltoState()) until `predicate` holds, or fails.
export async function waitForState(page, predicate, ms, what) {
  const start = Date.now();
  let state = null;
  for (;;) {
    state = await gameState(page);
    if (state && predicate(state)) return state;
    if (Date.now() - start > ms) throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(state)}`);
    await sleep(100);
  }
}

export function gameState(page) {
  return page.evaluate(() => (window.Module && Module.calledRun && Module._salto_web_state ? Module.saltoState() : null));
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/// Decodes an 8-bit RGB or RGBA PNG (what Chromium's screenshots are) into its pixels.
export function decodePng(buffer) {
  let offset = 8;
  let width = 0, height = 0, channels = 0;
  const idat = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('ascii', offset + 4, offset + 8);
    const data = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('only 8-bit, non-interlaced PNGs are read');
      channels = { 2: 3, 6: 4 }[data[9]];
      if (!channels) throw new Error('only RGB and RGBA PNGs are read');
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += a;
      else if (filter === 2) value += b;
      else if (filter === 3) value += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        value += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = value & 255;
    }
  }
  return { width, height, channels, pixels };
}

/// How much a picture shows: the number of distinct colours (in steps of 8) and the
/// spread of brightness. A blank or single-colour frame has one colour and no spread.
export function pictureContent(png) {
  const { width, height, channels, pixels } = decodePng(png);
  const colours = new Set();
  let sum = 0, sumSq = 0, n = 0;
  for (let y = 0; y < height; y += 4) {
    for (let x = 0; x < width; x += 4) {
      const i = (y * width + x) * channels;
      const r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
      colours.add(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
      const l = 0.2126 * r + 0.7152 * g + 0.0722 * b;
      sum += l;
      sumSq += l * l;
      ++n;
    }
  }
  const mean = sum / n;
  return { colours: colours.size, spread: Math.sqrt(Math.max(0, sumSq / n - mean * mean)) };
}
