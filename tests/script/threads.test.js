'use strict';
// The front end behind the module is one process-wide object: the thread that calls the module
// first keeps it, and a worker thread's calls are refused with an Error naming the script
// function instead of running beside it.
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { Worker } = require('node:worker_threads');
const { cardivex: m } = require('./support');

const packageDir = process.env.CARDIVEX_SCRIPT_PACKAGE ? path.resolve(process.env.CARDIVEX_SCRIPT_PACKAGE) :
  path.join(__dirname, '..', '..', 'build', 'test', 'script');

// Runs calls in a worker thread; the message of what each call threw, or 'answered'.
function inWorker() {
  const worker = new Worker(`
    const { parentPort, workerData } = require('node:worker_threads');
    const m = require(workerData);
    const outcome = (call) => { try { call(); return 'answered'; } catch (e) { return e.message; } };
    parentPort.postMessage([
      outcome(() => m.hos_SetLanguage(0)),
      outcome(() => m.hos_LoadBufferImage(new Uint8Array(48), 4, 4, 24, 1)),
      outcome(() => m.hos_FreeRURuzu()),
    ]);
  `, { eval: true, workerData: packageDir });
  return new Promise((resolve, reject) => {
    worker.once('message', (message) => worker.terminate().then(() => resolve(message)));
    worker.once('error', reject);
  });
}

test('a worker thread is refused while the first thread keeps the module', async () => {
  assert.strictEqual(typeof m.hos_SetLanguage(0), 'number');  // this thread calls first
  const outcomes = await inWorker();
  assert.deepStrictEqual(outcomes.map((text) => /in use by another thread/.test(text)), [true, true, true]);
  assert.match(outcomes[1], /^hos_LoadBufferImage: /);
  // The first thread goes on using it.
  assert.strictEqual(m.hos_LoadBufferImage(new Uint8Array(48), 4, 4, 24, 1), -1);
});
