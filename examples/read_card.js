'use strict';
// Reads identity documents with the script module as examples/read_card.c reads them through the
// C interface, and prints per image the document's kind and every field with its name and value
// (the module hands back neither the kind's name nor the fields' confidence).
//
//   node examples/read_card.js PACKAGE DATADIR [--kind MAINID | --whole | --photo MAINID] IMAGE...
//
// PACKAGE is the module's package (e.g. build/release/script), DATADIR a data directory as
// scripts/make-data.sh writes it.  Without --kind every kind of the sample data directory is
// requested with its credibility check and each image is read by the whole flow
// (hos_RecogRURuzuID: the document found, classified and read as its kind, and its machine-readable
// zone read by itself where the kind's reading leaves a check digit failing, the better reading
// answered; the road of examples/read_road.c); --whole is the same road; --photo MAINID does the
// same after the corner finder of that kind's template (the sample passport's, 13) has found and
// straightened the document.  --kind MAINID reads every image as that kind with its credibility
// check: a reading the check refuses is printed as not credible.  Options may stand anywhere after
// the script's name, before or among the other arguments ("--" ends them); --help prints the usage
// line.  An unknown option, a main identifier that is not a whole number above 0, two roads at
// once or no image are wrong arguments.  The exit status is 0 when every image was read, 1 when
// some was not (it did not load, its kind was not found, the reading was not credible or read no
// field), 2 on wrong arguments or a data directory that does not load.
const path = require('node:path');

// The kinds of the sample data directory: passport (TD3), identity cards (TD1, TD2), visas (MRV-A,
// MRV-B) and the identity card without a zone.
const KINDS = [13, 2001, 2002, 2003, 2004, 2005];
// Answers of the road besides a reading's own.
const NO_IMAGE = -1000;
const NO_KINDS = -1001;

// A main identifier argument: a whole number above 0 that an int holds, or null.
function mainIdentifier(text) {
  return typeof text === 'string' && /^0*[1-9][0-9]{0,8}$/.test(text) ? Number(text) : null;
}

const USAGE = 'usage: node read_card.js PACKAGE DATADIR [--kind MAINID | --whole | --photo MAINID] IMAGE...';

// The arguments, the options in any order: the package, the data directory, the road (main,
// kind, whole or photo) with its main identifier, and the images; { help: true } for --help, or
// { wrong: reason } when they are wrong.
function parseArguments(args) {
  const plain = [];
  let road = 'main';
  let kind = 0;
  let options = true;
  for (let i = 0; i < args.length; ++i) {
    const arg = args[i];
    if (!options || !arg.startsWith('-') || arg === '-') {
      plain.push(arg);
    } else if (arg === '--') {
      options = false;
    } else if (arg === '--help') {
      return { help: true };
    } else if (arg === '--whole' || arg === '--kind' || arg === '--photo') {
      if (road !== 'main') return { wrong: `only one of --kind, --whole and --photo: ${arg}` };
      road = arg.slice(2);
      if (road === 'whole') continue;
      kind = mainIdentifier(args[i + 1]);
      if (kind === null) return { wrong: `the main identifier is not a whole number above 0 after ${arg}` };
      ++i;
    } else {
      return { wrong: `unknown option ${arg}` };
    }
  }
  if (plain.length < 3) return { wrong: 'a package, a data directory and an image are needed' };
  const [pkg, dataDir, ...images] = plain;
  return { pkg, dataDir, road, kind, images };
}

const options = parseArguments(process.argv.slice(2));
const m = options.pkg ? require(path.resolve(options.pkg)) : null;

// Every sample kind requested, each with the sub identifier 0: 0, or the first failing answer.
function requestKinds() {
  let answer = m.hos_SetRURuzuID(KINDS[0], [0], 1);
  for (let i = 1; i < KINDS.length && answer === 0; ++i) answer = m.hos_AddRURuzuID(KINDS[i], [0], 1);
  return answer;
}

// Asks for the credibility check of every requested kind: a reading it refuses answers -6.
function checkCredibility() {
  for (const kind of KINDS) m.hos_SetRURuzuRejectType(kind, true);
}

const reload = (image) => m.hos_LoadImageToMemory(image, 1) === 0;

// A reading that the kind's credibility check refuses answers -6 instead of invented fields.
function readAsKind(image, mainID) {
  m.hos_SetRURuzuRejectType(mainID, true);
  if (!reload(image)) return NO_IMAGE;
  return m.hos_RecogRURuzuEX(mainID, 0);
}

function readWhole(image, pageKind) {
  if (requestKinds() !== 0) return NO_KINDS;
  checkCredibility();
  if (!reload(image)) return NO_IMAGE;
  m.hos_SetParameter(pageKind > 0 ? 1 : -1, pageKind);
  return m.hos_RecogRURuzuID();
}

// Prints every field; answers how many hold a value.
function printFields() {
  let read = 0;
  for (let i = 0; m.hos_GetFieldName(i) !== undefined; ++i) {
    const value = m.hos_GetRecogResult(i) ?? '';
    console.log(`  ${m.hos_GetFieldName(i)}: ${value}`);
    if (value !== '') ++read;
  }
  return read;
}

// Reads and prints one image: whether it was read.
function readOne(image, { road, kind }) {
  console.log(image);
  let answer;
  if (road === 'main') answer = readWhole(image, 0);
  else if (road === 'kind') answer = readAsKind(image, kind);
  else answer = readWhole(image, road === 'photo' ? kind : 0);
  if (answer === NO_KINDS) {
    console.log('  the sample kinds are not all in the data directory');
    return false;
  }
  if (answer === NO_IMAGE) {
    console.log('  the image does not load');
    return false;
  }
  if (answer === -6) {
    console.log('  the reading is not credible (answer -6)');
    return false;
  }
  if (answer <= 0) {
    console.log(`  not recognised (answer ${answer})`);
    return false;
  }
  console.log(`  kind: main identifier ${answer}`);
  if (printFields() === 0) {
    console.log('  no field was read');
    return false;
  }
  return true;
}

// The exit status: 0 every image read, 1 some not, 2 wrong arguments or a data directory that
// does not load.
function main() {
  if (options.help) {
    console.log(USAGE);
    return 0;
  }
  if (options.wrong) {
    process.stderr.write(`read_card.js: ${options.wrong}\n${USAGE}\n`);
    return 2;
  }
  const init = m.hos_InitRURuzu('', 1, options.dataDir);
  if (init !== 0) {
    process.stderr.write(`the data directory ${options.dataDir} did not load (answer ${init}); run scripts/make-data.sh\n`);
    return 2;
  }
  let failures = 0;
  for (const image of options.images) failures += readOne(image, options) ? 0 : 1;
  m.hos_FreeRURuzu();
  return failures === 0 ? 0 : 1;
}

// The process ends by itself: process.exit would leave the script engine's memory behind.
process.exitCode = main();
