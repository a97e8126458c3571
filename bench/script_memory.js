'use strict';
// Memory of the script module over 10,000 rounds of calls: resident set size after a warm-up and
// after the rounds, with the heap collected before each measurement.  Every round loads a camera
// frame from a Uint8Array and from a frame source, loads the card file, reads results, sets card
// identifiers, runs the line-to-rectangle finder on a path and makes refused calls.
//
//     CARDIVEX_SCRIPT_PACKAGE=build/release/script \
//     CARDIVEX_SCRIPT_FIXTURE_TOOL=build/release/tests/test_script \
//     LD_LIBRARY_PATH=build/release/tests/stubs/varisort node bench/script_memory.js [rounds]
//
// Use a build without sanitizers: AddressSanitizer's quarantine holds freed memory on purpose.
const fs = require('node:fs');
const path = require('node:path');
const v8 = require('node:v8');
const vm = require('node:vm');
const { cardivex: m, FRAME_WIDTH, FRAME_HEIGHT, frameBytes, writeFixture } = require('../tests/script/support');

v8.setFlagsFromString('--expose-gc');
const gc = vm.runInNewContext('gc');
const rounds = Number(process.argv[2] || 10000);
const fixture = writeFixture();
if (!fixture) {
  console.error('CARDIVEX_SCRIPT_FIXTURE_TOOL must name the fixture program (test_script)');
  process.exit(2);
}
const card = path.join(fixture.dir, 'card.jpg');
const frame = frameBytes();
const receiver = {
  readNextImage: () => ({ getComponent: () => ({ byteBuffer: frameBytes() }), release() {} }),
};

function round() {
  m.hos_LoadBufferImageEx(frame, FRAME_WIDTH, FRAME_HEIGHT);
  m.hos_LoadBufferImageEx_receive(receiver, FRAME_WIDTH, FRAME_HEIGHT);
  m.hos_LoadImageToMemory(card, 1);
  m.hos_GetRecogResult(0);
  m.hos_GetFieldName(0);
  m.hos_GetVersionInfo();
  m.hos_SetRURuzuID(1015, [1, 2, 3], 3);
  m.hos_GetRectPos(card, 0, 0, 0, 0, 0, '');
  m.hos_GetRealTimeFourConersEx();
  try { m.hos_LoadBufferImageEx(frame.subarray(1), FRAME_WIDTH, FRAME_HEIGHT); } catch (e) { /* refused */ }
  try { m.hos_SetRURuzuID(1015, [1], 5); } catch (e) { /* refused */ }
}

function rssMiB() {
  gc();
  return process.memoryUsage().rss / (1024 * 1024);
}

if (m.hos_InitRURuzu('', 1, fixture.dataDir) !== 0) console.warn('the fixture did not initialise');
for (let i = 0; i < 1000; ++i) round();
const before = rssMiB();
const start = process.hrtime.bigint();
for (let i = 0; i < rounds; ++i) round();
const seconds = Number(process.hrtime.bigint() - start) / 1e9;
const after = rssMiB();
m.hos_FreeRURuzu();
fs.rmSync(fixture.dir, { recursive: true, force: true });
console.log(`rounds ${rounds} (11 calls each) in ${seconds.toFixed(2)} s`);
console.log(`RSS before ${before.toFixed(1)} MiB, after ${after.toFixed(1)} MiB, growth ${(after - before).toFixed(1)} MiB`);
