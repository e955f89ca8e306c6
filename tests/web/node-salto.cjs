// Runs the web build's salto.js under Node.js, headless, with the arguments given:
//   node tests/web/node-salto.cjs SITE_DIR --headless --autoplay --levels 1
// The same .wasm as the page; the saved progress lives in memory for the run, and the
// assets come from the packed salto.data next to it.
'use strict';
const path = require('path');
const site = process.argv[2];
if (!site) {
  console.error('usage: node node-salto.cjs SITE_DIR [salto flags...]');
  process.exit(2);
}
const script = path.resolve(site, 'salto.js');
// This emscripten loads the .wasm through fetch() whenever fetch exists, which Node's
// fetch cannot do for a file path: take fetch away so it reads the file instead.
globalThis.fetch = undefined;
// salto.js reads its arguments from process.argv after the script's own name.
process.argv = [process.argv[0], script, ...process.argv.slice(3)];
globalThis.Module = {
  // salto.wasm and salto.data sit next to salto.js.
  locateFile: (file) => path.resolve(site, file),
  // Quits end the process with the game's status.
  onExit: (status) => process.exit(status),
};
// Run it as a script of the global scope, as a page would: its `var Module` then is the
// object above, and it finds require, __dirname and __filename where Node keeps them.
globalThis.require = require;
globalThis.__dirname = path.dirname(script);
globalThis.__filename = script;
require('vm').runInThisContext(require('fs').readFileSync(script, 'utf8'), { filename: script });
