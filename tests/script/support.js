'use strict';
// Shared pieces of the script module's tests: the module, its 63 names, the camera frame of the
// fixture, and the fixture written by the fixture program (tests/script/ScriptFixture.cpp).
const path = require('node:path');
const fs = require('node:fs');
const os = require('node:os');
const { execFileSync } = require('node:child_process');

const packageDir = process.env.CARDIVEX_SCRIPT_PACKAGE ? path.resolve(process.env.CARDIVEX_SCRIPT_PACKAGE) :
  path.join(__dirname, '..', '..', 'build', 'test', 'script');
const cardivex = require(packageDir);

// The script functions in the order the module defines them.
const NAMES = [
  'hos_GetVersionInfo', 'hos_InitRURuzu', 'hos_FreeRURuzu', 'hos_LoadImageToMemory', 'hos_SaveImage',
  'hos_RecogRURuzu', 'hos_RecogRURuzuID', 'hos_SetRURuzuID', 'hos_AddRURuzuID', 'hos_RecogRURuzuEX',
  'hos_GetSubID', 'hos_GetRecogResult', 'hos_GetFieldName', 'hos_SaveHeadImage', 'hos_ProcessImage',
  'hos_AutoCropImage', 'hos_GetRectPos', 'hos_GetRectPosVehicleNum', 'hos_GetAcquireSignalType',
  'hos_SpecialAutoCropImage', 'hos_AutoRotateImage', 'hos_GetAcquireMRZSignal', 'hos_GetAcquireMRZSignalEx',
  'hos_RecogNV21ImageEx', 'hos_RecogMRZ', 'hos_RecogIDNumber', 'hos_SpecialAutoCropImageEx',
  'hos_GetAcquireSignalTypeEx', 'hos_RecogThreeLinesMRZ', 'hos_RecogMRZEx', 'hos_RecogTwoLines36MRZ',
  'hos_SetROI', 'hos_ConfirmSideLine', 'hos_CropBySideLine', 'hos_SetConfirmSideMethod',
  'hos_IsDetectRegionValid', 'hos_IsDetect180Rotate', 'hos_SetDetectRURuzuType',
  'hos_SpecialAutoCropImageExt', 'hos_GetAcquireSignalTypeExt', 'hos_LoadBufferImage', 'hos_CheckPicIsClear',
  'hos_GetRecogFieldPos', 'hos_SetParameter', 'hos_SetProcessType', 'hos_AutoProcessImage',
  'hos_ConfirmSideLineEx', 'hos_CheckPicIsClearEx', 'hos_GetFourSideLines', 'hos_DetectLightspot',
  'hos_SetRotateType', 'hos_SetRURuzuRejectType', 'hos_SetLanguage', 'hos_GetRealTimeFourConersEx',
  'hos_SetPixClearEx', 'hos_SetVideoStreamCropTypeEx', 'hos_GetImageSourceType', 'hos_SaveRecogImage',
  'hos_SetCurrentRegionType', 'hos_LoadBufferImageAndroidEx', 'hos_SetDLRecogAttribute',
  'hos_LoadBufferImageEx', 'hos_LoadBufferImageEx_receive',
];

// The fixture's camera frame: an NV21 frame of 64 x 48 (the fixture program writes the same bytes).
const FRAME_WIDTH = 64;
const FRAME_HEIGHT = 48;
function frameBytes() {
  const frame = new Uint8Array(FRAME_WIDTH * FRAME_HEIGHT * 3 / 2);
  for (let i = 0; i < frame.length; ++i) frame[i] = (i * 7) % 251;
  return frame;
}

// The fixture program's tests: the small fixture and its answers ("answers.json"), or the
// specimens read with the sample data directory ("specimens.json").
const FIXTURES = {
  fixture: ['ScriptFixture.WritesTheFixtureAndTheCInterfaceAnswers', 'answers.json'],
  specimens: ['ScriptFixture.ReadsTheSpecimens', 'specimens.json'],
};

// Runs the fixture program's test `which` into a fresh folder, removed after the test t (when
// given); answers the folder and the C interface's answers (for the specimens also the data
// directory, the specimen folder and the specimens read).
function writeFixture(t, which = 'fixture') {
  const [gtest, written] = FIXTURES[which];
  const tool = process.env.CARDIVEX_SCRIPT_FIXTURE_TOOL;
  if (!tool) return null;
  const base = process.env.CARDIVEX_TMP || os.tmpdir();
  fs.mkdirSync(base, { recursive: true });
  const dir = fs.mkdtempSync(path.join(base, 'script-fixture-'));
  if (t) t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  execFileSync(tool, [`--gtest_filter=${gtest}`], {
    env: { ...process.env, CARDIVEX_SCRIPT_FIXTURE: dir },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const answers = JSON.parse(fs.readFileSync(path.join(dir, written), 'utf8'));
  if (which === 'specimens') return { dir, ...answers };
  return { dir, dataDir: path.join(dir, 'data') + '/', answers };
}

module.exports = { cardivex, packageDir, NAMES, FRAME_WIDTH, FRAME_HEIGHT, frameBytes, writeFixture };
