'use strict';
// Initialisation, loading from a file and from a Uint8Array, recognition and the results through
// the module give what the C interface gives for the same sequence over the same fixture.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { cardivex: m, FRAME_WIDTH, FRAME_HEIGHT, frameBytes, writeFixture } = require('./support');

// The sequence of the fixture program, through the script functions.
function runSequence(fixture, frame) {
  const answers = [];
  const fields = (step) => {
    for (let i = 0; i < 4; ++i) {
      const at = `${step} field ${i}`;
      answers.push([`${at} name`, m.hos_GetFieldName(i) ?? null]);
      answers.push([`${at} result`, m.hos_GetRecogResult(i) ?? null]);
      answers.push([`${at} position`, m.hos_GetRecogFieldPos(i)]);
    }
  };
  answers.push(['version', m.hos_GetVersionInfo()]);
  answers.push(['InitRURuzu', m.hos_InitRURuzu('', 1, fixture.dataDir)]);
  answers.push(['LoadImageToMemory', m.hos_LoadImageToMemory(path.join(fixture.dir, 'card.jpg'), 1)]);
  answers.push(['RecogRURuzuEX', m.hos_RecogRURuzuEX(1015, 0)]);
  answers.push(['GetSubID', m.hos_GetSubID()]);
  fields('file');
  answers.push(['LoadBufferImageEx', Number(m.hos_LoadBufferImageEx(frame, FRAME_WIDTH, FRAME_HEIGHT))]);
  answers.push(['RecogRURuzu', m.hos_RecogRURuzu()]);
  fields('frame');
  m.hos_GetRealTimeFourConersEx().forEach((value, i) => answers.push([`corner ${i}`, value]));
  assert.strictEqual(m.hos_FreeRURuzu(), undefined);
  return answers;
}

test('the script functions answer as the C interface over the fixture', (t) => {
  const fixture = writeFixture(t);
  if (!fixture) return t.skip('CARDIVEX_SCRIPT_FIXTURE_TOOL is not set');
  const written = new Uint8Array(fs.readFileSync(path.join(fixture.dir, 'frame.nv21')));
  assert.deepStrictEqual(written, frameBytes());

  // The fixture initialises and its image file loads; the rest is whatever the C interface says.
  const answers = runSequence(fixture, written);
  assert.deepStrictEqual(answers, fixture.answers);
  assert.deepStrictEqual(answers[1], ['InitRURuzu', 0]);
  assert.deepStrictEqual(answers[2], ['LoadImageToMemory', 0]);

  // A frame in a Uint8Array that views part of a larger buffer is read from its own offset.
  const padded = new Uint8Array(written.length + 16);
  padded.set(written, 16);
  assert.deepStrictEqual(runSequence(fixture, padded.subarray(16)), fixture.answers);
  // And the same bytes as a plain ArrayBuffer.
  assert.deepStrictEqual(runSequence(fixture, written.slice().buffer), fixture.answers);
});
