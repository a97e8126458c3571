'use strict';
// The whole-flow entry, the output images and the acquisition signal through the script module,
// end to end over the specimens and the sample data directory.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { cardivex: m, writeFixture } = require('./support');

test('the whole flow reads each specimen as its requested kind and saves its images', (t) => {
  const fixture = writeFixture(t, 'specimens');
  if (!fixture) return t.skip('CARDIVEX_SCRIPT_FIXTURE_TOOL is not set');
  assert.strictEqual(m.hos_InitRURuzu('', 1, fixture.data), 0);
  try {
    for (const s of fixture.specimens) {
      assert.strictEqual(m.hos_SetRURuzuID(s.mainID, [0], 1), 0, s.file);
      assert.strictEqual(m.hos_LoadImageToMemory(path.join(fixture.folder, s.file), 1), 0, s.file);
      // Each image read as it stands: the processing request of an earlier reading is withdrawn,
      // so the photograph itself is the one card.
      m.hos_SetParameter(-1, 0);
      assert.strictEqual(m.hos_RecogRURuzuID(), s.mainID, s.file);
      const expected = fixture.answers.find(([key]) => key === `${s.file} file field 0 result`)[1];
      assert.strictEqual(m.hos_GetRecogResult(0), expected, s.file);

      const saved = path.join(fixture.dir, `${s.file}.saved.jpg`);
      assert.strictEqual(m.hos_SaveImage(saved), 0, s.file);
      assert.ok(fs.statSync(saved).size > 0, s.file);
      const recog = path.join(fixture.dir, `${s.file}.recog.jpg`);
      assert.strictEqual(m.hos_SaveRecogImage(recog), 0, s.file);
      assert.ok(fs.existsSync(recog), s.file);
    }
  } finally {
    m.hos_FreeRURuzu();
  }
});

test('a document is signalled on its fifth frame, once', () => {
  const width = 40;
  const height = 30;
  const frame = (mean) => Uint8Array.from({ length: width * height }, (_, i) => (i % 2 ? mean + 11 : mean - 11));
  assert.strictEqual(m.hos_GetAcquireSignalType(frame(90), width, height), 0);
  const answers = [];
  for (let i = 0; i < 6; ++i) answers.push(m.hos_GetAcquireSignalType(frame(91), width, height));
  assert.deepStrictEqual(answers, [0, 0, 0, 0, 1, 0]);
  assert.strictEqual(m.hos_GetAcquireSignalType(frame(90), width, height), 0);
});
