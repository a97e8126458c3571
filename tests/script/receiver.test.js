'use strict';
// hos_LoadBufferImageEx_receive over a frame source written here: a receiver whose next image
// holds the frame bytes in its component 4.
const test = require('node:test');
const assert = require('node:assert');
const v8 = require('node:v8');
const vm = require('node:vm');
const { cardivex: m, FRAME_WIDTH, FRAME_HEIGHT, frameBytes, writeFixture } = require('./support');

const JPEG_COMPONENT = 4;

// A receiver handing out the given frames (null: no image; {missing: true}: no component 4),
// with a log of what the module did with them.
function frameSource(frames) {
  const log = { read: 0, components: [], released: 0 };
  const receiver = {
    readNextImage() {
      ++log.read;
      const frame = frames.shift();
      if (frame === null || frame === undefined) return null;
      return {
        getComponent(type) {
          log.components.push(type);
          if (frame.missing) return null;
          return { componentType: type, rowStride: FRAME_WIDTH, pixelStride: 1, byteBuffer: frame };
        },
        release() { ++log.released; },
      };
    },
  };
  return { receiver, log };
}

test('a received frame loads as the same bytes from a Uint8Array do', (t) => {
  const fixture = writeFixture(t);
  if (!fixture) return t.skip('CARDIVEX_SCRIPT_FIXTURE_TOOL is not set');
  assert.strictEqual(m.hos_InitRURuzu('', 1, fixture.dataDir), 0);
  const direct = m.hos_LoadBufferImageEx(frameBytes(), FRAME_WIDTH, FRAME_HEIGHT);
  const { receiver, log } = frameSource([frameBytes(), frameBytes().buffer]);
  assert.strictEqual(m.hos_LoadBufferImageEx_receive(receiver, FRAME_WIDTH, FRAME_HEIGHT), direct);
  assert.strictEqual(m.hos_LoadBufferImageEx_receive(receiver, FRAME_WIDTH, FRAME_HEIGHT), direct);
  assert.deepStrictEqual(log, { read: 2, components: [JPEG_COMPONENT, JPEG_COMPONENT], released: 2 });
  m.hos_FreeRURuzu();
});

test('without an image or its component the answer is -2; the image is released', () => {
  const { receiver, log } = frameSource([null, { missing: true }]);
  assert.strictEqual(m.hos_LoadBufferImageEx_receive(receiver, FRAME_WIDTH, FRAME_HEIGHT), -2);
  assert.strictEqual(m.hos_LoadBufferImageEx_receive(receiver, FRAME_WIDTH, FRAME_HEIGHT), -2);
  assert.deepStrictEqual(log, { read: 2, components: [JPEG_COMPONENT], released: 1 });
});

test('a component shorter than the frame is refused, and the image still released', () => {
  const { receiver, log } = frameSource([new Uint8Array(10)]);
  assert.throws(() => m.hos_LoadBufferImageEx_receive(receiver, FRAME_WIDTH, FRAME_HEIGHT),
                /^TypeError: hos_LoadBufferImageEx_receive: the pixels hold 10 bytes, .* needs 4608$/);
  assert.strictEqual(log.released, 1);
});

test('an exception of the frame source reaches the script', () => {
  const receiver = { readNextImage() { throw new RangeError('camera closed'); } };
  assert.throws(() => m.hos_LoadBufferImageEx_receive(receiver, 2, 2), /^RangeError: camera closed$/);
});

test('the module keeps no reference to a receiver after the call', async () => {
  v8.setFlagsFromString('--expose-gc');
  const gc = vm.runInNewContext('gc');
  let collected = false;
  const registry = new FinalizationRegistry(() => { collected = true; });
  (() => {
    const { receiver } = frameSource([null]);
    registry.register(receiver, 'receiver');
    m.hos_LoadBufferImageEx_receive(receiver, 2, 2);
  })();
  for (let i = 0; i < 20 && !collected; ++i) {
    gc();
    await new Promise((resolve) => setImmediate(resolve));
  }
  assert.ok(collected, 'the receiver was collected');
});

test('a layout getter that detaches the frame leaves no bytes to read: the frame is refused', () => {
  // The getter hands the buffer's memory to a clone and lets it be collected; the module must
  // not read the bytes it would have taken before the getter ran.
  v8.setFlagsFromString('--expose-gc');
  const gc = vm.runInNewContext('gc');
  const cases = [
    { getter: 'rowStride', bytes: () => frameBytes() },
    { getter: 'pixelStride', bytes: () => frameBytes().buffer },
  ];
  for (const { getter, bytes } of cases) {
    const frame = bytes();
    const buffer = frame instanceof ArrayBuffer ? frame : frame.buffer;
    const component = { componentType: JPEG_COMPONENT, rowStride: FRAME_WIDTH, pixelStride: 1, byteBuffer: frame };
    Object.defineProperty(component, getter, {
      get() {
        structuredClone(buffer, { transfer: [buffer] });
        gc();
        return 1;
      },
    });
    let released = 0;
    const receiver = {
      readNextImage() { return { getComponent: () => component, release() { ++released; } }; },
    };
    assert.throws(() => m.hos_LoadBufferImageEx_receive(receiver, FRAME_WIDTH, FRAME_HEIGHT),
                  /^TypeError: hos_LoadBufferImageEx_receive: the pixels hold 0 bytes, .* needs 4608$/, getter);
    assert.strictEqual(buffer.byteLength, 0, getter);
    assert.strictEqual(released, 1, getter);
  }
});

test('a layout getter that throws reaches the script', () => {
  const component = { byteBuffer: frameBytes(), get rowStride() { throw new RangeError('no stride'); } };
  const receiver = { readNextImage() { return { getComponent: () => component }; } };
  assert.throws(() => m.hos_LoadBufferImageEx_receive(receiver, FRAME_WIDTH, FRAME_HEIGHT), /^RangeError: no stride$/);
});
