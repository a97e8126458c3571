// Reads a document with the script module: node examples/read_card.js <package> <data dir> <image>
const [pkg, dataDir, image] = process.argv.slice(2);
const cardivex = require(require('path').resolve(pkg));  // e.g. build/release/script
if (cardivex.hos_InitRURuzu('', 1, dataDir) !== 0) throw new Error('the data directory did not load');
if (cardivex.hos_LoadImageToMemory(image, 1) !== 0) throw new Error('the image did not load');
console.log('document', cardivex.hos_RecogRURuzuEX(1015, 0), 'sub', cardivex.hos_GetSubID());
for (let i = 0; cardivex.hos_GetFieldName(i) !== undefined; ++i) {
  console.log(cardivex.hos_GetFieldName(i) + ': ' + cardivex.hos_GetRecogResult(i));
}
cardivex.hos_FreeRURuzu();
