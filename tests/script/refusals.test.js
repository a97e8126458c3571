'use strict';
// Wrong calls are refused: a TypeError naming the script function, or, where the C function has
// an answer for a frame it cannot use, that answer without reading the pixels.  Nothing reaches
// the C functions with fewer bytes than they read.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { cardivex: m, writeFixture } = require('./support');

const bytes = (n) => new Uint8Array(n);
const HUGE = 0x7fffffff;

// [script function, arguments, what it gives: a message pattern (TypeError) or an answer]
const CASES = [
  // Missing arguments.
  ['hos_InitRURuzu', [''], /^hos_InitRURuzu: expects 3 arguments, got 1$/],
  ['hos_LoadImageToMemory', [], /^hos_LoadImageToMemory: expects 2 arguments, got 0$/],
  ['hos_GetRectPos', ['a', 0, 0, 0, 0, 0], /^hos_GetRectPos: expects 7 arguments, got 6$/],
  ['hos_GetFourSideLines', new Array(15).fill(0), /^hos_GetFourSideLines: expects 16 arguments, got 15$/],
  ['hos_SetDLRecogAttribute', [0, 1, 2], /^hos_SetDLRecogAttribute: expects 4 arguments, got 3$/],
  ['hos_LoadBufferImageEx_receive', [{}], /^hos_LoadBufferImageEx_receive: expects 3 arguments, got 1$/],
  // Wrong types.
  ['hos_InitRURuzu', ['', '1', ''], /^hos_InitRURuzu: argument 1 must be a number$/],
  ['hos_InitRURuzu', [null, 1, ''], /^hos_InitRURuzu: argument 0 must be a string$/],
  ['hos_LoadImageToMemory', [42, 1], /^hos_LoadImageToMemory: argument 0 must be a string$/],
  ['hos_RecogRURuzuEX', [1015, 3n], /^hos_RecogRURuzuEX: argument 1 must be a number$/],
  ['hos_RecogMRZ', [0, 0, 0, 0, 1], /^hos_RecogMRZ: argument 4 must be a boolean$/],
  ['hos_IsDetectRegionValid', ['yes'], /^hos_IsDetectRegionValid: argument 0 must be a boolean$/],
  ['hos_ConfirmSideLine', [bytes(12), 2, 2, 24, 0, 0, 'x', 0], /^hos_ConfirmSideLine: argument 6 must be a number$/],
  ['hos_SetRURuzuID', [2, 'abc', 1], /^hos_SetRURuzuID: argument 1 must be an array of numbers$/],
  ['hos_AddRURuzuID', [2, [1, 'b'], 2], /^hos_AddRURuzuID: element 1 of argument 1 must be a number$/],
  ['hos_LoadBufferImage', ['pixels', 1, 1, 8, 1], /^hos_LoadBufferImage: argument 0 must be an ArrayBuffer or a Uint8Array$/],
  ['hos_LoadBufferImageEx', [new Uint16Array(8), 2, 2], /argument 0 must be an ArrayBuffer or a Uint8Array$/],
  ['hos_CheckPicIsClear', [[1, 2, 3], 1, 1, 24], /argument 0 must be an ArrayBuffer or a Uint8Array$/],
  ['hos_LoadBufferImageEx_receive', [{}, 2, 2], /^hos_LoadBufferImageEx_receive: argument 0 must be an image receiver$/],
  // Counts beyond the array.
  ['hos_SetRURuzuID', [2, [1, 2], 3], /^hos_SetRURuzuID: count 3 exceeds the 2 elements of argument 1$/],
  ['hos_AddRURuzuID', [2, [], HUGE], /^hos_AddRURuzuID: count 2147483647 exceeds the 0 elements of argument 1$/],
  ['hos_SetRURuzuID', [2, new Array(1e9), 1], /^hos_SetRURuzuID: element 0 of argument 1 must be a number$/],
  // Paths the locale cannot convert reach no C function.
  ['hos_GetRectPos', ['/tmp/\u00e9.jpg', 0, 0, 0, 0, 0, 'out.jpg'], /^hos_GetRectPos: argument 0 cannot be converted/],
  ['hos_GetRectPosVehicleNum', ['in.jpg', 0, 0, 0, 0, 0, '\u4e2d.jpg'], /argument 6 cannot be converted/],
  ['hos_SaveRecogImage', ['\u00fc.jpg'], /^hos_SaveRecogImage: argument 0 cannot be converted/],
  // Short buffers.
  ['hos_LoadBufferImageEx', [bytes(5), 2, 2], /^hos_LoadBufferImageEx: the pixels hold 5 bytes, .* needs 6$/],
  ['hos_LoadBufferImage', [bytes(6 * 4 - 1), 4, 4, 24, 0], /the pixels hold 23 bytes, .* needs 24$/],
  ['hos_LoadBufferImage', [bytes(47), 4, 4, 24, 1], /the pixels hold 47 bytes, .* needs 48$/],
  // Rows the C side reads padded to 4 bytes: exactly width x height x depth is short of them.
  ['hos_CheckPicIsClear', [bytes(12), 2, 2, 24], /the pixels hold 12 bytes, .* needs 14$/],
  ['hos_CheckPicIsClear', [bytes(27), 3, 3, 24], /the pixels hold 27 bytes, .* needs 33$/],
  ['hos_ConfirmSideLine', [bytes(4), 2, 2, 8, 0, 0, 0, 0], /^hos_ConfirmSideLine: the pixels hold 4 bytes, .* needs 6$/],
  ['hos_ConfirmSideLine', [bytes(15 * 9), 15, 9, 8, 0, 0, 0, 0], /the pixels hold 135 bytes, .* needs 143$/],
  ['hos_ConfirmSideLine', [bytes(5 * 3 * 3), 5, 3, 24, 0, 0, 0, 0], /the pixels hold 45 bytes, .* needs 47$/],
  ['hos_LoadBufferImageAndroidEx', [bytes(31), 2, 4, 8], /the pixels hold 31 bytes, .* needs 32$/],
  ['hos_LoadBufferImageEx', [new Uint8Array(new ArrayBuffer(64), 60), 4, 2], /the pixels hold 4 bytes, .* needs 12$/],
  ['hos_GetAcquireSignalType', [bytes(99), 10, 10], 0],
  ['hos_GetAcquireSignalTypeEx', [bytes(0), 1, 1], 0],
  ['hos_GetAcquireSignalTypeExt', [bytes(99), 10, 10, 3], 0],
  ['hos_GetAcquireMRZSignal', [bytes(99), 10, 10, 0, 0, 0, 0], 0],
  ['hos_GetAcquireMRZSignalEx', [bytes(99), 10, 10, 0, 10, 0, 10, 0], 0],
  ['hos_RecogNV21ImageEx', [bytes(99), 10, 10, 0, 10, 0, 10, 0, 1015, 0], 0],
  // Huge declared sizes: never allocated, never read.
  ['hos_LoadBufferImageEx', [bytes(16), HUGE, HUGE], new RegExp(`needs ${(BigInt(HUGE) * BigInt(HUGE) * 3n) / 2n}$`)],
  ['hos_LoadBufferImage', [bytes(16), HUGE, HUGE, HUGE, 1], /needs more than can be held$/],
  ['hos_CheckPicIsClear', [new ArrayBuffer(16), 65536, 65536, 32], /needs 17179869184$/],
  ['hos_LoadBufferImageAndroidEx', [bytes(16), HUGE, HUGE, HUGE], /needs 4611686014132420609$/],
  ['hos_GetAcquireMRZSignalEx', [bytes(16), HUGE, HUGE, 0, 1, 0, 1, 0], 0],
];

