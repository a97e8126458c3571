// Reads a document with the script module:
//   node examples/read_card.js <package> <data dir> <image> [main identifier...]
// With several main identifiers the image is read as each kind and the reading with the most
// fields read is printed (default: 13, the sample data's passport).  The exit status is 1 when the
// document was not read or no field of it was.
const [pkg, dataDir, image, ...kinds] = process.argv.slice(2);
const cardivex = require(require('path').resolve(pkg));  // e.g. build/release/script
if (cardivex.hos_InitRURuzu('', 1, dataDir) !== 0) throw new Error('the data directory did not load');
const readAs = (kind) => {
  if (cardivex.hos_LoadImageToMemory(image, 1) !== 0) throw new Error('the image did not load');
  return cardivex.hos_RecogRURuzuEX(kind, 0);
};
const fieldsRead = () => {
  let n = 0;
  for (let i = 0; cardivex.hos_GetFieldName(i) !== undefined; ++i) if (cardivex.hos_GetRecogResult(i)) ++n;
  return n;
};
const candidates = kinds.length ? kinds.map(Number) : [13];
let best = candidates[0];
if (candidates.length > 1) {
  let most = -1;
  for (const kind of candidates) {
    const read = readAs(kind) > 0 ? fieldsRead() : -1;
    if (read > most) [most, best] = [read, kind];
  }
}
const answer = readAs(best);
console.log('document', answer, 'sub', cardivex.hos_GetSubID());
if (answer <= 0 || fieldsRead() === 0) process.exitCode = 1;  // not read, or no field read
for (let i = 0; cardivex.hos_GetFieldName(i) !== undefined; ++i) {
  console.log(cardivex.hos_GetFieldName(i) + ': ' + cardivex.hos_GetRecogResult(i));
}
cardivex.hos_FreeRURuzu();
