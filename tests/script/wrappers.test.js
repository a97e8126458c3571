'use strict';
// What the wrappers make of the C functions' answers.
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { cardivex: m, writeFixture } = require('./support');

test('functions without a C result give undefined', () => {
  assert.strictEqual(m.hos_SetParameter(1, 2), undefined);
  assert.strictEqual(m.hos_SetProcessType(1, 2), undefined);
  assert.strictEqual(m.hos_SetPixClearEx(1), undefined);
  assert.strictEqual(m.hos_SetVideoStreamCropTypeEx(1), undefined);
  assert.strictEqual(m.hos_FreeRURuzu(), undefined);
});

test('the video corners are always eight numbers', () => {
  assert.deepStrictEqual(m.hos_GetRealTimeFourConersEx(), [0, 0, 0, 0, 0, 0, 0, 0]);
  // Arguments are not read.
  assert.deepStrictEqual(m.hos_GetRealTimeFourConersEx('a', null), [0, 0, 0, 0, 0, 0, 0, 0]);
});

test('hos_AutoCropImage gives what hos_ProcessImage gives', () => {
  for (const n of [0, 1, 2, -1, 7]) assert.strictEqual(m.hos_AutoCropImage(n), m.hos_ProcessImage(n));
});

test('camera frames give their answer as a number, negative codes included', () => {
  const answer = m.hos_LoadBufferImageEx(new Uint8Array(6), 2, 2);  // not initialised
  assert.strictEqual(typeof answer, 'number');
  assert.strictEqual(answer, -1);
});

test('fields that do not exist give undefined', () => {
  for (const i of [0, 5, -1]) {
    assert.strictEqual(m.hos_GetRecogResult(i), undefined);
    assert.strictEqual(m.hos_GetFieldName(i), undefined);
  }
});

test('settings reach the C interface after initialisation', (t) => {
  const fixture = writeFixture(t);
  if (!fixture) return t.skip('CARDIVEX_SCRIPT_FIXTURE_TOOL is not set');
  assert.strictEqual(m.hos_InitRURuzu('', 1, fixture.dataDir), 0);
  assert.strictEqual(m.hos_SetRURuzuID(1015, [1, 2, 3], 3), m.hos_AddRURuzuID(1015, [1, 2, 3], 3));
  assert.strictEqual(typeof m.hos_SetRURuzuID(1015, [7], 0), 'number');
  // The image path as wide text: UTF-8 of any script text.
  assert.notStrictEqual(m.hos_LoadImageToMemory(path.join(fixture.dir, 'card.jpg'), 1), 1);
  assert.strictEqual(m.hos_LoadImageToMemory(path.join(fixture.dir, '\u8bc1\u4ef6.jpg'), 1),
                     m.hos_LoadImageToMemory(path.join(fixture.dir, 'missing.jpg'), 1));
  // Paths in the current locale reach the line-to-rectangle finder.
  assert.strictEqual(typeof m.hos_GetRectPos(path.join(fixture.dir, 'card.jpg'), 0, 0, 0, 0, 0, ''), 'number');
  assert.strictEqual(m.hos_FreeRURuzu(), undefined);
});

test('the example program reads the fixture', (t) => {
  const fixture = writeFixture(t);
  if (!fixture) return t.skip('CARDIVEX_SCRIPT_FIXTURE_TOOL is not set');
  const { spawnSync } = require('node:child_process');
  const example = path.join(__dirname, '..', '..', 'examples', 'read_card.js');
  const packageDir = process.env.CARDIVEX_SCRIPT_PACKAGE || path.join(__dirname, '..', '..', 'build', 'test', 'script');
  // The fixture's answers are those of main identifier 1015.
  const image = path.join(fixture.dir, 'card.jpg');
  const run = spawnSync(process.execPath, [example, packageDir, fixture.dataDir, '--kind', '1015', image],
                        { encoding: 'utf8' });
  const recognised = fixture.answers.find(([label]) => label === 'RecogRURuzuEX')[1];
  const lines = run.stdout.split('\n');
  assert.strictEqual(lines[0], image);
  if (recognised <= 0) {
    assert.match(lines[1], new RegExp(`\\(answer ${recognised}\\)$`));
    assert.strictEqual(run.status, 1);  // a document not read fails the example
  } else {
    assert.strictEqual(lines[1], `  kind: main identifier ${recognised}`);
    assert.ok(run.status === 0 || run.status === 1, run.stderr);
  }
  // Wrong arguments: the usage, status 2.
  assert.strictEqual(spawnSync(process.execPath, [example, packageDir, fixture.dataDir, '--kind', 'x', image]).status, 2);
});

test('text arguments longer than 1,023 UTF-8 bytes are cut, not refused', (t) => {
  const fixture = writeFixture(t);
  if (!fixture) return t.skip('CARDIVEX_SCRIPT_FIXTURE_TOOL is not set');
  assert.strictEqual(m.hos_InitRURuzu('\u4e2d'.repeat(5000), 1, fixture.dataDir), 0);
  // The image file's name is cut too: no such file (the image container takes at most 255
  // characters of a path).
  assert.strictEqual(m.hos_LoadImageToMemory(fixture.dir + '/' + 'x'.repeat(5000) + '.jpg', 1), 3);
  assert.strictEqual(m.hos_SaveImage('y'.repeat(5000)), 1);
  m.hos_FreeRURuzu();
});