test('wrong calls are refused', () => {
  for (const [name, args, expected] of CASES) {
    const label = `${name}(${args.map((a) => typeof a).join(', ')})`;
    if (expected instanceof RegExp) {
      assert.throws(() => m[name](...args), (e) => e instanceof TypeError && expected.test(e.message), label);
    } else {
      assert.strictEqual(m[name](...args), expected, label);
    }
  }
});

test('buffers of exactly the size needed reach the C function', () => {
  // Not initialised: the loaders answer -1 once they have the pixels.
  assert.strictEqual(m.hos_LoadBufferImageEx(bytes(6), 2, 2), -1);
  assert.strictEqual(m.hos_LoadBufferImage(bytes(24), 4, 4, 24, 0), -1);
  assert.strictEqual(m.hos_LoadBufferImage(bytes(48), 4, 4, 24, 1), -1);
  assert.strictEqual(m.hos_LoadBufferImage(bytes(0), 4, 4, 24, 7), -1);  // other modes read nothing
  assert.strictEqual(m.hos_LoadBufferImageAndroidEx(new ArrayBuffer(32), 2, 4, 8), -1);
  assert.strictEqual(m.hos_CheckPicIsClear(bytes(14), 2, 2, 24), 0);
  assert.strictEqual(m.hos_CheckPicIsClear(bytes(9), 3, 3, 8), 0);  // grey rows of width bytes
  // Sizes below 1 read nothing: the C function answers for them.
  assert.strictEqual(m.hos_LoadBufferImageEx(bytes(0), 0, 5), -1);
  assert.strictEqual(m.hos_GetAcquireSignalType(bytes(0), -3, 4), 0);
});

