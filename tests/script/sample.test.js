'use strict';
// Initialisation, loading from a file and from a Uint8Array, recognition and the results through
// the module give what the C interface gives for the same sequence over the same fixture: the
// small fixture, and the specimens with the sample data directory the build writes.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { cardivex: m, FRAME_WIDTH, FRAME_HEIGHT, frameBytes, writeFixture } = require('./support');

// The fields of the current result as the fixture program lists them.
function addFields(answers, step, count = 4) {
  for (let i = 0; i < count; ++i) {
    const at = `${step} field ${i}`;
    answers.push([`${at} name`, m.hos_GetFieldName(i) ?? null]);
    answers.push([`${at} result`, m.hos_GetRecogResult(i) ?? null]);
    answers.push([`${at} position`, m.hos_GetRecogFieldPos(i)]);
  }
}

// The sequence of the fixture program, through the script functions.
function runSequence(fixture, frame) {
  const answers = [];
  const fields = (step) => addFields(answers, step);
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

// The truth of a specimen folder: file -> { mainID, fields: [[name, value], ...] }.
function readTruth(folder) {
  const truth = new Map();
  for (const line of fs.readFileSync(path.join(folder, 'truth.tsv'), 'utf8').split('\n')) {
    const [file, mainID, , , ...fields] = line.split('\t');
    if (!file) continue;
    truth.set(file, { mainID: Number(mainID), fields: fields.map((f) => [f.slice(0, f.indexOf('=')), f.slice(f.indexOf('=') + 1)]) });
  }
  return truth;
}

// The specimens' sequence of the fixture program: each loaded from its file and from its pixels
// in a Uint8Array (rows of red, green, blue, alpha), recognised as its kind, its fields read.
const SPECIMEN_FIELDS = 16;
function runSpecimens(fixture) {
  const answers = [['InitRURuzu', m.hos_InitRURuzu('', 1, fixture.data)]];
  for (const s of fixture.specimens) {
    answers.push([`${s.file} LoadImageToMemory`, m.hos_LoadImageToMemory(path.join(fixture.folder, s.file), 1)]);
    answers.push([`${s.file} file RecogRURuzuEX`, m.hos_RecogRURuzuEX(s.mainID, 0)]);
    answers.push([`${s.file} file GetSubID`, m.hos_GetSubID()]);
    addFields(answers, `${s.file} file`, SPECIMEN_FIELDS);
    const rgba = new Uint8Array(fs.readFileSync(path.join(fixture.dir, `${s.file}.rgba`)));
    answers.push([`${s.file} LoadBufferImageAndroidEx`, m.hos_LoadBufferImageAndroidEx(rgba, s.width, s.height, 4 * s.width)]);
    answers.push([`${s.file} buffer RecogRURuzuEX`, m.hos_RecogRURuzuEX(s.mainID, 0)]);
    addFields(answers, `${s.file} buffer`, SPECIMEN_FIELDS);
  }
  assert.strictEqual(m.hos_FreeRURuzu(), undefined);
  return answers;
}

test('the specimens read through the script functions as through the C interface', (t) => {
  const fixture = writeFixture(t, 'specimens');
  if (!fixture) return t.skip('CARDIVEX_SCRIPT_FIXTURE_TOOL is not set');
  const answers = runSpecimens(fixture);
  assert.deepStrictEqual(answers, fixture.answers);

  // And what both read is the specimens' truth: the kind, then every field by name and value
  // (the blanks between words included), from the file and from the pixels.
  const got = new Map(answers);
  const truth = readTruth(fixture.folder);
  assert.strictEqual(got.get('InitRURuzu'), 0);
  assert.deepStrictEqual(fixture.specimens.map((s) => s.file), ['td3-flat.jpg', 'td1-flat.jpg', 'card-flat.jpg']);
  for (const s of fixture.specimens) {
    const want = truth.get(s.file);
    assert.strictEqual(got.get(`${s.file} LoadImageToMemory`), 0, s.file);
    assert.strictEqual(got.get(`${s.file} LoadBufferImageAndroidEx`), 0, s.file);
    for (const from of ['file', 'buffer']) {
      assert.strictEqual(got.get(`${s.file} ${from} RecogRURuzuEX`), want.mainID, `${s.file} from its ${from}`);
      want.fields.forEach(([name, value], i) => {
        assert.strictEqual(got.get(`${s.file} ${from} field ${i} name`), name, `${s.file} from its ${from}`);
        assert.strictEqual(got.get(`${s.file} ${from} field ${i} result`), value, `${s.file} ${name} from its ${from}`);
      });
      assert.strictEqual(got.get(`${s.file} ${from} field ${want.fields.length} name`), null, s.file);
    }
  }
});
