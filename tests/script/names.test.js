'use strict';
// The module loads through its package and defines exactly the 63 script functions, in order.
const test = require('node:test');
const assert = require('node:assert');
const { cardivex, NAMES } = require('./support');

test('the module defines the 63 script functions in order', () => {
  assert.strictEqual(NAMES.length, 63);
  assert.deepStrictEqual(Object.getOwnPropertyNames(cardivex), NAMES);
  assert.deepStrictEqual(Object.keys(cardivex), NAMES);  // listed, e.g. by console.log
  for (const name of NAMES) assert.strictEqual(typeof cardivex[name], 'function', name);
});

test('the version text comes from the C interface', () => {
  assert.match(cardivex.hos_GetVersionInfo(), /^Cardivex /);
});
