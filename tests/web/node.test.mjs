// The web build's simulation against the native one: the same salto.wasm that the page
// runs plays every level under Node.js, headless, with the autopilot, and wins and loses
// the same levels for the same coins as the native binary.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = path.resolve(process.env.SALTO_WEB_SITE ?? 'build/web/site');
const native = process.env.SALTO_NATIVE_BINARY;

// What a level's line says of its outcome: the level, won or lost, and the coins. The
// times are left out: the two builds' maths libraries round a last bit differently, and a
// landing a step later moves a level's time by a tenth of a second.
function levelLines(output) {
  return output
    .split('\n')
    .filter((l) => /^level \d+ \(|^autoplay: |^progress: /.test(l))
    .map((l) => l.replace(/ in [\d.]+ s,/, ',').replace(/, [\d.]+ s of play$/, ''));
}

test('every level ends alike in the browser build under Node.js and in the native build', { timeout: 300_000 }, (t) => {
  if (!native) return t.skip('SALTO_NATIVE_BINARY names no native salto to compare with');
  const flags = ['--headless', '--autoplay'];
  const web = execFileSync(process.execPath, [path.join(here, 'node-salto.cjs'), site, ...flags], { encoding: 'utf8' });
  const data = mkdtempSync(path.join(tmpdir(), 'salto-native-'));
  try {
    const nat = execFileSync(native, [...flags, '--data-dir', data], { encoding: 'utf8' });
    const webLines = levelLines(web);
    assert.ok(webLines.length >= 3, `the web run printed no levels:\n${web}`);
    assert.deepEqual(webLines, levelLines(nat));
  } finally {
    rmSync(data, { recursive: true, force: true });
  }
});

test('a broken command line is refused under Node.js as natively', () => {
  let status = 0, output = '';
  try {
    execFileSync(process.execPath, [path.join(here, 'node-salto.cjs'), site, '--headless', '--frames', 'abc'],
      { encoding: 'utf8', stdio: 'pipe' });
  } catch (error) {
    status = error.status;
    output = String(error.stderr) + String(error.stdout);
  }
  assert.notEqual(status, 0, 'the run with --frames abc exited 0');
  assert.match(output, /--frames/);
});
