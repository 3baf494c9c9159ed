'use strict';
// The floor of the face pass: the face helper's models, loaded as the helper loads them, over
// pictures already decoded, in one bare loop in one process. Each picture is a file of raw RGB
// bytes named "<index>-<width>x<height>.rgb" in FOLDER. Prints the faces found.
//
//     node bench/face_floor.js HELPER_FOLDER FOLDER

const fs = require('fs');
const path = require('path');
const { createRequire } = require('module');

const [helperFolder, pictureFolder] = process.argv.slice(2);
const helperRequire = createRequire(path.join(path.resolve(helperFolder), 'face_helper.js'));

function quietly(load) {
  const { log, warn } = console;
  console.log = () => {};
  console.warn = () => {};
  try {
    return load();
  } finally {
    console.log = log;
    console.warn = warn;
  }
}

const faceapi = quietly(() => helperRequire('@vladmandic/face-api/dist/face-api.node-wasm.js'));
const tf = faceapi.tf;

function packageFolder(name) {
  return path.dirname(helperRequire.resolve(`${name}/package.json`));
}

async function main() {
  tf.setWasmPaths(path.join(packageFolder('@tensorflow/tfjs-backend-wasm'), 'dist') + path.sep);
  if (tf.wasm && tf.wasm.setThreadsCount) tf.wasm.setThreadsCount(1);
  await quietly(() => tf.setBackend('wasm'));
  await tf.ready();
  tf.enableProdMode();
  const models = path.join(packageFolder('@vladmandic/face-api'), 'model');
  await faceapi.nets.ssdMobilenetv1.loadFromDisk(models);
  await faceapi.nets.faceLandmark68Net.loadFromDisk(models);
  await faceapi.nets.faceRecognitionNet.loadFromDisk(models);
  const options = new faceapi.SsdMobilenetv1Options({ minConfidence: 0.6, maxResults: 5118 });
  let faces = 0;
  const names = fs.readdirSync(pictureFolder).filter((name) => name.endsWith('.rgb')).sort();
  for (const name of names) {
    const [width, height] = name.split('-')[1].split('.')[0].split('x').map(Number);
    const pixels = new Uint8Array(fs.readFileSync(path.join(pictureFolder, name)));
    const image = tf.tensor3d(pixels, [height, width, 3], 'int32');
    faces += (await faceapi.detectAllFaces(image, options).withFaceLandmarks().withFaceDescriptors()).length;
    image.dispose();
  }
  process.stdout.write(`${JSON.stringify({ pictures: names.length, faces })}\n`);
}

main().catch((error) => {
  process.stderr.write(`${(error && error.stack) || error}\n`);
  process.exit(1);
});
