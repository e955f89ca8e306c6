// The web build's figures, one `figure: value unit` line each (tests/web/run --bench):
//   web-download-mb       what the page downloads (page, js, wasm, data), gzip-compressed
//   web-first-frame-ms    navigation to the first drawn frame, headless Chromium, fresh profile
//   web-level-ratio       Node.js headless loop time per level over the native one (all six
//                         levels; -first: level 1 alone, with the engine's warm-up)
//   web-frame-ms          median time between frames in the browser during autoplay
// Each timing is the median of a few runs.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { serveSite, launchBrowser, openPhonePage, waitForState, sleep } from './site.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = path.resolve(process.env.SALTO_WEB_SITE ?? 'build/web/site');
const native = process.env.SALTO_NATIVE_BINARY;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const figure = (name, value, unit) => console.log(`${name}: ${value} ${unit}`);

// 1. Download size.
let bytes = 0;
for (const file of ['index.html', 'salto.js', 'salto.wasm', 'salto.data']) {
  bytes += gzipSync(readFileSync(path.join(site, file)), { level: 9 }).length;
}
figure('web-download-mb', (bytes / 1e6).toFixed(2), 'MB');

// 2. The headless loop, the web build under Node.js against the native binary: level 1
// alone (which includes the WebAssembly engine's warm-up) and all six levels (each level
// once: the steady state).
function loopMs(command, args) {
  const output = execFileSync(command, args, { encoding: 'utf8' });
  const match = /^ran \d+ frames \(.*\) in ([\d.]+) ms$/m.exec(output);
  if (!match) throw new Error(`no loop time in:\n${output}`);
  levels = Number((/^autoplay: (\d+) levels/m.exec(output) ?? [0, 1])[1]);
  return Number(match[1]);
}
let levels = 1;
function ratio(flags, runs) {
  const web = [], nat = [];
  for (let i = 0; i < runs; ++i) {
    web.push(loopMs(process.execPath, [path.join(here, 'node-salto.cjs'), site, ...flags]));
    const data = mkdtempSync(path.join(tmpdir(), 'salto-bench-'));
    nat.push(loopMs(native, [...flags, '--data-dir', data]));
    rmSync(data, { recursive: true, force: true });
  }
  return { web: median(web), native: median(nat), ratio: median(web) / median(nat) };
}
if (native) {
  const all = ratio(['--headless', '--autoplay'], 5);
  figure('web-level-ratio', all.ratio.toFixed(2), 'x');
  figure('web-level-ms-node', (all.web / levels).toFixed(1), 'ms');
  figure('web-level-ms-native', (all.native / levels).toFixed(1), 'ms');
  const first = ratio(['--headless', '--autoplay', '--scene', '1', '--levels', '1'], 5);
  figure('web-level-ratio-first', first.ratio.toFixed(2), 'x');
}

// 3. In the browser: the first frame, then the frame times while the autopilot plays.
const server = await serveSite(site);
try {
  const firsts = [];
  let frameTimes = [];
  for (let i = 0; i < 3; ++i) {
    const chrome = await launchBrowser();
    try {
      const { page } = await openPhonePage(chrome.browser);
      await page.goto(server.url + '?autoplay');
      await page.waitForFunction(() => window.Module && Module.firstFrameAt !== undefined, { timeout: 60_000 });
      firsts.push(await page.evaluate(() => Module.firstFrameAt));
      if (i === 0) {
        await waitForState(page, (s) => s.playerState >= 1, 120_000, 'the run');
        frameTimes = await page.evaluate(
          () =>
            new Promise((resolve) => {
              const times = [];
              let last = performance.now();
              const end = last + 5000;
              const tick = (now) => {
                times.push(now - last);
                last = now;
                if (now < end) requestAnimationFrame(tick);
                else resolve(times);
              };
              requestAnimationFrame(tick);
            }),
        );
      }
    } finally {
      await chrome.close();
    }
    await sleep(200);
  }
  figure('web-first-frame-ms', median(firsts).toFixed(0), 'ms');
  figure('web-frame-ms', median(frameTimes.slice(1)).toFixed(1), 'ms');
} finally {
  await server.close();
}
