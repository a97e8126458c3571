'use strict';
// The module loads through its package and defines exactly the 63 script functions, in order.
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { cardivex, packageDir, NAMES } = require('./support');

test('the module defines the 63 script functions in order', () => {
  assert.strictEqual(NAMES.length, 63);
  assert.deepStrictEqual(Object.getOwnPropertyNames(cardivex), NAMES);
  assert.deepStrictEqual(Object.keys(cardivex), NAMES);  // listed, e.g. by console.log
  for (const name of NAMES) assert.strictEqual(typeof cardivex[name], 'function', name);
});

test('the version text comes from the C interface', () => {
  assert.match(cardivex.hos_GetVersionInfo(), /^Cardivex /);
});

test('the module loads again into the same process, and both loads work', () => {
  // Test runners that reset their module registry load it anew; so does a second process.dlopen.
  const file = require.resolve(path.join(packageDir, 'cardivex.node'));
  delete require.cache[file];
  delete require.cache[require.resolve(packageDir)];
  const again = require(packageDir);
  assert.notStrictEqual(again, cardivex);
  const direct = { exports: {} };
  process.dlopen(direct, file);
  for (const loaded of [cardivex, again, direct.exports]) {
    assert.deepStrictEqual(Object.keys(loaded), NAMES);
    assert.match(loaded.hos_GetVersionInfo(), /^Cardivex /);
  }
});