test('more arguments than read are ignored', () => {
  assert.strictEqual(m.hos_SetLanguage(1, 'extra', {}), m.hos_SetLanguage(1));
});

// A path holding a NUL would reach the C function cut at the NUL and name another file: every
// function that takes a path refuses it with a TypeError, as Node's own file functions do.
test('paths holding a NUL are refused', (t) => {
  const fixture = writeFixture(t);
  if (!fixture) return t.skip('CARDIVEX_SCRIPT_FIXTURE_TOOL is not set');
  const page = path.join(fixture.dir, 'card.jpg');
  const out = path.join(fixture.dir, 'out.jpg');
  const cut = (p) => p + '\0.png';
  assert.throws(() => fs.readFileSync(cut(page)), TypeError);
  assert.strictEqual(m.hos_InitRURuzu('', 1, fixture.dataDir), 0);
  assert.strictEqual(m.hos_LoadImageToMemory(page, 1), 0);
  // [script function, arguments, the path argument]
  const cases = [
    ['hos_InitRURuzu', ['', 1, cut(fixture.dataDir)], 2],
    ['hos_LoadImageToMemory', [cut(page), 1], 0],
    ['hos_SaveImage', [cut(out)], 0],
    ['hos_SaveImage', [out + '\0' + 'x'.repeat(2000)], 0],
    ['hos_SaveImage', ['x'.repeat(2000) + '\0' + out], 0],
    ['hos_SaveHeadImage', [cut(out)], 0],
    ['hos_SaveRecogImage', [cut(out)], 0],
    ['hos_GetRectPos', [cut(page), 0, 0, 0, 0, 0, out], 0],
    ['hos_GetRectPos', [page, 0, 0, 0, 0, 0, cut(out)], 6],
    ['hos_GetRectPosVehicleNum', [cut(page), 0, 0, 0, 0, 0, out], 0],
    ['hos_GetRectPosVehicleNum', [page, 0, 0, 0, 0, 0, cut(out)], 6],
  ];
  for (const [name, args, index] of cases) {
    const expected = `${name}: argument ${index} must be a path without null bytes`;
    assert.throws(() => m[name](...args), (e) => e instanceof TypeError && e.message === expected, name);
  }
  // Nothing reached the C functions: no image was written, and the front end still holds the page.
  assert.strictEqual(fs.existsSync(out), false);
  assert.strictEqual(m.hos_SaveImage(out), 0);
  assert.strictEqual(fs.existsSync(out), true);
  m.hos_FreeRURuzu();
});
